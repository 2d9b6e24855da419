/*
 * Pulls the images out of programs, animated cursors and icon files and rebuilds them as a fresh
 * icon file. IconFile wraps the source in one Reader, which checks and counts the reads, and hands
 * it to the parser for the kind. The program parser goes from the headers to the resource
 * directories and from there to the images; the animated cursor parser walks the chunks to the
 * first frame and passes that to the icon file parser. An image must pass checkImage, which also
 * fills in its size and depth, before buildIconFile writes it. A parser that fails returns an
 * empty array.
 */
#include "platform/ProgramIcons.h"

#include <QVector>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace ProgramIcons {

bool MemorySource::read(qint64 offset, qint64 length, char* out)
{
    // Comparing length with what is left after offset, instead of adding the two, cannot overflow
    // for huge values. Zero bytes at the very end are a valid read.
    if (offset < 0 || length < 0 || offset > m_bytes.size() || length > m_bytes.size() - offset)
        return false;
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (length > 0)
        std::memcpy(out, m_bytes.data() + offset, size_t(length));
    return true;
}

FileSource::FileSource(const QByteArray& hostPath)
{
    // O_NONBLOCK: a pipe given an icon's name does not block the open; it is refused below.
    m_fd = ::open(hostPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0)
        return;
    struct stat st;
    // The test is made on the open descriptor, not on the path, so the file tested is the one read
    // later.
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        // Keeps the destructor from closing the descriptor again, and makes isOpen() and read()
        // report failure.
        m_fd = -1;
        return;
    }
    // Taken once: bytes added to the file later are not seen, and a file cut short is noticed in
    // read().
    m_size = qint64(st.st_size);
}

