#pragma once
// Reading and extracting archives through libarchive: LZH, ZIP, CAB, TAR (plain, gzip, compress; a bare
// .gz or .Z file is one member named after the file) and RAR. Member names come back decoded: LZH, ZIP and
// CAB names as CP932 unless their header marks them Unicode, the others as UTF-8 when they are valid
// UTF-8, else as CP932; "\" in a name separates folders like "/", and every path uses "/".
//
// Extraction never writes outside the destination: member paths are checked before anything is written
// (no control characters, no drive colon, no absolute path, no empty, "." or ".." part, no part longer
// than NAME_MAX, no path longer than PATH_MAX), folders are entered by descriptor without following a
// link, no existing link is followed or replaced, links, devices and fifos are skipped, files get no
// set-id bits and no owner. A member is written to a temporary file beside its place and renamed there
// only once its data is whole and every check of the reader passed (a warning on the data counts as a
// failure); otherwise the temporary file goes and an existing file stays. An existing file is replaced
// only by the overwrite rule. Extraction stops before the destination's file system fills up.
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace ArchiveFiles {

enum class Format { Lha, Zip, Cab, Tar, Rar };

enum class Kind { File, Folder, SymLink, HardLink, Other };

struct Record {
    QString path;           // decoded, "/" separated; a folder may end with "/"
    qint64 size = 0;        // original size
    qint64 packedSize = -1; // -1 when the reader does not tell (only ZIP's directory does)
    bool hasTime = false;
    qint64 mtime = 0; // seconds since the epoch
    QString method;   // as the format names it ("-lh5-", "deflation", ...)
    Kind kind = Kind::File;
    int index = -1; // the entry's position in the archive, from 0
};

// The size of a member that the headers do not tell (a bare .Z file).
constexpr qint64 UnknownSize = -1;

// Reads the records of the archive, handing each to `each`; no member data is decompressed (a bare .gz
// takes its size from the gzip trailer, a bare .Z has UnknownSize). Returns 0 when the archive was opened
// (a damaged member later on ends the listing quietly, the records before it given), otherwise
// libarchive's error number (never 0) for the failed open. `names`, when given, are the decoded paths of
// the entries by position, read by the caller from the headers itself; they take the place of the
// reader's. `stop`, when given, is asked between records; true ends the reading (0 is returned).
int ReadRecords(const QString& path, Format format, const std::function<void(const Record&)>& each,
                const QStringList& names = {}, const std::function<bool()>& stop = {});

// A member's path below a destination: its parts when it is safe, nullopt when it is refused. With
// useFolders false only the last part is kept. Folder entries (ending in "/") keep their folder parts.
std::optional<QStringList> SafeRelativePath(const QString& memberPath, bool useFolders);

struct ExtractRequest {
    QString archive;
    Format format = Format::Zip;
    QString destination; // host folder, created when missing
    QStringList members; // decoded paths as ReadRecords gives them
    bool useFolders = true;
    bool newerOnly = false; // only members newer than the destination's copy, or missing there
    QStringList names;      // as for ReadRecords
    QVector<int> crc16;     // by position: the CRC-16 an LZH header gives for the data, -1 when none
    QVector<int> indices;   // when given, the members are these positions (members is not looked at)
    // Called on the extracting thread before each block and each member with the member's path and the
    // bytes written so far; false stops the extraction (the member under way is not placed).
    std::function<bool(const QString& member, qint64 bytesDone)> progress;
    // Bytes the destination's file system keeps free; -1: a twentieth of it, at most 64 MiB.
    qint64 reserve = -1;
};

// Why a member was refused.
enum class Refusal { UnsafePath, NotAFile, Occupied };

struct ExtractReport {
    int openError = 0;   // the archive could not be opened (libarchive's error number)
    QStringList refused; // members not extracted because they are unsafe or no regular file or folder
    QVector<Refusal> refusedWhy; // beside refused
    QStringList damaged; // members whose data failed the reader's checks (CRC, truncated): not placed
    QStringList failed;  // members that could not be written
    QStringList extracted; // files written, in archive order
    int written = 0;       // files written
    bool noSpace = false;  // stopped: the destination's file system would have filled up
    bool cancelled = false; // stopped by the progress call
    QString stoppedAt;      // the member under way when it stopped
};

// Extracts the requested members; a member listed twice in the archive is extracted in archive order.
ExtractReport Extract(const ExtractRequest& request);

// Moves a regular file (one that lies in a work folder of the program) to its relative place below the
// destination under the same checks and overwrite rule as Extract. Returns true when it was placed or
// kept by the rule; `refused` is set when the place is refused.
bool PlaceFile(const QString& sourceFile, const QString& destination, const QStringList& parts,
               bool newerOnly, bool* refused);

} // namespace ArchiveFiles
