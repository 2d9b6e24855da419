/*
 * Ties the settings file to the shared globals through one table, kKeys, which load, reset and
 * save all walk, so a row added there is handled by the three alike. The load reads the file once,
 * turns each text into its global by the row's Rule, then fills UserEntries from the numbered
 * keys. The save reads the file again, changes it in memory and commits it once, so lines it does
 * not own survive. A file that cannot be read gives defaults at load and is not written over. The
 * receive password is held as a salted hash, which PasswordMatches derives again from the typed
 * text.
 */
#include "core/Settings.h"

#include "core/NumberText.h"
#include "core/PasswordDigest.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/NetworkPath.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace TalveskB {

namespace {

// How a key's text becomes its global at load.
enum class Rule {
    Trimmed,  // the read value without trailing blanks; empty: the default
    AsRead,   // the read value; empty: the default
    Password, // as read, then a clear password is replaced by its hash
    Number,   // the nearest whole number of the leading decimal number; 0: the default
};

// Each row sets either text or number and leaves the other null, and Rule::Number goes with
// number. The load follows the pointer its rule implies without a check, so a row that mixes them
// would crash there.
struct SettingKey {
    QStringView section;
    QStringView key;
    QString* text; // text globals
    int* number;   // whole-number globals
    QStringView textDefault;
    int numberDefault;
    Rule rule;
    bool quoted; // written in double quotes so that its blanks survive
};

// Every key in the order the save writes them.
const SettingKey kKeys[] = {
    {u"Option", u"WaveFileName", &WaveFileName, nullptr, u"", 0, Rule::Trimmed, false},
    {u"Option", u"Log", &Log, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"Option", u"StartMode", &StartMode, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"Option", u"SendMode", &SendMode, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"Option", u"Common", &Common, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"Option", u"SendCheck", &SendCheck, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"Option", u"DohoNoCheck", &DohoNoCheck, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"Option", u"MessageRecv", &MessageRecv, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"Option", u"ReceiveDialog", &ReceiveDialog, nullptr, u"1", 0, Rule::Trimmed, false},
    {u"Dialog", u"FontSize", &FontSize, nullptr, u"9", 0, Rule::Trimmed, false},
    {u"Dialog", u"FontName", &FontName, nullptr, u"ＭＳ Ｐゴシック", 0, Rule::Trimmed, false},
    {u"Dialog", u"FontStyle", &FontStyle, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"Dialog", u"Width", &DialogWidth, nullptr, u"6270", 0, Rule::Trimmed, false},
    {u"Dialog", u"Height", &DialogHeight, nullptr, u"4080", 0, Rule::Trimmed, false},
    {u"Dialog", u"Top", &DialogTop, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"Dialog", u"Left", &DialogLeft, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"Option", u"Quote", &Quote, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"Option", u"QuoteString", &QuoteString, nullptr, u"> ", 0, Rule::AsRead, true},
    {u"View", u"MainTop", &MainTop, nullptr, u"0", 0, Rule::AsRead, false},
    {u"View", u"MainLeft", &MainLeft, nullptr, u"0", 0, Rule::AsRead, false},
    {u"View", u"MainHeight", &MainHeight, nullptr, u"5700", 0, Rule::AsRead, false},
    {u"View", u"MainWidth", &MainWidth, nullptr, u"7215", 0, Rule::AsRead, false},
    {u"PackFileView", u"Width", &PackFileViewWidth, nullptr, u"6600", 0, Rule::Trimmed, false},
    {u"PackFileView", u"Height", &PackFileViewHeight, nullptr, u"4845", 0, Rule::Trimmed, false},
    {u"PackFileView", u"Top", &PackFileViewTop, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"PackFileView", u"Left", &PackFileViewLeft, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"ArchiveView", u"Width", &ArchiveViewWidth, nullptr, u"6600", 0, Rule::Trimmed, false},
    {u"ArchiveView", u"Height", &ArchiveViewHeight, nullptr, u"4845", 0, Rule::Trimmed, false},
    {u"ArchiveView", u"Top", &ArchiveViewTop, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"ArchiveView", u"Left", &ArchiveViewLeft, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"Option", u"DefaultFolder", &DefaultFolder, nullptr, u"", 0, Rule::Trimmed, false},
    {u"Option", u"PasswordUsed", &PasswordUsed, nullptr, u"0", 0, Rule::Trimmed, false},
    {u"Option", u"Password", &Password, nullptr, u"", 0, Rule::Password, true},
    {u"Option", u"SplashLogo", &SplashLogo, nullptr, u"0", 0, Rule::AsRead, false},
    {u"Option", u"ModemCheck", &ModemCheck, nullptr, u"0", 0, Rule::AsRead, false},
    {u"Option", u"ModemCheckTime", &ModemCheckTime, nullptr, u"5", 0, Rule::AsRead, false},
    {u"Option", u"ComNumber", &ComNumber, nullptr, u"0", 0, Rule::AsRead, false},
    {u"Option", u"NoStay", &NoStayText, nullptr, u"ただいま席をはずしております", 0, Rule::AsRead, false},
    {u"Option", u"Login", &Login, nullptr, u"1", 0, Rule::AsRead, false},
    {u"Option", u"Reflesh", &Reflesh, nullptr, u"0", 0, Rule::AsRead, false},
    {u"Option", u"FrameWidth", nullptr, &FrameWidth, u"", 2775, Rule::Number, false},
    {u"Option", u"FrameRight", nullptr, &FrameRight, u"", 5760, Rule::Number, false},
    {u"Option", u"CommonDialogTop", &CommonDialogTop, nullptr, u"0", 0, Rule::AsRead, false},
    {u"Option", u"CommonDialogLeft", &CommonDialogLeft, nullptr, u"0", 0, Rule::AsRead, false},
    {u"Option", u"CommonDialogWidth", &CommonDialogWidth, nullptr, u"9375", 0, Rule::AsRead, false},
    {u"Option", u"CommonDialogHeight", &CommonDialogHeight, nullptr, u"6435", 0, Rule::AsRead, false},
};
// A row lost or added by accident stops the build here; change the count together with the table.
static_assert(std::size(kKeys) == 46);

// The five user sections, in the order the save removes and writes them.
const QString kUserName = QStringLiteral("UserName");
const QString kComputerName = QStringLiteral("ComputerName");
const QString kIPAddress = QStringLiteral("IPAddress");
const QString kLocalPort = QStringLiteral("LocalPort");
const QString kAddFolderName = QStringLiteral("AddFolderName");

// Stored password: $pbkdf2-sha256$ITERATIONS$SALT$DIGEST, salt and digest in Base64 without padding.
const QString kHashPrefix = QStringLiteral("$pbkdf2-sha256$");
// Used for new hashes only. A stored hash carries its own count, so raising this leaves the old
// ones checkable.
constexpr int kIterations = 20000;
// Bounds the time of one password check, which runs as many rounds as the stored text asks for.
constexpr int kMaxIterations = 10'000'000; // a stored count above this is not taken for a hash
// Must stay a multiple of 4, since HashPassword fills the salt as 32-bit words.
constexpr int kSaltBytes = 16;
// parseHash refuses a digest of any other length, so with a new value here the load would take the
// hashes already stored for clear passwords and hash them again.
constexpr int kDigestBytes = 32;

struct StoredHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
};

