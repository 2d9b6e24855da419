/*
 * Lists, extracts and deletes archive members with a back end picked by archive type, and builds
 * the switch and message texts that go with them. ListArchive fills a Listing, while RunRequest
 * goes through the Exec functions to execRequest, which hands ARJ to 7-Zip, LZH deletion to
 * LzhHeaders and the rest to ArchiveFiles. execRequest clears the shared Arc result lists and then
 * leaves its findings there, so FailureReport has to run before the next request. ZIP listings
 * under a version number below 80 go through text: renderZipListing writes ArcOutput and
 * ParseZipListing reads it back into ZipList.
 */
#include "archive/OrleLhaB.h"

#include "archive/LzhHeaders.h"
#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/ArchiveFiles.h"
#include "platform/ArchiverVersions.h"
#include "platform/MsgBox.h"
#include "platform/ProgramFolder.h"
#include "platform/SevenZip.h"
#include "platform/ChildFolders.h"

#include <QDir>
#include <QLocale>
#include <QSaveFile>
#include <QSet>

#include <ctime>
#include <limits>
#include <unistd.h>

namespace OrleLhaB {

namespace {

const QString ListFileName = QStringLiteral("OrleLha.txt");
const QString ListFileError = QStringLiteral("解凍用のﾌｧｲﾙ一覧を作成できません\r\nﾌｧｲﾙ名 = ");

// Holds the replacement for the version lookup; while it is empty, zipVersion asks
// ArchiverVersions.
std::function<int()>& zipVersionSource()
{
    static std::function<int()> source;
    return source;
}

// The number decides in ListArchive whether a ZIP is listed through the text form (below 80) or
// straight from its records.
int zipVersion()
{
    const auto& source = zipVersionSource();
    return source ? source() : ArchiverVersions::UnZipGetVersion();
}

// Pairs a file name ending with the address of its type text, so that several endings can share
// one type.
struct Extension {
    const char* ending;
    const QString* type;
};

// Longer endings first, so ".tar.gz" is not taken for ".gz" (both are TAR).
const Extension Extensions[] = {
    {".tar.gz", &TypeTar}, {".tar.z", &TypeTar}, {".lzh", &TypeLha}, {".lha", &TypeLha}, {".zip", &TypeZip},
    {".cab", &TypeCab},    {".arj", &TypeArj},   {".tar", &TypeTar}, {".tgz", &TypeTar}, {".taz", &TypeTar},
    {".rar", &TypeRar},    {".gz", &TypeTar},    {".z", &TypeTar},
};

// Gives nullopt for ARJ, which ArchiveFiles does not handle here, and for unknown types. Callers
// must therefore branch off ARJ before they ask.
std::optional<ArchiveFiles::Format> formatOf(const QString& type)
{
    if (type == TypeLha)
        return ArchiveFiles::Format::Lha;
    if (type == TypeZip)
        return ArchiveFiles::Format::Zip;
    if (type == TypeCab)
        return ArchiveFiles::Format::Cab;
    if (type == TypeTar)
        return ArchiveFiles::Format::Tar;
    if (type == TypeRar)
        return ArchiveFiles::Format::Rar;
    return std::nullopt;
}

// n (0..99) in two digits, and a separator after it unless sep is 0.
void appendTwoDigits(QString& text, int n, char16_t sep)
{
    text.append(QChar(u'0' + n / 10 % 10));
    text.append(QChar(u'0' + n % 10));
    if (sep)
        text.append(QChar(sep));
}

// Cells that repeat from member to member share one text within a listing: the ratios, the last size
// and the last time (members of one archive mostly share them), so that a long listing costs little
// beyond its names.
struct CellTexts {
    // Starts at -2 so that the first member with a size of 0 or more finds a difference and gets
    // its text made.
    qint64 lastSize = -2;
    QString lastSizeText;
    quint32 lastDos = 0;
    QString lastDosText;
    QVector<QString> ratios;
};

// Fills the table for 0 to 100 percent on first use and then picks by the rounded percentage: 455
// tenths become 46. A member that grew when packed, say 1234 tenths, lies beyond the table and
// gets its own "123%".
QString ratioFor(CellTexts& cells, int tenths)
{
    if (cells.ratios.isEmpty())
        for (int percent = 0; percent <= 100; ++percent)
            cells.ratios.append(RatioText(percent * 10));
    const int percent = int(tenths / 10.0 + 0.5);
    return percent <= 100 ? cells.ratios[percent] : RatioText(tenths);
}

// Builds one listing row and renews the cached size and time texts only when the value differs
// from the previous member's. The cells object must therefore live as long as the listing being
// built and belong to it alone.
Row rowFor(const QString& path, qint64 size, qint64 packed, bool hasTime, qint64 mtime, const QString& method,
           int index, CellTexts& cells)
{
    Row row;
    row.index = index;
    QString folder, name;
    SplitMemberPath(path, folder, name);
    row.name = name;
    row.folder = folder;
    row.storedPath = path;
    if (size != cells.lastSize) {
        cells.lastSize = size;
        cells.lastSizeText = size < 0 ? UnknownSizeText : SizeText(size);
    }
    row.size = cells.lastSizeText;
    row.ratio = ratioFor(cells, RatioTenths(size, packed));
    // A member without a time is given second 0, which lies before 1980 and so shows as "80/01/01
    // 00:00:00".
    const quint32 dos = DosDateTime(hasTime ? mtime : 0);
    if (dos != cells.lastDos || cells.lastDosText.isEmpty()) {
        cells.lastDos = dos;
        cells.lastDosText =
            DosDateTimeToText(quint16(dos >> 16), 1) + u' ' + DosDateTimeToText(quint16(dos), 2);
    }
    row.dateTime = cells.lastDosText;
    row.method = method;
    return row;
}

// The "-l" text of an archive's records, in the layout ParseZipListing reads: two heading lines, one
// line per member (the path, then eight fields without blanks), a dashes line and the totals.
QString renderZipListing(const QVector<ArchiveFiles::Record>& records)
{
    QString text =
        QStringLiteral(" Length   Packed Ratio   Date     Time   CRC-32    Method  Attr  Name\r\n"
                       " ------   ------ -----   ----     ----   ------    ------  ----  ----\r\n");
    qint64 total = 0;
    for (const ArchiveFiles::Record& r : records) {
        const quint32 dos = DosDateTime(r.hasTime ? r.mtime : 0);
        // The parser splits the line at blanks from the right, so the method must be neither empty
        // nor contain a blank, or the fields left of it would shift. The path may contain blanks
        // because it comes first.
        QString method = r.method.isEmpty() ? QStringLiteral("-") : r.method;
        method.replace(u' ', u'_');
        text += r.path + u' ' + QString::number(r.size) + u' ' +
                (r.packedSize < 0 ? QStringLiteral("-") : QString::number(r.packedSize)) + u' ' +
                RatioText(RatioTenths(r.size, r.packedSize)) + u' ' +
                DosDateTimeToText(quint16(dos >> 16), 1) + u' ' + DosDateTimeToText(quint16(dos), 2) +
                QStringLiteral(" -------- ") + method +
                (r.kind == ArchiveFiles::Kind::Folder ? QStringLiteral(" D") : QStringLiteral(" -")) +
                QStringLiteral("\r\n");
        total += r.size;
    }
    // The leading run of 14 dashes is what ParseZipListing looks for as the end of the members.
    text += QStringLiteral("-------------- ") + QString::number(total) + QStringLiteral("\r\n");
    return text;
}

// The headers of an LZH archive, walked without reading its data into memory.
std::optional<LzhHeaders::Walk> walkLzh(const QString& path, bool* onlyEndMarker = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<LzhHeaders::Walk> walk;
    // An empty file cannot be mapped, so it is walked as an empty array, which gives a valid walk
    // without members.
    if (file.size() == 0) {
        walk = LzhHeaders::WalkHeaders(QByteArray());
    } else if (uchar* map = file.map(0, file.size())) {
        // fromRawData makes no copy, so the array is only valid while the mapping exists. The walk
        // keeps numbers and QStrings decoded from the bytes, which is why the file can be unmapped
        // right after it.
        walk = LzhHeaders::WalkHeaders(
            QByteArray::fromRawData(reinterpret_cast<const char*>(map), qsizetype(file.size())));
        file.unmap(map);
    } else {
        walk = LzhHeaders::WalkHeaders(file.readAll());
    }
    // A walk that ends at 0 in a file that is not empty means the first byte is already the end
    // marker. ListArchive uses this to tell an emptied archive from an unreadable one.
    if (onlyEndMarker)
        *onlyEndMarker = walk && walk->members.isEmpty() && walk->end == 0 && file.size() > 0;
    return walk;
}

// Keeps the member order, so the entry at an index belongs to the member at that index. Without a
// walk the list is empty.
QStringList pathsOf(const std::optional<LzhHeaders::Walk>& walk)
{
    QStringList paths;
    if (walk) {
        paths.reserve(walk->members.size());
        for (const LzhHeaders::Member& m : walk->members)
            paths.append(m.path);
    }
    return paths;
}

// Reads the archive's own list and returns those wanted members that may be unpacked. Folders are
// passed over silently; links, and paths that SafeRelativePath rejects, go to ArcRefused with the
// reason at the same index in ArcRefusedWhy. If the listing fails, its code is passed back with an
// empty result.
QStringList safeArjMembers(const QString& archive, const QStringList& wanted, const ArcRequest& request,
                           int* code)
{
    QVector<SevenZip::Entry> entries;
    *code = SevenZip::List(archive, &entries);
    QStringList members;
    if (*code != 0)
        return members;
    const QSet<QString> set(wanted.begin(), wanted.end());
    for (const SevenZip::Entry& e : entries) {
        if (!set.contains(e.path) || (e.folder && !e.link))
            continue;
        if (e.link || !ArchiveFiles::SafeRelativePath(e.path, request.useFolders)) {
            ArcRefused.append(e.path);
            ArcRefusedWhy.append(e.link ? QStringLiteral("ﾘﾝｸや特殊ﾌｧｲﾙ") : QStringLiteral("書庫の外を指す名前"));
        } else
            members.append(e.path);
    }
    return members;
}

// Filters the members, unpacks them into a work folder and places them one by one into the target,
// so that the overwrite and newer-only rules are applied by PlaceFile and not by 7-Zip. Negative
// codes become 1, and 0 is returned only when nothing was refused or failed.
int execArj(const ArcRequest& request)
{
    int code = 0;
    const QStringList members = safeArjMembers(request.archive, request.members, request, &code);
    if (code != 0)
        return code > 0 ? code : 1;
    if (!members.isEmpty()) {
        // 7-Zip writes into a private folder of its own; the regular files there are then moved in.
        QDir().mkpath(TempFolder());
        // The process id keeps several running programs apart and the counter keeps the calls
        // within one apart, so each call gets a work folder name of its own.
        static int counter = 0;
        const QString workName = QStringLiteral("arj-%1-%2").arg(::getpid()).arg(++counter);
        if (!ChildFolders::MakeChildFolder(TempFolder(), workName))
            return 1;
        const QString work = TempFolder() + workName;
        code = SevenZip::Extract(request.archive, members, work);
        for (const QString& member : members) {
            // Can be dereferenced without a test, because safeArjMembers only lets a member
            // through when the same call with the same useFolders gave a value.
            const QStringList parts = *ArchiveFiles::SafeRelativePath(member, request.useFolders);
            bool refused = false;
            // After a failed extraction nothing is placed, not even files that were unpacked
            // completely: code is then not 0, refused stays false and every member lands in
            // ArcFailed.
            if (code == 0 && ArchiveFiles::PlaceFile(work + u'/' + member, request.baseFolder, parts,
                                                     request.newerOnly, &refused)) {
                ArcExtracted.append(member);
                continue;
            }
            if (refused) {
                ArcRefused.append(member);
                ArcRefusedWhy.append(QStringLiteral("解凍先の同じ名前がﾘﾝｸかﾌｫﾙﾀﾞ"));
            } else {
                ArcFailed.append(member);
            }
        }
        // Runs after failures as well, so files that were not moved out do not stay behind in the
        // temp folder.
        QDir(work).removeRecursively();
    }
    if (code != 0)
        return code > 0 ? code : 1;
    return ArcRefused.isEmpty() && ArcFailed.isEmpty() ? 0 : 1;
}

// Runs one request for any type and returns 0 only for full success. A verb the type does not
// support gives 1: ARJ can only be opened or extracted here, and only LZH can be deleted from.
// Deletion returns the codes of LzhHeaders::DeleteMembers unchanged.
int execRequest(const QString& type, const ArcRequest& request)
{
    // Cleared before anything can return, so even a request that fails at once does not leave the
    // names of the previous one behind for FailureReport.
    ArcRefused.clear();
    ArcRefusedWhy.clear();
    ArcFailed.clear();
    ArcDamaged.clear();
    ArcExtracted.clear();
    ArcNoSpace = ArcCancelled = false;
    ArcStoppedAt.clear();
    if (type == TypeArj) {
        if (request.verb == Verb::Open || request.verb == Verb::Extract)
            return execArj(request);
        return 1;
    }
    const std::optional<ArchiveFiles::Format> format = formatOf(type);
    if (!format)
        return 1;
    switch (request.verb) {
    case Verb::List: {
        QVector<ArchiveFiles::Record> records;
        const int error = ArchiveFiles::ReadRecords(
            request.archive, *format, [&](const ArchiveFiles::Record& r) { records.append(r); });
        if (error != 0)
            return error > 0 ? error : 1;
        ArcOutput = renderZipListing(records);
        return 0;
    }
    case Verb::Delete:
        return type == TypeLha ? LzhHeaders::DeleteMembers(request.archive, request.members, request.positions)
                               : 1;
    case Verb::Open:
    case Verb::Extract: {
        ArchiveFiles::ExtractRequest extract;
        extract.archive = request.archive;
        extract.format = *format;
        extract.destination = request.baseFolder;
        extract.members = request.members;
        extract.useFolders = request.useFolders;
        extract.newerOnly = request.newerOnly;
        extract.indices = request.positions;
        extract.progress = request.progress;
        if (type == TypeLha) {
            // Names as the listing reads them, and each member's CRC, which the reader does not check
            // below header level 2.
            const std::optional<LzhHeaders::Walk> walk = walkLzh(request.archive);
            // Names and CRCs are both in member order, so they can be matched by index. If the
            // headers cannot be walked, both lists stay empty and the extraction still goes ahead.
            extract.names = pathsOf(walk);
            if (walk)
                for (const LzhHeaders::Member& m : walk->members)
                    extract.crc16.append(m.method == QLatin1String("-lhd-") ? -1 : int(m.crc));
        }
        const ArchiveFiles::ExtractReport report = ArchiveFiles::Extract(extract);
        ArcRefused = report.refused;
        // Adds one reason per refusal in the order of report.refused, because FailureReport joins
        // the two lists by index.
        for (const ArchiveFiles::Refusal why : report.refusedWhy)
            ArcRefusedWhy.append(why == ArchiveFiles::Refusal::UnsafePath ? QStringLiteral("書庫の外を指す名前")
                                 : why == ArchiveFiles::Refusal::NotAFile
                                     ? QStringLiteral("ﾘﾝｸや特殊ﾌｧｲﾙ")
                                     : QStringLiteral("解凍先の同じ名前がﾘﾝｸかﾌｫﾙﾀﾞ"));
        ArcFailed = report.failed;
        ArcDamaged = report.damaged;
        ArcExtracted = report.extracted;
        ArcNoSpace = report.noSpace;
        ArcCancelled = report.cancelled;
        ArcStoppedAt = report.stoppedAt;
        // An error on opening comes before the member results and keeps its own code if positive.
        // Otherwise a single refused, failed or damaged member, lack of space or a cancel is
        // enough for 1.
        if (report.openError != 0)
            return report.openError > 0 ? report.openError : 1;
        return report.refused.isEmpty() && report.failed.isEmpty() && report.damaged.isEmpty() &&
                       !report.noSpace && !report.cancelled
                   ? 0
                   : 1;
    }
    }
    return 1;
}

} // namespace

// Ignores case and looks only at the part after the last separator of either kind. The name must
// be longer than the ending: "a.ZIP" matches ".zip", but a file called just ".zip" does not, nor
// does a path that ends in a separator.
bool HasExtension(const QString& path, const QString& extension)
{
    if (path.endsWith(u'/') || path.endsWith(u'\\'))
        return false;
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString name = path.mid(slash + 1);
    return name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive);
}

