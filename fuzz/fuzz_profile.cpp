// libFuzzer target: the settings-file engine. Arbitrary bytes are parsed and read, keys are written and
// removed, and the text is parsed again: a value reads back as written (blanks around it, one pair of
// quotes and everything past 255 bytes gone), lines of keys not touched keep their bytes and order, and
// no value adds a section or a key.
#include "FuzzSupport.h"
#include "platform/AnsiCodec.h"
#include "platform/Profile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

const QString Marker = QStringLiteral("=?CP932?B?");

QString trimmed(const QString& s, const QString& blanks)
{
    qsizetype b = 0, e = s.size();
    while (b < e && blanks.contains(s[b]))
        ++b;
    while (e > b && blanks.contains(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// What a read gives back of a written value.
QString expectedRead(const QString& value)
{
    const bool marker = value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(u'\0')) ||
                        trimmed(value, QStringLiteral(" \t\r")).startsWith(Marker);
    QString v = trimmed(value, marker ? QStringLiteral(" \t") : QStringLiteral(" \t\r"));
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        v = v.mid(1, v.size() - 2);
    return AnsiCodec::cutText(v, Profile::MaxValueBytes);
}

// Names match without regard to ASCII letter case only.
QString fold(const QString& s)
{
    QString f = s;
    for (QChar& c : f)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return f;
}

struct ScannedLine {
    QByteArray raw;
    QString section; // folded name of the section the line is in; null before the first one
    QString key;     // folded key of a value line in a section; null otherwise
    bool header = false;
};

// The lines of the text, parsed by the file's rules: "[name]" opens a section, "key=value" in a section
// is a key, anything else is another line.
QList<ScannedLine> scan(const QByteArray& bytes)
{
    QList<ScannedLine> lines;
    QString section;
    bool inSection = false;
    bool readable = false; // the first section of its name: its keys are the ones read
    QSet<QString> seen;
    QList<QByteArray> raws = bytes.split('\n');
    // A CR belongs to the line end only before LF; a text ending in LF has no empty last line.
    for (qsizetype i = 0; i + 1 < raws.size(); ++i)
        if (raws[i].endsWith('\r'))
            raws[i].chop(1);
    if (raws.size() > 1 && raws.back().isEmpty())
        raws.removeLast();
    else if (bytes.isEmpty())
        raws.clear();
    for (const QByteArray& raw : raws) {
        ScannedLine l;
        l.raw = raw;
        const QString t = trimmed(AnsiCodec::decode(raw), QStringLiteral(" \t\r"));
        if (t.startsWith(u'[') && t.contains(u']')) {
            section = fold(trimmed(t.mid(1, t.indexOf(u']') - 1), QStringLiteral(" \t\r")));
            if (section.isNull())
                section = QStringLiteral("");
            inSection = true;
            readable = !seen.contains(section);
            seen.insert(section);
            l.header = true;
        } else if (readable && !t.isEmpty() && t[0] != u';' && t[0] != u'[' && t.contains(u'=')) {
            l.key = fold(trimmed(t.left(t.indexOf(u'=')), QStringLiteral(" \t\r")));
            if (l.key.isNull())
                l.key = QStringLiteral("");
        }
        l.section = inSection ? section : QString();
        lines.append(l);
    }
    return lines;
}

// Names of sections and keys, from a small alphabet so that some match the file's own.
QString name(FuzzedDataProvider& in, bool section)
{
    static const char* const known[] = {"Option", "option",   "Dialog", "UserName", "000", "001",
                                        "Log",    "Password", "a",      "A",        "b"};
    if (in.ConsumeBool())
        return QString::fromLatin1(known[in.ConsumeIntegralInRange<size_t>(0, std::size(known) - 1)]);
    const std::string s = in.ConsumeRandomLengthString(8);
    QString n;
    for (char c : s)
        n += QChar(u"abAB01_.-"[static_cast<unsigned char>(c) % 9]);
    if (n.isEmpty())
        n = section ? QStringLiteral("s") : QStringLiteral("k");
    return n;
}

// A value as the program holds one: text read from CP932 bytes (so that it encodes back to them).
QString value(FuzzedDataProvider& in)
{
    const std::string s = in.ConsumeRandomLengthString(300);
    return AnsiCodec::decode(QByteArray(s.data(), qsizetype(s.size())));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string fileText = in.ConsumeRandomLengthString(4096);
    const QByteArray original(fileText.data(), qsizetype(fileText.size()));

    Profile p = Profile::parse(original);
    check(p.toBytes() == original);
    const QList<ScannedLine> before = scan(original);
    for (const ScannedLine& l : before) {
        if (l.key.isNull())
            continue;
        const QString v = p.read(l.section, l.key);
        check(p.contains(l.section, l.key));
        check(AnsiCodec::byteLength(v) <= Profile::MaxValueBytes);
    }

    // Writes and removals; the last one on each key decides what it reads.
    QList<std::pair<QString, QString>> touched;
    QList<std::pair<std::pair<QString, QString>, std::optional<QString>>> ops;
    const int count = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        const QString s = name(in, true);
        const QString k = name(in, false);
        touched.append({fold(s), fold(k)});
        if (in.ConsumeIntegralInRange(0, 3) == 0) {
            p.remove(s, k);
            check(!p.contains(s, k));
            ops.append({{s, k}, std::nullopt});
        } else {
            const QString v = value(in);
            p.write(s, k, v);
            check(p.contains(s, k));
            check(p.read(s, k) == expectedRead(v));
            ops.append({{s, k}, v});
        }
    }

    const QByteArray written = p.toBytes();
    const Profile again = Profile::parse(written);
    check(again.toBytes() == written);
    for (const auto& [where, v] : ops) {
        const QString got = again.read(where.first, where.second);
        const QString want = p.read(where.first, where.second);
        check(got == want);
        check(again.contains(where.first, where.second) == p.contains(where.first, where.second));
    }

    // Keys not touched read as before; their lines and every other line keep their bytes and order.
    auto isTouched = [&touched](const ScannedLine& l) {
        return !l.key.isNull() && touched.contains(std::pair(l.section, l.key));
    };
    const QList<ScannedLine> after = scan(written);
    QSet<QString> sectionsBefore;
    QSet<std::pair<QString, QString>> keysBefore;
    for (const ScannedLine& l : before) {
        if (l.header)
            sectionsBefore.insert(l.section);
        if (!l.key.isNull()) {
            keysBefore.insert({l.section, l.key});
            if (!isTouched(l))
                check(again.read(l.section, l.key) == Profile::parse(original).read(l.section, l.key));
        }
    }
    qsizetype j = 0;
    for (const ScannedLine& l : before) {
        if (isTouched(l))
            continue;
        while (j < after.size() && after[j].raw != l.raw)
            ++j;
        check(j < after.size());
        ++j;
    }
    QSet<QString> touchedSections;
    for (const auto& t : touched)
        touchedSections.insert(t.first);
    for (const ScannedLine& l : after) {
        if (l.header)
            check(sectionsBefore.contains(l.section) || touchedSections.contains(l.section));
        if (!l.key.isNull())
            check(keysBefore.contains({l.section, l.key}) || touched.contains(std::pair(l.section, l.key)));
    }
    return 0;
}
