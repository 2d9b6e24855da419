/*
 * Builds archives from a list of test members, either as bytes in memory or, through libarchive,
 * as a file on disk. The LZH, ARJ and CAB builders lay out their fields little-endian with put16
 * and put32 and return the finished archive. Sizes, offsets and checksums depend on content that
 * comes later, so those parts are assembled in separate buffers first or patched in once the
 * header is complete. No state is kept between calls, but the MS-DOS timestamps depend on the
 * machine's time zone.
 */
#include "support/ArchiveWriters.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Low byte first; bits above the low 16 are dropped silently, so callers must keep sizes and
// counts below 65536.
void put16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8 & 0xFF));
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Overwrites two bytes already in the buffer, for fields whose value is known only after the rest
// has been appended.
void set16(QByteArray& b, qsizetype at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8 & 0xFF);
}

// Splits "dir\sub\name" or "dir/sub/name" into the folder (0xFF separated) and the name.
void splitName(const QByteArray& stored, QByteArray* folder, QByteArray* name)
{
    qsizetype cut = -1;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const quint8 c = quint8(stored[i]);
        // The gap 0xA0 to 0xDF is left out because CP932 uses it for single-byte katakana;
        // treating those as lead bytes would skip a real separator after them.
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i; // a CP932 lead byte: its trail byte may be 0x5C
            continue;
        }
        if (c == '\\' || c == '/')
            cut = i;
    }
    *folder = cut < 0 ? QByteArray() : stored.left(cut);
    folder->replace('\\', '\xff');
    folder->replace('/', '\xff');
    *name = stored.mid(cut + 1);
}

void extended(QByteArray& out, char type, const QByteArray& data)
{
    out.append(type);
    out.append(data);
}

} // namespace

// Packs year since 1980, month, day, hour, minute and half-seconds into bits 25, 21, 16, 11, 5 and
// 0. With the local zone at UTC, 946818450 gives 0x282268EF: 20, 1, 2, 13, 7, 15. Odd seconds are
// rounded down, and the format has no encoding for years before 1980.
quint32 TestDosTime(qint64 mtime)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(mtime);
    const QDate d = t.date();
    const QTime c = t.time();
    return quint32((d.year() - 1980) << 25 | d.month() << 21 | d.day() << 16 | c.hour() << 11 |
                   c.minute() << 5 | c.second() / 2);
}