// The first match in table order wins; without a match the type is an empty string.
QString ArchiveType(const QString& path)
{
    for (const Extension& e : Extensions)
        if (HasExtension(path, QLatin1String(e.ending)))
            return *e.type;
    return QString();
}

QString VersionTextOf(const QString& type)
{
    using namespace TalveskB;
    if (type == TypeLha)
        return UnlhaVersion;
    if (type == TypeZip)
        return UnZipVersion;
    if (type == TypeCab)
        return CabVersion;
    if (type == TypeArj)
        return UnarjVersion;
    if (type == TypeTar)
        return TarVersion;
    if (type == TypeRar)
        return UnrarVersion;
    return QString();
}

// A size of 0 gives an empty cell. Other sizes are grouped as the default locale does it, so
// 1234567 reads "1,234,567" in an English one.
QString SizeText(qint64 size)
{
    if (size == 0)
        return QString();
    // The default locale with its group separator, made again only when the default changes (one per
    // thread: listings run on a worker).
    static thread_local QLocale base;
    static thread_local QLocale grouped = [] {
        QLocale l;
        // Some locales, the C locale among them, leave the group separator out by default, so that
        // option is cleared.
        l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
        return l;
    }();
    if (const QLocale current; !(current == base)) {
        base = current;
        grouped = current;
        grouped.setNumberOptions(current.numberOptions() & ~QLocale::OmitGroupSeparator);
    }
    return grouped.toString(size);
}

