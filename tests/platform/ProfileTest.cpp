/*
 * Checks the reading, editing and writing back of INI-style text held in CP932 bytes. The tests
 * parse a byte string, edit it by section and key, and compare both the values read and the exact
 * bytes from toBytes(), since lines that no edit touches must stay as they were. Names match
 * without regard to case, and the first section or key of a name wins. The last test does the same
 * through the static file functions, which load, change and store a file in one call.
 */
#include "platform/Profile.h"
#include "platform/AnsiCodec.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Readable failure messages for texts.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Source texts here are Unicode while a Profile parses encoded bytes, so test input and expected
// output go through the codec.
QByteArray cp932(const QString& s) { return AnsiCodec::encode(s); }

TEST(Profile, ReadsAsPrivateProfile)
{
    const Profile p = Profile::parse(cp932(QStringLiteral("Outside=not in a section\r\n"
                                                          "[Option]\r\n"
                                                          "Bare =   value with blanks   \r\n"
                                                          "Tabbed\t=\tx\t\r\n"
                                                          "Quoted=\"  > \"\r\n"
                                                          "QuotedTwice=\"\"x\"\"\r\n"
                                                          "HalfQuoted=\"abc\r\n"
                                                          "OneQuote=\"\r\n"
                                                          "EmptyQuotes=\"\"\r\n"
                                                          "Empty=\r\n"
                                                          "Equals=a=b=c\r\n"
                                                          ";Comment=1\r\n"
                                                          "NoKey\r\n"
                                                          "Twice=first\r\n"
                                                          "twice=second\r\n"
                                                          "Japanese=ＭＳ Ｐゴシック\r\n"
                                                          "  Indented  = yes\r\n"
                                                          "[option]\r\n"
                                                          "Twice=other section\r\n"
                                                          "OnlyInSecond=1\r\n"
                                                          "[ DIALOG ]\r\n"
                                                          "FontSize=9\n"
                                                          "LfOnly=1\n")));

    // Blanks around a value go first, then one pair of quotes: ""x"" gives "x" with its quotes,
    // while a lone quote or an unclosed one stays. Only the first "=" divides key from value, so
    // "a=b=c" is whole. A key found only in the second [option] section reads as empty, because
    // the search ends with the first.
    struct Case {
        const char* section;
        const char* key;
        QString expected;
    } cases[] = {
        {"Option", "Bare", "value with blanks"},
        {"Option", "Tabbed", "x"},
        {"Option", "Quoted", "  > "},
        {"Option", "QuotedTwice", "\"x\""},
        {"Option", "HalfQuoted", "\"abc"},
        {"Option", "OneQuote", "\""},
        {"Option", "EmptyQuotes", ""},
        {"Option", "Empty", ""},
        {"Option", "Equals", "a=b=c"},
        {"Option", "Comment", ""},
        {"Option", ";Comment", ""},
        {"Option", "NoKey", ""},
        {"Option", "Missing", ""},
        {"Option", "Outside", ""},
        {"Option", "TWICE", "first"},
        {"Option", "Japanese", QStringLiteral("ＭＳ Ｐゴシック")},
        {"Option", "indented", "yes"},
        {"Option", "OnlyInSecond", ""},
        {"OPTION", "bare", "value with blanks"},
        {"Dialog", "fontsize", "9"},
        {"dialog", "LFONLY", "1"},
        {"NoSuchSection", "Bare", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.read(c.section, c.key), c.expected) << c.section << "/" << c.key;
    // read() gives an empty text both for an empty value and for a missing key; contains() tells
    // them apart.
    EXPECT_TRUE(p.contains("option", "EMPTY"));
    EXPECT_FALSE(p.contains("Option", "Comment"));
}

TEST(Profile, ReadCutsAt255BytesOnACharacterBoundary)
{
    // This character takes two bytes in CP932, so the cut at 255 bytes can fall inside one. With
    // "bb" in front, 126 characters make 2 + 252 = 254 bytes, and the next would need 256. In the
    // quoted case, cutting before removing the quotes would leave the opening quote and only 254
    // letters.
    const QString a = QStringLiteral("あ");
    struct Case {
        QString stored;
        QString expected;
    } cases[] = {
        {QString(300, u'x'), QString(255, u'x')},
        {a.repeated(200), a.repeated(127)},               // 254 bytes: the 128th would need 256
        {u'b' + a.repeated(200), u'b' + a.repeated(127)}, // exactly 255 bytes
        {"bb" + a.repeated(200), "bb" + a.repeated(126)},
        {u'"' + QString(300, u'y') + u'"', QString(255, u'y')}, // quotes go before the cut
        {QString(255, u'z'), QString(255, u'z')},
    };
    for (const Case& c : cases) {
        Profile p;
        p.write("S", "K", c.stored);
        EXPECT_EQ(p.read("S", "K"), c.expected) << c.stored.left(3).toStdString() << c.stored.size();
    }
}

TEST(Profile, EditsKeepEveryOtherLineByteForByte)
{
    // Mixes what an edit could spoil: bytes that are not valid text, a line without "=", both
    // kinds of line end, a repeated section, and a last line that is not ended.
    QByteArray in = "; comment\r\n"
                    "\x81\x20\xff bytes that form no character\r\n"
                    "[Option]\r\n"
                    "  log = 0 ; x\r\n"
                    "foreign line\n"
                    "Gone=1\r\n"
                    "\r\n"
                    "[Other]\r\n"
                    "Key=1\r\n"
                    "[option]\r\n"
                    "Log=duplicate section\r\n"
                    "Last=no line end";
    Profile p = Profile::parse(in);
    EXPECT_EQ(p.toBytes(), in) << "parsing and writing back changes nothing";

    // The whole line is rewritten, so its indent, the blanks around "=" and the "; x" after the
    // value go.
    p.write("OPTION", "Log", "1");        // replaced in place, the file's spelling of the key kept
    p.write("Option", "New", " blanks "); // after the last line of the first [Option], before the blank
    // The result tells whether a line was removed, so the same removal fails the second time.
    EXPECT_TRUE(p.remove("option", "gone"));
    EXPECT_FALSE(p.remove("Option", "Gone"));
    // The last line has no line end, so one must be added first, or "[Added]" would become part of
    // that line's value.
    p.write("Added", "K", "v");                      // a new section goes at the end
    // Code that looks at single bytes could take the trail byte 0x5C for a backslash; the value
    // must be stored and read unchanged.
    p.write("Other", "Key", QStringLiteral("表示")); // 0x955C: the trail byte is a backslash

    const QByteArray expected = "; comment\r\n"
                                "\x81\x20\xff bytes that form no character\r\n"
                                "[Option]\r\n"
                                "log=1\r\n"
                                "foreign line\n"
                                "New= blanks \r\n"
                                "\r\n"
                                "[Other]\r\n"
                                "Key=\x95\x5c\x8e\xa6\r\n"
                                "[option]\r\n"
                                "Log=duplicate section\r\n"
                                "Last=no line end\r\n"
                                "[Added]\r\n"
                                "K=v\r\n";
    EXPECT_EQ(p.toBytes(), expected);
    // The blanks are stored in the file as given, but a read drops them.
    EXPECT_EQ(p.read("Option", "New"), "blanks");
    EXPECT_EQ(p.read("Other", "Key"), QStringLiteral("表示"));
}

TEST(Profile, DuplicateKeysFirstWinsAndRemovalTakesThemAll)
{
    Profile p = Profile::parse("[S]\r\nK=1\r\nk=2\r\n[T]\r\nK=3\r\n");
    // A write changes only the first line of that name; the duplicate "k=2" stays until the
    // removal below, which takes both. The same key in [T] is left alone.
    p.write("S", "K", "x");
    EXPECT_EQ(p.toBytes(), "[S]\r\nK=x\r\nk=2\r\n[T]\r\nK=3\r\n");
    p.remove("S", "K");
    EXPECT_EQ(p.read("S", "K"), "") << "a removed key does not fall back to a duplicate";
    EXPECT_EQ(p.toBytes(), "[S]\r\n[T]\r\nK=3\r\n");
}

TEST(Profile, ManyRemovalsThenWritesKeepTheOrder)
{
    // The pattern of a settings save: every key of a large section removed, then written again.
    QByteArray in = "[Users]\r\n";
    for (int i = 0; i < 300; ++i)
        in += QByteArray::number(i) + "=old\r\n";
    in += "\r\n[Next]\r\nA=1\r\n";
    Profile p = Profile::parse(in);
    for (int i = 0; i < 300; ++i)
        p.remove("Users", QString::number(i));
    // Writes the odd keys from 299 down to 1, that is 150 of the 300. The new lines must follow
    // the order of writing, not the old order or the order of the numbers, and the even keys must
    // stay gone.
    for (int i = 299; i >= 0; i -= 2)
        p.write("Users", QString::number(i), "new");
    // Key 1 exists again by now, so this replaces its value in place and adds no second line.
    p.write("Users", "1", "again");

    QByteArray expected = "[Users]\r\n";
    for (int i = 299; i >= 0; i -= 2)
        expected += QByteArray::number(i) + (i == 1 ? "=again\r\n" : "=new\r\n");
    // The blank line stays between the section's last key and [Next], even though the section was
    // empty for a while.
    expected += "\r\n[Next]\r\nA=1\r\n";
    EXPECT_EQ(p.toBytes(), expected);
    EXPECT_EQ(p.read("Users", "0"), "");
    EXPECT_EQ(p.read("Users", "1"), "again");
    EXPECT_EQ(p.read("Users", "299"), "new");
}

// A file of the size a list of 10,000 users gives, with the things a hand-edited one holds: CP932 text
// whose trail bytes are "\\", "[" and letters (in keys too), LF and CR LF line ends, keys that differ in case
// only, blanks around names, and a last line without a line end.
TEST(Profile, ALargeFileReadsAndWritesBackByteForByte)
{
    constexpr int Users = 10000;
    QString text = QStringLiteral("; kept\n[UserName]\r\n");
    // The number is padded with zeros to three digits, so the keys run "000", "001" up to "9999".
    // Removals must build the key in the same way to find it.
    for (int i = 0; i < Users; ++i)
        text += QStringLiteral("%1=表示ソ%2\r\n").arg(i, 3, 10, QChar(u'0')).arg(i);
    // "0005" is a key of its own beside "005", since keys are compared as text and not as numbers.
    text += QStringLiteral(" 0005 = shadowed by nothing\n[ComputerName]\n");
    // Even numbers get "K" and odd ones "k", so reads with the other case show that the lookup
    // ignores it.
    for (int i = 0; i < Users; ++i)
        text += QStringLiteral("%1%2 = PC%3\n").arg(i % 2 ? "k" : "K").arg(i).arg(i);
    // Repeats the key k7, which already has the value PC7: a read must give the earlier one. The
    // Last section holds characters whose trail byte is "[", which must not be taken for the start
    // of a section, and ends without a line end.
    text += QStringLiteral("k7=second of its name\r\n[Last]\r\nキーア=ー[\r\nEnd=暴=能");
    const QByteArray in = cp932(text);

    Profile p = Profile::parse(in);
    EXPECT_EQ(p.toBytes(), in);
    // Keys and values are QString here because some hold Japanese text. Folding case byte by byte
    // would also change trail bytes, so two different characters could count as one key; the キーヂ
    // entry checks that they do not.
    const struct {
        const char* section;
        QString key;
        QString value;
    } reads[] = {
        {"username", "000", QStringLiteral("表示ソ0")},
        {"UserName", "9999", QStringLiteral("表示ソ9999")},
        {"USERNAME", "0005", QStringLiteral("shadowed by nothing")},
        {"ComputerName", "k0", "PC0"},
        {"computername", "K9999", "PC9999"},
        {"ComputerName", "K7", "PC7"},
        {"Last", "end", QStringLiteral("暴=能")},
        {"Last", QStringLiteral("キーア"), QStringLiteral("ー[")},
        {"Last", QStringLiteral("キーヂ"), ""}, // 0x8361: 0x8341 with its trail byte folded
        {"Last", "Missing", ""},
    };
    for (const auto& r : reads)
        EXPECT_EQ(p.read(r.section, r.key), r.value) << r.section << " " << r.key.toStdString();

    // The pattern of a save: every entry removed, then written again in order.
    for (int i = 0; i < Users; ++i) {
        // Both sections are emptied in turn, so edits to one are mixed with edits to the other.
        // Only "0005" is left in UserName.
        p.remove("UserName", QStringLiteral("%1").arg(i, 3, 10, QChar(u'0')));
        p.remove("ComputerName", QStringLiteral("k%1").arg(i));
    }
    EXPECT_EQ(p.read("ComputerName", "K7"), "") << "the second line of its name went too";
    // Only ComputerName is filled again. Its new lines end in CR LF and have no blanks around "=",
    // although the removed ones had LF and blanks.
    for (int i = 0; i < Users; ++i)
        p.write("ComputerName", QStringLiteral("K%1").arg(i), QStringLiteral("新%1").arg(i));
    QString expected = QStringLiteral("; kept\n[UserName]\r\n 0005 = shadowed by nothing\n[ComputerName]\n");
    for (int i = 0; i < Users; ++i)
        expected += QStringLiteral("K%1=新%2\r\n").arg(i).arg(i);
    // The last section was not edited and must still end without a line end.
    expected += QStringLiteral("[Last]\r\nキーア=ー[\r\nEnd=暴=能");
    EXPECT_EQ(p.toBytes(), cp932(expected));
    EXPECT_EQ(p.read("ComputerName", "k9999"), QStringLiteral("新9999"));
}

// A profile holds views of its text: it must stay whole when the parsed bytes change, and a copy when the
// original is edited or goes.
TEST(Profile, ACopyOutlivesAndIgnoresTheOriginal)
{
    // The buffer gets bytes of its own, so overwriting it leaves this text intact for the
    // comparison at the end.
    const QByteArray in = cp932(QStringLiteral("[S]\r\nK=表\r\n"));
    // Bytes the profile does not own: it must keep its own copy.
    QByteArray buffer(in.constData(), in.size());
    // fromRawData makes a QByteArray that only points at the buffer. The optional lets the test
    // destroy the original while the copy lives on.
    std::optional<Profile> original =
        Profile::parse(QByteArray::fromRawData(buffer.constData(), buffer.size()));
    // If the profile still pointed into the buffer, the reads below would find only "x"
    // characters.
    buffer.fill('x');
    original->write("S", "New", "1");
    // Taken between two edits: the copy must hold New, written before, and none of the changes
    // that follow.
    Profile copy = *original;
    original->write("S", "K", "changed");
    original->remove("S", "New");
    original->write("T", "X", "y");
    original.reset();
    EXPECT_EQ(copy.read("S", "K"), QStringLiteral("表"));
    EXPECT_EQ(copy.read("S", "New"), "1");
    EXPECT_EQ(copy.toBytes(), in + "New=1\r\n");
    // The copy must still be editable after the original, whose text it may have shared, is gone.
    copy.write("S", "K", "2");
    EXPECT_EQ(copy.toBytes(), "[S]\r\nK=2\r\nNew=1\r\n");
}

TEST(Profile, ValuesWithLineBreaksStayOnOneLine)
{
    // Written as they are, these values would break the line, end the text early or start a
    // section, so such a value is stored in an encoded form on one line. A plain value that
    // already looks like that form needs encoding too, or a read would decode it. The nul text is
    // joined from parts because a plain C string would end at the nul.
    const QString values[] = {
        QStringLiteral("一行目\r\n二行目\r\n"),
        "lf\nonly",
        "cr\ronly",
        QString("nul") + QChar(u'\0') + "inside",
        "\r\n[Injected]\r\nKey=1",
        "=?CP932?B?YQ==?=",     // a plain value that looks like the stored form
        "  =?CP932?B?YQ==?=  ", // the same after the blanks a read drops
        "\"quoted\r\n\"",
    };
    // Only the last two differ from what was written: the blanks around the one and the quotes
    // around the other are dropped, as for ordinary values, while the line break inside the quotes
    // stays.
    const QString expected[] = {
        values[0], values[1], values[2], values[3], values[4], values[5], "=?CP932?B?YQ==?=", "quoted\r\n",
    };
    Profile p = Profile::parse("[S]\r\n");
    for (int i = 0; i < int(std::size(values)); ++i)
        p.write("S", QString::number(i), values[i]);

    const QByteArray bytes = p.toBytes();
    // One line end for the section and one for each of the 8 values makes 9, so no value has added
    // a line.
    EXPECT_EQ(bytes.count('\n'), 1 + int(std::size(values)));
    EXPECT_EQ(bytes.count('\r'), 1 + int(std::size(values)));
    EXPECT_FALSE(bytes.contains('\0'));
    EXPECT_FALSE(bytes.contains("[Injected]"));
    // Parsing the bytes again makes the reads depend on what would be in a file, not on what the
    // first object remembers.
    const Profile back = Profile::parse(bytes);
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(back.read("S", QString::number(i)), expected[i]) << i;
    EXPECT_EQ(back.read("Injected", "Key"), "");

    Profile one;
    one.write("S", "K", "a\r\nb");
    EXPECT_EQ(one.toBytes(), "[S]\r\nK==?CP932?B?YQ0KYg==?=\r\n");
    // A stored form that does not decode is an ordinary value.
    EXPECT_EQ(Profile::parse("[S]\r\nK==?CP932?B?!!?=\r\n").read("S", "K"), "=?CP932?B?!!?=");
}

TEST(Profile, FileOperations)
{
    // The folder must exist before the first write; the test creates it itself.
    ScopedProgramFolder folder;
    QDir().mkpath(folder.programFolder());
    const QString path = folder.programFolder() + "/test.ini";

    ASSERT_TRUE(Profile::load(path).has_value()) << "a missing file is an empty profile";
    // Removing from a missing file counts as success, unlike remove() on a Profile, which gives
    // false when there was no such key.
    EXPECT_TRUE(Profile::removeFile(path, "S", "K"));
    EXPECT_FALSE(QFile::exists(path)) << "removing from a missing file creates nothing";

    EXPECT_TRUE(Profile::writeFile(path, "S", "K", "1"));
    EXPECT_TRUE(Profile::writeFile(path, "S", "L", "2"));
    EXPECT_EQ(readFileBytes(path), "[S]\r\nK=1\r\nL=2\r\n");
    // The file functions ignore case in names just as the object does.
    EXPECT_EQ(Profile::readFile(path, "s", "l"), "2");
    EXPECT_TRUE(Profile::removeFile(path, "S", "K"));
    EXPECT_EQ(readFileBytes(path), "[S]\r\nL=2\r\n");
    EXPECT_EQ(QDir(folder.programFolder()).entryList(QDir::Files), QStringList{"test.ini"})
        << "no temporary file is left behind";

    // A file that cannot be read is never replaced.
    const QString dir = folder.programFolder() + "/dir.ini";
    // A folder at the path stands for something that exists but cannot be read. It must be told
    // apart from a missing file: if it loaded as an empty profile, a write would go on to replace
    // it and its content would be lost. Reading one value gives no error, only an empty text.
    QDir().mkpath(dir);
    EXPECT_FALSE(Profile::load(dir).has_value());
    EXPECT_FALSE(Profile::writeFile(dir, "S", "K", "1"));
    EXPECT_EQ(Profile::readFile(dir, "S", "K"), "");
    EXPECT_TRUE(QFileInfo(dir).isDir());
}

} // namespace
