/*
 * Checks how settings move between global variables and an INI file in a temporary program folder.
 * A typical test writes file bytes, loads them into the globals, checks or changes those, saves,
 * and compares the file byte for byte. The globals outlive a single test, so the fixture resets
 * them first, and tests with several cases rely on a new load replacing what the last one left.
 * The later tests make the file unreadable or the save impossible and require that the old
 * contents stay in place.
 */
#include "core/Settings.h"
#include "core/TalveskB.h"
#include "platform/AnsiCodec.h"
#include "platform/NetworkPath.h"
#include "platform/ProgramFolder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TalveskB;

#include <ostream>

// Readable failure messages for texts.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// An empty result counts as a missing fixture. The expectation only records the failure, so the
// calling test still runs on with empty bytes.
QByteArray fixture(const char* name)
{
    const QByteArray bytes = readFileBytes(QStringLiteral(TALVESK_TEST_DATA "/settings/") + name);
    EXPECT_FALSE(bytes.isEmpty()) << "missing fixture " << name;
    return bytes;
}

QByteArray cp932(const QString& s) { return AnsiCodec::encode(s); }

// The folder member is constructed before SetUp runs and destroyed after the test, so loads and
// saves in a test work inside that folder.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        // Zero makes a number that cannot be used end up as the default; any other value left here
        // could survive the load, as NumberRule shows.
        FrameWidth = FrameRight = 0; // as at start-up
        ASSERT_TRUE(ProgramFolder::ensure());
    }

    // A failed ASSERT in a helper leaves only the helper, so the test would go on and load
    // whatever file is there.
    void writeIniFile(const QByteArray& bytes) { ASSERT_TRUE(writeFileBytes(IniPath(), bytes)); }
    QByteArray iniFile() const { return readFileBytes(IniPath()); }
    // Loads settings from a file made of these lines (CP932, CR LF).
    void loadFrom(const QString& text)
    {
        writeIniFile(cp932(text));
        LoadSettings();
    }

    ScopedProgramFolder folder;
};

TEST_F(SettingsTest, NoFileGivesTheDefaultsAndOneEntry)
{
    EXPECT_EQ(IniPath(), folder.programFolder() + "/Talvesk.INI");
    LoadSettings();
    EXPECT_EQ(DefaultFolder, folder.programFolder() + "/");
    EXPECT_EQ(FrameWidth, 2775);
    EXPECT_EQ(FrameRight, 5760);
    EXPECT_EQ(WaveFileName, "");
    EXPECT_EQ(QuoteString, "> ");
    EXPECT_EQ(Password, "");
    EXPECT_EQ(UserEntries, QVector<UserEntry>(1));

    // Every default as the save writes it; the folder is set to a fixed text so the bytes are known.
    DefaultFolder = "/home/taro/.local/share/Talvesk/";
    // SaveSettings writes the globals out, so this comparison covers the defaults that the
    // expectations above do not name.
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(iniFile(), fixture("defaults.ini"));
    // The INI file must be the only file left, so a save may not leave a temporary file beside it.
    EXPECT_EQ(QDir(folder.programFolder()).entryList(QDir::Files), QStringList{"Talvesk.INI"});
}

TEST_F(SettingsTest, ResetGivesEveryDefaultAndKeepsTheEntries)
{
    // Every key of the default file with another value.
    QByteArray changed;
    // Splitting at the line feed leaves the carriage return on each line, so "FrameWidth=2775\r"
    // becomes "FrameWidth=7\r". Section lines have no equals sign and pass through unchanged.
    for (QByteArray line : fixture("defaults.ini").split('\n')) {
        if (const qsizetype eq = line.indexOf('='); eq > 0)
            line = line.left(eq + 1) + "7\r";
        changed += line + '\n';
    }
    // The text after the last line feed is an empty piece that gains a line feed of its own in the
    // loop; chopped(1) takes that one off before the user section is added.
    loadFrom(AnsiCodec::decode(changed.chopped(1)) + "[ComputerName]\r\n000=Mypc\r\n");
    ASSERT_EQ(FrameWidth, 7);
    ASSERT_EQ(NoStayText, "7");

    ResetSettings();
    EXPECT_EQ(DefaultFolder, folder.programFolder() + "/");
    EXPECT_EQ(UserEntries.value(0).ComputerName, "Mypc");
    // The default folder depends on the temporary path and the reset keeps the user entry, so both
    // are set by hand to match the fixture. The old file has to go as well, because a save works
    // on the lines already there and would keep them in their order.
    DefaultFolder = "/home/taro/.local/share/Talvesk/";
    UserEntries = QVector<UserEntry>(1);
    ASSERT_TRUE(QFile::remove(IniPath()));
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(iniFile(), fixture("defaults.ini"));
}