FileSource::~FileSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileSource::read(qint64 offset, qint64 length, char* out)
{
    if (m_fd < 0 || offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
        return false;
    qint64 done = 0;
    // pread() may return fewer bytes than asked for, so the loop goes on from done. A result of 0
    // has to end it, or a shortened file would keep it spinning.
    while (done < length) {
        const ssize_t n = ::pread(m_fd, out + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // an error, or the file became shorter
        done += n;
    }
    return true;
}

// kind is written only on a match; after false it still holds what the caller put there.
bool KindOfExtension(const QString& extension, Kind& kind)
{
    const QString upper = extension.toUpper();
    if (upper == QLatin1String(".EXE"))
        kind = Kind::Program;
    else if (upper == QLatin1String(".ANI"))
        kind = Kind::AnimatedCursor;
    else if (upper == QLatin1String(".ICO") || upper == QLatin1String(".CUR"))
        kind = Kind::IconFile;
    else
        return false;
    return true;
}

namespace {

// Every read of one file goes through here: ranges are checked against the file, the bytes read are
// counted against MaxReadBytes, and nothing is read after the deadline.
class Reader {
public:
    Reader(Source& source, std::chrono::steady_clock::time_point deadline)
        : m_source(source), m_size(source.size()), m_deadline(deadline)
    {}

    qint64 size() const { return m_size; }

    bool bytes(qint64 offset, qint64 length, QByteArray& out)
    {
        if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
            return false;
        // m_used never passes MaxReadBytes, so the difference is never negative. The deadline is
        // looked at before a read, so one begun in time runs to its end.
        if (length > MaxReadBytes - m_used || std::chrono::steady_clock::now() > m_deadline)
            return false;
        // Counted before the read, so a failed read uses up the allowance too, and bytes read
        // twice count twice. The buffer is sized only after the checks, so a false length in the
        // file cannot cause a huge allocation.
        m_used += length;
        out.resize(length);
        return m_source.read(offset, length, out.data());
    }

    // Little-endian fields.
    bool u16(qint64 offset, quint32& value)
    {
        QByteArray b;
        if (!bytes(offset, 2, b))
            return false;
        value = quint32(uchar(b[0])) | quint32(uchar(b[1])) << 8;
        return true;
    }
    bool u32(qint64 offset, quint32& value)
    {
        QByteArray b;
        if (!bytes(offset, 4, b))
            return false;
        value = le32(b, 0);
        return true;
    }

    // The caller must have checked that b holds the bytes. The uchar casts stop bytes from 0x80 up
    // from being sign-extended: F0 00 gives 240.
    static quint32 le16(const QByteArray& b, qsizetype at)
    {
        return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8;
    }
    static quint32 le32(const QByteArray& b, qsizetype at) { return le16(b, at) | le16(b, at + 2) << 16; }

private:
    Source& m_source;
    qint64 m_size;
    std::chrono::steady_clock::time_point m_deadline;
    qint64 m_used = 0;
};

// PNG stores its numbers with the high byte first, unlike the other formats read here.
quint32 be32(const QByteArray& b, qsizetype at)
{
    return quint32(uchar(b[at])) << 24 | quint32(uchar(b[at + 1])) << 16 | quint32(uchar(b[at + 2])) << 8 |
           quint32(uchar(b[at + 3]));
}

// One image of an icon, checked, with the size and depth its directory entry gives.
struct Image {
    // Filled by the caller; the other fields hold real values only after checkImage has returned
    // true.
    QByteArray data;
    int width = 0;
    int height = 0;
    int bitCount = 0;
    int colors = 0; // palette entries, 0 for more than 255
};

// Checks an image: a PNG whose header gives at most MaxSide by MaxSide pixels, or a bitmap (a
// BITMAPINFOHEADER and at least the bytes its colour table, colour and mask rows need) of that size.
bool checkImage(Image& image)
{
    const QByteArray& d = image.data;
    // The lower bound makes the fixed offsets below valid: the PNG fields end at byte 24, the
    // bitmap fields at byte 36.
    if (d.size() < 40 || d.size() > MaxImageBytes)
        return false;
    if (d.startsWith("\x89PNG\r\n\x1a\n")) {
        if (be32(d, 8) != 13 || d.mid(12, 4) != "IHDR")
            return false;
        const quint32 w = be32(d, 16), h = be32(d, 20);
        if (w < 1 || h < 1 || w > quint32(MaxSide) || h > quint32(MaxSide))
            return false;
        image.width = int(w);
        image.height = int(h);
        // The real colour type of a PNG is not read; each one is listed as 32 bits without a
        // palette.
        image.bitCount = 32;
        image.colors = 0;
        return true;
    }
    const quint32 headerSize = Reader::le32(d, 0);
    const qint32 width = qint32(Reader::le32(d, 4));
    const qint32 height = qint32(Reader::le32(d, 8)); // colour rows and mask rows
    const quint32 planes = Reader::le16(d, 12);
    const quint32 bitCount = Reader::le16(d, 14);
    const quint32 compression = Reader::le32(d, 16);
    const quint32 used = Reader::le32(d, 32);
    if (headerSize < 40 || headerSize > 124 || qint64(headerSize) > d.size())
        return false;
    // The stored height covers colour and mask rows, so a 32 pixel high image has 64 here and an
    // odd value cannot be split. Negative heights, which mark top-down bitmaps, are refused as
    // well.
    if (width < 1 || width > MaxSide || height < 2 || height > 2 * MaxSide || height % 2 != 0 || planes != 1)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    if (compression != 0) // BI_RGB only: what icons hold
        return false;
    // Depths up to 8 bits have a palette of at most 2^bitCount entries, and a count of 0 means the
    // full one. Deeper images may still carry up to 256 entries, which then count towards the size
    // needed.
    const qint64 tableMax = bitCount <= 8 ? qint64(1) << bitCount : 0;
    if (qint64(used) > (tableMax ? tableMax : 256))
        return false;
    const qint64 table = used ? qint64(used) : tableMax;
    const qint64 rows = height / 2;
    // Rows are padded to 4 bytes. For 32 by 32 pixels at 4 bits: colour rows of 16 bytes, mask
    // rows of 4, so 40 + 4 * 16 + 32 * 20 = 744 bytes are needed. Surplus bytes are accepted and
    // kept.
    const qint64 colourRow = (qint64(width) * bitCount + 31) / 32 * 4;
    const qint64 maskRow = (qint64(width) + 31) / 32 * 4;
    if (qint64(headerSize) + 4 * table + rows * (colourRow + maskRow) > d.size())
        return false;
    image.width = width;
    image.height = int(rows);
    image.bitCount = int(bitCount);
    image.colors = table > 0 && table < 256 ? int(table) : 0;
    return true;
}

// An icon file (type 1) of the images, in their order.
QByteArray buildIconFile(const QVector<Image>& images)
{
    // No images gives an empty array, not a header with a count of 0; callers see from it that
    // there is no icon.
    if (images.isEmpty())
        return {};
    QByteArray out;
    const auto put16 = [&](quint32 v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8 & 0xFF));
    };
    const auto put32 = [&](quint32 v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0);
    put16(1);
    put16(quint32(images.size()));
    // Image data starts right after the directory: with two images the first lies at 6 + 32 = 38
    // and the second at 38 plus the size of the first. Both loops below must therefore go through
    // the images in the same order.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const Image& image : images) {
        // The field is one byte wide, and the format writes a side of 256 as 0.
        out.append(char(image.width >= 256 ? 0 : image.width));
        out.append(char(image.height >= 256 ? 0 : image.height));
        out.append(char(image.colors));
        out.append('\0');
        put16(1);
        put16(quint32(image.bitCount));
        put32(quint32(image.data.size()));
        put32(offset);
        offset += quint32(image.data.size());
    }
    for (const Image& image : images)
        out.append(image.data);
    return out;
}

