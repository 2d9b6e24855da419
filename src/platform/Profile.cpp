#include "platform/Profile.h"

#include "platform/AnsiCodec.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");
// A value holding a line break or NUL is stored as kMarker, Base64 of its CP932 bytes, kMarkerEnd.
const QString kMarker = QStringLiteral("=?CP932?B?");
const QString kMarkerEnd = QStringLiteral("?=");
// Removed lines skipped when looking for the end of a section before the section is compacted.
constexpr int kCompactAfter = 8;

// Blanks around names and values on a line; CR counts so that a stray CR before the line end is dropped.
bool isLineBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; }
// Blanks around a value decoded from its marker form; CR and LF there are part of the value.
bool isValueBlank(QChar c) { return c == u' ' || c == u'\t'; }

QStringView trimmed(QStringView s, bool (*blank)(QChar))
{
    qsizetype b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

bool isBlankBytes(QByteArrayView raw)
{
    for (char c : raw)
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    return true;
}

struct ParsedLine {
    enum Kind { Other, Section, Key } kind = Other;
    QStringView name;
    QStringView value;
};

// text: the line decoded, without its line end.
ParsedLine parseLine(QStringView text)
{
    const QStringView t = trimmed(text, isLineBlank);
    if (t.isEmpty() || t[0] == u';')
        return {};
    if (t[0] == u'[') {
        const qsizetype close = t.indexOf(u']');
        if (close < 0)
            return {};
        return {ParsedLine::Section, trimmed(t.sliced(1, close - 1), isLineBlank), {}};
    }
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return {};
    return {ParsedLine::Key, trimmed(t.first(eq), isLineBlank), trimmed(t.sliced(eq + 1), isLineBlank)};
}

bool needsMarkerForm(const QString& value)
{
    // A plain value that begins with the marker is encoded as well, since read() could otherwise
    // decode it. It is trimmed for the test because parsing drops leading blanks too.
    return value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(u'\0')) ||
           trimmed(value, isLineBlank).startsWith(kMarker);
}

QString storedForm(const QString& value)
{
    if (!needsMarkerForm(value))
        return value;
    return kMarker + QString::fromLatin1(AnsiCodec::encode(value).toBase64()) + kMarkerEnd;
}

std::optional<QString> fromMarkerForm(QStringView stored)
{
    if (!stored.startsWith(kMarker) || !stored.endsWith(kMarkerEnd) ||
        stored.size() < kMarker.size() + kMarkerEnd.size())
        return std::nullopt;
    const QStringView payload =
        stored.sliced(kMarker.size(), stored.size() - kMarker.size() - kMarkerEnd.size());
    for (QChar c : payload) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                        c == u'+' || c == u'/' || c == u'=';
        if (!ok)
            return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(
        payload.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return AnsiCodec::decode(*decoded);
}

} // namespace

QStringView Profile::keep(QString text)
{
    m_texts.push_back(std::move(text));
    return m_texts.back();
}

QByteArrayView Profile::keep(QByteArray bytes)
{
    m_bytes.push_back(std::move(bytes));
    return m_bytes.back();
}

void Profile::index(Section& s)
{
    // From the last line to the first, so that each key's first line ends up in front of its chain.
    s.keys.clear();
    qsizetype count = 0;
    for (const Line& l : s.lines)
        count += l.isKey && !l.removed ? 1 : 0;
    s.keys.reserve(count);
    for (qsizetype i = s.lines.size() - 1; i >= 0; --i) {
        Line& l = s.lines[i];
        if (!l.isKey || l.removed)
            continue;
        const auto it = s.keys.find(Name{l.key});
        if (it == s.keys.end()) {
            l.next = -1;
            s.keys.insert(Name{l.key}, int(i));
        } else {
            l.next = *it;
            *it = int(i);
        }
    }
}