TEST_F(SettingsTest, SaveCompactsTheUserSections)
{
    writeIniFile(fixture("users-before.ini"));
    LoadSettings();
    ASSERT_EQ(UserEntries.size(), 5);
    EXPECT_EQ(UserEntries[3].UserName, "JIRO-PC") << "a blank user name becomes the computer name";
    EXPECT_EQ(UserEntries[1].AddFolderName, "");
    EXPECT_EQ(UserEntries[0].AddFolderName, QStringLiteral("\\\\TARO-PC\\受信\\"));

    // Copies are taken before the save because these two entries move down by one at the next
    // load: blanking entry 2 turns five entries into four, and old entries 3 and 4 come back as 2
    // and 3.
    const UserEntry third = UserEntries[3], fourth = UserEntries[4];
    UserEntries[2].ComputerName = "  ";
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(iniFile(), fixture("users-after.ini"));
    EXPECT_EQ(UserEntries.size(), 5) << "the entries in memory stay as they are";

    LoadSettings();
    ASSERT_EQ(UserEntries.size(), 4);
    EXPECT_EQ(UserEntries[2], third);
    EXPECT_EQ(UserEntries[3], fourth);
    EXPECT_EQ(DefaultFolder, "/home/taro/");
}

TEST_F(SettingsTest, ForeignLinesAndCommentsSurviveASave)
{
    // The expected file is built from the input by replacing single lines, so a change to a
    // comment, a foreign key or the line order makes the comparison fail.
    const QByteArray in = fixture("foreign.ini");
    writeIniFile(in);
    LoadSettings();
    ASSERT_EQ(UserEntries.size(), 2);
    EXPECT_EQ(NoStayText, QStringLiteral("ただいま席をはずしております"));
    ASSERT_TRUE(SaveSettings());
    // Only the one line with blanks around its value is rewritten.
    QByteArray expected = in;
    expected.replace(cp932(QStringLiteral("NoStay  =  ただいま席をはずしております   \r\n")),
                     cp932(QStringLiteral("NoStay=ただいま席をはずしております\r\n")));
    EXPECT_EQ(iniFile(), expected);

    // Changed values replace their lines; a new user goes at the end of each user section.
    Log = "1";
    // The new entry has index 2, so its lines get the key 002. Its folder name is empty, and the
    // expected file gains no line for it.
    UserEntries.append({"HANAKO-PC", QStringLiteral("はなこ"), "192.168.1.20", "1020", ""});
    ASSERT_TRUE(SaveSettings());
    expected.replace("\r\nLog=0\r\n", "\r\nLog=1\r\n");
    expected.replace("001=Taro-pc\r\n", "001=Taro-pc\r\n002=HANAKO-PC\r\n");
    expected.replace(cp932(QStringLiteral("001=たろう\r\n")),
                     cp932(QStringLiteral("001=たろう\r\n002=はなこ\r\n")));
    expected.replace("001=192.168.1.10\r\n", "001=192.168.1.10\r\n002=192.168.1.20\r\n");
    expected.replace("001=1010\r\n", "001=1010\r\n002=1020\r\n");
    EXPECT_EQ(iniFile(), expected);
    EXPECT_EQ(ReadIni("Platform", "NetworkRoot"), "/smb");
}

TEST_F(SettingsTest, TheLoadGivesTheNetworkRootAndTheResetItsDefault)
{
    // Section and key are in lower case and the value ends in a slash: the lookup ignores case,
    // and the slash is dropped, so joining a path does not double it.
    loadFrom("[platform]\r\nnetworkroot=/mnt/net/\r\n");
    EXPECT_EQ(NetworkPath::NetworkRoot(), "/mnt/net");
    EXPECT_EQ(NetworkPath::ToHostPath("//PC1/share/a"), "/mnt/net/PC1/share/a");
    ResetSettings();
    EXPECT_EQ(NetworkPath::NetworkRoot(), "/smb");
    // Sets a root other than the default first; otherwise the next load, whose file lacks the key,
    // could pass by simply leaving the old value alone.
    loadFrom("[Platform]\r\nNetworkRoot=/mnt/net\r\n");
    ASSERT_EQ(NetworkPath::NetworkRoot(), "/mnt/net");
    loadFrom("[Option]\r\nLog=1\r\n");
    EXPECT_EQ(NetworkPath::NetworkRoot(), "/smb") << "a file without the key gives the default";
}