// "000", "001", ... "999", "1000".
QString entryKey(int i) { return QString::number(i).rightJustified(3, u'0'); }

QString readIni(const Profile& profile, const QString& section, const QString& key)
{
    // Blanks on the left go for every key, so Rule::AsRead differs from Rule::Trimmed only on the
    // right.
    return LTrim(profile.read(section, key));
}

// Writes a value so that it reads back as it is written (StoredValue); a quoted value keeps the blanks
// inside its quotes and loses only what its read drops.
void writeIni(Profile& profile, const QString& section, const QString& key, const QString& value,
              bool quoted = false)
{
    if (quoted) {
        // The cut comes before the quotes are put on, so a long value cannot lose its closing one.
        // The default QuoteString, "> ", keeps its last blank this way. An empty value is written
        // as two quotes and its key stays.
        profile.write(section, key, u'"' + LTrim(AnsiCodec::cutText(value, Profile::MaxValueBytes)) + u'"');
        return;
    }
    const QString stored = StoredValue(value);
    // An absent key and an empty one load alike, so a text setting cleared by the user comes back
    // as its default at the next load.
    if (stored.isEmpty())
        profile.remove(section, key);
    else
        profile.write(section, key, stored);
}

QString defaultText(const SettingKey& k)
{
    // Known only at run time, so the table holds an empty text for it; the row is recognised by
    // the address of its global, not by its key.
    if (k.text == &DefaultFolder) // the program folder with a trailing separator
        return ProgramFolder::path() + u'/';
    return k.textDefault.toString();
}