Profile Profile::parse(const QByteArray& bytes)
{
    Profile p;
    if (bytes.isEmpty())
        return p;
    // The whole text decoded at once: no line end byte is ever part of a character, so each line's text
    // is the decoding of that line's bytes on their own.
    QByteArray owned = bytes;
    if (!owned.data_ptr().isMutable()) // bytes it does not own (fromRawData): the views outlive them
        owned = QByteArray(bytes.constData(), bytes.size());
    const QByteArrayView all = p.keep(std::move(owned));
    const QStringView text = p.keep(AnsiCodec::decode(bytes));
    Section* current = nullptr;
    qsizetype start = 0, textStart = 0;
    while (start < all.size()) {
        Line line;
        const qsizetype nl = all.indexOf('\n', start);
        const qsizetype textNl = text.indexOf(u'\n', textStart);
        qsizetype end = nl < 0 ? all.size() : nl;
        qsizetype textEnd = textNl < 0 ? text.size() : textNl;
        if (nl >= 0) {
            line.eol = Eol::Lf;
            if (end > start && all[end - 1] == '\r') {
                --end;
                --textEnd;
                line.eol = Eol::CrLf;
            }
        }
        line.raw = all.sliced(start, end - start);
        start = nl < 0 ? all.size() : nl + 1;
        const ParsedLine parsed = parseLine(text.sliced(textStart, textEnd - textStart));
        textStart = textNl < 0 ? text.size() : textNl + 1;
        if (parsed.kind == ParsedLine::Section) {
            Section s;
            s.header = line;
            p.m_sections.push_back(std::move(s));
            current = &p.m_sections.back();
            if (!p.m_sectionIndex.contains(Name{parsed.name}))
                p.m_sectionIndex.insert(Name{parsed.name}, int(p.m_sections.size() - 1));
            continue;
        }
        if (!current) {
            p.m_preamble.push_back(line); // keys outside any section are not read
            continue;
        }
        if (parsed.kind == ParsedLine::Key) {
            line.isKey = true;
            line.key = parsed.name;
            line.value = parsed.value;
        }
        current->lines.push_back(line);
    }
    for (Section& s : p.m_sections)
        index(s);
    return p;
}

