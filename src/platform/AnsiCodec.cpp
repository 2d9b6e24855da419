#include "platform/AnsiCodec.h"

#include <QUtf8StringView>

#include "platform/AnsiCodecTable.h"

#include <cstdint>

namespace AnsiCodec {
namespace {

constexpr std::uint16_t noCode = 0xFFFF; // 0xFF is never a lead byte
constexpr int leadCount = 60;            // 0x81..0x9F and 0xE0..0xFC

constexpr bool isLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool isHighTrail(unsigned b) { return b >= 0x80 && b <= 0xFC; }
constexpr char16_t raw(unsigned b) { return char16_t(RawByteBase + b); }

int trailIndex(unsigned trail) { return trail < 0x7F ? int(trail) - 0x40 : int(trail) - 0x41; }

struct Tables {
    // One-byte characters; 0 for lead bytes and bytes that are raw on their own.
    char16_t single[256] = {};
    // Slot of a lead byte in pair (1..leadCount), 0 for any other byte.
    std::uint8_t slot[256] = {};
    // pair[slot][trail]: the character of a two-byte code, 0 where the code forms no character.
    char16_t pair[leadCount + 1][256] = {};
    // Bytes of each UTF-16 code unit: < 0x100 one byte, otherwise lead << 8 | trail; noCode when unmappable.
    std::uint16_t code[0x10000];

    Tables()
    {
        for (auto& c : code)
            c = noCode;
        for (unsigned b = 0; b < 0x80; ++b) {
            single[b] = char16_t(b);
            code[b] = std::uint16_t(b);
        }
        for (unsigned b = 0xA1; b <= 0xDF; ++b) {
            single[b] = char16_t(0xFF61 + (b - 0xA1));
            code[single[b]] = std::uint16_t(b);
        }
        for (unsigned b = 0x80; b < 0x100; ++b)
            code[raw(b)] = std::uint16_t(b);

        int next = 1;
        for (unsigned b = 0; b < 256; ++b)
            if (isLead(b))
                slot[b] = std::uint8_t(next++);

        for (const AnsiCodecTable::Row& row : AnsiCodecTable::rows)
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
                if (trail != 0x7F && row.cells[trailIndex(trail)] != u'\uFFFD')
                    pair[slot[row.lead]][trail] = row.cells[trailIndex(trail)];
        // User-defined area: 0xF040..0xF9FC is U+E000..U+E757.
        for (unsigned lead = 0xF0; lead <= 0xF9; ++lead)
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
                if (trail != 0x7F)
                    pair[slot[lead]][trail] =
                        char16_t(0xE000 + (lead - 0xF0) * AnsiCodecTable::cellsPerRow + trailIndex(trail));

        // A character with several codes gets the one Windows writes: JIS X 0208 before NEC row 13, NEC row
        // 13 before the IBM extensions 0xFA..0xFC, and those before the NEC-selected copies 0xED/0xEE. That
        // is ascending code order with 0xED and 0xEE moved last.
        auto claim = [this](unsigned lead) {
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const char16_t c = pair[slot[lead]][trail];
                if (c != 0 && code[c] == noCode)
                    code[c] = std::uint16_t(lead << 8 | trail);
            }
        };
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead)
            if (isLead(lead) && lead != 0xED && lead != 0xEE)
                claim(lead);
        claim(0xED);
        claim(0xEE);
        // The codes that lost decode as raw bytes, so that every byte string comes back unchanged.
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead)
            if (isLead(lead))
                for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                    char16_t& c = pair[slot[lead]][trail];
                    if (c != 0 && code[c] != (lead << 8 | trail))
                        c = 0;
                }
    }
};

const Tables& tables()
{
    static const Tables instance;
    return instance;
}

// What decode reads at p: one character of one or two bytes, or (rawPair) a raw lead byte and the raw byte
// after it, two characters.
struct Step {
    int bytes;
    bool rawPair;
};