void loadNumber(const QString& value, const SettingKey& k)
{
    // Nearest whole number, halves to even; a number out of range leaves the global as it was.
    const double rounded = std::nearbyint(LeadingNumber(value));
    // The range is tested while the value is still a double, because converting one that does not
    // fit to int is undefined.
    if (rounded >= double(std::numeric_limits<int>::min()) &&
        rounded <= double(std::numeric_limits<int>::max()))
        *k.number = int(rounded);
    // For FrameWidth "2800.5" gives 2800, while "0.5" rounds to 0 and so gives the default 2775.
    // After a number out of range the default comes in only if the global was 0 already.
    if (*k.number == 0)
        *k.number = k.numberDefault;
}

std::optional<QByteArray> fromBase64(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Only the plain alphabet passes, so padding is refused here, and toLatin1 below cannot lose a
    // character.
    for (QChar c : text) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                        c == u'+' || c == u'/';
        if (!ok)
            return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QString toBase64(const QByteArray& bytes)
{
    // The padding must be left off, since fromBase64 refuses the equals sign.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
}

// An empty result means "not a hash", which the load takes for a clear password and
// PasswordMatches for no match. Splitting at the dollar sign is unambiguous because Base64 does
// not use it.
std::optional<StoredHash> parseHash(const QString& stored)
{
    if (!stored.startsWith(kHashPrefix))
        return std::nullopt;
    const QStringList parts = stored.mid(kHashPrefix.size()).split(u'$');
    if (parts.size() != 3)
        return std::nullopt;
    StoredHash h;
    const QString& count = parts[0];
    // Nine digits at most keep toInt from overflowing, as 999999999 still fits an int. Refusing a
    // leading zero also refuses a count of 0.
    if (count.isEmpty() || count.size() > 9 || count[0] == u'0')
        return std::nullopt;
    for (QChar c : count)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    h.iterations = count.toInt();
    if (h.iterations > kMaxIterations)
        return std::nullopt;
    const auto salt = fromBase64(parts[1]);
    const auto digest = fromBase64(parts[2]);
    // The salt may have any length but not be empty; the digest must be as long as the one derive
    // gives, or the two could not be compared.
    if (!salt || !digest || digest->size() != kDigestBytes)
        return std::nullopt;
    h.salt = *salt;
    h.digest = *digest;
    return h;
}

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    // Hashing and checking both come through here, so a change of the text encoding or the digest
    // would leave the stored hashes without a match.
    return PasswordDigest::Pbkdf2Sha256(password.toUtf8(), salt, iterations, kDigestBytes);
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Gathers the differences of all bytes without leaving early, so the time taken does not tell
    // how many leading bytes agree.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// An unreadable file counts as an empty one, which suits reading only. WriteIni and SaveSettings
// call Profile::load themselves, because they must tell the two apart before they write.
Profile loadProfile() { return Profile::load(IniPath()).value_or(Profile()); }

} // namespace

