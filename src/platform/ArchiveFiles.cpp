#include "platform/ArchiveFiles.h"

#include "platform/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <archive.h>
#include <archive_entry.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <stdio.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace ArchiveFiles {

namespace {

// libarchive converts names into the charset of the thread's locale; reading runs in a UTF-8 one, so
// the converted names come back as UTF-8 whatever the process locale is.
class Utf8Locale {
public:
    // uselocale switches only the calling thread, so the object has to be created and destroyed on
    // the thread that reads. If the locale cannot be made, the thread keeps its own and the
    // destructor does nothing.
    Utf8Locale()
    {
        m_locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        if (m_locale)
            m_previous = ::uselocale(m_locale);
    }
    ~Utf8Locale()
    {
        // The old locale goes back first, because a locale still in use by a thread must not be
        // freed.
        if (m_locale) {
            ::uselocale(m_previous);
            ::freelocale(m_locale);
        }
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t m_locale = locale_t(nullptr);
    locale_t m_previous = locale_t(nullptr);
};

// archive_read_free also closes the archive file, so dropping a Reader is all the cleanup an early
// return needs.
struct ReaderDeleter {
    void operator()(struct archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<struct archive, ReaderDeleter>;

QString lowerName(const QString& path)
{
    // lastIndexOf gives -1 when there is no separator, so slash + 1 is then 0 and the whole path
    // counts as the name.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1).toLower();
}

// A .gz or .Z file that is not a tar: one member, the file's name without that extension.
bool isBareCompressed(const QString& path)
{
    const QString name = lowerName(path);
    // The tar endings are tested first because "a.tar.gz" also ends in ".gz". "a.gz" gives true,
    // while "a.tgz" gives false since it ends in neither ".gz" nor ".z".
    if (name.endsWith(QLatin1String(".tar.gz")) || name.endsWith(QLatin1String(".tar.z")))
        return false;
    return name.endsWith(QLatin1String(".gz")) || name.endsWith(QLatin1String(".z"));
}

QString bareMemberName(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // "report.txt.gz" becomes "report.txt". A dot at position 0 does not count as an extension, so
    // ".gz" stays ".gz"; "data" is left for a path that ends in a separator.
    const QString stem = dot > 0 ? name.left(dot) : name;
    return stem.isEmpty() ? QStringLiteral("data") : stem;
}

Reader openReader(const QString& path, Format format, int* error)
{
    Reader a(archive_read_new());
    *error = 0;
    if (!a) {
        *error = ENOMEM;
        return {};
    }
    switch (format) {
    case Format::Lha:
        // Names are taken byte for byte (as Latin-1, so that no conversion can fail on a name that is
        // not CP932) and decoded here, or by the caller's own reading of the headers.
        archive_read_support_format_lha(a.get());
        archive_read_set_format_option(a.get(), "lha", "hdrcharset", "ISO-8859-1");
        break;
    case Format::Zip:
        // Names come as stored; the central directory tells which are UTF-8 (the rest are CP932).
        archive_read_support_format_zip(a.get());
        break;
    case Format::Cab:
        archive_read_support_format_cab(a.get());
        break;
    case Format::Tar:
        archive_read_support_format_tar(a.get());
        archive_read_support_filter_gzip(a.get());
        archive_read_support_filter_compress(a.get());
        if (isBareCompressed(path))
            archive_read_support_format_raw(a.get());
        break;
    case Format::Rar:
        archive_read_support_format_rar(a.get());
        archive_read_support_format_rar5(a.get());
        break;
    }
    const QByteArray file = QFile::encodeName(path);
    if (archive_read_open_filename(a.get(), file.constData(), 64 * 1024) != ARCHIVE_OK) {
        *error = archive_errno(a.get()) ? archive_errno(a.get()) : -1;
        return {};
    }
    return a;
}

bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (quint8(c) >= 0x80)
            return false;
    return true;
}

bool validUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The text itself is not needed; decoding is what sets the error state read on the next line.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// LZH and CAB names come converted to UTF-8 (from CP932 unless their header marks them Unicode); the
// others, and ZIP names that its directory does not tell, are taken as UTF-8 when they are valid, else
// as CP932.
QString decodeName(const char* name)
{
    const QByteArray bytes(name ? name : "");
    // UTF-8 has to be tried first: the CP932 decoder accepts any bytes, so it could never report
    // that the name was something else. A null name becomes an empty string.
    if (validUtf8(bytes))
        return QString::fromUtf8(bytes);
    return AnsiCodec::decode(bytes);
}

QString methodTextOf(struct archive* a, Format format);

QString methodText(struct archive* a, Format format)
{
    // Members of one archive mostly share their format name: the text of the last one is kept.
    static thread_local QByteArray lastName;
    // -1 is no possible filter count, so the first call on a thread computes the text even if the
    // format name is empty.
    static thread_local int lastFilters = -1;
    static thread_local QString lastText;
    const char* formatName = archive_format_name(a) ? archive_format_name(a) : "";
    if (lastName == formatName && archive_filter_count(a) == lastFilters)
        return lastText;
    // The name is copied and later compared by content, so it does not matter if libarchive reuses
    // its buffer for the next member.
    lastName = formatName;
    lastFilters = archive_filter_count(a);
    lastText = methodTextOf(a, format);
    return lastText;
}

QString methodTextOf(struct archive* a, Format format)
{
    const QString name = QString::fromUtf8(archive_format_name(a) ? archive_format_name(a) : "");
    // The method is taken from libarchive's description: "ZIP 2.0 (deflation)" gives "deflation",
    // and "lha -lh5-" has no parentheses and gives "-lh5-" below.
    const qsizetype open = name.indexOf(u'(');
    const qsizetype close = name.lastIndexOf(u')');
    if (open >= 0 && close > open)
        return name.mid(open + 1, close - open - 1);
    const qsizetype lh = name.indexOf(QLatin1String("-l"));
    if (lh >= 0)
        return name.mid(lh).section(u' ', 0, 0);
    // The filter count includes the plain file source, so above 1 means a compressed tar, and
    // filter 0 is the outermost one. An uncompressed tar falls through to the first word of its
    // format name.
    if (format == Format::Tar && archive_filter_count(a) > 1)
        return QString::fromUtf8(archive_filter_name(a, 0)).section(u' ', 0, 0);
    return name.section(u' ', 0, 0);
}

// Reads a little-endian number from the highest byte down: the bytes 34 12 give 0x1234. There is
// no bounds check, so callers must first make sure that at + bytes lies within b; bytes is at most
// 8.
quint64 le(const QByteArray& b, qsizetype at, int bytes)
{
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

// What a ZIP archive's central directory tells of each name as the reader hands it over (the stored bytes,
// or the UTF-8 of a Unicode path field): whether it is UTF-8, and the packed sizes of the members of that
// name in directory order. Empty when the directory cannot be read.
struct ZipName {
    bool utf8 = false;
    QList<qint64> packed;
};
using ZipDirectory = QHash<QByteArray, ZipName>;

ZipDirectory readZipDirectory(const QString& path)
{
    ZipDirectory sizes;
    QFile file(path);
    // 22 bytes is the end record without a comment, so anything shorter cannot be a ZIP archive.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22)
        return sizes;
    // The end record can be followed by a comment of up to 65535 bytes and preceded by the 20-byte
    // Zip64 locator, so this much of the tail covers both.
    const qint64 tailSize = std::min<qint64>(file.size(), 65535 + 22 + 20);
    file.seek(file.size() - tailSize);
    const QByteArray tail = file.read(tailSize);
    const qsizetype eocd = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0 || eocd + 22 > tail.size())
        return sizes;
    quint64 count = le(tail, eocd + 10, 2), size = le(tail, eocd + 12, 4), offset = le(tail, eocd + 16, 4);
    // A field filled with ones means the number did not fit, and the real one is in the Zip64
    // record. The locator directly before the end record holds that record's position at its byte
    // 8.
    if ((count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) && eocd >= 20 &&
        tail.mid(eocd - 20, 4) == QByteArray("PK\x06\x07", 4)) {
        file.seek(qint64(le(tail, eocd - 20 + 8, 8)));
        const QByteArray record = file.read(56);
        if (record.size() < 56 || !record.startsWith(QByteArray("PK\x06\x06", 4)))
            return sizes;
        count = le(record, 32, 8);
        size = le(record, 40, 8);
        offset = le(record, 48, 8);
    }
    constexpr quint64 MaxDirectory = 64 * 1024 * 1024;
    // The size comes from the file, so it is limited before it is used to allocate memory. With an
    // empty result names are decoded by decodeName and packed sizes keep their default.
    if (size > MaxDirectory || offset + size > quint64(file.size()) || !file.seek(qint64(offset)))
        return sizes;
    const QByteArray dir = file.read(qint64(size));
    // The count is also read from the file, so the reservation stops at about a million entries
    // whatever it claims.
    sizes.reserve(qsizetype(std::min<quint64>(count, 1 << 20)));
    qsizetype at = 0;
    // The count, the signature and the bounds can each end the walk; entries gathered before that
    // are kept. 46 is the length of an entry's fixed part.
    for (quint64 i = 0; i < count && at + 46 <= dir.size(); ++i) {
        if (dir.mid(at, 4) != QByteArray("PK\x01\x02", 4))
            break;
        const quint64 flags = le(dir, at + 8, 2);
        quint64 packed = le(dir, at + 20, 4);
        const quint64 original = le(dir, at + 24, 4);
        const qsizetype nameLength = qsizetype(le(dir, at + 28, 2));
        const qsizetype extraLength = qsizetype(le(dir, at + 30, 2));
        const qsizetype commentLength = qsizetype(le(dir, at + 32, 2));
        if (at + 46 + nameLength + extraLength > dir.size())
            break;
        QByteArray name = dir.mid(at + 46, nameLength);
        // Bit 11 of the flags marks the name as UTF-8.
        bool utf8 = flags & 0x800;
        for (qsizetype x = at + 46 + nameLength; x + 4 <= at + 46 + nameLength + extraLength;) {
            const quint64 id = le(dir, x, 2);
            const qsizetype length = qsizetype(le(dir, x + 2, 2));
            if (x + 4 + length > at + 46 + nameLength + extraLength)
                break;
            if (id == 0x0001 && packed == 0xFFFFFFFF) {
                // The Zip64 field holds just the values that overflowed, the original size before
                // the packed one. If both did, the packed size starts at x + 12; if the packed
                // size alone did, at x + 4.
                const qsizetype field = x + 4 + (original == 0xFFFFFFFF ? 8 : 0);
                if (field + 8 <= x + 4 + length)
                    packed = le(dir, field, 8);
            } else if (id == 0x7075 && length > 5) {
                // The Unicode path field has a version byte and a 4-byte checksum before the name,
                // so after its 4-byte header the name starts at x + 9 and is length - 5 long.
                name = dir.mid(x + 9, length - 5);
                utf8 = true;
            }
            x += 4 + length;
        }
        // Members with the same name share one entry: their packed sizes queue up in order, and
        // the UTF-8 mark is that of the last one.
        ZipName& entry = sizes[name];
        entry.utf8 = utf8;
        entry.packed.append(qint64(packed));
        at += 46 + nameLength + extraLength + commentLength;
    }
    return sizes;
}

// The names of a cabinet's files as its file table stores them, and as decoded: UTF-8 when the file's
// attributes mark them so, else CP932 (bytes that form no CP932 character kept losslessly). Empty when
// the table cannot be read.
struct CabName {
    QByteArray stored; // as the reader hands the name over ("\" turned into "/" byte by byte)
    QString path;
};

QVector<CabName> readCabNames(const QString& path)
{
    QVector<CabName> names;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 36)
        return names;
    const QByteArray head = file.read(36);
    if (!head.startsWith("MSCF"))
        return names;
    const quint64 offset = le(head, 16, 4);
    const quint64 count = le(head, 28, 2);
    // A file entry is 16 bytes and a name of at most 256 with its NUL.
    const qint64 span = qint64(std::min<quint64>(count * (16 + 257), quint64(file.size())));
    if (offset >= quint64(file.size()) || !file.seek(qint64(offset)))
        return names;
    const QByteArray table = file.read(span);
    qsizetype at = 0;
    names.reserve(qsizetype(count));
    for (quint64 i = 0; i < count; ++i) {
        if (at + 16 > table.size())
            return {};
        const bool utf8 = le(table, at + 14, 2) & 0x80;
        const qsizetype end = table.indexOf('\0', at + 16);
        if (end < 0)
            return {};
        const QByteArray name = table.mid(at + 16, end - at - 16);
        CabName n;
        n.stored = name;
        n.stored.replace('\\', '/');
        n.path = (utf8 ? QString::fromUtf8(name) : AnsiCodec::decode(name)).replace(u'\\', u'/');
        names.append(n);
        at = end + 1;
    }
    return names;
}

// The CRC-32 of each file entry of a RAR 4 archive, by position (-1 for folders, encrypted or split
// entries), from its headers: libarchive does not check it for stored members. Empty when the headers
// cannot be walked.
QVector<qint64> readRar4Crcs(const QString& path)
{
    QVector<qint64> crcs;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(7) != QByteArray("Rar!\x1a\x07\x00", 7))
        return crcs;
    qint64 at = 7;
    for (;;) {
        if (!file.seek(at))
            return {};
        const QByteArray head = file.read(36);
        if (head.size() < 7)
            return head.isEmpty() ? crcs : QVector<qint64>();
        const int type = quint8(head[2]);
        const quint64 flags = le(head, 3, 2);
        const quint64 size = le(head, 5, 2);
        if (size < 7)
            return {};
        quint64 extra = 0;
        if (type == 0x74) {
            if (head.size() < 32)
                return {};
            extra = le(head, 7, 4);
            if ((flags & 0x100) && head.size() >= 36)
                extra |= le(head, 32, 4) << 32;
            const bool folder = (flags & 0xE0) == 0xE0;
            const bool unchecked = folder || (flags & 0x07);
            crcs.append(unchecked ? -1 : qint64(le(head, 16, 4)));
        } else if (flags & 0x8000) {
            if (head.size() < 11)
                return {};
            extra = le(head, 7, 4);
        }
        if (type == 0x7B)
            return crcs;
        at += qint64(size + extra);
    }
}

// A RAR 5 variable length number (7 bits a byte, low first) at *at in the bytes; false past their end.
bool vint(const QByteArray& b, qsizetype* at, quint64* value)
{
    *value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (*at >= b.size())
            return false;
        const quint8 byte = quint8(b[(*at)++]);
        *value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// The same for RAR 5 headers (file headers only; -1 for folders, split or encrypted entries).
QVector<qint64> readRar5Crcs(const QString& path)
{
    QVector<qint64> crcs;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(8) != QByteArray("Rar!\x1a\x07\x01\x00", 8))
        return crcs;
    qint64 at = 8;
    for (;;) {
        if (!file.seek(at))
            return {};
        QByteArray head = file.read(4 + 3);
        if (head.isEmpty())
            return crcs;
        qsizetype p = 4;
        quint64 size = 0;
        if (!vint(head, &p, &size) || size > 2 * 1024 * 1024)
            return {};
        const qint64 headerStart = at + p;
        if (!file.seek(headerStart))
            return {};
        const QByteArray h = file.read(qint64(size));
        if (h.size() != qsizetype(size))
            return {};
        qsizetype q = 0;
        quint64 type = 0, flags = 0, extraSize = 0, dataSize = 0;
        if (!vint(h, &q, &type) || !vint(h, &q, &flags))
            return {};
        if ((flags & 0x01) && !vint(h, &q, &extraSize))
            return {};
        if ((flags & 0x02) && !vint(h, &q, &dataSize))
            return {};
        if (type == 2) {
            quint64 fileFlags = 0, unpacked = 0, attributes = 0;
            if (!vint(h, &q, &fileFlags) || !vint(h, &q, &unpacked) || !vint(h, &q, &attributes))
                return {};
            if (fileFlags & 0x02)
                q += 4;
            qint64 crc = -1;
            if ((fileFlags & 0x04) && q + 4 <= h.size())
                crc = qint64(le(h, q, 4));
            // An encryption record in the extra area (type 1) makes the CRC a keyed one.
            bool encrypted = false;
            for (qsizetype x = h.size() - qsizetype(extraSize); extraSize && x >= 0 && x < h.size();) {
                quint64 recordSize = 0, recordType = 0;
                qsizetype r = x;
                if (!vint(h, &r, &recordSize) || recordSize == 0)
                    break;
                const qsizetype next = r + qsizetype(recordSize);
                if (!vint(h, &r, &recordType))
                    break;
                encrypted = encrypted || recordType == 1;
                x = next;
            }
            crcs.append((fileFlags & 0x01) || (flags & 0x18) || encrypted ? -1 : crc);
        }
        if (type == 5)
            return crcs;
        at = headerStart + qint64(size) + qint64(dataSize);
    }
}

// A record of the current entry; ZIP names are decoded by what the archive's directory says of them.
Record makeRecord(struct archive* a, struct archive_entry* e, const QString& archivePath, Format format,
                  ZipDirectory* zip, const QStringList& names, const QVector<CabName>& cab, int index)
{
    Record r;
    r.index = index;
    const char* stored = archive_entry_pathname(e) ? archive_entry_pathname(e) : "";
    const QByteArray name = QByteArray::fromRawData(stored, qsizetype(std::strlen(stored)));
    ZipDirectory::iterator known = zip ? zip->find(name) : ZipDirectory::iterator();
    if (archive_format(a) == ARCHIVE_FORMAT_RAW)
        r.path = bareMemberName(archivePath);
    else if (index >= 0 && index < names.size())
        r.path = names[index];
    else if (index >= 0 && index < cab.size() && cab[index].stored == name)
        r.path = cab[index].path;
    else if (isAscii(name))
        r.path = QString::fromLatin1(name).replace(u'\\', u'/');
    else if (zip && known != zip->end())
        r.path = (known->utf8 ? QString::fromUtf8(name) : AnsiCodec::decode(name)).replace(u'\\', u'/');
    else if (format == Format::Lha)
        r.path = AnsiCodec::decode(QString::fromUtf8(name).toLatin1()).replace(u'\\', u'/');
    else if (format == Format::Cab)
        r.path = AnsiCodec::decode(name).replace(u'\\', u'/');
    else
        r.path = decodeName(name.constData()).replace(u'\\', u'/');
    if (zip && known != zip->end() && !known->packed.isEmpty())
        r.packedSize = known->packed.takeFirst();
    r.size = archive_entry_size_is_set(e) ? archive_entry_size(e) : 0;
    r.hasTime = archive_entry_mtime_is_set(e);
    r.mtime = r.hasTime ? qint64(archive_entry_mtime(e)) : 0;
    r.method = methodText(a, format);
    switch (archive_entry_filetype(e)) {
    case AE_IFREG:
        r.kind = Kind::File;
        break;
    case AE_IFDIR:
        r.kind = Kind::Folder;
        break;
    case AE_IFLNK:
        r.kind = Kind::SymLink;
        break;
    default:
        r.kind = Kind::Other;
        break;
    }
    if (archive_entry_hardlink(e))
        r.kind = Kind::HardLink;
    return r;
}

// The size of a bare compressed file without decompressing it: a gzip stream keeps it (modulo 2^32) in
// its last four bytes; a compress stream does not tell it.
qint64 bareSize(struct archive* a, const QString& path)
{
    if (archive_filter_code(a, 0) != ARCHIVE_FILTER_GZIP)
        return UnknownSize;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 18 || !file.seek(file.size() - 4))
        return UnknownSize;
    const QByteArray tail = file.read(4);
    return tail.size() == 4 ? qint64(le(tail, 0, 4)) : UnknownSize;
}

