/*
 * Walks the member headers of an LZH archive held in memory and rewrites the file without chosen
 * members. WalkHeaders steps from header to header, checks each against the buffer size and any
 * checksum it carries, and turns it into a Member, with readExtended and pathOf supplying the mode
 * and the names. planFor turns that walk into the byte ranges to keep, which DeletePlan returns
 * and DeleteMembers copies into a QSaveFile. Deleting needs a complete walk: one damaged header
 * gives nullopt and no plan at all. The write hook is the state kept between calls.
 */
#include "archive/LzhHeaders.h"

#include "platform/AnsiCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace LzhHeaders {

namespace {

// Returned by reference so that SetWriteHook assigns the same object that DeleteMembers later
// calls.
std::function<bool(qint64)>& writeHook()
{
    static std::function<bool(qint64)> hook;
    return hook;
}

// Little endian: the bytes 34 12 give 0x1234. The quint8 casts keep bytes from 0x80 up from
// sign-extending into the higher bits. The caller must have checked that at + 1 lies in the
// buffer.
quint32 le16(const QByteArray& b, qint64 at) { return quint8(b[at]) | quint32(quint8(b[at + 1])) << 8; }

quint32 le32(const QByteArray& b, qint64 at) { return le16(b, at) | le16(b, at + 2) << 16; }

// Bitwise CRC-16 with the reflected polynomial 0xA001 and a start value of 0; the single byte 0x01
// gives 0xC0C1. WalkHeaders uses it for level 2 headers, not for member data.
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

// Tests the dashes and the 'l' of a method such as "-lh5-"; the two characters after the 'l' are
// left open. Five bytes from at must be readable.
bool isMethod(const QByteArray& b, qint64 at) { return b[at] == '-' && b[at + 4] == '-' && b[at + 1] == 'l'; }

struct Extended {
    QByteArray name;
    QByteArray folder;
    QByteArray wideName, wideFolder; // UTF-16LE
    bool hasName = false, hasWideName = false, hasWideFolder = false;
    bool utf8 = false; // the code page header says UTF-8
    int mode = -1;     // Unix mode, -1 when none
};

// Extended headers from `at` with the first size `size`, up to `limit`; false when they run past it.
bool readExtended(const QByteArray& b, qint64 at, quint32 size, qint64 limit, bool wide, Extended* ext,
                  qint64* end, qint64* crcAt)
{
    const int sizeWidth = wide ? 4 : 2;
    while (size != 0) {
        // size counts the type byte, the data and the size field of the next header: with a 2-byte
        // field, a name of 5 bytes has size 8. The lower bound keeps dataSize from going negative,
        // and the upper one also puts that next size field inside limit.
        if (size < quint32(1 + sizeWidth) || at + qint64(size) > limit)
            return false;
        const char type = b[at];
        const qint64 dataSize = qint64(size) - 1 - sizeWidth;
        const QByteArray data = b.mid(at + 1, dataSize);
        // Only the place of the stored CRC is noted, because checking it takes the whole header,
        // which the caller has. With crcAt null the header is passed over.
        if (type == 0x00 && crcAt && dataSize >= 2)
            *crcAt = at + 1;
        else if (type == 0x01) {
            ext->name = data;
            ext->hasName = true;
        } else if (type == 0x02) {
            ext->folder = data;
        } else if (type == 0x44) {
            ext->wideName = data;
            ext->hasWideName = true;
        } else if (type == 0x45) {
            ext->wideFolder = data;
            ext->hasWideFolder = true;
        } else if (type == 0x46 && dataSize == 4) {
            ext->utf8 = le32(data, 0) == 65001;
        } else if (type == 0x50 && dataSize == 2) {
            ext->mode = int(le16(data, 0));
        } else if (type == 0x7F && dataSize == 16) {
            ext->mode = int(le16(data, 2));
        } else if (type == char(0xFF) && dataSize == 20) {
            ext->mode = int(le32(data, 0) & 0xFFFF);
        }
        const qint64 next = at + 1 + dataSize;
        size = wide ? le32(b, next) : le16(b, next);
        at = next + sizeWidth;
    }
    *end = at;
    return true;
}

QString fromUtf16(const QByteArray& bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

// The path of a member from its names; a link's "|target" cut off.
QString pathOf(const QByteArray& baseName, const Extended& ext, bool link)
{
    auto decode = [&](QByteArray bytes) {
        // 0xFF separates folders in the raw bytes. It is replaced before decoding because it is
        // never valid in UTF-8 and would not survive as a separator.
        bytes.replace('\xff', '/');
        QString text = ext.utf8 ? QString::fromUtf8(bytes) : AnsiCodec::decode(bytes);
        return text.replace(u'\\', u'/');
    };
    QString folder = ext.hasWideFolder ? fromUtf16(ext.wideFolder).replace(QChar(0xFF), u'/').replace(u'\\', u'/')
                                       : decode(ext.folder);
    const QString name = ext.hasWideName ? fromUtf16(ext.wideName).replace(u'\\', u'/')
                                         : decode(ext.hasName ? ext.name : baseName);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    QString path = folder + name;
    if (link) {
        const qsizetype bar = path.indexOf(u'|');
        if (bar >= 0)
            path.truncate(bar);
    }
    return path;
}

// Masks out the file type bits: 0120777 leaves 0120000, a symbolic link, while 0100644 leaves
// 0100000, a regular file. A mode of -1, none stored, is no link.
bool isLinkMode(int mode) { return mode >= 0 && (mode & 0170000) == 0120000; }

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
        // 26 bytes cover the fixed fields read below at every level, up to the 16-bit value at
        // offset 24 in level 2.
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
            // The size byte leaves out itself and the checksum byte after it, so a stored 38 means
            // a base header of 40 bytes.
            const qint64 headerSize = quint8(b[at]);
            const qint64 base = headerSize + 2;
            const int nameLength = quint8(b[at + 21]);
            if (at + base > size || 22 + nameLength + 2 > base)
                return std::nullopt;
            // The checksum is the low byte of the sum over everything after the first two bytes; a
            // sum of 0x1234 must be stored as 0x34.
            int sum = 0;
            for (qint64 i = at + 2; i < at + base; ++i)
                sum += quint8(b[i]);
            if ((sum & 0xFF) != quint8(b[at + 1]))
                return std::nullopt;
            const QByteArray name = b.mid(at + 22, nameLength);
            const qint64 skip = le32(b, at + 7);
            m.crc = quint16(le16(b, at + 22 + nameLength));
            if (m.level == 0) {
                m.packedSize = skip;
                // A Unix extension after the CRC: 'U', a version, the time, the mode, the owner.
                Extended ext;
                // The name starts at offset 22 and the CRC takes 2 bytes, so an extension starts
                // at 24 + nameLength. Only one of exactly 12 bytes is read, its mode at offset 6
                // after 'U', the version and the 4-byte time.
                if (base - 24 - nameLength == 12 && b[at + 24 + nameLength] == 'U')
                    ext.mode = int(le16(b, at + 24 + nameLength + 6));
                m.link = isLinkMode(ext.mode);
                m.path = pathOf(name, ext, m.link);
                m.length = base + skip;
            } else {
                // Behind the name, level 1 needs the CRC, one more byte and the 2-byte size of the
                // first extended header: 22 + 5 = 27.
                if (27 + nameLength > base)
                    return std::nullopt;
                Extended ext;
                qint64 extEnd = 0;
                const quint32 first = le16(b, at + base - 2);
                if (!readExtended(b, at + base, first, std::min(size, at + base + skip), false, &ext, &extEnd,
                                  nullptr))
                    return std::nullopt;
                // In level 1 the stored size covers the extended headers as well as the data. With
                // 1000 stored and 30 bytes of extended headers, 970 bytes are packed data, while
                // the member still spans base + 1000.
                m.packedSize = skip - (extEnd - at - base);
                m.link = isLinkMode(ext.mode);
                m.path = pathOf(name, ext, m.link);
                m.length = base + skip;
            }
            break;
        }
        case 2: {
            // In level 2 this size covers the extended headers too, so the data starts at
            // headerSize and the packed size needs no correction.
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
            if (crcAt >= 0) {
                // The CRC was computed with its own field set to zero, so the check runs over a
                // copy in which these two bytes are cleared.
                QByteArray header = b.mid(at, headerSize);
                const quint16 stored = quint16(le16(header, crcAt - at));
                header[crcAt - at] = 0;
                header[crcAt - at + 1] = 0;
                if (crc16(header.constData(), header.size()) != stored)
                    return std::nullopt;
            }
            m.packedSize = le32(b, at + 7);
            m.crc = quint16(le16(b, at + 21));
            m.link = isLinkMode(ext.mode);
            m.path = pathOf(QByteArray(), ext, m.link);
            m.length = headerSize + m.packedSize;
            break;
        }
        default:
            return std::nullopt;
        }
        // Guarantees that at moves forward with each member and never passes the end of the
        // buffer.
        if (m.packedSize < 0 || m.length <= 0 || at + m.length > size)
            return std::nullopt;
        walk.members.append(m);
        at += m.length;
    }
    walk.end = size;
    return walk;
}