QString IniPath() { return ProgramFolder::path() + QStringLiteral("/Talvesk.INI"); }

// Loads the whole file at each call; LoadSettings reads its many keys from one loaded Profile
// instead.
QString ReadIni(const QString& section, const QString& key) { return readIni(loadProfile(), section, key); }

QString StoredValue(const QString& value)
{
    // Cut first, so that the trimming below judges the text a read would return.
    QString v = AnsiCodec::cutText(value, Profile::MaxValueBytes);
    // Repeats until neither blanks nor a pair of quotes is left, because a result still in quotes
    // would lose them at the next read. For example, " "a" " with its outer quotes first becomes
    // "a" between blanks, then a.
    for (;;) {
        qsizetype b = 0, e = v.size();
        while (b < e && (v[b] == u' ' || v[b] == u'\t'))
            ++b;
        while (e > b && (v[e - 1] == u' ' || v[e - 1] == u'\t'))
            --e;
        // The length test keeps a lone quote, which would otherwise count as both the opening and
        // the closing one.
        if (e - b >= 2 && v[b] == u'"' && v[e - 1] == u'"')
            v = v.mid(b + 1, e - b - 2);
        else
            return v.mid(b, e - b);
    }
}

void WriteIni(const QString& section, const QString& key, const QString& value)
{
    const QString path = IniPath();
    std::optional<Profile> profile = Profile::load(path);
    if (!profile) // never replace a file that could not be read
        return;
    // A blank value deletes the key, and the file is written only if there was one to delete.
    if (IsBlank(value)) {
        if (profile->remove(section, key))
            profile->commit(path);
        return;
    }
    profile->write(section, key, value);
    // The settings file lies in this folder, so the folder is seen to before the commit.
    ProgramFolder::ensure();
    profile->commit(path);
}

void LoadSettings()
{
    QString why;
    std::optional<Profile> loaded = Profile::load(IniPath(), &why);
    if (!loaded) // a damaged file: the defaults, and the file is left for the user to look at
        std::fprintf(stderr, "talvesk: %s: %s; the settings are the defaults and the file is left as it is\n",
                     qPrintable(IniPath()), qPrintable(why));
    // With an empty Profile every key takes its default by the same path as a missing key, so a
    // damaged file needs no code of its own below.
    const Profile profile = loaded ? std::move(*loaded) : Profile();
    for (const SettingKey& k : kKeys) {
        const QString value = readIni(profile, k.section.toString(), k.key.toString());
        switch (k.rule) {
        case Rule::Trimmed:
            *k.text = RTrim(value);
            break;
        case Rule::AsRead:
        case Rule::Password:
            *k.text = value;
            break;
        // Goes straight to the next key, because k.text is null for a number and the steps after
        // the switch use it.
        case Rule::Number:
            loadNumber(value, k);
            continue;
        }
        if (k.text->isEmpty())
            *k.text = defaultText(k);
        // The test keeps a stored hash from being hashed again. A clear password is replaced in
        // memory only; the file keeps it until the next save.
        if (k.rule == Rule::Password && !k.text->isEmpty() && !parseHash(*k.text))
            *k.text = HashPassword(*k.text);
    }

    // Read only: the save keeps the line as the user wrote it.
    NetworkPath::SetNetworkRoot(readIni(profile, QStringLiteral("Platform"), QStringLiteral("NetworkRoot")));

    // Entry 0 is made even when the file names no user, so UserEntries is not empty after a load.
    // Later entries end at the first number without a computer name: with 000, 001 and 003 in the
    // file, two are loaded. The first round's resize to 1 also drops what an earlier load left.
    for (int i = 0;; ++i) {
        const QString key = entryKey(i);
        const QString computer = readIni(profile, kComputerName, key);
        if (computer.isEmpty() && i > 0)
            break;
        UserEntries.resize(i + 1);
        UserEntry& e = UserEntries[i];
        e.ComputerName = computer;
        e.UserName = readIni(profile, kUserName, key);
        // A user without a name of its own goes by the computer name.
        if (IsBlank(e.UserName))
            e.UserName = e.ComputerName;
        e.IPAddress = readIni(profile, kIPAddress, key);
        e.LocalPort = readIni(profile, kLocalPort, key);
        e.AddFolderName = readIni(profile, kAddFolderName, key);
    }
}