// ---------------------------------------------------------------- icon and cursor files

QByteArray iconFileOf(Reader& r, qint64 base, qint64 length)
{
    // base is where the icon file starts in the source, 0 or the data of a frame. Offsets in its
    // directory count from base, and length bounds them.
    if (length < 6 || length > r.size() - base)
        return {};
    quint32 reserved = 0, type = 0, count = 0;
    if (!r.u16(base, reserved) || !r.u16(base + 2, type) || !r.u16(base + 4, count))
        return {};
    if (reserved != 0 || (type != 1 && type != 2) || count == 0)
        return {};
    // A larger count is no error: of 40 entries the first 32 are read, and the directory needs
    // only 6 + 16 * 32 = 518 bytes.
    const qint64 taken = std::min<qint64>(count, MaxImages);
    QByteArray directory;
    if (6 + 16 * taken > length || !r.bytes(base + 6, 16 * taken, directory))
        return {};
    QVector<Image> images;
    for (qint64 i = 0; i < taken; ++i) {
        // Only size and offset are taken from an entry; dimensions and depth come from the image
        // itself. A cursor's hot spot is dropped, since the result is always of type 1.
        const quint32 size = Reader::le32(directory, 16 * i + 8);
        const quint32 at = Reader::le32(directory, 16 * i + 12);
        // A bad range costs only this image. A failed read below gives up the whole file, because
        // the range is known to be good and the allowance, the deadline or the source has failed.
        if (size > MaxImageBytes || qint64(at) > length || qint64(size) > length - qint64(at))
            continue;
        Image image;
        if (!r.bytes(base + at, size, image.data))
            return {};
        if (checkImage(image))
            images.append(std::move(image));
    }
    return buildIconFile(images);
}

// ---------------------------------------------------------------- Windows programs

constexpr quint32 RtIcon = 3;
constexpr quint32 RtGroupIcon = 14;
constexpr quint32 MaxSections = 96;
constexpr quint32 MaxDirectoryEntries = 4096;

// Maps addresses to the file: the RVA address + n lies at rawOffset + n, for n below rawSize.
struct Section {
    quint32 address = 0; // RVA
    quint32 rawSize = 0;
    quint32 rawOffset = 0;
};

