#include "platform/AnsiCodec.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string_view>
#include <vector>

using namespace std::string_view_literals;

namespace {

QByteArray hex(const char* digits) { return QByteArray::fromHex(digits); }
QString text(std::u16string_view units) { return QString::fromUtf16(units.data(), qsizetype(units.size())); }
// Texts that a literal cannot spell, such as lone surrogates.
QString units(std::initializer_list<char16_t> list)
{
    return text(std::u16string_view(list.begin(), list.size()));
}
QString raw(unsigned b) { return QString(QChar(char16_t(AnsiCodec::RawByteBase + b))); }
QByteArray pairOf(int first, int second) { return QByteArray(1, char(first)) + char(second); }
QString bytesText(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

// glibc's CP932 converter in one direction, for cross-checking every code.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // The whole input converted, or false when glibc refuses any of it.
    bool convert(const QByteArray& in, QByteArray* out)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[16];
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = size_t(in.size());
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
            return false;
        *out = QByteArray(buffer, outPtr - buffer);
        return true;
    }

private:
    iconv_t m_cd;
};

QByteArray utf16le(char16_t u) { return pairOf(u & 0xFF, u >> 8); }

struct Mapping {
    const char* bytes;
    std::u16string_view text;
};

// Codes where CP932 differs from plain Shift_JIS or where Windows' choice matters; they hold both ways.
const Mapping windowsMappings[] = {
    {"5c", u"\\"},       {"7e", u"~"},        {"00", u"\u0000"sv}, {"7f", u"\u007f"},   {"815f", u"\uff3c"},
    {"8160", u"\uff5e"}, {"8161", u"\u2225"}, {"817c", u"\uff0d"}, {"815c", u"\u2015"}, {"8150", u"\uffe3"},
    {"8191", u"\uffe0"}, {"8192", u"\uffe1"}, {"81ca", u"\uffe2"}, {"81e0", u"\u2252"}, {"81df", u"\u2261"},
    {"81e6", u"\u2235"}, {"8740", u"\u2460"}, {"8753", u"\u2473"}, {"8754", u"\u2160"}, {"875d", u"\u2169"},
    {"877e", u"\u337b"}, {"8782", u"\u2116"}, {"8784", u"\u2121"}, {"878a", u"\u3231"}, {"8793", u"\u222e"},
    {"8794", u"\u2211"}, {"8798", u"\u221f"}, {"8799", u"\u22bf"}, {"a1", u"\uff61"},   {"b1", u"\uff71"},
    {"df", u"\uff9f"},   {"82a0", u"\u3042"}, {"889f", u"\u4e9c"}, {"eaa4", u"\u7199"}, {"fa40", u"\u2170"},
    {"fa49", u"\u2179"}, {"fa55", u"\uffe4"}, {"fa56", u"\uff07"}, {"fa57", u"\uff02"}, {"fa5c", u"\u7e8a"},
    {"fa69", u"\u4ee1"}, {"fc4b", u"\u9ed1"}, {"f040", u"\ue000"}, {"f07e", u"\ue03e"}, {"f080", u"\ue03f"},
    {"f0fc", u"\ue0bb"}, {"f140", u"\ue0bc"}, {"f9fc", u"\ue757"}, {"835c", u"\u30bd"}, {"955c", u"\u8868"},
    {"8140", u"\u3000"}, {"81a6", u"\u203b"},
};

TEST(AnsiCodecMapping, WindowsCodesBothWays)
{
    for (const Mapping& m : windowsMappings) {
        SCOPED_TRACE(m.bytes);
        EXPECT_EQ(AnsiCodec::decode(hex(m.bytes)), text(m.text));
        EXPECT_EQ(AnsiCodec::encode(text(m.text)), hex(m.bytes));
    }
}

TEST(AnsiCodecMapping, CharacterWithSeveralCodesGetsTheOneWindowsWrites)
{
    const Mapping preferred[] = {
        // JIS X 0208 before NEC row 13 (0x8790..0x879C).
        {"81e0", u"\u2252"},
        {"81df", u"\u2261"},
        {"81e7", u"\u222b"},
        {"81e3", u"\u221a"},
        {"81db", u"\u22a5"},
        {"81da", u"\u2220"},
        {"81e6", u"\u2235"},
        {"81bf", u"\u2229"},
        {"81be", u"\u222a"},
        // NEC row 13 before the IBM extensions (0xFA4A..0xFA5B).
        {"8754", u"\u2160"},
        {"875d", u"\u2169"},
        {"8782", u"\u2116"},
        {"8784", u"\u2121"},
        {"878a", u"\u3231"},
        // JIS X 0208 before both copies of the not sign (0xEEF9, 0xFA54).
        {"81ca", u"\uffe2"},
        // IBM extensions before the NEC-selected copies (0xED40..0xEEFC).
        {"fa40", u"\u2170"},
        {"fa49", u"\u2179"},
        {"fa55", u"\uffe4"},
        {"fa56", u"\uff07"},
        {"fa57", u"\uff02"},
        {"fa5c", u"\u7e8a"},
        {"fc4b", u"\u9ed1"},
    };
    for (const Mapping& m : preferred) {
        SCOPED_TRACE(m.bytes);
        EXPECT_EQ(AnsiCodec::encode(text(m.text)), hex(m.bytes));
    }
}