// The next header; false at the end and on an error.
bool nextHeader(struct archive* a, struct archive_entry** e)
{
    const int r = archive_read_next_header(a, e);
    // A warning still comes with a usable entry, so it counts as success.
    return r == ARCHIVE_OK || r == ARCHIVE_WARN;
}

// A raw member is a bare compressed file only when a compression filter was found.
bool acceptable(struct archive* a)
{
    // The plain file source counts as one filter: an uncompressed file has 1, a gzip file 2.
    return archive_format(a) != ARCHIVE_FORMAT_RAW || archive_filter_count(a) > 1;
}

bool isControl(QChar c)
{
    // The category also covers U+0080 to U+009F. Undecodable bytes shown as private-use code
    // points are not control characters and pass.
    return c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control;
}

bool isDrive(const QString& part) { return part.size() >= 2 && part[1] == u':' && part[0].isLetter(); }

// Where a member would land below the destination (an open folder), checked part by part without
// following a link: true when every existing folder on the way is a real folder and the last part is
// free, a regular file (a file member) or a real folder (a folder member). *exists tells whether it is there,
// *mtime its modification time.
bool checkPlace(int destFd, const QStringList& parts, bool folder, bool* exists, qint64* mtime)
{
    *exists = false;
    // For the parts a, b and c this checks "a", "a/b" and "a/b/c" in turn. AT_SYMLINK_NOFOLLOW
    // protects only the last component, which is enough because the ones before it were already
    // found to be real folders.
    std::string prefix;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!prefix.empty())
            prefix += '/';
        prefix += QFile::encodeName(parts[i]).toStdString();
        struct stat st;
        // A missing part means that everything below it is free too. Any other error, such as no
        // permission, refuses the place. *mtime is set only together with *exists.
        if (::fstatat(destFd, prefix.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT; // nothing more is there
        if (S_ISLNK(st.st_mode))
            return false;
        if (i + 1 < parts.size()) {
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
            return false;
        *exists = true;
        *mtime = qint64(st.st_mtime);
    }
    return true;
}

bool pathTooLong(const QString& destination, const QStringList& parts)
{
    // Lengths are counted in encoded bytes, with 1 for the slash. Equality is already too long
    // because PATH_MAX includes the terminating zero: with 4096, a destination of 4000 bytes
    // leaves room for 94.
    return QFile::encodeName(destination).size() + 1 + QFile::encodeName(parts.join(u'/')).size() >= PATH_MAX;
}

// Owns one descriptor, with -1 for none. It must not be copied, as both objects would close the
// same descriptor.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

int openFolder(const QString& path)
{
    // Links are followed here: the destination itself may be a link to a folder, unlike the parts
    // below it.
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}


// Folders on the way to a member, each made when missing and entered by descriptor without following a
// link; the descriptor of the last one, or -1.
int enterFolders(int destFd, const QStringList& parts, qsizetype count, mode_t mode)
{
    int folder = ::dup(destFd);
    for (qsizetype i = 0; i < count && folder >= 0; ++i) {
        const QByteArray name = QFile::encodeName(parts[i]);
        if (::mkdirat(folder, name.constData(), mode) != 0 && errno != EEXIST) {
            ::close(folder);
            return -1;
        }
        const int next = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    return folder;
}

// CRC-16 as LZH headers keep it (polynomial 0xA001, reflected).
quint16 lzhCrc16(quint16 crc, const char* data, size_t size)
{
    static const auto table = [] {
        std::array<quint16, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            quint16 c = quint16(i);
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? quint16((c >> 1) ^ 0xA001) : quint16(c >> 1);
            t[i] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < size; ++i)
        crc = quint16(table[(crc ^ quint8(data[i])) & 0xFF] ^ (crc >> 8));
    return crc;
}

// What writing a member's data came to.
enum class Written { Ok, Damaged, WriteFailed, NoSpace, Cancelled };

// Free bytes of the file system of a descriptor for unprivileged writers; -1 when it cannot be told.
qint64 freeBytes(int fd, qint64* total)
{
    struct statvfs vfs;
    if (::fstatvfs(fd, &vfs) != 0)
        return -1;
    *total = qint64(vfs.f_blocks) * qint64(vfs.f_frsize);
    return qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
}

// Copies the current entry's data into the file; every block is checked by the reader first (a warning
// is a failure), and the space left is checked before the file system would fill.
Written writeData(struct archive* reader, int out, qint64 reserve, const QString& member,
                  const std::function<bool(const QString&, qint64)>& progress, int crc16, qint64 crc32Wanted,
                  qint64* end)
{
    quint16 crc = 0;
    uLong crc32Done = ::crc32(0L, Z_NULL, 0);
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    qint64 done = 0, sinceCheck = std::numeric_limits<qint64>::max() / 2, room = 0;
    *end = 0;
    for (;;) {
        if (progress && !progress(member, done))
            return Written::Cancelled;
        const int r = archive_read_data_block(reader, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return (crc16 < 0 || crc == quint16(crc16)) && (crc32Wanted < 0 || crc32Done == uLong(crc32Wanted))
                       ? Written::Ok
                       : Written::Damaged;
        if (r != ARCHIVE_OK)
            return Written::Damaged;
        if (crc16 >= 0)
            crc = lzhCrc16(crc, static_cast<const char*>(block), size);
        if (crc32Wanted >= 0)
            crc32Done = ::crc32_z(crc32Done, static_cast<const Bytef*>(block), size);
        // The space is looked at again after every 4 MiB written (and before the first block).
        if (sinceCheck + qint64(size) > 4 * 1024 * 1024 || qint64(size) > room) {
            qint64 total = 0;
            const qint64 free = freeBytes(out, &total);
            const qint64 keep = reserve >= 0 ? reserve : std::min<qint64>(total / 20, 64 * 1024 * 1024);
            room = free < 0 ? std::numeric_limits<qint64>::max() : free - keep;
            sinceCheck = 0;
        }
        if (qint64(size) > room)
            return Written::NoSpace;
        const char* bytes = static_cast<const char*>(block);
        for (size_t at = 0; at < size;) {
            const ssize_t n = ::pwrite(out, bytes + at, size - at, off_t(offset) + off_t(at));
            if (n <= 0)
                return errno == ENOSPC || errno == EDQUOT ? Written::NoSpace : Written::WriteFailed;
            at += size_t(n);
        }
        room -= qint64(size);
        sinceCheck += qint64(size);
        done += qint64(size);
        *end = std::max<qint64>(*end, qint64(offset) + qint64(size));
    }
}

// Renames the temporary file to a name that was free, never replacing what came there meanwhile: with
// RENAME_NOREPLACE, or where the file system has no such rename (some network file systems) a hard
// link and the temporary name's removal, or else a last look before the rename.
bool placeNew(int folder, const QByteArray& temporary, const QByteArray& target)
{
    if (::renameat2(folder, temporary.constData(), folder, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (::linkat(folder, temporary.constData(), folder, target.constData(), 0) == 0) {
        ::unlinkat(folder, temporary.constData(), 0);
        return true;
    }
    if (errno == EEXIST)
        return false;
    struct stat st;
    if (::fstatat(folder, target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return false;
    return ::renameat(folder, temporary.constData(), folder, target.constData()) == 0;
}

// Numbers the temporary files of one process.
std::atomic<quint64> g_temporaries{0};


enum class StreamCheck { Intact, Damaged, Stopped };

// Whether a gzip file decompresses whole with every member's CRC-32 and length right (libarchive's gzip
// reader checks neither). Bytes after the last member that start no other member (padding) are let be.
StreamCheck checkGzip(const QString& path, const std::function<bool()>& stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return StreamCheck::Damaged;
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return StreamCheck::Damaged;
    std::vector<unsigned char> in(256 * 1024), out(256 * 1024);
    StreamCheck result = StreamCheck::Damaged;
    bool inMember = true, atEnd = false;
    for (;;) {
        if (z.avail_in == 0 && !atEnd) {
            if (stop && stop()) {
                result = StreamCheck::Stopped;
                break;
            }
            const qint64 n = file.read(reinterpret_cast<char*>(in.data()), qint64(in.size()));
            if (n < 0)
                break;
            atEnd = n == 0;
            z.next_in = in.data();
            z.avail_in = uInt(n);
        }
        if (!inMember) {
            // Another member, padding, or the end.
            if (z.avail_in == 0 && atEnd) {
                result = StreamCheck::Intact;
                break;
            }
            if (z.avail_in == 0)
                continue;
            if (z.next_in[0] != 0x1f) {
                result = StreamCheck::Intact;
                break;
            }
            inflateReset(&z);
            inMember = true;
        }
        if (z.avail_in == 0 && atEnd)
            break; // cut short inside a member
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        const int r = inflate(&z, Z_NO_FLUSH);
        if (r == Z_STREAM_END)
            inMember = false;
        else if (r != Z_OK && r != Z_BUF_ERROR)
            break;
        else if (r == Z_BUF_ERROR && z.avail_in != 0)
            break;
    }
    inflateEnd(&z);
    return result;
}

} // namespace

int ReadRecords(const QString& path, Format format, const std::function<void(const Record&)>& each,
                const QStringList& names, const std::function<bool()>& stop)
{
    Utf8Locale utf8;
    int error = 0;
    Reader a = openReader(path, format, &error);
    if (!a)
        return error;
    ZipDirectory zip = format == Format::Zip ? readZipDirectory(path) : ZipDirectory();
    const QVector<CabName> cab = format == Format::Cab && names.isEmpty() ? readCabNames(path) : QVector<CabName>();
    struct archive_entry* e = nullptr;
    for (int index = 0;; ++index) {
        if (stop && stop())
            break;
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF)
            break;
        if ((r != ARCHIVE_OK && r != ARCHIVE_WARN) || !acceptable(a.get())) {
            // An archive whose first header cannot be read was never opened as one.
            if (index == 0)
                return archive_errno(a.get()) ? archive_errno(a.get()) : -1;
            break;
        }
        Record record =
            makeRecord(a.get(), e, path, format, format == Format::Zip ? &zip : nullptr, names, cab, index);
        if (archive_format(a.get()) == ARCHIVE_FORMAT_RAW)
            record.size = bareSize(a.get(), path);
        each(record);
    }
    return 0;
}

std::optional<QStringList> SafeRelativePath(const QString& memberPath, bool useFolders)
{
    QString path = memberPath;
    // Separators are unified before any check, so "..\x" is split and refused like "../x", and a
    // leading backslash counts as an absolute path.
    path.replace(u'\\', u'/');
    if (path.isEmpty() || path.startsWith(u'/'))
        return std::nullopt;
    for (const QChar c : path)
        if (isControl(c))
            return std::nullopt;
    // One trailing slash is the usual mark of a folder member. With "a//" a slash remains, which
    // gives an empty part and a refusal.
    if (path.endsWith(u'/'))
        path.chop(1);
    QStringList parts = path.split(u'/');
    if (isDrive(parts.front()))
        return std::nullopt;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return std::nullopt;
        // The limit applies to encoded bytes: 100 Japanese characters of 3 bytes each make 300 and
        // exceed a NAME_MAX of 255.
        if (QFile::encodeName(part).size() > NAME_MAX)
            return std::nullopt;
    }
    if (QFile::encodeName(parts.join(u'/')).size() >= PATH_MAX)
        return std::nullopt;
    // The folders are dropped only after the whole path was checked, so "../a" is refused even
    // where just "a" would be used.
    if (!useFolders)
        parts = QStringList{parts.back()};
    return parts;
}

ExtractReport Extract(const ExtractRequest& request)
{
    ExtractReport report;
    Utf8Locale utf8;
    const QSet<QString> wanted(request.members.begin(), request.members.end());
    const QSet<int> positions(request.indices.begin(), request.indices.end());
    const bool byPosition = !request.indices.isEmpty();
    if (byPosition ? positions.isEmpty() : wanted.isEmpty())
        return report;
    int error = 0;
    Reader reader = openReader(request.archive, request.format, &error);
    std::optional<ZipDirectory> zip;
    if (request.format == Format::Zip)
        zip = readZipDirectory(request.archive);
    const QVector<CabName> cab = request.format == Format::Cab && request.names.isEmpty()
                                     ? readCabNames(request.archive)
                                     : QVector<CabName>();
    QVector<qint64> rarCrcs;
    if (request.format == Format::Rar) {
        rarCrcs = readRar4Crcs(request.archive);
        if (rarCrcs.isEmpty())
            rarCrcs = readRar5Crcs(request.archive);
    }
    if (!reader) {
        report.openError = error;
        return report;
    }
    // A gzip stream is checked whole first: its CRC-32 is the only check its members' data have.
    if (request.format == Format::Tar && archive_filter_code(reader.get(), 0) == ARCHIVE_FILTER_GZIP) {
        const QString first = request.members.isEmpty() ? QString() : request.members.front();
        const StreamCheck check = checkGzip(request.archive, [&] {
            return request.progress && !request.progress(first, 0);
        });
        if (check == StreamCheck::Stopped) {
            report.cancelled = true;
            report.stoppedAt = first;
            return report;
        }
        if (check == StreamCheck::Damaged) {
            if (byPosition) {
                ReadRecords(request.archive, request.format, [&](const Record& r) {
                    if (positions.contains(r.index))
                        report.damaged.append(r.path);
                }, request.names);
            } else {
                report.damaged = request.members;
            }
            return report;
        }
    }
    QDir().mkpath(request.destination);
    Fd dest{openFolder(request.destination)};
    if (dest.fd < 0) {
        report.failed = request.members;
        return report;
    }
    auto refuse = [&](const QString& path, Refusal why) {
        report.refused.append(path);
        report.refusedWhy.append(why);
    };
    struct archive_entry* e = nullptr;
    int index = 0;
    for (; nextHeader(reader.get(), &e) && acceptable(reader.get()); ++index) {
        const Record record = makeRecord(reader.get(), e, request.archive, request.format,
                                         zip ? &*zip : nullptr, request.names, cab, index);
        if (byPosition ? !positions.contains(index) : !wanted.contains(record.path))
            continue;
        if (request.progress && !request.progress(record.path, 0)) {
            report.cancelled = true;
            report.stoppedAt = record.path;
            break;
        }
        if (record.kind == Kind::Folder && !request.useFolders)
            continue;
        if (record.kind != Kind::File && record.kind != Kind::Folder) {
            refuse(record.path, Refusal::NotAFile);
            continue;
        }
        const std::optional<QStringList> parts = SafeRelativePath(record.path, request.useFolders);
        if (!parts || pathTooLong(request.destination, *parts)) {
            refuse(record.path, Refusal::UnsafePath);
            continue;
        }
        const bool folder = record.kind == Kind::Folder;
        bool exists = false;
        qint64 mtime = 0;
        if (!checkPlace(dest.fd, *parts, folder, &exists, &mtime)) {
            refuse(record.path, Refusal::Occupied);
            continue;
        }
        if (exists && (folder || (request.newerOnly && (!record.hasTime || mtime >= record.mtime))))
            continue; // kept by the overwrite rule
        const mode_t perm = mode_t(archive_entry_perm(e) & 0777);
        Fd place{enterFolders(dest.fd, *parts, folder ? parts->size() : parts->size() - 1, 0755)};
        if (place.fd < 0) {
            report.failed.append(record.path);
            continue;
        }
        if (folder) {
            ::fchmod(place.fd, perm | 0700);
            continue;
        }
        // The data goes into a temporary file beside its place, renamed there once it is whole.
        const QByteArray target = QFile::encodeName(parts->back());
        const QByteArray temporary = ".talvesk-" + QByteArray::number(::getpid()) + '-' +
                                     QByteArray::number(++g_temporaries) + ".part";
        Fd out{::openat(place.fd, temporary.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
        if (out.fd < 0) {
            report.failed.append(record.path);
            continue;
        }
        qint64 end = 0;
        const int crc = index < request.crc16.size() ? request.crc16[index] : -1;
        const qint64 crc32Wanted = index < rarCrcs.size() ? rarCrcs[index] : -1;
        Written result = writeData(reader.get(), out.fd, request.reserve, record.path, request.progress, crc,
                                   crc32Wanted, &end);
        if (result == Written::Ok) {
            // Data of another length than the header tells is damaged too; a sparse member may end in
            // a hole.
            if (archive_entry_size_is_set(e) && archive_entry_size(e) != end) {
                if (archive_entry_sparse_count(e) == 0 || archive_entry_size(e) < end)
                    result = Written::Damaged;
                else if (::ftruncate(out.fd, off_t(archive_entry_size(e))) != 0)
                    result = Written::WriteFailed;
            }
            if (result == Written::Ok && ::fchmod(out.fd, perm | 0600) != 0)
                result = Written::WriteFailed;
            if (result == Written::Ok && record.hasTime) {
                const struct timespec times[2] = {
                    {time_t(archive_entry_mtime(e)), long(archive_entry_mtime_nsec(e))},
                    {time_t(archive_entry_mtime(e)), long(archive_entry_mtime_nsec(e))}};
                ::futimens(out.fd, times);
            }
            // A file that replaces another is on the disk before the rename.
            if (result == Written::Ok && exists && ::fsync(out.fd) != 0)
                result = Written::WriteFailed;
            if (result == Written::Ok &&
                !(exists ? ::renameat(place.fd, temporary.constData(), place.fd, target.constData()) == 0
                         : placeNew(place.fd, temporary, target)))
                result = Written::WriteFailed;
        }
        if (result != Written::Ok)
            ::unlinkat(place.fd, temporary.constData(), 0);
        switch (result) {
        case Written::Ok:
            report.extracted.append(record.path);
            ++report.written;
            continue;
        case Written::Damaged:
            report.damaged.append(record.path);
            continue;
        case Written::WriteFailed:
            report.failed.append(record.path);
            continue;
        case Written::NoSpace:
            report.noSpace = true;
            break;
        case Written::Cancelled:
            report.cancelled = true;
            break;
        }
        report.stoppedAt = record.path;
        break;
    }
    if (index == 0 && archive_errno(reader.get()) != 0)
        report.openError = archive_errno(reader.get());
    return report;
}

bool PlaceFile(const QString& sourceFile, const QString& destination, const QStringList& parts,
               bool newerOnly, bool* refused)
{
    *refused = false;
    struct stat source;
    // lstat does not follow links, so a source that is a link is refused. parts has to have the
    // form SafeRelativePath returns, since checkPlace does not look for "..".
    if (parts.isEmpty() || ::lstat(QFile::encodeName(sourceFile).constData(), &source) != 0 ||
        !S_ISREG(source.st_mode)) {
        *refused = true;
        return false;
    }
    QDir().mkpath(destination);
    Fd dest{openFolder(destination)};
    bool exists = false;
    qint64 mtime = 0;
    // *refused stays false here: this is a failure of the system and not a place that was turned
    // down.
    if (dest.fd < 0)
        return false;
    if (pathTooLong(destination, parts) || !checkPlace(dest.fd, parts, false, &exists, &mtime)) {
        *refused = true;
        return false;
    }
    // Keeping the newer file counts as success, and the source file stays where it is.
    if (exists && newerOnly && mtime >= qint64(source.st_mtime))
        return true;
    // The folders on the way, made one by one and checked to be real folders.
    Fd folder{::dup(dest.fd)};
    // The descriptor moves down one folder per round, starting from a duplicate so that dest stays
    // open. An existing folder makes mkdirat fail harmlessly; O_NOFOLLOW then makes the open fail
    // if the name is a link.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray name = QFile::encodeName(parts[i]);
        ::mkdirat(folder.fd, name.constData(), 0755);
        const int next =
            ::openat(folder.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return false;
        ::close(folder.fd);
        folder.fd = next;
    }
    const QByteArray target = QFile::encodeName(parts.back());
    const std::string sourcePath = QFile::encodeName(sourceFile).toStdString();
    // The rename replaces an existing target in one step and takes the source away. The copy below
    // leaves the source in place.
    if (::renameat(AT_FDCWD, sourcePath.c_str(), folder.fd, target.constData()) == 0)
        return true;
    // Another file system: a copy beside the target, renamed over it once it is complete.
    const QByteArray temporary = "." + target + ".part" + QByteArray::number(::getpid());
    // O_EXCL makes the copy fail if the temporary name is already taken, so nobody else's file is
    // written to.
    Fd in{::open(sourcePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    Fd out{::openat(folder.fd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    (source.st_mode & 0777) | 0600)};
    bool ok = in.fd >= 0 && out.fd >= 0;
    char buffer[64 * 1024];
    while (ok) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        // A write of fewer bytes than were read counts as a failure and is not continued.
        ok = n > 0 && ::write(out.fd, buffer, size_t(n)) == n;
    }
    if (ok) {
        // The source's times are carried over so that a later newerOnly comparison sees the file's
        // real age.
        const struct timespec times[2] = {source.st_atim, source.st_mtim};
        ::futimens(out.fd, times);
        // The data is forced to disk before the rename, so the final name does not come to stand
        // for content that was never stored.
        ok = ::fsync(out.fd) == 0 &&
             ::renameat(folder.fd, temporary.constData(), folder.fd, target.constData()) == 0;
    }
    // The temporary file is removed only if this call created it; one that made O_EXCL fail is
    // left alone.
    if (!ok && out.fd >= 0)
        ::unlinkat(folder.fd, temporary.constData(), 0);
    return ok;
}

} // namespace ArchiveFiles