// readHeaders() must succeed before anything else is called, as it fills m_sections, m_base and
// m_size, on which the lookups rest. It appends to m_sections, so an object serves for one run.
// The Reader must outlive it.
class Program {
public:
    explicit Program(Reader& r) : m_r(r) {}

    QByteArray firstIconGroup()
    {
        if (!readHeaders())
            return {};
        // The type directory opens the resources. The group: type RT_GROUP_ICON, its first name, that
        // name's first language.
        constexpr quint32 types = 0;
        QByteArray group;
        const std::optional<quint32> groups = subdirectory(types, RtGroupIcon);
        if (!groups || !firstData(*groups, group))
            return {};
        if (group.size() < 6)
            return {};
        const quint32 reserved = Reader::le16(group, 0);
        const quint32 type = Reader::le16(group, 2);
        const quint32 count = Reader::le16(group, 4);
        if (reserved != 0 || type != 1 || count == 0)
            return {};
        const qint64 taken = std::min<qint64>(count, MaxImages);
        if (6 + 14 * taken > group.size())
            return {};
        const std::optional<quint32> icons = subdirectory(types, RtIcon);
        if (!icons)
            return {};
        QVector<Image> images;
        for (qint64 i = 0; i < taken; ++i) {
            // Group entries are 14 bytes, not 16: they end in the 2-byte number of an RT_ICON
            // resource where an icon file has a 4-byte offset.
            const quint32 id = Reader::le16(group, 6 + 14 * i + 12);
            const std::optional<quint32> icon = subdirectory(*icons, id);
            Image image;
            // An image that is missing or does not pass is left out, and the others are still
            // used.
            if (icon && languageData(*icon, image.data) && checkImage(image))
                images.append(std::move(image));
        }
        return buildIconFile(images);
    }

private:
    bool readHeaders()
    {
        QByteArray dos;
        if (!m_r.bytes(0, 64, dos) || !dos.startsWith("MZ"))
            return false;
        const quint32 pe = Reader::le32(dos, 0x3C);
        QByteArray head;
        if (qint64(pe) > m_r.size() || !m_r.bytes(pe, 24, head) ||
            !head.startsWith(QByteArrayView("PE\0\0", 4)))
            return false;
        const quint32 sections = Reader::le16(head, 6);
        const quint32 optionalSize = Reader::le16(head, 20);
        QByteArray optional;
        if (sections == 0 || sections > MaxSections || optionalSize < 2 ||
            !m_r.bytes(pe + 24, optionalSize, optional))
            return false;
        const quint32 magic = Reader::le16(optional, 0);
        qsizetype directories = 0;
        // Where the data directories start in the optional header. Their count is the 4 bytes just
        // before, at 92 or 108, and each takes 8 bytes, so the third starts 16 bytes in.
        if (magic == 0x10B)
            directories = 96; // PE32
        else if (magic == 0x20B)
            directories = 112; // PE32+
        else
            return false;
        // The resource directory is the third data directory.
        if (optional.size() < directories || Reader::le32(optional, directories - 4) < 3 ||
            optional.size() < directories + 3 * 8)
            return false;
        const quint32 resourceAddress = Reader::le32(optional, directories + 16);
        const quint32 resourceSize = Reader::le32(optional, directories + 20);
        QByteArray table;
        // The section table follows the optional header, whose stated size decides where; 24 is
        // the signature and the file header together.
        if (resourceAddress == 0 || resourceSize < 16 ||
            !m_r.bytes(qint64(pe) + 24 + optionalSize, 40 * qint64(sections), table))
            return false;
        for (quint32 i = 0; i < sections; ++i) {
            Section s;
            s.address = Reader::le32(table, 40 * i + 12);
            s.rawSize = Reader::le32(table, 40 * i + 16);
            s.rawOffset = Reader::le32(table, 40 * i + 20);
            m_sections.append(s);
        }
        // The directories must lie wholly in the file, inside one section.
        const std::optional<qint64> base = fileOffset(resourceAddress, 16);
        if (!base)
            return false;
        m_base = *base;
        // At least 16, because fileOffset() has just found 16 bytes in the same section. The
        // checks that compare with m_size - 16 rely on this.
        m_size = std::min<qint64>(resourceSize, available(resourceAddress));
        return true;
    }

