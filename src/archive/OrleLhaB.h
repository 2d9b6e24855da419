#pragma once
// The archiver module: the archive type of a path, the rows of an archive's listing, the command texts
// that the archive window and the extraction dialog share, the member list file, and the runners that
// carry out a request through the archive readers (libarchive; 7-Zip for ARJ). No widgets: the windows
// put the rows into their lists.
//
// A request names its members by their full stored paths, as the listing gives them; the runners work
// from the request. The command line texts (ArcSwitches, ArcCommandLine) and the list file are still
// produced in the archivers' conventions, but nothing is read back from them.
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace OrleLhaB {

// ---- Archive types ----
inline const QString TypeLha = QStringLiteral("LHA");
inline const QString TypeZip = QStringLiteral("ZIP");
inline const QString TypeCab = QStringLiteral("CAB");
inline const QString TypeArj = QStringLiteral("ARJ");
inline const QString TypeTar = QStringLiteral("TAR");
inline const QString TypeRar = QStringLiteral("RAR");

// True when the file name at the end of the path ends with the extension (dot included), letter case
// not counted. Only the end of the name counts: a folder "a.zip/" or a file "notes.lzh.txt" does not.
bool HasExtension(const QString& path, const QString& extension);

// The type of an archive path by the end of its file name (.lzh .lha .zip .cab .arj .tar .tgz .taz
// .tar.gz .tar.z .gz .z .rar, letter case not counted); "" when it is none of them.
QString ArchiveType(const QString& path);

// The version text of the type's archiver (UnlhaVersion ... UnrarVersion); "" for no type.
QString VersionTextOf(const QString& type);

// ---- Shared texts ----
// The switches of the command built last, and the whole command line.
inline QString ArcSwitches, ArcCommandLine;
// The output of the last listing command that succeeded.
inline QString ArcOutput;

// ---- Cells ----
// A size in the format "#,###": digits grouped with the locale's separator, 0 gives "".
QString SizeText(qint64 size);
// The ratio in tenths of a percent (packed * 1000 / size), 0 when the packed size is unknown (-1) or the
// size is 0.
int RatioTenths(qint64 size, qint64 packedSize);
// The ratio cell: the tenths rounded to a whole percent, followed by "%" (455 gives "46%").
QString RatioText(int tenths);
// A time as the local MS-DOS date (high word) and time (low word), clamped to 1980-01-01 00:00:00 ...
// 2107-12-31 23:59:58.
quint32 DosDateTime(qint64 secondsSinceEpoch);
// kind 1: the MS-DOS date as YY/MM/DD; any other kind: the MS-DOS time as HH:MM:SS.
QString DosDateTimeToText(quint16 value, int kind);
// Splits a member path at its last "/" (or "\"): the folder up to and including it, and the name.
void SplitMemberPath(const QString& path, QString& folder, QString& name);

// One row of the archive window's list.
struct Row {
    QString name;       // row text
    QString size;       // sub-item 1
    QString ratio;      // sub-item 2
    QString dateTime;   // sub-item 3
    QString method;     // sub-item 4
    QString folder;     // sub-item 5
    QString storedPath; // the full stored path that requests name the member by
    int index = -1;     // the member's position in the archive, -1 when not known
};

// The size cell of a member whose size is not known.
inline const QString UnknownSizeText = QStringLiteral("不明");

// ---- The ZIP text listing (kept for archivers that answer a ZIP version below 80) ----
struct ZipListEntry {
    QString name;
    QString folder; // "\" separated with a trailing "\", "\" alone for a member at the top
    QString path;   // the member path as the line gave it
    QString field[8];
};
inline QVector<ZipListEntry> ZipList;
// Turns ArcOutput into ZipList; the number of rows (0 to 257), -1 when the text ends before its dashes line.
int ParseZipListing();

// ---- Listing ----
struct Listing {
    int error = 0; // 0: opened; otherwise the failure number shown after "Err:"
    QVector<Row> rows;
    // Whether a delete can tell members apart by position (rows' index): LZH archives whose headers
    // were walked.
    bool positionsKnown = false;
};
// Lists the archive of the given type ("LHA" ... "RAR"): one row per member, in archive order. `stop`,
// when given, is asked between members; true ends the listing (the rows so far are given).
Listing ListArchive(const QString& path, const QString& type, const std::function<bool()>& stop = {});
// The version the ZIP listing asks for (UnZipGetVersion); tests replace it. An empty function restores it.
void SetZipVersionSource(std::function<int()> source);

// ---- Requests and command lines ----
enum class Verb { List, Open, Extract, Delete };

struct ArcRequest {
    Verb verb = Verb::List;
    QString archive;     // host path
    QString baseFolder;  // where members land (Open, Extract); the drop folder (Delete)
    QStringList members; // full stored paths
    bool useFolders = true;
    bool newerOnly = false;
    // When given, the positions of the members (Row::index) beside members: Open, Extract and Delete
    // take only those.
    QVector<int> positions;
    // Called on the working thread with the member and its bytes so far; false stops (Open, Extract).
    std::function<bool(const QString& member, qint64 bytesDone)> progress;
};

// The switches of a command for a type; the box states count for Extract only (and not for TAR).
QString SwitchesFor(Verb verb, const QString& type, bool newerOnly, bool useFolders);
// A path argument, in double quotes when it holds a space.
QString QuoteArgument(const QString& argument);
// Switches and arguments joined by single spaces, each path argument quoted by QuoteArgument.
QString CommandLine(const QString& switches, const QStringList& pathArguments);

// The folder "Temp" under the program folder with a trailing separator.
QString TempFolder();
// The list file "OrleLha.txt" in it.
QString ListFilePath();
// Writes the list file (CP932, one stored path a line, CR LF) for the members and sets ArcListFile to
// "@" and its path (the whole argument in double quotes when it holds a space). False without members
// (nothing written, ArcListFile kept), and false with a warning when the folder or the file cannot be
// written.
bool MakeResponseFile(const QStringList& storedPaths);

// ---- Runners ----
// What the last run refused (unsafe or no regular file or folder; the reason beside each), found
// damaged (not placed: what was there stays), could not write, and extracted; whether it stopped before
// the destination filled up or on the progress call's word, and at which member.
inline QStringList ArcRefused, ArcFailed, ArcDamaged, ArcExtracted;
inline QStringList ArcRefusedWhy;
inline bool ArcNoSpace = false, ArcCancelled = false;
inline QString ArcStoppedAt;
// Each runs the request through its type's reader and returns 0 for success, a number above 0 for a
// failure. A run that refused or failed a member is a failure.
int ExecUnlha(const ArcRequest& request);
int ExecUnZip(const ArcRequest& request);
int ExecCab(const ArcRequest& request);
int ExecUnarj(const ArcRequest& request);
int ExecTar(const ArcRequest& request);
int ExecUnrar(const ArcRequest& request);
// The runner of a type; a type that has none gives a failure.
int RunRequest(const QString& type, const ArcRequest& request);
// The warning after a failed run: the heading (when members were extracted, what was extracted instead),
// then the members refused, each with its reason, those found damaged and those that could not be
// written, one a line (at most 20 of each, then how many more), why the run stopped, or "Err:" and the
// result when the run named none.
QString FailureReport(const QString& heading, int result);
// The warning after a delete that matched no member.
inline const QString DeleteNothingText = QStringLiteral("選択されたﾌｧｲﾙは書庫の中に見つかりませんでした");

} // namespace OrleLhaB