std::optional<Profile> Profile::load(const QString& path, QString* why)
{
    auto failed = [why](const QString& reason) -> std::optional<Profile> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    auto failedErrno = [&failed](int error) { return failed(QString::fromLocal8Bit(std::strerror(error))); };
    const QString tooLarge = QStringLiteral("larger than %1 MiB").arg(MaxFileBytes / (1024 * 1024));

    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is an empty profile and not a failure, which lets writeFile() create it.
        // Other errors are reported, so that an unreadable file is not taken for an empty one.
        if (errno == ENOENT || errno == ENOTDIR)
            return Profile();
        return failedErrno(errno);
    }
    // Closes the descriptor on each of the returns below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    // Asks about the open descriptor and not the path, so the checks apply to the very file that
    // is read.
    if (::fstat(fd, &st) != 0)
        return failedErrno(errno);
    if (!S_ISREG(st.st_mode))
        return failed(QStringLiteral("not a regular file"));
    if (st.st_size > MaxFileBytes)
        return failed(tooLarge);

    // At most one byte more than the bound, in case the file grows while it is read.
    QByteArray bytes;
    // The spare byte leaves room for the read that reports the end: a file of 100 bytes gets a
    // buffer of 101, the first read can fill 100 and the next returns 0 without growing the
    // buffer.
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            // A full buffer is either over the bound or has to grow. Growth stops at the bound
            // plus one byte, and filling that byte proves the file too large.
            if (got > MaxFileBytes)
                return failed(tooLarge);
            bytes.resize(std::min<qsizetype>(got * 2 + 4096, MaxFileBytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        // A read interrupted by a signal is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failedErrno(errno);
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return parse(bytes);
}

QByteArray Profile::toBytes() const
{
    QVector<const Line*> out;
    qsizetype size = 0;
    auto add = [&out, &size](const Line& l) {
        if (!l.removed) {
            out.push_back(&l);
            size += l.raw.size() + 2;
        }
    };
    for (const Line& l : m_preamble)
        add(l);
    for (const Section& s : m_sections) {
        add(s.header);
        for (const Line& l : s.lines)
            add(l);
    }
    QByteArray bytes;
    bytes.reserve(size);
    for (qsizetype i = 0; i < out.size(); ++i) {
        bytes.append(out[i]->raw);
        switch (out[i]->eol) {
        case Eol::CrLf:
            bytes += kCrLf;
            break;
        case Eol::Lf:
            bytes += '\n';
            break;
        case Eol::None: // a last line without a line end gets one when something follows it
            if (i + 1 < out.size())
                bytes += kCrLf;
            break;
        }
    }
    return bytes;
}

bool Profile::commit(const QString& path) const
{
    // QSaveFile writes to a temporary file and renames it in commit(), so a failure before that
    // leaves the old file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toBytes();
    // flush() reports a short write (full disk); commit() alone may miss it and rename a cut file.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

const Profile::Line* Profile::find(const QString& section, const QString& key) const
{
    const auto si = m_sectionIndex.constFind(Name{section});
    if (si == m_sectionIndex.cend())
        return nullptr;
    const Section& s = m_sections[*si];
    const auto ki = s.keys.constFind(Name{key});
    if (ki == s.keys.cend())
        return nullptr;
    return &s.lines[*ki];
}

QString Profile::read(const QString& section, const QString& key) const
{
    const Line* line = find(section, key);
    if (!line)
        return {};
    QString decoded;
    QStringView v = line->value;
    if (auto d = fromMarkerForm(v)) {
        decoded = std::move(*d);
        v = trimmed(decoded, isValueBlank);
    }
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        v = v.sliced(1, v.size() - 2);
    // A UTF-16 unit is at most two CP932 bytes, so a short value needs no cut.
    if (2 * v.size() <= MaxValueBytes)
        return v.toString();
    return AnsiCodec::cutText(v.toString(), MaxValueBytes);
}

// Also true for a key with an empty value, which read() cannot tell from a missing one.
bool Profile::contains(const QString& section, const QString& key) const { return find(section, key); }

Profile::Section& Profile::addSection(const QString& name)
{
    Section s;
    const QStringView text = keep(QString(u'[' + name + u']'));
    s.header.raw = keep(AnsiCodec::encode(text.toString()));
    s.header.eol = Eol::CrLf;
    m_sections.push_back(std::move(s));
    m_sectionIndex.insert(Name{text.sliced(1, name.size())}, int(m_sections.size() - 1));
    return m_sections.back();
}

void Profile::write(const QString& section, const QString& key, const QString& value)
{
    const QString stored = storedForm(value);
    const auto si = m_sectionIndex.constFind(Name{section});
    Section& s = si == m_sectionIndex.cend() ? addSection(section) : m_sections[*si];
    if (const auto ki = s.keys.constFind(Name{key}); ki != s.keys.cend()) {
        Line& l = s.lines[*ki];
        const QStringView text = keep(QString(l.key.toString() + u'=' + stored));
        l.raw = keep(AnsiCodec::encode(text.toString()));
        l.key = text.first(l.key.size());
        l.value = trimmed(text.sliced(l.key.size() + 1), isLineBlank); // as a parse of the line gives it
        if (l.eol == Eol::None)
            l.eol = Eol::CrLf;
        return;
    }

    // The new line goes after the last line of the section that is neither blank nor removed, so that
    // blank lines before the next section stay where they are. Only blank and removed lines follow that
    // point, and neither is indexed, so inserting there leaves every index valid.
    qsizetype pos = 0;
    for (bool compacted = false;;) {
        pos = s.lines.size();
        int removedSkipped = 0;
        while (pos > 0 && (s.lines[pos - 1].removed || isBlankBytes(s.lines[pos - 1].raw))) {
            removedSkipped += s.lines[pos - 1].removed ? 1 : 0;
            --pos;
        }
        if (compacted || removedSkipped <= kCompactAfter)
            break;
        s.lines.removeIf([](const Line& l) { return l.removed; });
        index(s);
        compacted = true;
    }
    Line l;
    const QStringView text = keep(QString(key + u'=' + stored));
    l.raw = keep(AnsiCodec::encode(text.toString()));
    l.eol = Eol::CrLf;
    l.isKey = true;
    l.key = text.first(key.size());
    l.value = trimmed(text.sliced(key.size() + 1), isLineBlank);
    s.lines.insert(pos, l);
    s.keys.insert(Name{l.key}, int(pos));
}

bool Profile::remove(const QString& section, const QString& key)
{
    const auto si = m_sectionIndex.constFind(Name{section});
    if (si == m_sectionIndex.cend())
        return false;
    Section& s = m_sections[*si];
    const auto ki = s.keys.find(Name{key});
    if (ki == s.keys.end())
        return false;
    for (int i = *ki; i >= 0; i = s.lines[i].next)
        s.lines[i].removed = true;
    s.keys.erase(ki);
    return true;
}

QString Profile::readFile(const QString& path, const QString& section, const QString& key)
{
    const std::optional<Profile> p = load(path);
    // A file that cannot be loaded gives "", just like a missing key.
    return p ? p->read(section, key) : QString();
}

bool Profile::writeFile(const QString& path, const QString& section, const QString& key, const QString& value)
{
    std::optional<Profile> p = load(path);
    // Going on with an empty profile would replace the contents of a file that could not be read.
    if (!p)
        return false;
    p->write(section, key, value);
    return p->commit(path);
}

bool Profile::removeFile(const QString& path, const QString& section, const QString& key)
{
    std::optional<Profile> p = load(path);
    if (!p)
        return false;
    // A key that is not there counts as success, and the file is neither rewritten nor created.
    if (!p->remove(section, key))
        return true;
    return p->commit(path);
}
