/*
 * Keeps an INI file as a list of its own lines, so that lines nobody changes go back with the
 * bytes they had. Parsing sorts the lines into a preamble and sections and indexes sections and
 * keys by folded name; reading, writing and removing go through these indexes. Removing only marks
 * lines, which output then skips, so line positions stay valid until a write compacts the section.
 * The file functions load the whole file, change it in memory and replace it, and they write
 * nothing when loading failed.
 */
#include "platform/Profile.h"

#include "platform/AnsiCodec.h"
#include "platform/AsciiCase.h"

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

// The set of blanks is a parameter because a stored line and a decoded value differ in what counts
// as blank. A text of blanks only gives "".
QString trimmed(const QString& s, bool (*blank)(QChar))
{
    qsizetype b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool isBlankBytes(const QByteArray& raw)
{
    for (char c : raw)
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    return true;
}

// Indexing and look-up must both use this folding; a name entered without it might not be found.
QString fold(const QString& name) { return AsciiCase::Lower(name); }

// Other stands for blank lines, comments and lines without a usable form; they are kept in the
// file but not indexed.
struct ParsedLine {
    enum Kind { Other, Section, Key } kind = Other;
    QString name;
    QString value;
};

ParsedLine parseLine(const QByteArray& raw)
{
    // Decoding comes before the search for brackets, because the second byte of a CP932 character
    // can equal "[" or "]".
    const QString t = trimmed(AnsiCodec::decode(raw), isLineBlank);
    if (t.isEmpty() || t[0] == u';')
        return {};
    if (t[0] == u'[') {
        const qsizetype close = t.indexOf(u']');
        if (close < 0)
            return {};
        // Text after the closing bracket is ignored: "[ Main ] x" names the section "Main".
        return {ParsedLine::Section, trimmed(t.mid(1, close - 1), isLineBlank), {}};
    }
    // The first "=" divides the line, so "a = b=c" gives the key "a" and the value "b=c". Quotes
    // stay in the value until read() takes them off.
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return {};
    return {ParsedLine::Key, trimmed(t.left(eq), isLineBlank), trimmed(t.mid(eq + 1), isLineBlank)};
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

std::optional<QString> fromMarkerForm(const QString& stored)
{
    // The length test refuses overlapping markers: "=?CP932?B?=" begins with the first and ends
    // with the second, but has 11 characters where the two need 12.
    if (!stored.startsWith(kMarker) || !stored.endsWith(kMarkerEnd) ||
        stored.size() < kMarker.size() + kMarkerEnd.size())
        return std::nullopt;
    const QString payload = stored.mid(kMarker.size(), stored.size() - kMarker.size() - kMarkerEnd.size());
    // A character outside the Base64 alphabet means this is no marker form, and read() then takes
    // the stored text as it stands.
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

Profile Profile::parse(const QByteArray& bytes)
{
    Profile p;
    // Stays at -1 until the first section header, which sends earlier lines to the preamble.
    qsizetype current = -1;
    qsizetype start = 0;
    while (start < bytes.size()) {
        Line line;
        const qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0) {
            // An unfinished last line keeps an empty line end, by which toBytes() recognises it.
            line.raw = bytes.mid(start);
            start = bytes.size();
        } else {
            qsizetype end = nl;
            // The line end is recorded per line, so a file that mixes both kinds keeps them. For
            // "a=1\r\n" the line feed is at 4, the end moves back to 3 and the raw text is "a=1".
            if (end > start && bytes[end - 1] == '\r') {
                --end;
                line.eol = kCrLf;
            } else {
                line.eol = QByteArrayLiteral("\n");
            }
            line.raw = bytes.mid(start, end - start);
            start = nl + 1;
        }
        ParsedLine parsed = parseLine(line.raw);
        if (parsed.kind == ParsedLine::Section) {
            Section s;
            s.header = std::move(line);
            p.m_sections.push_back(std::move(s));
            current = p.m_sections.size() - 1;
            const QString folded = fold(parsed.name);
            // When a section name occurs twice, the index keeps the first. The later one is still
            // written out, but its keys are not found.
            if (!p.m_sectionIndex.contains(folded))
                p.m_sectionIndex.insert(folded, int(current));
            continue;
        }
        if (current < 0) {
            p.m_preamble.push_back(std::move(line)); // keys outside any section are not read
            continue;
        }
        Section& s = p.m_sections[current];
        if (parsed.kind == ParsedLine::Key) {
            line.isKey = true;
            line.key = parsed.name;
            line.value = parsed.value;
            // The index is taken before the line is appended, so the current size is its position.
            // Repeated keys collect in file order, and find() uses the first.
            s.keys[fold(parsed.name)].push_back(int(s.lines.size()));
        }
        s.lines.push_back(std::move(line));
    }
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
    // The kept lines are collected first, so that the loop below knows whether another line
    // follows. The pointers stay valid because nothing changes the lists meanwhile.
    QVector<const Line*> out;
    auto add = [&out](const Line& l) {
        if (!l.removed)
            out.push_back(&l);
    };
    for (const Line& l : m_preamble)
        add(l);
    for (const Section& s : m_sections) {
        add(s.header);
        for (const Line& l : s.lines)
            add(l);
    }
    QByteArray bytes;
    for (qsizetype i = 0; i < out.size(); ++i) {
        bytes += out[i]->raw;
        // A last line without a line end gets one when something follows it.
        bytes += (out[i]->eol.isEmpty() && i + 1 < out.size()) ? kCrLf : out[i]->eol;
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
    const auto si = m_sectionIndex.constFind(fold(section));
    if (si == m_sectionIndex.cend())
        return nullptr;
    const Section& s = m_sections[*si];
    const auto ki = s.keys.constFind(fold(key));
    if (ki == s.keys.cend())
        return nullptr;
    // An indexed key has at least one position: entries are created with one and erased whole. The
    // pointer holds only until the section changes.
    return &s.lines[ki->first()];
}

QString Profile::read(const QString& section, const QString& key) const
{
    const Line* line = find(section, key);
    if (!line)
        return {};
    QString v = line->value;
    // A decoded value is trimmed of spaces and tabs only, which keeps its line breaks.
    if (auto decoded = fromMarkerForm(v))
        v = trimmed(*decoded, isValueBlank);
    // One pair of quotes is removed after trimming, so quotes can protect outer blanks: "\" a \""
    // gives " a ". A single quote character alone stays.
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        v = v.mid(1, v.size() - 2);
    // The cut comes last, so the limit applies to the text the caller gets and not to its longer
    // Base64 form.
    return AnsiCodec::cutText(v, MaxValueBytes);
}

// Also true for a key with an empty value, which read() cannot tell from a missing one.
bool Profile::contains(const QString& section, const QString& key) const { return find(section, key); }

// Call only for a name that is not indexed yet. The returned reference holds until another section
// is added.
Profile::Section& Profile::addSection(const QString& name)
{
    Section s;
    s.header.raw = AnsiCodec::encode(u'[' + name + u']');
    s.header.eol = kCrLf;
    m_sections.push_back(std::move(s));
    m_sectionIndex.insert(fold(name), int(m_sections.size() - 1));
    return m_sections.back();
}

void Profile::write(const QString& section, const QString& key, const QString& value)
{
    const QString stored = storedForm(value);
    const auto si = m_sectionIndex.constFind(fold(section));
    Section& s = si == m_sectionIndex.cend() ? addSection(section) : m_sections[*si];
    const QString folded = fold(key);
    if (const auto ki = s.keys.constFind(folded); ki != s.keys.cend()) {
        // With repeated keys the first line is changed, the one read() uses. The key keeps its
        // spelling in the file, while blanks around "=" go: writing "NAME" over "Name = 1" gives
        // "Name=2".
        Line& l = s.lines[ki->first()];
        l.value = trimmed(stored, isLineBlank); // as a parse of the written line gives it
        l.raw = AnsiCodec::encode(l.key + u'=' + stored);
        if (l.eol.isEmpty())
            l.eol = kCrLf;
        return;
    }

    // The new line goes after the last line of the section that is neither blank nor removed, so that
    // blank lines before the next section stay where they are. Only blank and removed lines follow that
    // point, and neither is indexed, so inserting there leaves every index valid.
    qsizetype pos = 0;
    // Runs at most twice: a second pass finds the position again after compacting and then leaves.
    for (bool compacted = false;;) {
        pos = s.lines.size();
        int removedSkipped = 0;
        // For the lines "a=1" and "" the position goes back from 2 to 1, so the new key lands
        // before the blank line.
        while (pos > 0 && (s.lines[pos - 1].removed || isBlankBytes(s.lines[pos - 1].raw))) {
            removedSkipped += s.lines[pos - 1].removed ? 1 : 0;
            --pos;
        }
        // Up to 8 removed lines are stepped over; the ninth brings a compaction, so that
        // alternating removals and writes do not make this search ever longer.
        if (compacted || removedSkipped <= kCompactAfter)
            break;
        s.lines.removeIf([](const Line& l) { return l.removed; });
        // Compacting shifts the positions, so the index is rebuilt from the remaining lines. No
        // key is lost, because remove() had already taken the removed ones out.
        s.keys.clear();
        for (qsizetype i = 0; i < s.lines.size(); ++i)
            if (s.lines[i].isKey)
                s.keys[fold(s.lines[i].key)].push_back(int(i));
        compacted = true;
    }
    Line l;
    l.raw = AnsiCodec::encode(key + u'=' + stored);
    l.eol = kCrLf;
    l.isKey = true;
    l.key = key;
    l.value = trimmed(stored, isLineBlank);
    s.lines.insert(pos, std::move(l));
    // The key is new to the index here, as an existing one returned above.
    s.keys.insert(folded, {int(pos)});
}

bool Profile::remove(const QString& section, const QString& key)
{
    const auto si = m_sectionIndex.constFind(fold(section));
    if (si == m_sectionIndex.cend())
        return false;
    Section& s = m_sections[*si];
    const auto ki = s.keys.find(fold(key));
    if (ki == s.keys.end())
        return false;
    // All lines of a repeated key are marked; otherwise the next one would turn up as its value
    // when the file is read again.
    for (int i : *ki)
        s.lines[i].removed = true;
    // The marked lines stay in the list, so the positions of the other keys remain right.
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