TEST_F(SettingsTest, LoadRules)
{
    // The global is held by pointer, so it is read after the load and not when the table is built.
    struct Case {
        const char* line; // in [Option], [Dialog] or [View] as the key needs
        const QString* global;
        QString expected;
    } cases[] = {
        // trimmed: the read value without blanks at either end
        {"[Option]\r\nLog=\"1  \"", &Log, "1"},
        {"[Option]\r\nLog=   ", &Log, "0"},
        {"[Option]\r\nLog=\"   \"", &Log, "0"},
        {"[Option]\r\nDefaultFolder=  /data/  ", &DefaultFolder, "/data/"},
        {"[Dialog]\r\nFontName=\" Sans  \"", &FontName, "Sans"},
        {"[Dialog]\r\nFontName=", &FontName, QStringLiteral("ＭＳ Ｐゴシック")},
        // as read: leading blanks dropped, trailing blanks inside quotes kept
        {"[Option]\r\nSplashLogo=\"1  \"", &SplashLogo, "1  "},
        {"[View]\r\nMainTop=\"  5 \"", &MainTop, "5 "},
        {"[Option]\r\nQuoteString=\"> \"", &QuoteString, "> "},
        {"[Option]\r\nQuoteString=\"  >> \"", &QuoteString, ">> "},
        {"[Option]\r\nQuoteString=\"\"", &QuoteString, "> "},
        {"[Option]\r\nQuoteString=\"   \"", &QuoteString, "> "},
        {"[Option]\r\nQuoteString=| ", &QuoteString, "|"},
        {"[Option]\r\nNoStay=\"  a  \"", &NoStayText, "a  "},
        {"[Option]\r\nNoStay=", &NoStayText, QStringLiteral("ただいま席をはずしております")},
        {"[Option]\r\nLogin=0", &Login, "0"},
        // case-blind sections and keys
        {"[OPTION]\r\nsendmode=1", &SendMode, "1"},
        {"[dialog]\r\nwidth=100\r\n[view]\r\nMAINWIDTH=200", &DialogWidth, "100"},
        {"[dialog]\r\nwidth=100\r\n[view]\r\nMAINWIDTH=200", &MainWidth, "200"},
        {"[PackFileView]\r\nwidth=1\r\n[ArchiveView]\r\nWidth=2", &ArchiveViewWidth, "2"},
        // first section and first key win
        {"[Option]\r\nCommon=1\r\ncommon=2\r\n[Option]\r\nCommon=3", &Common, "1"},
    };
    // Nothing is reset between cases, so a value from one case is still in memory at the next
    // load. That is how the blank Log after "1" shows that a blank value gives the default and
    // does not just keep the old one.
    for (const Case& c : cases) {
        loadFrom(QString::fromUtf8(c.line) + "\r\n");
        EXPECT_EQ(*c.global, c.expected) << c.line;
    }
}

TEST_F(SettingsTest, NumberRule)
{
    // A stored number is read from its leading part and rounded to the nearest integer, halves
    // going to the even one: 2.5 gives 2 and 3.5 gives 4. A result of 0 means the default, which
    // is why "-0.4" gives 2775. A number outside the int range leaves the global as it was, and a
    // global still at 0 then takes its default.
    struct Case {
        const char* stored;
        int before; // the global before the load
        int expected;
    } cases[] = {
        {"0", 0, 2775},
        {"", 0, 2775},
        {"abc", 0, 2775},
        {"3000", 0, 3000},
        {"3000.4", 0, 3000},
        {"3000.6", 0, 3001},
        {"2.5", 0, 2},
        {"3.5", 0, 4},
        {"-120", 0, -120},
        {"12abc", 0, 12},
        {".5e1x", 0, 5},
        {"1e3", 0, 1000},
        {"-0.4", 0, 2775},
        {"\"  42 \"", 0, 42},
        {"2147483647", 0, 2147483647},
        {"-2147483648", 0, -2147483647 - 1},
        {"2147483648", 1234, 1234}, // out of range: the global stays
        {"2147483648", 0, 2775},    // ... which at start-up means the default
        {"-1e300", 1234, 1234},
        {"1e400", 1234, 1234},
        {"1e400", 0, 2775},
    };
    for (const Case& c : cases) {
        FrameWidth = c.before;
        FrameRight = 0;
        loadFrom(QStringLiteral("[Option]\r\nFrameWidth=%1\r\nFrameRight=%1\r\n").arg(c.stored));
        EXPECT_EQ(FrameWidth, c.expected) << c.stored;
        // FrameRight starts at 0 in each case, so it can be predicted only when FrameWidth started
        // there too. With 1234 before and an out-of-range number, the width stays at 1234 while
        // FrameRight falls to 5760.
        if (c.before == 0) {
            EXPECT_EQ(FrameRight, c.expected == 2775 ? 5760 : c.expected) << c.stored;
        }
    }

    FrameWidth = -42;
    ASSERT_TRUE(SaveSettings());
    EXPECT_TRUE(iniFile().contains("\r\nFrameWidth=-42\r\n"));
}