// Works bit by bit, lowest bit first, with no final inversion, so empty input gives 0. MakeLzh
// uses it for member data and, at level 2, for the header too.
quint16 LzhCrc16(const QByteArray& bytes)
{
    quint16 crc = 0;
    for (const char ch : bytes) {
        // The cast keeps a byte of 0x80 or more from being sign-extended and flipping the high
        // half of crc.
        crc ^= quint8(ch);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

QByteArray MakeLzh(int level, const QVector<TestMember>& members)
{
    QByteArray out;
    for (const TestMember& m : members) {
        const bool folder = m.kind == TestMember::Folder;
        const QByteArray method = folder ? "-lhd-" : "-lh0-";
        const QByteArray data = folder ? QByteArray() : m.data;
        QByteArray header;
        // Level 0 has no extended headers: the name goes in whole, separators as given, and
        // linkTarget and utf16Name are ignored.
        if (level == 0) {
            QByteArray name = m.name;
            header.append('\0').append('\0').append(method);
            put32(header, quint32(data.size()));
            put32(header, quint32(data.size()));
            put32(header, TestDosTime(m.mtime));
            header.append(char(folder ? 0x10 : 0x20)).append('\0');
            header.append(char(name.size())).append(name);
            put16(header, LzhCrc16(data));
            // The size byte leaves out itself and the checksum byte. For "a.txt" the header is 29
            // bytes, so 27 is stored; a name over 233 bytes would no longer fit the count in one
            // byte.
            header[0] = char(header.size() - 2);
        } else if (level == 1) {
            QByteArray dir, name;
            splitName(m.name, &dir, &name);
            QVector<QPair<char, QByteArray>> list;
            if (!dir.isEmpty())
                list.append({0x02, dir + '\xff'});
            if (!m.utf16Name.isEmpty())
                list.append({0x44, m.utf16Name});
            if (m.kind == TestMember::SymLink) {
                name += '|' + m.linkTarget;
                QByteArray mode;
                put16(mode, 0120777);
                list.append({0x50, mode});
            }
            QByteArray exts;
            for (qsizetype i = 0; i < list.size(); ++i) {
                // Each record is type, data, then the size of the next record, with 0 ending the
                // chain. A size counts the data plus 3: one type byte and the two-byte next size.
                // A folder "sub" is stored with its closing 0xFF as 4 bytes, so its size is 7.
                extended(exts, list[i].first, list[i].second);
                put16(exts, i + 1 < list.size() ? quint32(list[i + 1].second.size() + 3) : 0);
            }
            header.append('\0').append('\0').append(method);
            // At level 1 this field covers the extended headers as well as the data, so a reader
            // can skip both. With 7 bytes of headers and 10 of data it holds 17, while the next
            // field holds 10.
            put32(header, quint32(data.size() + exts.size()));
            put32(header, quint32(data.size()));
            put32(header, TestDosTime(m.mtime));
            header.append(char(0x20)).append('\1');
            header.append(char(name.size())).append(name);
            put16(header, LzhCrc16(data));
            header.append('U');
            // The chain starts inside the base header: this is the size of the first extended
            // header, or 0 when there is none.
            put16(header, list.isEmpty() ? 0 : quint32(list.front().second.size() + 3));
            header[0] = char(header.size() - 2);
            // The checksum is the byte sum of the base header after its first two bytes, modulo
            // 256; the extended headers are outside it.
            int sum = 0;
            for (qsizetype i = 2; i < header.size(); ++i)
                sum += quint8(header[i]);
            header[1] = char(sum & 0xFF);
            out.append(header).append(exts).append(data);
            continue;
        } else {
            QByteArray dir, name;
            splitName(m.name, &dir, &name);
            // Extended headers: CRC (patched once the header is complete), name, folder.
            if (m.kind == TestMember::SymLink)
                name += '|' + m.linkTarget;
            // The CRC record goes first with two zero bytes as a placeholder. The name always has
            // a record here, since the level 2 base header has no name field.
            QVector<QPair<char, QByteArray>> exts{{0x00, QByteArray(2, '\0')}, {0x01, name}};
            if (!dir.isEmpty())
                exts.append({0x02, dir + '\xff'});
            if (!m.utf16Name.isEmpty())
                exts.append({0x44, m.utf16Name});
            if (m.kind == TestMember::SymLink) {
                QByteArray mode;
                put16(mode, 0120777);
                exts.append({0x50, mode});
            }
            // The explicit length is needed because a plain literal would end at its first zero
            // byte.
            header.append("\0\0", 2).append(method);
            // Unlike level 1, the packed size here is the data alone, as the extended headers
            // belong to the header's own total size. The time below is Unix seconds, not MS-DOS
            // format.
            put32(header, quint32(data.size()));
            put32(header, quint32(data.size()));
            put32(header, quint32(m.mtime));
            header.append(char(0x20)).append('\2');
            put16(header, LzhCrc16(data));
            header.append('U');
            put16(header, quint32(exts.front().second.size() + 3));
            qsizetype crcAt = 0;
            for (qsizetype i = 0; i < exts.size(); ++i) {
                header.append(exts[i].first);
                if (exts[i].first == 0x00)
                    crcAt = header.size();
                header.append(exts[i].second);
                put16(header, i + 1 < exts.size() ? quint32(exts[i + 1].second.size() + 3) : 0);
            }
            // The total size must be in place before the CRC is taken, because the CRC covers it.
            // The CRC is computed while its own field is still zero, then written there.
            set16(header, 0, quint32(header.size()));
            set16(header, crcAt, LzhCrc16(header));
            out.append(header).append(data);
            continue;
        }
        // Only level 0 gets here; the other two branches append their member themselves and
        // continue.
        int sum = 0;
        for (qsizetype i = 2; i < header.size(); ++i)
            sum += quint8(header[i]);
        header[1] = char(sum & 0xFF);
        out.append(header).append(data);
    }
    // A zero stands where the next header's size would begin, so an empty member list yields this
    // single byte.
    out.append('\0');
    return out;
}

namespace {

// One ARJ header: 60 EA, the basic header's size, the basic header (its first 30 bytes, the name and an
// empty comment), its CRC-32 and no extended header.
QByteArray arjHeader(int fileType, quint32 dosTime, const QByteArray& data, const QByteArray& name)
{
    QByteArray basic;
    basic.append(char(30)).append(char(11)).append(char(1)).append('\0'); // size, version, minimum, MS-DOS
    basic.append('\0').append('\0').append(char(fileType)).append('\0');  // flags, stored, type, reserved
    put32(basic, dosTime);
    put32(basic, fileType == 2 ? dosTime : quint32(data.size()));
    put32(basic, fileType == 2 ? 0 : quint32(data.size()));
    put32(basic, fileType == 2 ? 0 : Crc32(data));
    const qsizetype slash = name.lastIndexOf('/');
    // Without a slash lastIndexOf gives -1, so the offset is 0; for "dir/a.txt" it is 4.
    put16(basic, fileType == 2 ? 0 : quint32(slash + 1)); // where the name part begins
    put16(basic, fileType == 2 ? 0 : 0x20);
    put16(basic, 0);
    basic.append(name).append('\0').append('\0');
    QByteArray out("\x60\xea", 2);
    put16(out, quint32(basic.size()));
    out.append(basic);
    // The CRC covers the basic header only, not the two mark bytes or the size before it.
    put32(out, Crc32(basic));
    put16(out, 0);
    return out;
}

} // namespace

QByteArray MakeArj(const QVector<TestMember>& members)
{
    // The main header has to come before the members; its fixed time keeps the output repeatable
    // within one time zone.
    QByteArray out = arjHeader(2, TestDosTime(946818450), QByteArray(), "test.arj");
    for (const TestMember& m : members)
        out.append(arjHeader(0, TestDosTime(m.mtime), m.data, m.name)).append(m.data);
    // A header mark with a basic size of 0 ends the archive.
    out.append("\x60\xea\x00\x00", 4);
    return out;
}

QByteArray MakeCab(const QVector<TestMember>& members)
{
    QByteArray files;
    QByteArray payload;
    for (const TestMember& m : members) {
        QByteArray name = m.name;
        // A bytewise replace is enough because 0x2F never occurs as a CP932 trail byte.
        name.replace('/', '\\');
        put32(files, quint32(m.data.size()));
        // The offset of this member within the unpacked folder, so it must be read before the
        // member's data is appended to the payload.
        put32(files, quint32(payload.size()));
        put16(files, 0);
        const quint32 dos = TestDosTime(m.mtime);
        // CAB stores the date before the time, so the two halves are written separately; a single
        // put32 would put the time first.
        put16(files, dos >> 16);
        put16(files, dos & 0xFFFF);
        put16(files, 0x20 | (m.utf8 ? 0x80 : 0));
        files.append(name).append('\0');
        payload.append(m.data);
    }
    // One data block per 32 KiB of payload (at least one).
    QByteArray blocks;
    int blockCount = 0;
    qsizetype at = 0;
    // The loop body runs once even for an empty payload, giving one block of size 0. A payload of
    // 40000 bytes gives blocks of 32768 and 7232. Packed and unpacked sizes match because nothing
    // is compressed.
    do {
        const QByteArray chunk = payload.mid(at, 32768);
        put32(blocks, 0); // no checksum
        put16(blocks, quint32(chunk.size()));
        put16(blocks, quint32(chunk.size()));
        blocks.append(chunk);
        at += chunk.size();
        ++blockCount;
    } while (at < payload.size());

    const quint32 headerSize = 36, folderSize = 8;
    // The offsets count from the start of the cabinet and must match the order joined at the end:
    // header, folder, file entries, blocks. With one file "a.txt" the entries start at 44 and take
    // 22 bytes, so the data begins at 66.
    const quint32 filesAt = headerSize + folderSize;
    const quint32 dataAt = filesAt + quint32(files.size());
    QByteArray out("MSCF", 4);
    put32(out, 0);
    put32(out, dataAt + quint32(blocks.size()));
    put32(out, 0);
    put32(out, filesAt);
    put32(out, 0);
    out.append(char(3)).append(char(1));
    put16(out, 1);
    put16(out, quint32(members.size()));
    put16(out, 0);
    put16(out, 0x1234);
    put16(out, 0);
    put32(out, dataAt);
    put16(out, quint32(blockCount));
    put16(out, 0);
    return out + files + blocks;
}

bool WriteTestArchive(const QString& path, const QString& format, const QVector<TestMember>& members,
                      bool zipCp932)
{
    struct archive* a = archive_write_new();
    // These formats have no member names or headers, so the loop below stops after the first
    // member.
    const bool raw = format == QLatin1String("gz") || format == QLatin1String("z");
    if (format == QLatin1String("zip") || format == QLatin1String("zipdeflate")) {
        archive_write_set_format_zip(a);
        const bool deflate = format == QLatin1String("zipdeflate");
        archive_write_set_options(a, zipCp932 ? (deflate ? "hdrcharset=CP932,compression=deflate"
                                                         : "hdrcharset=CP932,compression=store")
                                              : (deflate ? "compression=deflate" : "compression=store"));
    } else if (raw) {
        archive_write_set_format_raw(a);
    } else {
        // Any other format name ends up as a tar, with a compression filter added below only for
        // "tgz" and "taz".
        archive_write_set_format_pax_restricted(a);
    }
    if (format == QLatin1String("tgz") || format == QLatin1String("gz"))
        archive_write_add_filter_gzip(a);
    else if (format == QLatin1String("taz") || format == QLatin1String("z"))
        archive_write_add_filter_compress(a);
    QDir().mkpath(QFileInfo(path).absolutePath());
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const TestMember& m : members) {
        if (!ok)
            break;
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname_utf8(e, m.name.constData());
        archive_entry_set_mtime(e, time_t(m.mtime), 0);
        archive_entry_set_perm(e, m.kind == TestMember::Folder ? 0755 : 0644);
        switch (m.kind) {
        case TestMember::File:
            archive_entry_set_filetype(e, AE_IFREG);
            // The size must be set before the header is written, since libarchive accepts no more
            // data for an entry than it declares. Only regular files carry data here.
            archive_entry_set_size(e, m.data.size());
            break;
        case TestMember::Folder:
            archive_entry_set_filetype(e, AE_IFDIR);
            break;
        case TestMember::SymLink:
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink_utf8(e, m.linkTarget.constData());
            break;
        case TestMember::HardLink:
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_hardlink_utf8(e, m.linkTarget.constData());
            break;
        case TestMember::CharDevice:
            archive_entry_set_filetype(e, AE_IFCHR);
            archive_entry_set_rdev(e, makedev(1, 3));
            break;
        case TestMember::Fifo:
            archive_entry_set_filetype(e, AE_IFIFO);
            break;
        }
        // Anything but ARCHIVE_OK counts as failure, including a warning such as a name that
        // cannot be converted to the requested charset.
        ok = archive_write_header(a, e) == ARCHIVE_OK;
        if (ok && m.kind == TestMember::File && !m.data.isEmpty())
            ok = archive_write_data(a, m.data.constData(), size_t(m.data.size())) == m.data.size();
        archive_entry_free(e);
        if (raw)
            break;
    }
    // The close stands on the left so that it runs even after an earlier failure; it flushes
    // pending output, so a late write error also turns the result false.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// Same bitwise scheme as LzhCrc16, but it starts with all bits set and inverts the result, so
// empty input still gives 0.
quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char ch : bytes) {
        crc ^= quint8(ch);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}
