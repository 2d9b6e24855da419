#pragma once
// The headers of an LZH archive, walked without decompressing anything (levels 0, 1 and 2), and the
// deletion of members by copying every other member byte for byte. Level 3 headers, damaged headers and
// anything but an end marker or the end of the file after the last member stop the walk: such an
// archive is never rewritten.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace LzhHeaders {

struct Member {
    qint64 offset = 0; // of its header
    qint64 length = 0; // header, extended headers and data
    int level = 0;
    // Decoded as the listing shows it, "/" separated: a UTF-16 name or folder header (0x44, 0x45) before
    // the others, a UTF-8 code page header (0x46) as UTF-8, the rest as CP932 (bytes that form no CP932
    // character kept losslessly); a link's name without its "|target".
    QString path;
    QString method; // "-lh5-"
    qint64 packedSize = 0;
    qint64 originalSize = 0;
    quint16 crc = 0; // CRC-16 of the original data
    bool link = false;
};

struct Walk {
    QVector<Member> members;
    qint64 end = 0; // where the member blocks end (the end marker, or the end of the file)
};

// The members of the archive bytes; nullopt when a header is damaged or of a level other than 0, 1, 2.
std::optional<Walk> WalkHeaders(const QByteArray& bytes);

// The byte ranges of the archive that deleting the members with the given paths keeps, in order
// (offset, length): every other member, then the end marker and whatever follows it. nullopt when the
// archive cannot be walked.
struct Range {
    qint64 offset = 0;
    qint64 length = 0;
};
// With positions given, only the members at those positions (counted from 0) go, and only where their
// path is one of the paths.
std::optional<QVector<Range>> DeletePlan(const QByteArray& bytes, const QStringList& paths,
                                         int* removed = nullptr, const QVector<int>& positions = {});

// Failures of DeleteMembers.
constexpr int ErrRead = 1;    // the archive cannot be read
constexpr int ErrHeaders = 2; // damaged or level 3 headers: the archive is left untouched
constexpr int ErrWrite = 3;   // the new archive could not be written: the original stays
constexpr int ErrNone = 4;    // no member matched: the archive is left untouched

// Rewrites the archive without the members (by path, or by position as DeletePlan says): a new file
// beside it (its mode kept) replaces it once it is complete. 0 on success.
int DeleteMembers(const QString& archive, const QStringList& paths, const QVector<int>& positions = {});

// Tests: called before each block is written with the bytes written so far; false fails the write.
void SetWriteHook(std::function<bool(qint64 written)> hook);

} // namespace LzhHeaders