TEST_F(SettingsTest, PasswordForms)
{
    // The form is a marker, an iteration count, a salt and a digest, the last two in Base64
    // without padding: 22 characters carry 16 bytes and 43 carry 32.
    const QRegularExpression form(
        QStringLiteral(R"(^\$pbkdf2-sha256\$[1-9][0-9]*\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43}$)"));
    const QString h1 = HashPassword("secret"), h2 = HashPassword("secret");
    EXPECT_TRUE(form.match(h1).hasMatch()) << h1.toStdString();
    // A load cuts values to 255 bytes, so a longer hash would come back damaged and match no
    // password.
    EXPECT_LT(AnsiCodec::byteLength(h1), 256);
    EXPECT_NE(h1, h2) << "every hash has a fresh salt";
    EXPECT_EQ(HashPassword(""), "");

    Password = h1;
    EXPECT_TRUE(PasswordMatches("secret"));
    EXPECT_FALSE(PasswordMatches("Secret"));
    EXPECT_FALSE(PasswordMatches("secret "));
    EXPECT_FALSE(PasswordMatches(""));
    Password = h2;
    EXPECT_TRUE(PasswordMatches("secret"));

    // Ten characters from the end lies inside the 43 characters of the digest, so the form stays
    // valid and only the digest comparison can reject it. The swap picks A, or B where A already
    // stands, so the character does change.
    QString tampered = h1;
    const qsizetype inDigest = tampered.size() - 10;
    tampered[inDigest] = tampered[inDigest] == u'A' ? u'B' : u'A';
    Password = tampered;
    EXPECT_FALSE(PasswordMatches("secret"));

    // An empty stored password means that none is set: only the empty text matches, not a blank.
    Password = "";
    EXPECT_TRUE(PasswordMatches(""));
    EXPECT_FALSE(PasswordMatches(" "));
    EXPECT_FALSE(PasswordMatches("secret"));

    Password = "secret"; // not a stored form: nothing matches it
    EXPECT_FALSE(PasswordMatches("secret"));

    const QString nonAscii = QStringLiteral("ひみつ");
    Password = HashPassword(nonAscii);
    EXPECT_TRUE(PasswordMatches(nonAscii));
}

TEST_F(SettingsTest, ClearPasswordIsHashedAtLoad)
{
    // The first column is the value as it stands in the file, the second the password it must then
    // accept. Quotes are taken off and the blank inside them is part of the password.
    struct Case {
        QString stored;
        QString password;
    } cases[] = {
        {"\"open sesame \"", "open sesame "},
        {"plain", "plain"},
        {QStringLiteral("\"ひらけごま\""), QStringLiteral("ひらけごま")},
        {"\"$pbkdf2-sha256$x$y$z\"", "$pbkdf2-sha256$x$y$z"}, // looks like a hash but is none
    };
    for (const Case& c : cases) {
        loadFrom("[Option]\r\nPassword=" + c.stored + "\r\n");
        EXPECT_TRUE(Password.startsWith("$pbkdf2-sha256$")) << c.stored.toStdString();
        EXPECT_TRUE(PasswordMatches(c.password)) << c.stored.toStdString();
        EXPECT_FALSE(PasswordMatches("")) << c.stored.toStdString();

        // Hashing again would use a fresh salt and give another text, so equality after the second
        // load proves that a stored hash is recognised and left alone.
        const QString hash = Password;
        ASSERT_TRUE(SaveSettings());
        EXPECT_FALSE(iniFile().contains(cp932(c.password))) << "the clear password is never written back";
        EXPECT_TRUE(iniFile().contains(cp932("\r\nPassword=\"" + hash + "\"\r\n")));
        LoadSettings();
        EXPECT_EQ(Password, hash) << "a stored hash is kept as it is";
    }
}

TEST_F(SettingsTest, LongValuesAreCutOnACharacterBoundary)
{
    // This character takes two bytes in CP932. One byte for the x and 127 times two make exactly
    // 255, and a 128th character would end at byte 257, so it is dropped whole and not split.
    const QString a = QStringLiteral("あ");
    loadFrom("[Option]\r\nNoStay=x" + a.repeated(200) + "\r\nWaveFileName=" + QString(300, u'w') + "\r\n");
    EXPECT_EQ(NoStayText, u'x' + a.repeated(127));
    EXPECT_EQ(WaveFileName, QString(255, u'w'));
    ASSERT_TRUE(SaveSettings());
    EXPECT_TRUE(iniFile().contains(cp932("\r\nNoStay=x" + a.repeated(127) + "\r\n")))
        << "the next save writes the cut value";
}

