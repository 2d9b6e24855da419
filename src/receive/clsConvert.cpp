#include "receive/clsConvert.h"

#include "core/TextHelpers.h"
#include "platform/AnsiCodec.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr uchar ESC = 0x1B;
constexpr uchar SS2 = 0x8E;
constexpr uchar VoicedMark = 0xDE;     // ﾞ
constexpr uchar SemiVoicedMark = 0xDF; // ﾟ

constexpr char KanjiInEscape[] = "\x1B$B";
constexpr char AsciiEscape[] = "\x1B(B";
constexpr char RomanEscape[] = "\x1B(J";
constexpr int EscapeLength = 3;

constexpr bool isSjisLead(uchar b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool isSjisTrail(uchar b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
constexpr bool isEucLead(uchar b) { return b >= 0xA1 && b <= 0xFE; }
constexpr bool isKatakana(uchar b) { return b >= 0xA1 && b <= 0xDF; }
// Katakana with a voiced form (ｳ, ｶ..ﾄ, ﾊ..ﾎ) and with a semi-voiced form (ﾊ..ﾎ).
constexpr bool hasVoiced(uchar b) { return b == 0xB3 || (b >= 0xB6 && b <= 0xC4) || (b >= 0xCA && b <= 0xCE); }
constexpr bool hasSemiVoiced(uchar b) { return b >= 0xCA && b <= 0xCE; }

uchar byteAt(QByteArrayView bytes, qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : 0; }

// Writes into a buffer of a known upper bound and hands over exactly what was written. The target gets the
// bytes only at the end, so it may be the array that the input view looks at. Every write checks its room
// first: a step that would pass its bound stops the program before a byte lands outside the buffer.
class Output {
public:
    explicit Output(qsizetype capacity)
        : m_bytes(capacity, Qt::Uninitialized), m_at(m_bytes.data()), m_end(m_at + capacity)
    {
    }
    // Stops unless n more bytes fit; loops that write through at() ask once for their whole run.
    void need(qsizetype n) const
    {
        if (n < 0 || m_end - m_at < n)
            qFatal("clsConvert: output bound exceeded");
    }
    void put(uchar b)
    {
        need(1);
        *m_at++ = char(b);
    }
    void put(uchar a, uchar b)
    {
        need(2);
        m_at[0] = char(a);
        m_at[1] = char(b);
        m_at += 2;
    }
    void put(const char* bytes, qsizetype n)
    {
        need(n);
        std::memcpy(m_at, bytes, size_t(n));
        m_at += n;
    }
    // Where the next byte goes, for loops that keep it in a local after need(); moveTo() hands it back.
    char* at() const { return m_at; }
    void moveTo(char* at) { m_at = at; }
    void finishInto(QByteArray& target)
    {
        m_bytes.truncate(m_at - m_bytes.constData());
        target = std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    char* m_at;
    const char* m_end;
};

// The full-width forms of the 63 half-width katakana 0xA1..0xDF, in code order.
const QString PlainForms = QStringLiteral("。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナ"
                                          "ニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜");

// The Shift-JIS widening's three rows of 64 two-byte cells (cell k for the katakana 0xA0 + k; cell 0 is
// no katakana), made from the program's texts in CP932; two blanks where a row has no form.
struct SjisKanaRows {
    std::array<char, 128> plain, voiced, semiVoiced;
};

const SjisKanaRows& sjisKanaRows()
{
    static const SjisKanaRows rows = [] {
        const QString none = QStringLiteral("　");
        auto row = [&](const QString& cells) {
            std::array<char, 128> bytes;
            bytes.fill(' ');
            for (int k = 0; k < 64; ++k) {
                if (cells[k] == none[0])
                    continue;
                const QByteArray code = AnsiCodec::encode(cells.mid(k, 1));
                bytes[size_t(2 * k)] = code[0];
                bytes[size_t(2 * k + 1)] = code[1];
            }
            return bytes;
        };
        // A row as 64 characters, "　" where it has no form.
        auto sparse = [&](std::initializer_list<std::pair<uchar, QString>> runs) {
            QString cells(64, none[0]);
            for (const auto& [first, forms] : runs)
                cells.replace(first - 0xA0, forms.size(), forms);
            return cells;
        };
        SjisKanaRows r;
        r.plain = row(none + PlainForms);
        r.plain[0] = char(0x81); // cell 0: the ideographic space
        r.plain[1] = char(0x40);
        r.voiced = row(sparse({{0xB3, QStringLiteral("ヴ")},
                               {0xB6, QStringLiteral("ガギグゲゴザジズゼゾダヂヅデド")},
                               {0xCA, QStringLiteral("バビブベボ")}}));
        r.semiVoiced = row(sparse({{0xCA, QStringLiteral("パピプペポ")}}));
        return r;
    }();
    return rows;
}

bool hasForm(const std::array<char, 128>& row, int cell) { return row[size_t(2 * cell)] != ' '; }

} // namespace

// ---------------------------------------------------------------- reading JIS

// Scans JIS from one-byte mode. Escapes are tested at every position, also right after one that was
// dropped, and never written. In two-byte mode a byte below 0x21 is no part of a pair: at a pair's start
// it is a one-byte character (the mode stays); as the second byte, the first is taken as at the end of
// the input (with a zero byte) and the byte is read afresh. pair() returning false ends the scan.
template <typename Run, typename Pairs, typename OneByte, typename Pair>
void clsConvert::ReadJis(QByteArrayView in, Run run, Pairs pairs, OneByte oneByte, Pair pair)
{
    const char* data = in.data();
    const qsizetype n = in.size();
    bool twoByte = false;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype taken = twoByte ? pairs(data + i, n - i) : run(data + i, n - i);
        if (taken < 0)
            return;
        i += taken;
        if (i == n)
            break;
        const uchar c = uchar(data[i]);
        if (c == ESC) {
            int length = 0;
            // A kanji-in escape enters two-byte mode, or is dropped in it; a kanji-out escape likewise.
            JisKanjiIn(in, i, length);
            if (length) {
                twoByte = true;
                i += length;
                continue;
            }
            JisKanjiOut(in, i, length);
            if (length) {
                twoByte = false;
                i += length;
                continue;
            }
        }
        if (!twoByte || c < 0x21) {
            oneByte(c);
            ++i;
            continue;
        }
        const uchar d = byteAt(in, i + 1);
        const bool secondAfresh = i + 1 < n && d < 0x21;
        if (!pair(c, secondAfresh ? uchar(0) : d))
            return;
        i += secondAfresh ? 1 : 2;
    }
}

namespace {

// Writes the one-byte characters from p on up to the next ESC, each as write() makes it in at most
// perByte bytes; the bytes taken.
template <typename Write>
qsizetype convertRun(Output& out, const char* p, qsizetype available, qsizetype perByte, Write write)
{
    out.need(perByte * available);
    char* at = out.at();
    qsizetype k = 0;
    for (; k < available && uchar(p[k]) != ESC; ++k)
        at = write(at, uchar(p[k]));
    out.moveTo(at);
    return k;
}

// Converts the whole pairs from p on, up to a byte below 0x21 (ESC among them) in either place; the bytes
// taken, or -1 when a pair has no form. The output position stays in a local for the loop.
template <typename Convert>
qsizetype convertPairs(Output& out, const char* p, qsizetype available, Convert convert)
{
    out.need(available);
    char* at = out.at();
    qsizetype k = 0;
    for (; k + 1 < available; k += 2) {
        uchar first = uchar(p[k]), second = uchar(p[k + 1]);
        if (first < 0x21 || second < 0x21)
            break;
        if (!convert(first, second)) {
            out.moveTo(at);
            return -1;
        }
        at[0] = char(first);
        at[1] = char(second);
        at += 2;
    }
    out.moveTo(at);
    return k;
}

bool eucOfJis(uchar& first, uchar& second)
{
    first |= 0x80;
    second |= 0x80;
    return true;
}

} // namespace

void clsConvert::JisToSJis(QByteArray& bytConverted, QByteArrayView bytConvertStrings) const
{
    Output out(2 * bytConvertStrings.size());
    ReadJis(
        bytConvertStrings,
        [&](const char* p, qsizetype available) {
            return convertRun(out, p, available, 1, [](char* at, uchar c) {
                *at = char(c);
                return at + 1;
            });
        },
        [&](const char* p, qsizetype available) { return convertPairs(out, p, available, [](uchar& first, uchar& second) {
                return JisToSJisCode(first, second);
            });
        },
        [&](uchar c) { out.put(c); },
        [&](uchar first, uchar second) {
            if (!JisToSJisCode(first, second))
                return false;
            out.put(first, second);
            return true;
        });
    out.finishInto(bytConverted);
}

void clsConvert::JisToEuc(QByteArray& bytConverted, QByteArrayView bytConvertStrings) const
{
    Output out(2 * bytConvertStrings.size());
    auto oneByte = [&](uchar c) {
        if (isKatakana(c))
            out.put(SS2);
        out.put(c);
    };
    ReadJis(
        bytConvertStrings,
        [&](const char* p, qsizetype available) {
            return convertRun(out, p, available, 2, [](char* at, uchar c) {
                if (isKatakana(c))
                    *at++ = char(SS2);
                *at = char(c);
                return at + 1;
            });
        },
        [&](const char* p, qsizetype available) { return convertPairs(out, p, available, eucOfJis); },
        oneByte,
        [&](uchar first, uchar second) {
            eucOfJis(first, second);
            out.put(first, second);
            return true;
        });
    out.finishInto(bytConverted);
}

// ---------------------------------------------------------------- writing JIS

namespace {

// The JIS writer's mode: two-byte runs open with ESC $ B and close with the return escape before any
// one-byte character and at the end. A character writes at most three escape bytes before itself.
class JisWriter {
public:
    JisWriter(Output& out, bool keepKana) : m_out(out), m_return(keepKana ? RomanEscape : AsciiEscape) {}
    void pair(uchar first, uchar second)
    {
        enter();
        m_out.put(first, second);
    }
    void enter()
    {
        if (!m_twoByte) {
            m_out.put(KanjiInEscape, EscapeLength);
            m_twoByte = true;
        }
    }
    void one(uchar c)
    {
        leave();
        m_out.put(c);
    }
    void leave()
    {
        if (m_twoByte) {
            m_out.put(m_return, EscapeLength);
            m_twoByte = false;
        }
    }

private:
    Output& m_out;
    const char* m_return;
    bool m_twoByte = false;
};

// Bytes a JIS writer may produce for n input bytes. Escapes stand only where a run of pairs meets a run of
// one-byte characters, so each such stretch of at least three input bytes at most triples; the last run of
// pairs (a lead byte at the end may be one) adds its two escapes on top.
qsizetype jisBound(qsizetype n) { return 3 * n + 2 * EscapeLength + 2; }

} // namespace

void clsConvert::SjisToJis(QByteArray& bytConverted, QByteArrayView bytConvertStrings, bool booHankakuKana) const
{
    QByteArray widened;
    QByteArrayView in = bytConvertStrings;
    if (!booHankakuKana) {
        HankakuKanaToZenkakuKana(widened, bytConvertStrings);
        in = widened;
    }
    const qsizetype n = in.size();
    Output out(jisBound(n));
    JisWriter jis(out, booHankakuKana);
    qsizetype i = 0;
    while (i < n) {
        uchar c = uchar(in[i]);
        // A lead byte without a trail byte after it is a one-byte character.
        if (isSjisLead(c) && i + 1 < n && isSjisTrail(uchar(in[i + 1]))) {
            uchar d = uchar(in[i + 1]);
            SjisToJisCode(c, d); // in range for every lead and trail byte
            jis.pair(c, d);
            i += 2;
        } else {
            jis.one(c);
            ++i;
        }
    }
    jis.leave();
    out.finishInto(bytConverted);
}

void clsConvert::EucToJis(QByteArray& bytConverted, QByteArrayView bytConvertStrings, bool booHankakuKana) const
{
    WriteEucAsJis(bytConverted, bytConvertStrings, booHankakuKana, true);
}

void clsConvert::WriteEucAsJis(QByteArray& bytConverted, QByteArrayView bytConvertStrings, bool booHankakuKana,
                               bool zeroAfterLastLead) const
{
    QByteArray widened;
    QByteArrayView in = bytConvertStrings;
    // Only SS2 starts a half-width katakana.
    if (!booHankakuKana && bytConvertStrings.contains(char(SS2))) {
        EUCHankakuKanaConvert(widened, bytConvertStrings);
        in = widened;
    }
    const qsizetype n = in.size();
    Output out(jisBound(n));
    JisWriter jis(out, booHankakuKana);
    qsizetype i = 0;
    while (i < n) {
        const uchar c = uchar(in[i]);
        if (isEucLead(c) && i + 1 < n) {
            // A run of pairs: a lead byte and whatever byte follows it.
            jis.enter();
            out.need(n - i);
            char* at = out.at();
            do {
                at[0] = char(in[i] & 0x7F);
                at[1] = char(in[i + 1] & 0x7F);
                at += 2;
                i += 2;
            } while (i + 1 < n && isEucLead(uchar(in[i])));
            out.moveTo(at);
        } else if (isEucLead(c)) {
            // A lead byte at the end is taken with a zero byte; or written alone, for a JIS reader that
            // takes a lone byte before the return escape with a zero byte itself.
            jis.enter();
            if (zeroAfterLastLead)
                out.put(c & 0x7F, 0);
            else
                out.put(c & 0x7F);
            ++i;
        } else if (c < 0x80) {
            // A run of seven-bit characters.
            jis.leave();
            out.need(n - i);
            char* at = out.at();
            do
                *at++ = char(in[i++]);
            while (i < n && uchar(in[i]) < 0x80);
            out.moveTo(at);
        } else if (c == SS2) {
            // SS2 is not written: the byte after it stands in its place; an SS2 at the end is dropped.
            if (i + 1 < n)
                jis.one(uchar(in[i + 1]));
            i += 2;
        } else {
            jis.one(c);
            ++i;
        }
    }
    jis.leave();
    out.finishInto(bytConverted);
}

// ---------------------------------------------------------------- half-width katakana

void clsConvert::HankakuKanaToZenkakuKana(QByteArray& bytZenkakuKana, QByteArrayView bytHankakuKana) const
{
    const SjisKanaRows& rows = sjisKanaRows();
    const qsizetype n = bytHankakuKana.size();
    Output out(2 * n);
    qsizetype i = 0;
    while (i < n) {
        const uchar c = uchar(bytHankakuKana[i]);
        if (isSjisLead(c)) {
            out.put(c);
            if (i + 1 < n)
                out.put(uchar(bytHankakuKana[i + 1]));
            i += 2;
            continue;
        }
        if (!isKatakana(c)) {
            out.put(c);
            ++i;
            continue;
        }
        const int cell = c - 0xA0;
        const uchar next = byteAt(bytHankakuKana, i + 1);
        const std::array<char, 128>* merged = next == VoicedMark       ? &rows.voiced
                                              : next == SemiVoicedMark ? &rows.semiVoiced
                                                                       : nullptr;
        if (!merged) {
            out.put(rows.plain.data() + 2 * cell, 2);
            ++i;
            continue;
        }
        if (hasForm(*merged, cell)) {
            out.put(merged->data() + 2 * cell, 2);
        } else {
            // The plain form and the full-width mark of the mark's own cell.
            out.put(rows.plain.data() + 2 * cell, 2);
            out.put(rows.plain.data() + 2 * (next - 0xA0), 2);
        }
        i += 2;
    }
    out.finishInto(bytZenkakuKana);
}

void clsConvert::MakeKanaTable(QByteArray& bytCodeTable, QByteArray& bytFullTable)
{
    const std::array<char, 128>& plain = sjisKanaRows().plain;
    bytCodeTable.resize(63);
    bytFullTable.resize(126);
    for (int i = 0; i < 63; ++i) {
        bytCodeTable[i] = char(0xA1 + i);
        uchar first = uchar(plain[size_t(2 * (i + 1))]);
        uchar second = uchar(plain[size_t(2 * (i + 1) + 1)]);
        SjisToJisCode(first, second);
        bytFullTable[2 * i] = char(first | 0x80);
        bytFullTable[2 * i + 1] = char(second | 0x80);
    }
}

void clsConvert::EUCHankakuKanaConvert(QByteArray& bytConverted, QByteArrayView bytConvertStrings) const
{
    QByteArray codes, forms;
    MakeKanaTable(codes, forms);
    const qsizetype n = bytConvertStrings.size();
    Output out(n);
    qsizetype i = 0;
    while (i < n) {
        const uchar c = uchar(bytConvertStrings[i]);
        const qsizetype cell = c == SS2 && i + 1 < n ? codes.indexOf(bytConvertStrings[i + 1]) : -1;
        if (c != SS2) {
            out.put(c);
            ++i;
            continue;
        }
        if (cell < 0) {
            // SS2 before a byte that is no katakana, or at the end: both copied as they are.
            out.put(bytConvertStrings.data() + i, std::min<qsizetype>(2, n - i));
            i += 2;
            continue;
        }
        const uchar kana = uchar(codes[cell]);
        uchar first = uchar(forms[2 * cell]);
        uchar second = uchar(forms[2 * cell + 1]);
        i += 2;
        if (byteAt(bytConvertStrings, i) == SS2) {
            const uchar mark = byteAt(bytConvertStrings, i + 1);
            if (mark == VoicedMark && hasVoiced(kana)) {
                // ヴ is no neighbour of ウ in JIS X 0208.
                second = kana == 0xB3 ? uchar(0xF4) : uchar(second + 1);
                i += 2;
            } else if (mark == SemiVoicedMark && hasSemiVoiced(kana)) {
                second += 2;
                i += 2;
            }
        }
        out.put(first, second);
    }
    out.finishInto(bytConverted);
}

// ---------------------------------------------------------------- the uncalled plain conversions

void clsConvert::SjisToEucConvert(QByteArray& bytConverted, QByteArray& bytConvertStrings) const
{
    const QByteArrayView in = bytConvertStrings;
    const qsizetype n = in.size();
    Output out(2 * n);
    qsizetype i = 0;
    while (i < n) {
        uchar c = uchar(in[i]);
        if (isSjisLead(c) && i + 1 < n && isSjisTrail(uchar(in[i + 1]))) {
            uchar d = uchar(in[i + 1]);
            SjisToJisCode(c, d);
            out.put(c | 0x80, d | 0x80);
            i += 2;
            continue;
        }
        if (isKatakana(c))
            out.put(SS2);
        out.put(c);
        ++i;
    }
    out.finishInto(bytConvertStrings);
    bytConverted = bytConvertStrings;
}

QString clsConvert::EucToSjisConvert(QByteArrayView bytConvertStrings) const
{
    const std::array<char, 128>& plain = sjisKanaRows().plain;
    const qsizetype n = bytConvertStrings.size();
    Output out(n);
    qsizetype i = 0;
    while (i < n) {
        const uchar c = uchar(bytConvertStrings[i]);
        if (c < 0x80 || i + 1 == n) {
            out.put(c);
            ++i;
            continue;
        }
        uchar d = uchar(bytConvertStrings[i + 1]);
        if (c == SS2 && isKatakana(d)) {
            out.put(plain.data() + 2 * (d - 0xA0), 2);
        } else if (c == SS2) {
            out.put(c, d);
        } else {
            uchar first = c & 0x7F;
            d &= 0x7F;
            JisToSJisCode(first, d); // in range for seven-bit bytes
            out.put(first, d);
        }
        i += 2;
    }
    QByteArray bytes;
    out.finishInto(bytes);
    return AnsiCodec::decode(bytes);
}

// ---------------------------------------------------------------- Base64

void clsConvert::Base64ToSJis(QByteArray& bytConvertStrings, const QString& strRecord) const
{
    // One comparison, ASCII letters in any case, for the detection and the header scan.
    const QString upper = TalveskB::UCase(strRecord);
    const QString field = QStringLiteral("CONTENT-TRANSFER-ENCODING");
    if (!upper.contains(field) || !upper.contains(QLatin1String("BASE64"))) {
        bytConvertStrings = AnsiCodec::encode(strRecord);
        return;
    }

    // The header: every line up to the first empty line after the field's line.
    const QString lineEnd = QStringLiteral("\r\n");
    qsizetype lastNonBlank = strRecord.size() - 1;
    while (lastNonBlank >= 0 && strRecord[lastNonBlank] == u' ')
        --lastNonBlank;
    qsizetype rest = 0;
    bool met = false;
    for (;;) {
        const qsizetype end = strRecord.indexOf(lineEnd, rest);
        if (end < 0)
            break;
        const QStringView line = QStringView(upper).mid(rest, end - rest);
        if (line.contains(field))
            met = true;
        if (met && line.isEmpty())
            break;
        rest = end + 2;
        if (rest > lastNonBlank) // nothing but blanks left
            break;
    }
    QByteArray result = AnsiCodec::encode(QStringView(strRecord).left(rest).toString() + lineEnd);

    // The body's symbols, four at a time; anything else between them is skipped, and "=" counts 0.
    static const std::array<signed char, 128> values = [] {
        std::array<signed char, 128> v;
        v.fill(-1);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int k = 0; k < 64; ++k)
            v[size_t(uchar(alphabet[k]))] = char(k);
        v['='] = 64;
        return v;
    }();
    const qsizetype start = result.size();
    result.resize(start + (strRecord.size() - rest) / 4 * 3);
    char* at = result.data() + start;
    int group[4];
    int filled = 0;
    for (const QChar ch : QStringView(strRecord).mid(rest)) {
        const char16_t u = ch.unicode();
        if (u >= 128 || values[u] < 0)
            continue;
        group[filled++] = values[u];
        if (filled < 4)
            continue;
        filled = 0;
        const int v0 = group[0] & 63, v1 = group[1] & 63, v2 = group[2] & 63, v3 = group[3] & 63;
        *at++ = char(v0 << 2 | v1 >> 4);
        if (group[2] == 64)
            continue;
        *at++ = char((v1 & 15) << 4 | v2 >> 2);
        if (group[3] == 64)
            continue;
        *at++ = char((v2 & 3) << 6 | v3);
    }
    result.truncate(at - result.constData());
    bytConvertStrings = std::move(result);
}

// ---------------------------------------------------------------- the entry point

QString clsConvert::KanjiConv(const QString& strConvertStrings, int intConversionMode, int intOption) const
{
    const QByteArray bytes = AnsiCodec::encode(strConvertStrings);
    const bool keepKana = intOption != 0;
    QByteArray first, result;
    switch (intConversionMode) {
    case JisToSJisMode:
        JisToSJis(result, bytes);
        break;
    case JisToEucMode:
        JisToEuc(result, bytes);
        break;
    case SJisToJisMode:
        SjisToJis(result, bytes, keepKana);
        break;
    case SJisToEucMode:
        SjisToJis(first, bytes, keepKana);
        JisToEuc(result, first);
        break;
    case EucToJisMode:
        EucToJis(result, bytes, keepKana);
        break;
    case EucToSJisMode:
        // The zero byte of a lead byte at the end stands for the end of the input, not for a character.
        WriteEucAsJis(first, bytes, keepKana, false);
        JisToSJis(result, first);
        break;
    case Base64ToSJisMode:
        Base64ToSJis(result, strConvertStrings);
        break;
    default:
        result = QByteArray(1, '\0');
        break;
    }
    return AnsiCodec::decode(result);
}
