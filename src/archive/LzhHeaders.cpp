/*
 * Walks the member headers of an LZH archive held in memory, and deletes members by writing the
 * kept byte ranges to a replacement file. WalkHeaders checks the headers and records where each
 * member block starts and how long it is; planFor turns that into the ranges to keep, which
 * DeletePlan returns and DeleteMembers copies. Nothing is written unless the whole walk succeeded,
 * since one wrong length would misplace every later member.
 */
#include "archive/LzhHeaders.h"

#include "platform/AnsiCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace LzhHeaders {

namespace {

// The hook starts empty, so DeleteMembers tests it before calling it.
std::function<bool(qint64)>& writeHook()
{
    static std::function<bool(qint64)> hook;
    return hook;
}

// Checks no bounds: the caller must know that at + 1 lies inside the array. The quint8 casts keep
// bytes from 0x80 up from turning negative.
quint32 le16(const QByteArray& b, qint64 at) { return quint8(b[at]) | quint32(quint8(b[at + 1])) << 8; }

quint32 le32(const QByteArray& b, qint64 at) { return le16(b, at) | le16(b, at + 2) << 16; }

// CRC-16 with the reflected polynomial 0xA001 and start value 0, one bit at a time.
quint16 crc16(const char* data, qint64 size)
{
    quint16 crc = 0;
    for (qint64 i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

bool isMethod(const QByteArray& b, qint64 at) { return b[at] == '-' && b[at + 4] == '-' && b[at + 1] == 'l'; }

// A stored path: folders separated by 0xFF (extended headers), "\" or "/".
QString decodePath(QByteArray bytes)
{
    // The order matters: 0xFF is never part of a CP932 character and can be replaced in the raw
    // bytes, but 0x5C can be the second byte of one, so "\" is replaced only after decoding.
    bytes.replace('\xff', '/');
    QString path = AnsiCodec::decode(bytes);
    path.replace(u'\\', u'/');
    return path;
}

// hasName tells an empty extended name from an absent one; at level 1 an absent one falls back to
// the name in the base header.
struct Extended {
    QByteArray name;
    QByteArray folder;
    bool hasName = false;
};

// Extended headers from `at` with the first size `size`, up to `limit`; false when they run past it.
bool readExtended(const QByteArray& b, qint64 at, quint32 size, qint64 limit, bool wide, Extended* ext,
                  qint64* end, qint64* crcAt)
{
    const int sizeWidth = wide ? 4 : 2;
    while (size != 0) {
        // The size counts the type byte, the data and the next size field: with 2-byte sizes, 8
        // means 1 + 5 + 2. A smaller size than type and size field together would give a negative
        // data length.
        if (size < quint32(1 + sizeWidth) || at + qint64(size) > limit)
            return false;
        const char type = b[at];
        const qint64 dataSize = qint64(size) - 1 - sizeWidth;
        const QByteArray data = b.mid(at + 1, dataSize);
        if (type == 0x00 && crcAt && dataSize >= 2)
            *crcAt = at + 1;
        else if (type == 0x01) {
            ext->name = data;
            ext->hasName = true;
        } else if (type == 0x02) {
            ext->folder = data;
        }
        const qint64 next = at + 1 + dataSize;
        size = wide ? le32(b, next) : le16(b, next);
        at = next + sizeWidth;
    }
    *end = at;
    return true;
}

QString joinPath(const QByteArray& folder, const QByteArray& name)
{
    QByteArray path = folder;
    if (!path.isEmpty() && !path.endsWith('\xff') && !path.endsWith('/') && !path.endsWith('\\'))
        path += '\xff';
    return decodePath(path + name);
}

} // namespace

std::optional<Walk> WalkHeaders(const QByteArray& b)
{
    Walk walk;
    qint64 at = 0;
    const qint64 size = b.size();
    while (at < size) {
        if (b[at] == 0) { // the end marker
            walk.end = at;
            return walk;
        }
        // The length test comes first because isMethod and the fixed-field reads below check no
        // bounds.
        if (at + 26 > size || !isMethod(b, at + 2))
            return std::nullopt;
        Member m;
        m.offset = at;
        m.level = quint8(b[at + 20]);
        m.method = QString::fromLatin1(b.mid(at + 2, 5));
        m.originalSize = le32(b, at + 11);
        switch (m.level) {
        case 0:
        case 1: {
            const qint64 headerSize = quint8(b[at]);
            // The size byte leaves out itself and the checksum byte, hence + 2. The name starts at
            // byte 22 and two more bytes must follow it, so a 5-byte name needs a base of at least
            // 29.
            const qint64 base = headerSize + 2;
            const int nameLength = quint8(b[at + 21]);
            if (at + base > size || 22 + nameLength + 2 > base)
                return std::nullopt;
            int sum = 0;
            for (qint64 i = at + 2; i < at + base; ++i)
                sum += quint8(b[i]);
            if ((sum & 0xFF) != quint8(b[at + 1]))
                return std::nullopt;
            const QByteArray name = b.mid(at + 22, nameLength);
            const qint64 skip = le32(b, at + 7);
            if (m.level == 0) {
                m.packedSize = skip;
                m.path = decodePath(name);
                m.length = base + skip;
            } else {
                if (27 + nameLength > base)
                    return std::nullopt;
                Extended ext;
                qint64 extEnd = 0;
                const quint32 first = le16(b, at + base - 2);
                // Level 1 counts the extended headers in the skip size, so they may run neither
                // past base + skip nor past the file.
                if (!readExtended(b, at + base, first, std::min(size, at + base + skip), false, &ext, &extEnd,
                                  nullptr))
                    return std::nullopt;
                // With a skip size of 1000 and 30 bytes of extended headers, 970 bytes are data;
                // the block length still takes the full 1000.
                m.packedSize = skip - (extEnd - at - base);
                m.path = joinPath(ext.folder, ext.hasName ? ext.name : name);
                m.length = base + skip;
            }
            break;
        }
        case 2: {
            const qint64 headerSize = le16(b, at);
            if (headerSize < 26 || at + headerSize > size)
                return std::nullopt;
            Extended ext;
            qint64 extEnd = 0;
            qint64 crcAt = -1;
            if (!readExtended(b, at + 24 + 2, le16(b, at + 24), at + headerSize, false, &ext, &extEnd,
                              &crcAt))
                return std::nullopt;
            // Some writers pad the header by one byte.
            if (extEnd != at + headerSize && extEnd + 1 != at + headerSize)
                return std::nullopt;
            // The stored CRC covers the header with its own two bytes as zero, so they are cleared
            // in a copy first. A header without this field is accepted unchecked.
            if (crcAt >= 0) {
                QByteArray header = b.mid(at, headerSize);
                const quint16 stored = quint16(le16(header, crcAt - at));
                header[crcAt - at] = 0;
                header[crcAt - at + 1] = 0;
                if (crc16(header.constData(), header.size()) != stored)
                    return std::nullopt;
            }
            m.packedSize = le32(b, at + 7);
            m.path = joinPath(ext.folder, ext.name);
            m.length = headerSize + m.packedSize;
            break;
        }
        default:
            return std::nullopt;
        }
        // Catches a last member cut short; a positive length also guarantees that the loop moves
        // forward.
        if (m.packedSize < 0 || m.length <= 0 || at + m.length > size)
            return std::nullopt;
        walk.members.append(m);
        at += m.length;
    }
    walk.end = size;
    return walk;
}

namespace {
QVector<Range> planFor(const Walk& walk, qint64 size, const QStringList& paths, int* removed)
{
    const QSet<QString> wanted(paths.begin(), paths.end());
    QVector<Range> keep;
    int count = 0;
    for (const Member& m : walk.members) {
        if (wanted.contains(m.path)) {
            ++count;
            continue;
        }
        // Neighbouring kept members share one range. Members of 100, 150 and 50 bytes from offset
        // 0, with the second deleted, give {0, 100} and {250, 50}.
        if (!keep.isEmpty() && keep.back().offset + keep.back().length == m.offset)
            keep.back().length += m.length;
        else
            keep.append({m.offset, m.length});
    }
    // The end marker and whatever follows it.
    if (walk.end < size)
        keep.append({walk.end, size - walk.end});
    if (removed)
        *removed = count;
    return keep;
}
} // namespace

std::optional<QVector<Range>> DeletePlan(const QByteArray& bytes, const QStringList& paths, int* removed)
{
    const std::optional<Walk> walk = WalkHeaders(bytes);
    if (!walk)
        return std::nullopt;
    return planFor(*walk, bytes.size(), paths, removed);
}

int DeleteMembers(const QString& archive, const QStringList& paths)
{
    QFile in(archive);
    if (!in.open(QIODevice::ReadOnly))
        return ErrRead;
    const QByteArray bytes = in.readAll();
    in.close();
    const std::optional<Walk> walk = WalkHeaders(bytes);
    if (!walk)
        return ErrHeaders;
    int removed = 0;
    const QVector<Range> plan = planFor(*walk, bytes.size(), paths, &removed);
    if (removed == 0)
        return 0;
    // Read before the rewrite and set on the new file, which would otherwise replace the archive
    // with a mode of its own.
    const QFileDevice::Permissions mode = QFileInfo(archive).permissions();
    QSaveFile out(archive);
    if (!out.open(QIODevice::WriteOnly))
        return ErrWrite;
    out.setPermissions(mode);
    qint64 written = 0;
    for (const Range& r : plan) {
        // A hook that answers false is handled like a short write: the new file is dropped and the
        // archive stays as it was.
        if ((writeHook() && !writeHook()(written)) ||
            out.write(bytes.constData() + r.offset, r.length) != r.length) {
            out.cancelWriting();
            return ErrWrite;
        }
        written += r.length;
    }
    // An archive that ended without its end marker gets one.
    if (walk->end == bytes.size() && out.write("\0", 1) != 1) {
        out.cancelWriting();
        return ErrWrite;
    }
    return out.commit() ? 0 : ErrWrite;
}

void SetWriteHook(std::function<bool(qint64 written)> hook) { writeHook() = std::move(hook); }

} // namespace LzhHeaders