TEST_F(SettingsTest, SavedValuesReadBackTheSame)
{
    // Loaded and saved, then loaded and saved again: the second save writes the same bytes.
    const QByteArray x254(254, 'x');
    // The lengths put the critical character at byte 255, the last one kept: 254 letters and then
    // a tab, or an opening quote, 253 letters and then the closing quote. What follows is cut off,
    // and the blank or quote now at the end must survive being stored again.
    const struct {
        const char* name;
        QByteArray ini;
    } cases[] = {
        {"a cut that leaves a blank, in the stored form", fixture("cut-value.ini")},
        {"a cut that leaves a tab", "[Option]\r\nNoStay=" + x254 + "\tyy\r\n"},
        {"a cut that leaves a closing quote", "[Option]\r\nNoStay=\"" + x254.left(253) + "\"zz\r\n"},
        {"a cut quoted prefix", "[Option]\r\nQuoteString=\"" + QByteArray(300, 'q') + " \"\r\n"},
        {"blanks inside quotes of a key written bare", "[View]\r\nMainTop=\"5 \"\r\n"},
        {"a tab inside quotes", "[Option]\r\nNoStay=\"\ta\"\r\n"},
        {"quotes inside quotes", "[ComputerName]\r\n000=\"\"Pc\"\"\r\n001=\" Pc2 \"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeIniFile(c.ini);
        LoadSettings();
        ASSERT_TRUE(SaveSettings());
        const QByteArray saved = iniFile();
        const QVector<UserEntry> entries = UserEntries;
        const QString prefix = QuoteString;
        // Clears the globals, so the second round depends on the saved file alone and not on
        // values left from the first load.
        ResetSharedState();
        LoadSettings();
        ASSERT_TRUE(SaveSettings());
        EXPECT_EQ(iniFile(), saved);
        EXPECT_EQ(UserEntries.size(), entries.size());
        EXPECT_EQ(QuoteString, prefix);
    }
}

TEST_F(SettingsTest, EmptiedValuesAreRemovedAndComeBackAsDefaults)
{
    LoadSettings();
    // An emptied value, or one of blanks only, loses its line at the save. QuoteString is the
    // exception: it is written as a pair of quotes, yet it also comes back as its default.
    NoStayText = "";
    DefaultFolder = "   ";
    Log = "";
    QuoteString = "";
    ASSERT_TRUE(SaveSettings());
    const QByteArray bytes = iniFile();
    EXPECT_FALSE(bytes.contains("NoStay"));
    EXPECT_FALSE(bytes.contains("DefaultFolder"));
    EXPECT_FALSE(bytes.contains("Log="));
    EXPECT_TRUE(bytes.contains("\r\nQuoteString=\"\"\r\n"));
    LoadSettings();
    EXPECT_EQ(NoStayText, QStringLiteral("ただいま席をはずしております"));
    EXPECT_EQ(DefaultFolder, folder.programFolder() + "/");
    EXPECT_EQ(Log, "0");
    EXPECT_EQ(QuoteString, "> ");
}

TEST_F(SettingsTest, UserEntryEdgeCases)
{
    // "000" empty but "001" present: entry 0 is empty and the load goes on.
    loadFrom("[ComputerName]\r\n000=\r\n001=PC1\r\n[UserName]\r\n001=   \r\n");
    // The blank user name of entry 1 is filled from its computer name, while entry 0 has no name
    // to take and equals a fresh entry.
    ASSERT_EQ(UserEntries.size(), 2);
    EXPECT_EQ(UserEntries[0], UserEntry());
    EXPECT_EQ(UserEntries[1].ComputerName, "PC1");
    EXPECT_EQ(UserEntries[1].UserName, "PC1");

    // A load replaces entries left from an earlier one.
    UserEntries.resize(7);
    UserEntries[6].ComputerName = "LEFTOVER";
    loadFrom("[ComputerName]\r\n000=A\r\n");
    EXPECT_EQ(UserEntries.size(), 1);

    // "003" after a gap is neither loaded nor removed by the next save.
    loadFrom("[ComputerName]\r\n000=A\r\n001=B\r\n003=D\r\n[UserName]\r\n001= b \r\n");
    ASSERT_EQ(UserEntries.size(), 2);
    EXPECT_EQ(UserEntries[1].UserName, "b");
    ASSERT_TRUE(SaveSettings());
    const QByteArray bytes = iniFile();
    // Loading stops at the missing 002, so the save rewrites 000 and 001 only. The line for 003
    // stays where it was and the rewritten ones follow it. User name 000 was not in the file; it
    // was taken from the computer name at the load and is now stored.
    EXPECT_TRUE(
        bytes.startsWith("[ComputerName]\r\n003=D\r\n000=A\r\n001=B\r\n[UserName]\r\n000=A\r\n001=b\r\n"))
        << bytes.left(120).toStdString();
    LoadSettings();
    EXPECT_EQ(UserEntries.size(), 2);
}

// A computer name that would read back empty ends the user list at the next load, so it is never stored.
TEST_F(SettingsTest, EveryEntryWithANameThatReadsBackSurvivesASaveAndALoad)
{
    LoadSettings();
    // Of these thirteen names five read back empty: the empty text, the blank, the tab, and the
    // two quoted ones with nothing but blanks inside. The other eight must all return in order,
    // trimmed and without quotes, with the duplicate kept.
    const char* const names[] = {"Mypc",     "Mypc",  "",      " ",      "\t",      "a", "\"\"",
                                 "\" \t \"", "\"b\"", " lead", "trail ", "\t c \t", "z"};
    UserEntries.clear();
    for (const char* name : names)
        UserEntries.append({name, "u", "", "", ""});
    ASSERT_TRUE(SaveSettings());
    LoadSettings();
    QStringList loaded;
    for (const UserEntry& e : UserEntries)
        loaded << e.ComputerName;
    EXPECT_EQ(loaded, (QStringList{"Mypc", "Mypc", "a", "b", "lead", "trail", "c", "z"}));
    // The names are in their trimmed form only after the load, so the byte comparison starts from
    // this second save.
    ASSERT_TRUE(SaveSettings());
    const QByteArray saved = iniFile();
    LoadSettings();
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(iniFile(), saved);
}

TEST_F(SettingsTest, EntryKeysGrowPastThreeDigits)
{
    LoadSettings();
    UserEntries.resize(1002);
    // Indexes are padded to three digits and simply grow beyond that: 7 gives 007, 999 stays, and
    // 1000 gives 1000. A reader that stopped at three digits would lose the last two entries.
    for (int i = 0; i < UserEntries.size(); ++i)
        UserEntries[i].ComputerName = QStringLiteral("PC%1").arg(i);
    ASSERT_TRUE(SaveSettings());
    const QByteArray bytes = iniFile();
    EXPECT_TRUE(bytes.contains("\r\n999=PC999\r\n1000=PC1000\r\n1001=PC1001\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n007=PC7\r\n"));
    LoadSettings();
    ASSERT_EQ(UserEntries.size(), 1002);
    EXPECT_EQ(UserEntries[1001].ComputerName, "PC1001");
    // Only the computer name was set above, so the user name comes from the load filling in the
    // blank.
    EXPECT_EQ(UserEntries[1001].UserName, "PC1001");
}

// A list of 10,000 users as a save writes it loads whole and is saved again byte for byte.
TEST_F(SettingsTest, TenThousandUsersRoundTripByteForByte)
{
    constexpr int Users = 10000;
    LoadSettings();
    UserEntries.resize(Users);
    // The address is split so that its last part stays below 250: entry 9999 gives 9999 / 250 = 39
    // and 9999 % 250 = 249. Only entries whose index divides by 3 get a folder name, so that
    // section is stored with gaps.
    for (int i = 0; i < Users; ++i)
        UserEntries[i] = {QStringLiteral("PC%1").arg(i), QStringLiteral("表示ー%1").arg(i),
                          QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250), QStringLiteral("2425"),
                          i % 3 ? QString() : QStringLiteral("\\\\PC%1\\受信").arg(i)};
    ASSERT_TRUE(SaveSettings());
    const QByteArray saved = iniFile();
    ASSERT_TRUE(saved.contains(cp932(QStringLiteral("\r\n9999=表示ー9999\r\n"))));

    LoadSettings();
    ASSERT_EQ(UserEntries.size(), Users);
    const UserEntry& last = UserEntries[Users - 1];
    EXPECT_EQ(last.ComputerName, "PC9999");
    EXPECT_EQ(last.UserName, QStringLiteral("表示ー9999"));
    EXPECT_EQ(last.IPAddress, "127.0.39.249");
    EXPECT_EQ(last.LocalPort, "2425");
    // 9999 divides by 3, so this is the last entry and it has a folder; entry 1 has none and must
    // not take one from a neighbour.
    EXPECT_EQ(UserEntries[9999 - 9999 % 3].AddFolderName, QStringLiteral("\\\\PC9999\\受信"));
    EXPECT_EQ(UserEntries[1].AddFolderName, "");
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(iniFile(), saved);
}