namespace {
// A member goes when its path is wanted and, if positions are given, its index is among them.
// Without positions, every member sharing a wanted path goes, and each one is counted in removed.
QVector<Range> planFor(const Walk& walk, qint64 size, const QStringList& paths, int* removed,
                       const QVector<int>& positions)
{
    const QSet<QString> wanted(paths.begin(), paths.end());
    const QSet<int> at(positions.begin(), positions.end());
    QVector<Range> keep;
    int count = 0;
    for (qsizetype i = 0; i < walk.members.size(); ++i) {
        const Member& m = walk.members[i];
        if (wanted.contains(m.path) && (positions.isEmpty() || at.contains(int(i)))) {
            ++count;
            continue;
        }
        // Neighbouring members become one range. With members at 0, 100 and 150 of lengths 100, 50
        // and 200, removing the second leaves {0, 100} and {150, 200}; removing none leaves the
        // single range {0, 350}.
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

std::optional<QVector<Range>> DeletePlan(const QByteArray& bytes, const QStringList& paths, int* removed,
                                         const QVector<int>& positions)
{
    const std::optional<Walk> walk = WalkHeaders(bytes);
    if (!walk)
        return std::nullopt;
    return planFor(*walk, bytes.size(), paths, removed, positions);
}

int DeleteMembers(const QString& archive, const QStringList& paths, const QVector<int>& positions)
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
    const QVector<Range> plan = planFor(*walk, bytes.size(), paths, &removed, positions);
    // Returns before the output file is opened, so a request without a match writes nothing.
    if (removed == 0)
        return ErrNone;
    const QFileDevice::Permissions mode = QFileInfo(archive).permissions();
    QSaveFile out(archive);
    if (!out.open(QIODevice::WriteOnly))
        return ErrWrite;
    out.setPermissions(mode);
    qint64 written = 0;
    for (const Range& r : plan) {
        // The hook, if set, is asked first and gets the count before this range. A short write
        // counts as a failure like a refusal by the hook, and cancelWriting drops the new file so
        // the archive keeps its content.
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
    // Only commit puts the new file in the archive's place; until then the old one is still there
    // under its name.
    return out.commit() ? 0 : ErrWrite;
}

// An empty function switches the hook off, since DeleteMembers tests it before calling.
void SetWriteHook(std::function<bool(qint64 written)> hook) { writeHook() = std::move(hook); }

} // namespace LzhHeaders