    // Bytes of the section from the RVA on, in the file; 0 outside every section.
    qint64 available(quint32 address) const
    {
        for (const Section& s : m_sections)
            if (address >= s.address && address - s.address < s.rawSize)
                return std::min<qint64>(qint64(s.rawSize) - (address - s.address),
                                        m_r.size() - (qint64(s.rawOffset) + (address - s.address)));
        return 0;
    }

    // The file offset of length bytes at the RVA, when they lie in one section and in the file.
    std::optional<qint64> fileOffset(quint32 address, qint64 length) const
    {
        for (const Section& s : m_sections) {
            if (address < s.address || address - s.address >= s.rawSize)
                continue;
            // With a section at address 0x3000 and rawOffset 0x1800, the RVA 0x3010 is 0x10 within
            // and lies at 0x1810 in the file. The first section that holds the address decides;
            // later ones are not tried.
            const qint64 within = qint64(address - s.address);
            const qint64 at = qint64(s.rawOffset) + within;
            if (length > qint64(s.rawSize) - within || at > m_r.size() || length > m_r.size() - at)
                return std::nullopt;
            return at;
        }
        return std::nullopt;
    }

    // id means something only when named is false. offset leads to another directory when
    // directory is true, otherwise to a 16-byte data entry.
    struct Entry {
        bool named = false;
        quint32 id = 0;
        bool directory = false;
        quint32 offset = 0; // from the start of the resource directories
    };

    // The entries of the directory at the offset: named ones first, then those with numbers.
    bool entries(quint32 offset, QVector<Entry>& out)
    {
        QByteArray head;
        if (qint64(offset) > m_size - 16 || !m_r.bytes(m_base + offset, 16, head))
            return false;
        // The header counts named and numbered entries separately; they follow each other in one
        // list.
        const quint32 count = Reader::le16(head, 12) + Reader::le16(head, 14);
        if (count > MaxDirectoryEntries || qint64(offset) + 16 + 8 * qint64(count) > m_size)
            return false;
        QByteArray list;
        if (!m_r.bytes(m_base + offset + 16, 8 * qint64(count), list))
            return false;
        out.clear();
        for (quint32 i = 0; i < count; ++i) {
            const quint32 name = Reader::le32(list, 8 * i);
            const quint32 target = Reader::le32(list, 8 * i + 4);
            // The top bit of each field is a flag: in the first it marks a name, in the second a
            // subdirectory. It is masked off to get the offset.
            out.append({(name & 0x80000000u) != 0, name & 0xFFFF, (target & 0x80000000u) != 0,
                        target & 0x7FFFFFFFu});
        }
        return true;
    }

    // The subdirectory under the number id in the directory at the offset.
    std::optional<quint32> subdirectory(quint32 offset, quint32 id)
    {
        QVector<Entry> list;
        if (!entries(offset, list))
            return std::nullopt;
        // The first entry with the number decides, even if it is not a directory.
        for (const Entry& e : list)
            if (!e.named && e.id == id)
                return e.directory ? std::optional<quint32>(e.offset) : std::nullopt;
        return std::nullopt;
    }

    // The data of the first entry under the first entry of the directory (name, then language).
    bool firstData(quint32 offset, QByteArray& out)
    {
        // The descent has a fixed depth of type, name and language, with no recursion, so
        // directories that point back at each other cannot cause a loop.
        QVector<Entry> list;
        if (!entries(offset, list) || list.isEmpty() || !list.first().directory)
            return false;
        return languageData(list.first().offset, out);
    }