TEST_F(SettingsTest, LineBreaksInValuesRoundTripOnOneLine)
{
    LoadSettings();
    const QString absence = QStringLiteral("ただいま外出中です。\r\n15時に戻ります。\r\n");
    NoStayText = absence;
    QuoteString = "\r\n> ";
    // Written raw, this computer name would open a second [Option] section and break the file's
    // structure; the user name covers a line feed without a carriage return.
    UserEntries[0] = {"PC\r\n[Option]", "name\nwith break", "10.0.0.1", "1001", "//PC/drop/"};
    ASSERT_TRUE(SaveSettings());

    const QByteArray bytes = iniFile();
    const QList<QByteArray> lines = bytes.split('\n');
    // Equal counts of CR LF pairs, line feeds and carriage returns mean that no lone CR or LF from
    // a value reached the file.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
    EXPECT_EQ(bytes.count('\r'), bytes.count('\n'));
    int sections = 0;
    for (const QByteArray& line : lines)
        sections += line.startsWith('[') ? 1 : 0;
    EXPECT_EQ(sections, 10) << "five user sections and five of settings, no other";
    EXPECT_EQ(bytes.count("\r\nNoStay="), 1);

    LoadSettings();
    EXPECT_EQ(NoStayText, absence);
    EXPECT_EQ(QuoteString, "\r\n> ");
    ASSERT_EQ(UserEntries.size(), 1);
    EXPECT_EQ(UserEntries[0].ComputerName, "PC\r\n[Option]");
    EXPECT_EQ(UserEntries[0].UserName, "name\nwith break");

    // The stored form of a plain value that begins like it reads back unchanged.
    NoStayText = "=?CP932?B?YQ==?=";
    ASSERT_TRUE(SaveSettings());
    LoadSettings();
    EXPECT_EQ(NoStayText, "=?CP932?B?YQ==?=");
}