inline Step step(const Tables& t, const unsigned char* p, const unsigned char* end)
{
    const unsigned b = *p;
    if (t.slot[b] != 0 && end - p >= 2) {
        if (t.pair[t.slot[b]][p[1]] != 0)
            return {2, false};
        if (isHighTrail(p[1]))
            return {2, true};
    }
    return {1, false};
}

bool isSurrogatePairAt(const QString& text, qsizetype i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
}

} // namespace

QString decode(const char* data, qsizetype size)
{
    if (size <= 0)
        return QString();
    const Tables& t = tables();
    QString text(size, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    auto p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* const end = p + size;
    while (p < end) {
        const unsigned b = *p;
        if (b < 0x80) {
            *out++ = char16_t(b);
            ++p;
        } else if (const unsigned s = t.slot[b]) {
            if (end - p >= 2) {
                const unsigned trail = p[1];
                if (const char16_t c = t.pair[s][trail]) {
                    *out++ = c;
                    p += 2;
                    continue;
                }
                if (isHighTrail(trail)) {
                    *out++ = raw(b);
                    *out++ = raw(trail);
                    p += 2;
                    continue;
                }
            }
            *out++ = raw(b);
            ++p;
        } else {
            const char16_t c = t.single[b];
            *out++ = c != 0 ? c : raw(b);
            ++p;
        }
    }
    text.truncate(out - begin);
    return text;
}

QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }

QString decodeFileName(const QByteArray& name, bool* utf8)
{
    const bool isUtf8 = QUtf8StringView(name).isValidUtf8();
    if (utf8)
        *utf8 = isUtf8;
    return isUtf8 ? QString::fromUtf8(name) : decode(name);
}

QByteArray encode(const QString& text)
{
    const Tables& t = tables();
    const qsizetype n = text.size();
    QByteArray bytes(2 * n, Qt::Uninitialized);
    auto out = reinterpret_cast<unsigned char*>(bytes.data());
    unsigned char* const begin = out;
    const char16_t* const units = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i];
        if (u < 0x80) {
            *out++ = static_cast<unsigned char>(u);
            continue;
        }
        const std::uint16_t c = t.code[u];
        if (c == noCode) {
            if (isSurrogatePairAt(text, i))
                ++i;
            *out++ = '?';
        } else if (c < 0x100) {
            *out++ = static_cast<unsigned char>(c);
        } else {
            *out++ = static_cast<unsigned char>(c >> 8);
            *out++ = static_cast<unsigned char>(c & 0xFF);
        }
    }
    bytes.truncate(out - begin);
    return bytes;
}

qsizetype byteLength(const QString& text)
{
    const Tables& t = tables();
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::uint16_t c = t.code[text.at(i).unicode()];
        if (c == noCode && isSurrogatePairAt(text, i))
            ++i;
        length += (c != noCode && c >= 0x100) ? 2 : 1;
    }
    return length;
}

QByteArray cutBytes(const QByteArray& bytes, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return QByteArray();
    if (maxBytes >= bytes.size())
        return bytes;
    const Tables& t = tables();
    auto const begin = reinterpret_cast<const unsigned char*>(bytes.constData());
    const unsigned char* const end = begin + bytes.size();
    qsizetype cut = 0;
    for (const unsigned char* p = begin; p < end;) {
        const Step s = step(t, p, end);
        if (s.rawPair && p + 1 - begin <= maxBytes)
            cut = p + 1 - begin;
        p += s.bytes;
        if (p - begin > maxBytes)
            break;
        cut = p - begin;
    }
    return bytes.left(cut);
}

QString cutText(const QString& text, qsizetype maxBytes)
{
    const Tables& t = tables();
    qsizetype length = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const std::uint16_t c = t.code[text.at(i).unicode()];
        const int units = (c == noCode && isSurrogatePairAt(text, i)) ? 2 : 1;
        const int width = (c != noCode && c >= 0x100) ? 2 : 1;
        if (length + width > maxBytes)
            break;
        length += width;
        i += units;
    }
    return text.left(i);
}

} // namespace AnsiCodec