    // The data of the first entry of a language directory.
    bool languageData(quint32 offset, QByteArray& out)
    {
        QVector<Entry> list;
        if (!entries(offset, list) || list.isEmpty() || list.first().directory)
            return false;
        QByteArray data;
        const quint32 at = list.first().offset;
        if (qint64(at) > m_size - 16 || !m_r.bytes(m_base + at, 16, data))
            return false;
        // Unlike the offsets in the directories, this is an RVA, so it goes through fileOffset()
        // and not through m_base.
        const quint32 address = Reader::le32(data, 0);
        const quint32 size = Reader::le32(data, 4);
        if (size == 0 || size > MaxImageBytes)
            return false;
        const std::optional<qint64> file = fileOffset(address, size);
        return file && m_r.bytes(*file, size, out);
    }

    Reader& m_r;
    QVector<Section> m_sections;
    qint64 m_base = 0; // file offset of the resource directories
    qint64 m_size = 0; // their bytes, within their section and the file
};

// ---------------------------------------------------------------- animated cursors

constexpr int MaxChunks = 4096;

QByteArray firstFrame(Reader& r)
{
    QByteArray head;
    if (!r.bytes(0, 12, head) || !head.startsWith("RIFF") || head.mid(8, 4) != "ACON")
        return {};
    // The size in the header leaves out the first 8 bytes. A file cut short is read as far as it
    // goes.
    const qint64 end = std::min<qint64>(8 + qint64(Reader::le32(head, 4)), r.size());
    qint64 at = 12;
    // Each chunk moves at by at least its 8-byte header, so even empty chunks make progress. The
    // inner loop counts in the same variable, so MaxChunks holds for both together.
    for (int chunks = 0; chunks < MaxChunks && at + 8 <= end; ++chunks) {
        QByteArray chunk;
        if (!r.bytes(at, 8, chunk))
            return {};
        const QByteArray id = chunk.left(4);
        const qint64 size = qint64(Reader::le32(chunk, 4));
        const qint64 data = at + 8;
        if (size > end - data)
            return {};
        if (id == "anih") {
            // Frames held as raw bitmaps (the icon flag off) are not icons.
            quint32 flags = 0;
            if (size < 36 || !r.u32(data + 32, flags) || !(flags & 1))
                return {};
        } else if (id == "LIST" && size >= 4) {
            QByteArray type;
            if (!r.bytes(data, 4, type))
                return {};
            if (type == "fram") {
                qint64 inner = data + 4;
                const qint64 listEnd = data + size;
                for (; chunks < MaxChunks && inner + 8 <= listEnd; ++chunks) {
                    QByteArray sub;
                    if (!r.bytes(inner, 8, sub))
                        return {};
                    const qint64 subSize = qint64(Reader::le32(sub, 4));
                    if (subSize > listEnd - (inner + 8))
                        return {};
                    // The first icon chunk decides: if it gives no usable image, later frames are
                    // not tried.
                    if (sub.startsWith("icon"))
                        return iconFileOf(r, inner + 8, subSize);
                    inner += 8 + subSize + (subSize & 1);
                }
                return {};
            }
        }
        // Chunks are padded to an even length, and the size leaves out the padding: 5 bytes of
        // data at 20 put the next chunk at 26.
        at = data + size + (size & 1);
    }
    return {};
}

} // namespace

QByteArray IconFile(Source& source, Kind kind, std::chrono::steady_clock::time_point deadline)
{
    // A new Reader for each call, so each file starts with the full allowance.
    Reader r(source, deadline);
    switch (kind) {
    case Kind::Program:
        return Program(r).firstIconGroup();
    case Kind::AnimatedCursor:
        return firstFrame(r);
    case Kind::IconFile:
        return iconFileOf(r, 0, r.size());
    }
    return {};
}

// Without a deadline; only the limit on bytes read applies. The result holds its own copy, so
// bytes need only last for the call.
QByteArray IconFile(QByteArrayView bytes, Kind kind)
{
    MemorySource source(bytes);
    return IconFile(source, kind);
}

} // namespace ProgramIcons