TEST_F(SettingsTest, ReadIniAndWriteIniOnTheirOwn)
{
    EXPECT_EQ(ReadIni("Platform", "NetworkRoot"), "");
    // A value of blanks only counts as a request to remove the key, just like the empty text
    // further down.
    WriteIni("Platform", "NetworkRoot", "   ");
    EXPECT_FALSE(QFile::exists(IniPath())) << "removing a key creates no file";
    // The value is written as given, trailing blank included; the blank is dropped only when it is
    // read.
    WriteIni("Platform", "NetworkRoot", "/smb ");
    EXPECT_EQ(iniFile(), "[Platform]\r\nNetworkRoot=/smb \r\n");
    EXPECT_EQ(ReadIni("platform", "networkroot"), "/smb");
    // Reading drops the quotes and the leading blanks but keeps the trailing blank inside the
    // quotes.
    WriteIni("Option", "QuoteString", "\"  > \"");
    EXPECT_EQ(ReadIni("Option", "QuoteString"), "> ");
    WriteIni("Platform", "NetworkRoot", "");
    // Removing the only key of a section leaves its header in place, and other sections are not
    // touched.
    EXPECT_EQ(iniFile(), "[Platform]\r\n[Option]\r\nQuoteString=\"  > \"\r\n");
}

// Makes the program folder read-only for this thread, also when the tests run as root: the file-system
// user of the thread becomes the folder's new owner, which has no right to write it.
class ReadOnlyFolder {
public:
    // The INI file is among the paths that change owner, so it has to exist before the object is
    // made. If a change of owner fails, the constructor stops early with the folder still
    // writable, and effective() reports that.
    explicit ReadOnlyFolder(const ScopedProgramFolder& folder) : m_folder(folder.programFolder())
    {
        // Root passes over the permission bits, so the mode change alone would stop nothing. On
        // Linux the file-system user belongs to the calling thread, so a save made on another
        // thread would not be held back.
        if (geteuid() == 0) {
            m_root = true;
            const uid_t nobody = 65534;
            for (const QString& p : {folder.dataHome(), m_folder, m_folder + "/Talvesk.INI"})
                if (::chown(QFile::encodeName(p).constData(), nobody, nobody) != 0)
                    return;
            ::chmod(QFile::encodeName(folder.dataHome()).constData(), 0700);
            ::setfsgid(nobody);
            ::setfsuid(nobody);
        }
        ::chmod(QFile::encodeName(m_folder).constData(), 0500);
    }
    ~ReadOnlyFolder()
    {
        ::chmod(QFile::encodeName(m_folder).constData(), 0700);
        // The mode is restored while the thread still acts as the folder's owner, and only then
        // does it return to the root identity. This also runs after an early return from the
        // constructor.
        if (m_root) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    // False when the folder could not be made read-only (the test then has nothing to show).
    bool effective() const
    {
        // Creating a file tests the real effect and not the mode bits. A probe that succeeds is
        // removed again so that it does not show up among the folder's files.
        QFile probe(m_folder + "/probe");
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    QString m_folder;
    bool m_root = false;
};

TEST_F(SettingsTest, ReadOnlyFolderLeavesTheOldFile)
{
    LoadSettings();
    ASSERT_TRUE(SaveSettings());
    const QByteArray before = iniFile();
    Log = "1";
    {
        // The inner scope ends before the checks on the file, so the folder is writable again by
        // then and when the fixture goes. A skip leaves through the destructor too.
        ReadOnlyFolder readOnly(folder);
        if (!readOnly.effective())
            GTEST_SKIP() << "the folder could not be made read-only";
        EXPECT_FALSE(SaveSettings());
        WriteIni("Option", "Log", "1");
    }
    EXPECT_EQ(iniFile(), before);
    EXPECT_EQ(Log, "1") << "the values in memory stay";
    // A failed save must also leave no half-written or temporary file behind.
    EXPECT_EQ(QDir(folder.programFolder()).entryList(QDir::Files), QStringList{"Talvesk.INI"});
}

TEST_F(SettingsTest, FullDiskLeavesTheOldFile)
{
    LoadSettings();
    ASSERT_TRUE(SaveSettings());
    const QByteArray before = iniFile();
    // Changes the data to be saved, so a save that wrongly got through would show in the file.
    UserEntries[0].ComputerName = "PC";
    {
        // Files may grow to a few bytes only, as on a full disk.
        struct rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Going over the size limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with an error that the save can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
        // without special rights.
        struct rlimit small = old;
        small.rlim_cur = 16;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and checked only after the limit is lifted, since the limit covers
        // the whole process and would also hit test output that goes to a file.
        const bool saved = SaveSettings();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved);
    }
    EXPECT_EQ(iniFile(), before);
    EXPECT_EQ(QDir(folder.programFolder()).entryList(QDir::Files), QStringList{"Talvesk.INI"});
}

TEST_F(SettingsTest, UnreadableFileIsNeverReplaced)
{
    QDir().mkpath(IniPath()); // a folder in the file's place cannot be read as a file
    // A file inside the folder shows whether the folder was emptied or replaced, which the check
    // for a folder alone would miss.
    writeFileBytes(IniPath() + "/keep", "x");
    LoadSettings();
    // The load still completes and gives the defaults with one entry; it is the later save that
    // has to refuse.
    EXPECT_EQ(Login, "1");
    EXPECT_EQ(UserEntries.size(), 1);
    EXPECT_FALSE(SaveSettings());
    WriteIni("Option", "Log", "1");
    EXPECT_TRUE(QFileInfo(IniPath()).isDir());
    EXPECT_EQ(readFileBytes(IniPath() + "/keep"), "x");
}

// A settings file that is no regular file, or far larger than any real one, is a damaged file: the load
// neither blocks nor reads it, says so on stderr and gives the defaults; no save touches it.
TEST_F(SettingsTest, AFileThatIsNoRegularFileIsNeitherReadNorReplaced)
{
    const QString path = IniPath();
    // Each maker puts its object at the settings path, captured by reference, and tells whether
    // that worked.
    const struct {
        const char* name;
        std::function<bool()> make;
    } cases[] = {
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"a link to /dev/zero", [&] { return QFile::link("/dev/zero", path); }},
        {"a folder", [&] { return QDir().mkpath(path); }},
        {"a file above the bound",
         [&] {
             // The file begins with valid settings and is then extended to 65 MiB. If it were read
             // after all, Login would become "0" and the check for the default would fail.
             QFile f(path);
             return f.open(QIODevice::WriteOnly) && f.write("[Option]\r\nLogin=0\r\n") > 0 &&
                    f.resize(qint64(65) * 1024 * 1024);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        const QStringList before = folderListing(folder.programFolder());
        // Set to something other than the default, so that "1" afterwards can only come from this
        // load.
        Login = "0";
        ::testing::internal::CaptureStderr();
        // The load runs on its own thread so that a blocked read shows as a timeout after ten
        // seconds and does not hang the whole run.
        auto load = std::async(std::launch::async, [] { LoadSettings(); });
        // A reader stuck on the FIFO is released by opening the writing end and closing it at
        // once, which gives it end of file. This is needed before leaving, because the future from
        // std::async waits for its thread when it is destroyed.
        if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let a read that blocks on the FIFO go on, so the test can end.
            ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
            load.wait();
            ::testing::internal::GetCapturedStderr();
            ADD_FAILURE() << "the load blocks";
        } else {
            const std::string said = ::testing::internal::GetCapturedStderr();
            // The message has to name the path, so that the user can tell which file was passed
            // over.
            EXPECT_NE(said.find(path.toStdString()), std::string::npos) << said;
        }
        EXPECT_EQ(Login, "1") << "the defaults";
        EXPECT_EQ(UserEntries.size(), 1);
        EXPECT_FALSE(SaveSettings());
        WriteIni("Option", "Log", "1");
        EXPECT_EQ(folderListing(folder.programFolder()), before) << "the file is left as it is";
        // Clears the path for the next maker. A folder needs the recursive removal; for the link,
        // remove() deletes the link and not the device it points to.
        ASSERT_TRUE(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    }
}

} // namespace