TEST(AnsiCodecMapping, JapaneseTextGolden)
{
    const Mapping golden[] = {
        {"82bd 82be 82a2 82dc 90c8 82f0 82cd 82b8 82b5 82c4 82a8 82e8 82dc 82b7",
         u"ただいま席をはずしております"},
        {"826c 8272 20 826f 8353 8356 8362 834e", u"ＭＳ Ｐゴシック"},
        {"835c 955c 945c 5c", u"ソ表能\\"},
        {"b1 b2 b3 c3 de b0 c0", u"ｱｲｳﾃﾞｰﾀ"},
        {"8e9b 8cb3 0d0a 41 3a 5c 54 65 6d 70", u"寺元\r\nA:\\Temp"},
        {"8149 8148 8145 815b", u"！？・ー"},
    };
    for (const Mapping& m : golden) {
        SCOPED_TRACE(bytesText(hex(m.bytes)).toStdString());
        EXPECT_EQ(AnsiCodec::encode(text(m.text)), hex(m.bytes));
        EXPECT_EQ(AnsiCodec::decode(hex(m.bytes)), text(m.text));
        EXPECT_EQ(AnsiCodec::byteLength(text(m.text)), hex(m.bytes).size());
    }
}

TEST(AnsiCodecEncode, UnmappableBecomesOneQuestionMarkPerCharacter)
{
    struct Case {
        const char* bytes;
        QString text;
    };
    const Case cases[] = {
        {"3f", text(u"\u4e02")},     // a CJK ideograph outside CP932
        {"3f", text(u"\U0001f600")}, // emoji: one character, two UTF-16 units
        {"3f", text(u"\U00020b9f")}, // ideograph outside the BMP
        {"3f", text(u"\uac00")},     // Hangul
        {"3f", text(u"\ufffd")},
        {"3f", units({0xD800})},            // lone high surrogate
        {"3f", units({0xDC00})},            // lone low surrogate
        {"3f3f", units({0xD800, 0xD800})},  // two high surrogates are two characters
        {"3f 41", units({0xD800, u'A'})},   // a lone surrogate does not swallow what follows
        {"3f 3f", units({0xDC00, 0xD800})}, // low before high is no pair
        {"41 3f 82a0 3f", text(u"A\U0001f600あ\u4e02")},
        {"3f", text(u"\uf77f")}, // just below the raw-byte points
        {"3f", text(u"\ue758")}, // just past the user-defined area
        // No best-fit guesses: these have no CP932 code of their own.
        {"3f", text(u"\u00e9")},
        {"3f", text(u"\u00a5")}, // would otherwise turn into a backslash
        {"3f", text(u"\u00a6")}, // would otherwise turn into "|"
        {"3f", text(u"\u203e")},
        {"3f", text(u"\u2212")},
        {"3f", text(u"\u301c")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(bytesText(hex(c.bytes)).toStdString());
        EXPECT_EQ(AnsiCodec::encode(c.text), hex(c.bytes));
        EXPECT_EQ(AnsiCodec::byteLength(c.text), hex(c.bytes).size());
    }
}

TEST(AnsiCodecDecode, BytesWithoutCharacterBecomeRawAndComeBack)
{
    struct Case {
        const char* bytes;
        QString text;
    };
    const Case cases[] = {
        {"80", raw(0x80)},
        {"a0", raw(0xA0)},
        {"fd fe ff", raw(0xFD) + raw(0xFE) + raw(0xFF)},
        {"41 81", "A" + raw(0x81)}, // lead byte at the end
        {"81 20", raw(0x81) + " "}, // trail byte below 0x40 is read afresh
        {"81 7f", raw(0x81) + QChar(0x7F)},
        {"81 fd 41", raw(0x81) + raw(0xFD) + "A"},
        {"81 0d 0a", raw(0x81) + "\r\n"},
        {"85 40", raw(0x85) + "@"},                      // unassigned row, ASCII trail stays ASCII
        {"82 41", raw(0x82) + "A"},                      // unassigned cell
        {"85 82 a0", raw(0x85) + raw(0x82) + raw(0xA0)}, // the lead's high trail is raw too
        {"eb b1 82 a0", raw(0xEB) + raw(0xB1) + text(u"あ")},
        {"81 ad", raw(0x81) + raw(0xAD)},
        {"87 90", raw(0x87) + raw(0x90)}, // second code of U+2252
        {"ed 40", raw(0xED) + "@"},       // NEC-selected copy of U+7E8A
        {"ee ef", raw(0xEE) + raw(0xEF)}, // NEC-selected copy of U+2170
        {"fa 54", raw(0xFA) + "T"},       // IBM copy of U+FFE2
        {"fa 4a", raw(0xFA) + "J"},       // IBM copy of U+2160
        {"41 00 42", text(u"A\u0000B"sv)},
        {"", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(AnsiCodec::decode(hex(c.bytes)), c.text);
        EXPECT_EQ(AnsiCodec::encode(c.text), hex(c.bytes));
    }
    EXPECT_EQ(AnsiCodec::decode("\x82\xA0zz", 2), text(u"あ")) << "the size bounds the input";
}

TEST(AnsiCodecRoundTrip, EveryOneAndTwoByteString)
{
    for (int b = 0; b < 256; ++b) {
        const QByteArray bytes(1, char(b));
        ASSERT_EQ(AnsiCodec::encode(AnsiCodec::decode(bytes)), bytes) << b;
    }
    for (int code = 0; code < 0x10000; ++code) {
        const QByteArray bytes = pairOf(code >> 8, code & 0xFF);
        const QString decoded = AnsiCodec::decode(bytes);
        ASSERT_EQ(AnsiCodec::encode(decoded), bytes) << std::hex << code;
        ASSERT_EQ(AnsiCodec::byteLength(decoded), 2) << std::hex << code;
    }
}

// Random byte strings, weighted towards the bytes that need care. Cutting is checked at every length.
TEST(AnsiCodecRoundTrip, RandomByteStringsAndCuts)
{
    std::mt19937 random(932);
    const unsigned char awkward[] = {0x81, 0x82, 0x85, 0x87, 0x9F, 0xE0, 0xEA, 0xEB, 0xED, 0xEE,
                                     0xEF, 0xF0, 0xF9, 0xFA, 0xFC, 0x80, 0xA0, 0xA1, 0xDF, 0xFD,
                                     0xFF, 0x40, 0x5C, 0x7E, 0x7F, 0x3F, 0x00, 0x0D, 0x0A};
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> pick(0, int(sizeof awkward) - 1);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        const int n = length(random);
        for (int i = 0; i < n; ++i)
            bytes.append(char(random() % 2 ? awkward[pick(random)] : anyByte(random)));
        const QString decoded = AnsiCodec::decode(bytes);
        ASSERT_EQ(AnsiCodec::encode(decoded), bytes) << bytesText(bytes).toStdString();
        ASSERT_EQ(AnsiCodec::byteLength(decoded), bytes.size()) << bytesText(bytes).toStdString();
        for (int max = 0; max <= n; ++max) {
            const QByteArray cut = AnsiCodec::cutBytes(bytes, max);
            ASSERT_LE(cut.size(), max);
            ASSERT_TRUE(bytes.startsWith(cut));
            // Cutting keeps every character before the cut as it was.
            ASSERT_TRUE(decoded.startsWith(AnsiCodec::decode(cut)))
                << bytesText(bytes).toStdString() << " cut at " << max;
            ASSERT_EQ(cut, AnsiCodec::encode(AnsiCodec::cutText(decoded, max)))
                << bytesText(bytes).toStdString() << " cut at " << max;
        }
    }
}

TEST(AnsiCodecCut, BytesOnCharacterBoundaries)
{
    struct Case {
        const char* bytes;
        qsizetype max;
        const char* expected;
    };
    const Case cases[] = {
        {"41 42 43", 2, "41 42"},      {"41 42 43", 3, "41 42 43"},
        {"41 42 43", 10, "41 42 43"},  {"41 42 43", 0, ""},
        {"41 42 43", -1, ""},          {"82a0 82a2", 1, ""}, // never half a character
        {"82a0 82a2", 2, "82a0"},      {"82a0 82a2", 3, "82a0"},
        {"82a0 82a2", 4, "82a0 82a2"}, {"41 82a0", 2, "41"},
        {"41 835c 42", 2, "41"}, // trail byte 0x5C is not a character of its own
        {"41 835c 42", 3, "41 835c"},  {"b1 b2 b3", 2, "b1 b2"}, // half-width kana are one byte
        {"b1 82a0", 2, "b1"},          {"41 81", 2, "41 81"},    // a lead byte at the end is a raw byte
        {"85 82 a0", 1, "85"},                                   // two raw bytes are two characters
        {"85 82 a0", 2, "85 82"},      {"81 20 41", 1, "81"},
        {"f040 f9fc", 3, "f040"},      {"0d0a 82a0", 3, "0d0a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bytes) + " max " + std::to_string(c.max));
        EXPECT_EQ(AnsiCodec::cutBytes(hex(c.bytes), c.max), hex(c.expected));
    }
}

TEST(AnsiCodecCut, TextOnCharacterBoundaries)
{
    struct Case {
        std::u16string_view text;
        qsizetype max;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {u"ただいま", 5, u"ただ"},
        {u"ただいま", 8, u"ただいま"},
        {u"ただいま", 0, u""},
        {u"ただいま", -3, u""},
        {u"aソb", 2, u"a"},
        {u"aソb", 3, u"aソ"},
        {u"ｱｲｳ", 2, u"ｱｲ"},
        {u"a\U0001f600b", 2, u"a\U0001f600"}, // the emoji is one "?" byte and stays whole
        {u"a\U0001f600b", 1, u"a"},
        {u"\uf781\uf782あ", 3, u"\uf781\uf782"},
        {u"あ\u4e02", 3, u"あ\u4e02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max));
        EXPECT_EQ(AnsiCodec::cutText(text(c.text), c.max), text(c.expected));
    }
}

// Every code cross-checked with glibc's CP932: a code decodes to glibc's character exactly when glibc also
// writes that code for it; every other code decodes to raw bytes. Encoding agrees with glibc for every
// UTF-16 unit but glibc's own one-way additions, which are not CP932 codes.
TEST(AnsiCodecGlibc, AgreesWithGlibcCp932)
{
    Iconv toUtf16("UTF-16LE", "CP932");
    Iconv fromUtf16("CP932", "UTF-16LE");
    ASSERT_TRUE(toUtf16.ok() && fromUtf16.ok()) << "glibc has no CP932 converter";

    for (int b = 0; b < 256; ++b) {
        const QByteArray bytes(1, char(b));
        QByteArray unit;
        const QString expected =
            toUtf16.convert(bytes, &unit)
                ? QString::fromUtf16(reinterpret_cast<const char16_t*>(unit.data()), unit.size() / 2)
                : raw(unsigned(b));
        EXPECT_EQ(AnsiCodec::decode(bytes), expected) << b;
    }

    int secondCodes = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead <= 0xDF)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const QByteArray bytes = pairOf(lead, trail);
            const QString decoded = AnsiCodec::decode(bytes);
            QByteArray unit;
            if (!toUtf16.convert(bytes, &unit) || unit.size() != 2) {
                EXPECT_TRUE(decoded.startsWith(raw(unsigned(lead)))) << std::hex << lead << trail;
                continue;
            }
            const char16_t u = char16_t(uchar(unit[0]) | uchar(unit[1]) << 8);
            QByteArray glibcCode;
            ASSERT_TRUE(fromUtf16.convert(unit, &glibcCode));
            if (glibcCode == bytes) {
                EXPECT_EQ(decoded, QString(QChar(u))) << std::hex << lead << trail;
            } else {
                ++secondCodes;
                EXPECT_TRUE(decoded.startsWith(raw(unsigned(lead)))) << std::hex << lead << trail;
            }
        }
    }
    EXPECT_EQ(secondCodes, 398) << "CP932 has 398 codes for characters that have another code";

    const std::vector<char16_t> glibcOnly = {0x00A2, 0x00A3, 0x00A5, 0x00AC, 0x2014,
                                             0x2016, 0x203E, 0x2212, 0x301C};
    for (int u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const char16_t unit = char16_t(u);
        const QByteArray ours = AnsiCodec::encode(QString(QChar(unit)));
        if (unit >= AnsiCodec::RawByteBase + 0x80 && unit <= AnsiCodec::RawByteBase + 0xFF) {
            EXPECT_EQ(ours, QByteArray(1, char(unit - AnsiCodec::RawByteBase)));
            continue;
        }
        QByteArray glibcCode;
        if (!fromUtf16.convert(utf16le(unit), &glibcCode)) {
            EXPECT_EQ(ours, "?") << std::hex << u;
        } else if (std::find(glibcOnly.begin(), glibcOnly.end(), unit) != glibcOnly.end()) {
            EXPECT_EQ(ours, "?") << std::hex << u;
        } else {
            EXPECT_EQ(ours, glibcCode) << std::hex << u;
        }
    }
}

} // namespace
