#pragma once
// Reading and extracting archives through libarchive: LZH, ZIP, CAB, TAR (plain, gzip, compress; a bare
// .gz or .Z file is one member named after the file) and RAR. Member names come back decoded: LZH, ZIP and
// CAB names as CP932 unless their header marks them Unicode, the others as UTF-8 when they are valid
// UTF-8, else as CP932; "\" in a name separates folders like "/", and every path uses "/".
//
// Extraction never writes outside the destination: member paths are checked before anything is written
// (no control characters, no drive colon, no absolute path, no empty, "." or ".." part, no part longer
// than NAME_MAX, no path longer than PATH_MAX), no existing link is followed or replaced, links, devices
// and fifos are skipped, files get no set-id bits and no owner, and an existing file is replaced (whole,
// through a temporary file) only by the overwrite rule.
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
};

// Reads the records of the archive, handing each to `each`. Returns 0 when the archive was opened (a
// damaged member later on ends the listing quietly, the records before it given), otherwise libarchive's
// error number (never 0) for the failed open.
int ReadRecords(const QString& path, Format format, const std::function<void(const Record&)>& each);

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
};

struct ExtractReport {
    int openError = 0;   // the archive could not be opened (libarchive's error number)
    QStringList refused; // members not extracted because they are unsafe or no regular file or folder
    QStringList failed;  // members that could not be written
    int written = 0;     // files written
};

// Extracts the requested members; a member listed twice in the archive is extracted in archive order.
ExtractReport Extract(const ExtractRequest& request);

// Moves a regular file (one that lies in a work folder of the program) to its relative place below the
// destination under the same checks and overwrite rule as Extract. Returns true when it was placed or
// kept by the rule; `refused` is set when the place is refused.
bool PlaceFile(const QString& sourceFile, const QString& destination, const QStringList& parts,
               bool newerOnly, bool* refused);

} // namespace ArchiveFiles