void ResetSettings()
{
    for (const SettingKey& k : kKeys) {
        if (k.number)
            *k.number = k.numberDefault;
        else
            *k.text = defaultText(k);
    }
    // The load sets this from the file outside the table, so it is reset separately, to what an
    // absent key gives.
    NetworkPath::SetNetworkRoot(QString());
}

bool SaveSettings()
{
    const QString path = IniPath();
    // Starts from the file as it is now, which keeps the keys not written here, such as
    // NetworkRoot.
    std::optional<Profile> loaded = Profile::load(path);
    if (!loaded) // never replace a file that could not be read
        return false;
    Profile& profile = *loaded;

    const QString* const userSections[] = {&kUserName, &kComputerName, &kIPAddress, &kLocalPort,
                                           &kAddFolderName};
    const int u = UserUBound();
    // Cleared before the writes: entries skipped below can leave the highest numbers unwritten,
    // and an old key there would load as one more user.
    for (int i = 0; i <= u; ++i)
        for (const QString* section : userSections)
            profile.remove(*section, entryKey(i));

    // Counts the entries written, not those held, so that no number is left out. If the second of
    // three has no computer name, the third is written as 001; written as 002 it would be lost,
    // since the load stops at the gap.
    int n = 0;
    for (const UserEntry& e : UserEntries) {
        // Tests the stored form, because a name of two quotes or a tab is not empty here but reads
        // back empty.
        if (StoredValue(e.ComputerName).isEmpty()) // the load would end at it
            continue;
        const QString key = entryKey(n++);
        writeIni(profile, kUserName, key, e.UserName);
        writeIni(profile, kComputerName, key, e.ComputerName);
        writeIni(profile, kIPAddress, key, e.IPAddress);
        writeIni(profile, kLocalPort, key, e.LocalPort);
        writeIni(profile, kAddFolderName, key, e.AddFolderName);
    }

    for (const SettingKey& k : kKeys) {
        // A number of 0 is written as it stands, but loads as the default.
        const QString value = k.number ? QString::number(*k.number) : *k.text;
        writeIni(profile, k.section.toString(), k.key.toString(), value, k.quoted);
    }

    ProgramFolder::ensure();
    // Up to here the changes are in memory only; this one call decides both what the file holds
    // and the result.
    return profile.commit(path);
}

QString HashPassword(const QString& password)
{
    // Empty stays empty, which is how Password says that none is set.
    if (password.isEmpty())
        return {};
    // Four words of 32 bits make the 16 bytes of salt. They come from the system's generator, so
    // equal passwords get different stored texts.
    quint32 words[kSaltBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray salt(reinterpret_cast<const char*>(words), kSaltBytes);
    // Must keep the form parseHash takes apart. The 16 salt bytes give 22 characters and the 32
    // digest bytes 43, so the whole text has 87 and stays within the 255 bytes a read returns.
    return kHashPrefix + QString::number(kIterations) + u'$' + toBase64(salt) + u'$' +
           toBase64(derive(password, salt, kIterations));
}

bool PasswordMatches(const QString& typed)
{
    // Without a password set, only an empty input matches.
    if (Password.isEmpty())
        return typed.isEmpty();
    const std::optional<StoredHash> h = parseHash(Password);
    // Text in Password that is not a hash matches nothing, so code that sets Password must pass it
    // through HashPassword first.
    if (!h)
        return false;
    // Uses the salt and count of the stored hash, not the current constants, or hashes made with
    // another count would not match.
    return equalInConstantTime(derive(typed, h->salt, h->iterations), h->digest);
}

} // namespace TalveskB