// Packed size in thousandths of the original, cut off and not rounded: 500 of 2000 gives 250,
// shown as "25%". An unknown packed size or an original size of 0 or less gives 0, which also
// avoids the division by zero. The result stops at 65535.
int RatioTenths(qint64 size, qint64 packedSize)
{
    if (packedSize < 0 || size <= 0)
        return 0;
    // Long double is used because packedSize times 1000 could overflow a qint64.
    const long double tenths = (long double)(packedSize)*1000.0L / (long double)(size);
    return tenths > 65535.0L ? 65535 : int(tenths);
}

// Rounds half up to whole percent: 333 gives "33%" and 335 gives "34%".
QString RatioText(int tenths) { return QString::number(int(tenths / 10.0 + 0.5)) + u'%'; }

// Packs local time into the DOS form: the date in the upper 16 bits (years since 1980, month,
// day), the time in the lower 16 (hour, minute, half seconds). 2024-03-15 10:30:20 gives date
// 22639 (44 * 512 + 3 * 32 + 15) and time 21450 (10 * 2048 + 30 * 32 + 10). Times outside 1980 to
// 2107 are moved to the nearer end of that range.
quint32 DosDateTime(qint64 secondsSinceEpoch)
{
    constexpr quint32 First = (0u << 9 | 1 << 5 | 1) << 16;
    constexpr quint32 Last = quint32(127 << 9 | 12 << 5 | 31) << 16 | (23 << 11 | 59 << 5 | 29);
    // The local offset is looked up once per quarter hour of time (zones change their offset on such
    // boundaries); members of one archive mostly lie close together.
    static thread_local qint64 lastQuarter = std::numeric_limits<qint64>::min();
    static thread_local long lastOffset = 0;
    // Rounds down for negative times too: second -1 belongs to quarter -1, where plain division
    // would put it into quarter 0 together with the times after the epoch.
    const qint64 quarter = secondsSinceEpoch >= 0 ? secondsSinceEpoch / 900 : (secondsSinceEpoch - 899) / 900;
    if (quarter != lastQuarter) {
        const time_t start = time_t(quarter * 900);
        struct tm at;
        if (::localtime_r(&start, &at) == nullptr)
            return secondsSinceEpoch < 0 ? First : Last;
        // Stored only after a successful lookup, so a failed one never leaves a quarter paired
        // with the wrong offset.
        lastQuarter = quarter;
        lastOffset = at.tm_gmtoff;
    }
    // With the offset already added, gmtime_r yields the local date and time without another zone
    // lookup.
    const time_t t = time_t(secondsSinceEpoch + lastOffset);
    struct tm local;
    if (::gmtime_r(&t, &local) == nullptr)
        return secondsSinceEpoch < 0 ? First : Last;
    const int year = local.tm_year + 1900;
    if (year < 1980)
        return First;
    if (year > 2107)
        return Last;
    const quint32 date = quint32((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    // Seconds are kept in steps of two, so 21 is stored as 10 and reads back as 20. A leap second
    // of 60 is first lowered to 59, because 30 half seconds would read back as 60.
    const quint32 time = quint32(local.tm_hour << 11 | local.tm_min << 5 | std::min(local.tm_sec, 59) / 2);
    return date << 16 | time;
}

// Kind 1 reads value as a date, any other kind as a time. Date 22639 gives (80 + 44) % 100 = 24,
// then 3 and 15: "24/03/15". Time 21450 gives "10:30:20".
QString DosDateTimeToText(quint16 value, int kind)
{
    QString text;
    text.reserve(8);
    if (kind == 1) {
        appendTwoDigits(text, (80 + value / 512) % 100, u'/');
        appendTwoDigits(text, value % 512 / 32, u'/');
        appendTwoDigits(text, value % 32, 0);
    } else {
        appendTwoDigits(text, value / 2048, u':');
        appendTwoDigits(text, value % 2048 / 32, u':');
        appendTwoDigits(text, value % 32 * 2, 0);
    }
    return text;
}

// The folder keeps its closing separator: "a/b/c.txt" splits into "a/b/" and "c.txt". Without a
// separator slash is -1, so the folder is empty and the name is the whole path; a path ending in a
// separator has an empty name.
void SplitMemberPath(const QString& path, QString& folder, QString& name)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    folder = path.left(slash + 1);
    name = path.mid(slash + 1);
}

// Turns the text in ArcOutput into ZipList and returns the number of members read, or -1 with
// ZipList emptied when the text ends before the dashes line. At most 257 members are read.
int ParseZipListing()
{
    QString rest = ArcOutput;
    for (int heading = 0; heading < 2; ++heading) {
        const qsizetype lf = rest.indexOf(u'\n');
        rest = lf < 0 ? QString() : rest.mid(lf + 1);
    }
    // ZipList starts with one blank entry, so after a listing without members its size is 1 while
    // 0 is returned. Callers must go by the returned count and not by the size.
    ZipList = {ZipListEntry()};
    int i = 0;
    for (; i <= 256; ++i) {
        const qsizetype lf = rest.indexOf(u'\n');
        // Tested before the missing line feed, so the dashes line may be the last one and need not
        // end in a line break.
        if (rest.startsWith(QLatin1String("--------------")))
            return i;
        if (lf < 0) {
            ZipList.clear();
            return -1;
        }
        QString line = rest.left(lf);
        rest = rest.mid(lf + 1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (ZipList.size() < i + 1)
            ZipList.resize(i + 1);
        ZipListEntry& entry = ZipList[i];
        // Takes the eight fields from the right, so what remains is the path with its blanks
        // intact. In "my file.txt 1000 500 50% 24/03/15 10:30:20 -------- Deflate -" field 7 is
        // "-", field 6 "Deflate" and field 0 "1000", which leaves "my file.txt".
        for (int field = 7; field >= 0; --field) {
            const qsizetype space = line.lastIndexOf(u' ');
            if (space < 0)
                break;
            entry.field[field] = line.mid(space + 1);
            line = TalveskB::Trim(line.left(space));
        }
        const QString path = TalveskB::Trim(line);
        entry.path = QString(path).replace(u'\\', u'/');
        const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
        if (slash >= 0) {
            // entry.path uses "/" throughout, while the folder uses backslashes and ends in one. A
            // member at the top gets a lone backslash, which ListArchive turns into an empty
            // folder.
            entry.folder = QString(path.left(slash)).replace(u'/', u'\\') + u'\\';
            entry.name = path.mid(slash + 1);
        } else {
            entry.folder = QStringLiteral("\\");
            entry.name = path;
        }
    }
    return i;
}

void SetZipVersionSource(std::function<int()> source) { zipVersionSource() = std::move(source); }

// Lists by one of four routes: 7-Zip for ARJ, text for ZIP under a low version number, plain
// records for most types, and records joined with the walked headers for LZH. Only the routes
// through ReadRecords pass stop on; the other two run to their end. An unknown type gives error
// -1.
Listing ListArchive(const QString& path, const QString& type, const std::function<bool()>& stop)
{
    Listing listing;
    CellTexts cells;
    if (type == TypeArj) {
        QVector<SevenZip::Entry> entries;
        listing.error = SevenZip::List(path, &entries);
        if (listing.error == 0)
            for (const SevenZip::Entry& e : entries)
                listing.rows.append(
                    rowFor(e.path, e.size, e.packedSize, e.hasTime, e.mtime, e.method, int(listing.rows.size()), cells));
        return listing;
    }
    const std::optional<ArchiveFiles::Format> format = formatOf(type);
    if (!format) {
        listing.error = -1;
        return listing;
    }
    if (type == TypeZip && zipVersion() < 80) {
        // The text listing: "-l" through the runner, then its lines.
        ArcSwitches = SwitchesFor(Verb::List, type, false, true);
        // This route works through the shared ArcSwitches, ArcCommandLine, ArcOutput and ZipList,
        // so two such listings must not overlap.
        ArcCommandLine = CommandLine(ArcSwitches, {path});
        ArcRequest request;
        request.verb = Verb::List;
        request.archive = path;
        listing.error = ExecUnZip(request);
        if (listing.error != 0)
            return listing;
        const int count = ParseZipListing();
        for (int i = 0; i < count; ++i) {
            const ZipListEntry& e = ZipList[i];
            Row row;
            row.name = e.name;
            row.storedPath = e.path;
            bool ok = false;
            // Field 0 holds plain digits as renderZipListing wrote them; they are converted to get
            // the grouped form, and a text that is no number is shown as it stands.
            const qint64 size = e.field[0].toLongLong(&ok);
            row.size = ok ? SizeText(size) : e.field[0];
            row.ratio = e.field[2];
            row.dateTime = e.field[3] + u' ' + e.field[4];
            row.method = e.field[6];
            row.folder = TalveskB::Trim(e.folder) == QLatin1String("\\") ? QString() : e.folder;
            listing.rows.append(row);
        }
        ZipList.clear();
        return listing;
    }
    if (type != TypeLha) {
        listing.error = ArchiveFiles::ReadRecords(
            path, *format,
            [&](const ArchiveFiles::Record& r) {
                listing.rows.append(
                    rowFor(r.path, r.size, r.packedSize, r.hasTime, r.mtime, r.method, r.index, cells));
            },
            {}, stop);
        listing.rows.squeeze();
        return listing;
    }
    // LZH: names, packed sizes and methods from the headers (names the same way the delete matches them).
    bool onlyEndMarker = false;
    const std::optional<LzhHeaders::Walk> walk = walkLzh(path, &onlyEndMarker);
    // Tells the caller whether row indices match header positions, as deletion by position needs
    // them to.
    listing.positionsKnown = walk.has_value();
    listing.error = ArchiveFiles::ReadRecords(
        path, *format,
        [&](const ArchiveFiles::Record& r) {
            Row row = rowFor(r.path, r.size, r.packedSize, r.hasTime, r.mtime, r.method, r.index, cells);
            // The two readings are joined by index. A failed walk, or a record beyond the walked
            // members, leaves the row with the reader's own ratio and method.
            if (walk && r.index < walk->members.size()) {
                const LzhHeaders::Member& m = walk->members[r.index];
                row.ratio = ratioFor(cells, RatioTenths(r.size, m.packedSize));
                row.method = m.method;
            }
            listing.rows.append(row);
        },
        pathsOf(walk), stop);
    // An archive of nothing but its end marker (all its members deleted) is an empty archive.
    if (onlyEndMarker)
        listing.error = 0;
    listing.rows.squeeze();
    return listing;
}

// Gives the switch text shown for a request; an empty string means the type has none for that
// verb. execRequest does not read this text but acts on the fields of ArcRequest, so a change here
// alone does not alter what is done. Open pays no heed to newerOnly and useFolders.
QString SwitchesFor(Verb verb, const QString& type, bool newerOnly, bool useFolders)
{
    switch (verb) {
    case Verb::List:
        return type == TypeZip ? QStringLiteral("-l") : QString();
    case Verb::Delete:
        return type == TypeLha ? QStringLiteral("d") : QString();
    case Verb::Open:
        if (type == TypeLha)
            return QStringLiteral("x -c -s0 -gn1 -x0");
        if (type == TypeZip || type == TypeCab)
            return QStringLiteral("-x -o -j");
        if (type == TypeArj)
            return QStringLiteral("-x");
        if (type == TypeTar)
            return QStringLiteral("-xvf");
        if (type == TypeRar)
            return QStringLiteral("-x -o -e");
        return QString();
    case Verb::Extract:
        // Extract is handled below the switch, since its text depends on both flags.
        break;
    }
    if (type == TypeLha)
        return (newerOnly ? QStringLiteral("x -s0 -gn1") : QStringLiteral("x -c -s0 -gn1")) +
               (useFolders ? QStringLiteral(" -x1") : QStringLiteral(" -x0"));
    if (type == TypeZip || type == TypeCab)
        return (newerOnly ? QStringLiteral("-x -n") : QStringLiteral("-x -o")) +
               (useFolders ? QString() : QStringLiteral(" -j"));
    if (type == TypeArj)
        return newerOnly ? QStringLiteral("-x -n") : QStringLiteral("-x");
    if (type == TypeTar)
        return QStringLiteral("-xvf");
    if (type == TypeRar)
        return (newerOnly ? QStringLiteral("-x -u") : QStringLiteral("-x -o")) +
               (useFolders ? QString() : QStringLiteral(" -e"));
    return QString();
}

// Quotes only when there is a blank: "a b.lzh" gets quotes and "a.lzh" stays as it is.
QString QuoteArgument(const QString& argument)
{
    return argument.contains(u' ') ? u'"' + argument + u'"' : argument;
}

QString CommandLine(const QString& switches, const QStringList& pathArguments)
{
    QStringList parts;
    if (!switches.isEmpty())
        parts.append(switches);
    // An argument that already starts with a quote, such as the ArcListFile text from
    // MakeResponseFile, is taken over so that it is not quoted twice.
    for (const QString& a : pathArguments)
        parts.append(a.startsWith(u'"') ? a : QuoteArgument(a));
    return parts.join(u' ');
}

// The result ends in a separator, and execArj and ListFilePath rely on that when they append a
// name directly.
QString TempFolder()
{
    return TalveskB::AddBackslash(TalveskB::AddBackslash(ProgramFolder::path()) + QStringLiteral("Temp"));
}

QString ListFilePath() { return TempFolder() + ListFileName; }

// Writes the member paths, one per CRLF line in the ANSI encoding, to the list file and puts its
// "@" argument into ArcListFile. An empty list returns false without a message; a failed write
// shows one. In both cases ArcListFile keeps its former value.
bool MakeResponseFile(const QStringList& storedPaths)
{
    if (storedPaths.isEmpty())
        return false;
    const QString path = ListFilePath();
    QByteArray bytes;
    for (const QString& p : storedPaths)
        bytes += AnsiCodec::encode(p) + "\r\n";
    QSaveFile file(path);
    // The order matters: the folder must exist before the file in it is opened, and commit is
    // reached only after a full write, so a half-written list never replaces the previous one.
    const bool written = QDir().mkpath(TempFolder()) && file.open(QIODevice::WriteOnly) &&
                         file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        MsgBox::show(ListFileError + path, MsgBox::vbOKOnly + MsgBox::vbExclamation);
        return false;
    }
    // The "@" is added before quoting, so with a blank in the path it stands inside the quotes.
    TalveskB::ArcListFile = QuoteArgument(u'@' + path);
    return true;
}

int ExecUnlha(const ArcRequest& request) { return execRequest(TypeLha, request); }
int ExecUnZip(const ArcRequest& request) { return execRequest(TypeZip, request); }
int ExecCab(const ArcRequest& request) { return execRequest(TypeCab, request); }
int ExecUnarj(const ArcRequest& request) { return execRequest(TypeArj, request); }
int ExecTar(const ArcRequest& request) { return execRequest(TypeTar, request); }
int ExecUnrar(const ArcRequest& request) { return execRequest(TypeRar, request); }

// Picks the Exec function by type; an unknown type gives 1, like any other general failure.
int RunRequest(const QString& type, const ArcRequest& request)
{
    if (type == TypeLha)
        return ExecUnlha(request);
    if (type == TypeZip)
        return ExecUnZip(request);
    if (type == TypeCab)
        return ExecCab(request);
    if (type == TypeArj)
        return ExecUnarj(request);
    if (type == TypeTar)
        return ExecTar(request);
    if (type == TypeRar)
        return ExecUnrar(request);
    return 1;
}

// Builds the message from the shared lists of the last request. The heading is used only when
// nothing was extracted; otherwise the text opens with the number of files that were, and these
// are listed last.
QString FailureReport(const QString& heading, int result)
{
    constexpr int MaxNames = 20;
    QString text = ArcExtracted.isEmpty()
                       ? heading
                       : QStringLiteral("%1 個のﾌｧｲﾙを解凍しました。次のﾌｧｲﾙは解凍していません").arg(ArcExtracted.size());
    // Adds a titled block, or nothing for an empty list. At most 20 names are written: of 25, the
    // first 20 appear and a last line counts the other 5. The reason list may be shorter than the
    // names or empty; names beyond its end simply get none.
    auto names = [&](const QString& title, const QStringList& list, const QStringList& why) {
        if (list.isEmpty())
            return;
        text += QStringLiteral("\r\n\r\n") + title;
        for (qsizetype i = 0; i < list.size() && i < MaxNames; ++i)
            text += QStringLiteral("\r\n  ") + list[i] +
                    (i < why.size() ? QStringLiteral(" (") + why[i] + u')' : QString());
        if (list.size() > MaxNames)
            text += QStringLiteral("\r\n  ほか %1 ﾌｧｲﾙ").arg(list.size() - MaxNames);
    };
    names(QStringLiteral("安全のため解凍しなかったﾌｧｲﾙ:"), ArcRefused, ArcRefusedWhy);
    names(QStringLiteral("書庫が壊れているため解凍しなかったﾌｧｲﾙ (元のﾌｧｲﾙはそのままです):"), ArcDamaged, {});
    names(QStringLiteral("書き込めなかったﾌｧｲﾙ:"), ArcFailed, {});
    if (ArcNoSpace)
        text += QStringLiteral("\r\n\r\n解凍先のﾃﾞｨｽｸの空きが足りなくなるため、%1 から先は解凍していません")
                    .arg(ArcStoppedAt);
    if (ArcCancelled)
        text += QStringLiteral("\r\n\r\n中止したため、%1 から先は解凍していません").arg(ArcStoppedAt);
    names(QStringLiteral("解凍したﾌｧｲﾙ:"), ArcExtracted, {});
    // The bare result number is added only when no list or flag explains the failure, for example
    // when the archive could not be opened.
    if (ArcRefused.isEmpty() && ArcFailed.isEmpty() && ArcDamaged.isEmpty() && !ArcNoSpace && !ArcCancelled)
        text += QStringLiteral(" Err:") + QString::number(result);
    return text;
}

} // namespace OrleLhaB
