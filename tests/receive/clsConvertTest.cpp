/*
 * Drives clsConvert with byte strings and compares the results as hex text. expectCases runs
 * tables of hex input and output through kanjiConv, which converts the bytes as CP932 text and
 * encodes the result again, so a case also needs its bytes to survive that codec. The katakana
 * tests call the widening methods on bytes directly and take their expected values from Unicode
 * through fullWidth and, for EUC-JP, from iconv as well. The round trips walk whole code ranges,
 * and the last tests cover the Base64 decoder and the plain conversions between Shift-JIS and
 * EUC-JP.
 */
#include "ConvertSupport.h"

#include <gtest/gtest.h>

namespace {

// A table row. in and out are hex with blanks wherever they help to see pairs and escapes, since
// hex() drops them.
struct ByteCase {
    const char* what;
    int mode;
    int option;
    const char* in;
    const char* out;
};

// EXPECT lets the rows after a failing one still run. Labels repeat between modes, as "empty"
// does, so mode and option go into the message too.
void expectCases(std::initializer_list<ByteCase> cases)
{
    for (const ByteCase& c : cases)
        EXPECT_EQ(hexText(kanjiConv(hex(c.in), c.mode, c.option)), hexText(hex(c.out)))
            << c.what << " (mode " << c.mode << ", option " << c.option << ")";
}

// The full-width form of a half-width katakana, or of a katakana and a sound mark where JIS X 0208 has
// one character for both: Unicode's compatibility forms, the marks as the spacing ゛ and ゜.
QString fullWidth(const QString& halfWidth)
{
    // NFKC turns a half-width mark into a combining one and joins it to its letter where Unicode
    // has the pair: ｶﾞ becomes the single ガ, while ｱﾞ stays two characters.
    const QString composed = halfWidth.normalized(QString::NormalizationForm_KC);
    // Unicode also joins ﾜﾞ into ヷ, which CP932 lacks; the check relies on encode writing '?' for
    // it. As '?' is 0x3F and trail bytes start at 0x40, it cannot come from inside a two-byte
    // character. The size test keeps a lone mark out, because its normal form is one combining
    // character.
    if (halfWidth.size() == 2 && composed.size() == 1 && !AnsiCodec::encode(composed).contains('?'))
        return composed;
    // Normalizing one character at a time joins nothing. The marks are mapped by hand because NFKC
    // would give the combining U+3099 and U+309A instead of the spacing forms.
    QString forms;
    for (const QChar c : halfWidth)
        forms += c == u'ﾞ'   ? QStringLiteral("゛")
                 : c == u'ﾟ' ? QStringLiteral("゜")
                             : QString(c).normalized(QString::NormalizationForm_KC);
    return forms;
}

} // namespace

// The expected Shift-JIS pairs follow this arithmetic: the lead is 0x81 plus half the first byte's
// distance from 0x21, with 0x40 more above 0x9F; the trail adds 0x7E to the second byte after an
// even first byte, or 0x1F after an odd one, and one more from 0x60 up. So 30 21 gives 0x81 + 7 =
// 0x88 and 0x21 + 0x7E = 0x9F.
TEST(clsConvert, ReadsJis)
{
    const int toSJis = clsConvert::JisToSJisMode, toEuc = clsConvert::JisToEucMode;
    // A byte left without a partner is paired with zero: 30 becomes 88 7E. Conversion ends,
    // keeping what it has written, where a result would pass 0xFF: 21 DF still gives 0xDF + 0x1F +
    // 1 = 0xFF, but 21 E0 would need 0x100, and so would the lead for a first byte of 0x9F.
    expectCases({
        {"ESC $ B .. ESC ( B", toSJis, 0, "1B2442 3021 1B2842", "889F"},
        {"ESC $ B .. ESC ( B", toEuc, 0, "1B2442 3021 1B2842", "B0A1"},
        {"ESC $ @ .. ESC ( J", toSJis, 0, "1B2440 3021 1B284A 41", "889F 41"},
        {"ESC $ ( B", toSJis, 0, "1B242842 3021 1B2842", "889F"},
        {"ESC K .. ESC H", toSJis, 0, "1B4B 3021 1B48", "889F"},
        {"ESC K .. ESC H", toEuc, 0, "1B4B 3021 1B48 41", "B0A1 41"},
        {"no escape: unchanged, CR LF kept", toSJis, 0, "41 0D0A 82A0 B1 0D0A", "41 0D0A 82A0 B1 0D0A"},
        {"kanji-out in one-byte mode is dropped", toSJis, 0, "41 1B2842 42", "41 42"},
        {"kanji-in in two-byte mode is dropped", toSJis, 0, "1B2442 3021 1B2442 3021 1B2842", "889F 889F"},
        {"escape right after a dropped one", toSJis, 0, "1B2842 1B2442 3021", "889F"},
        {"doubled kanji-out after a run", toSJis, 0, "1B2442 3021 1B2842 1B284A 41", "889F 41"},
        {"escape ending the input", toSJis, 0, "41 1B2442", "41"},
        {"escape cut by the end of the input", toSJis, 0, "41 1B24", "41 1B24"},
        {"ESC ( I is no escape", toSJis, 0, "1B2849 31", "1B2849 31"},
        {"ESC ( I is no escape", toEuc, 0, "1B2849 31", "1B2849 31"},
        {"ESC ( I in two-byte mode: ESC alone, then pairs", toSJis, 0, "1B2442 1B2849 3121", "1B 84C7 8940"},
        {"SO and SI in one-byte mode", toSJis, 0, "0E 41 0F", "0E 41 0F"},
        {"SO and SI in two-byte mode stay control bytes", toEuc, 0, "1B2442 0E 3021 0F 1B2842", "0E B0A1 0F"},
        {"8-bit bytes in one-byte mode", toSJis, 0, "B1 DE E0", "B1 DE E0"},
        {"8-bit katakana in one-byte mode get SS2", toEuc, 0, "A1 B1 DF", "8EA1 8EB1 8EDF"},
        {"0xA0 and bytes above 0xDF get no SS2", toEuc, 0, "A0 E0 FF", "A0 E0 FF"},
        {"8-bit pair in two-byte mode", toEuc, 0, "1B2442 B0A1", "B0A1"},
        {"DEL in a two-byte run", toSJis, 0, "1B2442 7F21 307F", "F040 88FD"},
        {"CR LF in two-byte mode, mode kept", toSJis, 0, "1B2442 3021 0D0A 3021 1B2842", "889F 0D0A 889F"},
        {"CR LF in two-byte mode, mode kept", toEuc, 0, "1B2442 3021 0D0A 3021", "B0A1 0D0A B0A1"},
        {"a control byte at a pair's start", toSJis, 0, "1B2442 00 3021", "00 889F"},
        {"a control byte as the second byte", toSJis, 0, "1B2442 30 0D0A", "887E 0D0A"},
        {"a control byte as the second byte", toEuc, 0, "1B2442 30 0D", "B080 0D"},
        {"a byte left at the end (even)", toSJis, 0, "1B2442 30", "887E"},
        {"a byte left at the end (odd)", toSJis, 0, "1B2442 31", "891F"},
        {"a byte left at the end", toEuc, 0, "1B2442 30", "B080"},
        {"stop: first byte 0x9F", toSJis, 0, "41 1B2442 3021 9F21 3021 1B2842 42", "41 889F"},
        {"stop: first byte 0xB0", toSJis, 0, "1B2442 B0A1", ""},
        {"odd first byte, second 0xDF", toSJis, 0, "1B2442 21DF", "81FF"},
        {"stop: odd first byte, second 0xE0", toSJis, 0, "1B2442 21E0", ""},
        {"even first byte, second 0x81", toSJis, 0, "1B2442 2281", "81FF"},
        {"stop: even first byte, second 0x82", toSJis, 0, "1B2442 3021 2282", "889F"},
        {"a stop at the end of the input", toSJis, 0, "1B2442 A0", ""},
        {"empty", toSJis, 0, "", ""},
        {"empty", toEuc, 0, "", ""},
    });
}

// The option decides two things at once: with 0 half-width katakana are widened and two-byte runs
// close with ESC ( B, with 1 the katakana stay single bytes and runs close with ESC ( J.
TEST(clsConvert, WritesJis)
{
    const int fromSJis = clsConvert::SJisToJisMode, sjisToEuc = clsConvert::SJisToEucMode;
    const int fromEuc = clsConvert::EucToJisMode, eucToSJis = clsConvert::EucToSJisMode;
    // Escapes appear only where the width changes. A widened ｱ is 25 22 and stays inside the run
    // of kanji; a kept one is a single byte and needs an escape before and after it. A lead byte
    // at the end depends on the source code: Shift-JIS 88 is copied as it stands, EUC B0 is paired
    // with zero and gives 30 00.
    expectCases({
        {"kanji, widened katakana leave with ESC ( B", fromSJis, 0, "889F", "1B2442 3021 1B2842"},
        {"kanji, kept katakana leave with ESC ( J", fromSJis, 1, "889F", "1B2442 3021 1B284A"},
        {"ｶﾞ widened", fromSJis, 0, "B6DE", "1B2442 252C 1B2842"},
        {"ｶﾞ kept", fromSJis, 1, "B6DE", "B6DE"},
        {"ｱ widened between kanji", fromSJis, 0, "889F B1 889F", "1B2442 3021 2522 3021 1B2842"},
        {"ｱ kept between kanji", fromSJis, 1, "889F B1 889F", "1B2442 3021 1B284A B1 1B2442 3021 1B284A"},
        {"CR LF stands in one-byte mode", fromSJis, 0, "41 889F 0D0A 889F",
         "41 1B2442 3021 1B2842 0D0A 1B2442 3021 1B2842"},
        {"ending in one-byte mode: no escape", fromSJis, 0, "889F 41", "1B2442 3021 1B2842 41"},
        {"a lead byte at the end", fromSJis, 0, "889F 88", "1B2442 3021 1B2842 88"},
        {"a lead byte before a blank", fromSJis, 0, "81 20", "81 20"},
        {"a lead byte before DEL", fromSJis, 0, "81 7F", "81 7F"},
        {"a lead byte before CR LF", fromSJis, 1, "889F 81 0D0A", "1B2442 3021 1B284A 81 0D0A"},
        {"bytes outside both ranges", fromSJis, 0, "80 A0 FD FE FF", "80 A0 FD FE FF"},
        {"a trail byte 0xA1..0xDF is no katakana", fromSJis, 0, "88B1", "1B2442 3033 1B2842"},
        {"user-defined 0xF040 gives a first byte above 0x7E", fromSJis, 0, "F040", "1B2442 7F21 1B2842"},
        {"NEC row 13", fromSJis, 0, "8740", "1B2442 2D21 1B2842"},
        {"empty", fromSJis, 0, "", ""},
        {"kanji", sjisToEuc, 0, "889F", "B0A1"},
        {"ｶﾞ widened", sjisToEuc, 0, "B6DE", "A5AC"},
        {"ｶﾞ kept", sjisToEuc, 1, "B6DE", "8EB6 8EDE"},
        {"CR LF", sjisToEuc, 0, "889F 0D0A 41", "B0A1 0D0A 41"},
        {"empty", sjisToEuc, 0, "", ""},
        {"kanji", fromEuc, 0, "B0A1", "1B2442 3021 1B2842"},
        {"kanji, kept katakana", fromEuc, 1, "B0A1", "1B2442 3021 1B284A"},
        {"ｱ widened", fromEuc, 0, "8EB1", "1B2442 2522 1B2842"},
        {"ｱ kept: SS2 dropped", fromEuc, 1, "8EB1", "B1"},
        {"ｳﾞ widens to ヴ", fromEuc, 0, "8EB3 8EDE", "1B2442 2574 1B2842"},
        {"SS2 before a byte that is no katakana", fromEuc, 0, "8E41", "41"},
        {"SS2 at the end", fromEuc, 0, "41 8E", "41"},
        {"SS2 at the end, kept", fromEuc, 1, "41 8E", "41"},
        {"a lead byte at the end goes with a zero byte", fromEuc, 0, "41 B0", "41 1B2442 3000 1B2842"},
        {"SS3: a one-byte character, then pairs", fromEuc, 0, "8F B0A1", "8F 1B2442 3021 1B2842"},
        {"bytes outside the ranges", fromEuc, 0, "80 A0 FF 0D0A", "80 A0 FF 0D0A"},
        {"CR LF stands in one-byte mode", fromEuc, 0, "B0A1 0D0A B0A1", "1B2442 3021 1B2842 0D0A 1B2442 3021 1B2842"},
        {"empty", fromEuc, 0, "", ""},
        {"kanji", eucToSJis, 0, "B0A1", "889F"},
        {"ｶﾞ widened", eucToSJis, 0, "8EB6 8EDE", "834B"},
        {"ｱ kept", eucToSJis, 1, "8EB1", "B1"},
        {"empty", eucToSJis, 0, "", ""},
        {"a lead byte at the end: its zero byte writes no NUL", eucToSJis, 0, "41 B0", "41 887E"},
        {"a lead byte at the end, kept katakana", eucToSJis, 1, "41 B0", "41 887E"},
        {"a NUL after a lead byte stays", eucToSJis, 0, "41 B0 00", "41 887E 00"},
    });
}

// A mode without a conversion yields a text of exactly one NUL, even for empty input, so an empty
// result does not mark an unknown mode.
TEST(clsConvert, ModesWithoutStepsGiveOneNul)
{
    for (const int mode : {0, 3, 6, 10, -1, 32767})
        for (const char* in : {"", "41 889F"})
            EXPECT_EQ(hexText(kanjiConv(hex(in), mode)), "00") << mode;
}

TEST(clsConvert, WidensEveryShiftJisKatakanaAndSoundMark)
{
    const clsConvert convert;
    auto widen = [&](const QByteArray& in) {
        QByteArray out;
        convert.HankakuKanaToZenkakuKana(out, in);
        return out;
    };
    // The 63 codes include the two marks themselves, so a mark followed by a mark is covered as
    // well.
    for (int k = 0xA1; k <= 0xDF; ++k) {
        const QByteArray kana(1, char(k));
        const QString text = AnsiCodec::decode(kana);
        // Alone, at the end of the input, before another byte and before each mark.
        EXPECT_EQ(hexText(widen(kana)), hexText(AnsiCodec::encode(fullWidth(text)))) << k;
        // Looking ahead for a mark must not swallow a byte that is none.
        EXPECT_EQ(hexText(widen(kana + "A")), hexText(AnsiCodec::encode(fullWidth(text)) + "A")) << k;
        for (const char mark : {char(0xDE), char(0xDF)}) {
            const QString pair = text + AnsiCodec::decode(QByteArray(1, mark));
            // The pair gives two bytes where both join, four where they do not: B6 DE becomes 83
            // 4B, B1 DE becomes 83 41 81 4A.
            EXPECT_EQ(hexText(widen(kana + mark)), hexText(AnsiCodec::encode(fullWidth(pair)))) << k;
        }
    }
    // Katakana values inside a two-byte character must stay: in B6 88 DE the last byte belongs to
    // the kanji, so ｶ widens alone to 83 4A and is not joined with a sound mark.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"B6DE", "834B"},         {"CADF", "8370"},        {"B3DE", "8394"},      {"B1DE", "8341 814A"},
        {"B6DF", "834A 814B"},    {"DE", "814A"},          {"DEDE", "814A 814A"}, {"DFDF", "814B 814B"},
        {"41 B1", "41 8341"},     {"A0 889F", "A0 889F"},  {"88B1 83DE", "88B1 83DE"},
        {"B6 88DE", "834A 88DE"}, {"41 0D0A", "41 0D0A"},  {"88", "88"},          {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexText(widen(hex(c.in))), hexText(hex(c.out))) << c.in;
}

TEST(clsConvert, WidensEveryEucKatakanaAndSoundMark)
{
    const clsConvert convert;
    auto widen = [&](const QByteArray& in) {
        QByteArray out;
        convert.EUCHankakuKanaConvert(out, in);
        return out;
    };
    auto euc = [](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        // The fallback text equals no widened result, so a refusal by iconv fails the comparison
        // instead of passing unnoticed.
        return iconvBytes("UTF-8", "EUC-JP", utf8).value_or("iconv refused");
    };
    for (int k = 0xA1; k <= 0xDF; ++k) {
        // EUC-JP writes a half-width katakana as SS2 (0x8E) and the same byte that Shift-JIS uses
        // alone, so k serves both for the input and for the lookup through AnsiCodec.
        const QByteArray kana = QByteArray("\x8E") + char(k);
        const QString text = AnsiCodec::decode(QByteArray(1, char(k)));
        EXPECT_EQ(hexText(widen(kana)), hexText(euc(fullWidth(text)))) << k;
        EXPECT_EQ(hexText(widen(kana + "A")), hexText(euc(fullWidth(text)) + "A")) << k;
        for (const char mark : {char(0xDE), char(0xDF)}) {
            const QString pair = text + AnsiCodec::decode(QByteArray(1, mark));
            // The mark carries an SS2 of its own; without it the two are not joined.
            EXPECT_EQ(hexText(widen(kana + '\x8E' + mark)), hexText(euc(fullWidth(pair)))) << k;
        }
    }
    // Here SS2 is kept where no katakana byte follows it, as in 8E 41 or at the end, whereas
    // EucToJisMode drops it there.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"8EB6 8EDE", "A5AC"},
        {"8ECA 8EDF", "A5D1"},
        {"8EB3 8EDE", "A5F4"},
        {"8EB1 8EDE", "A5A2 A1AB"},
        {"8EDE 8EDE", "A1AB A1AB"},
        {"8EB1", "A5A2"},
        {"8EB6 DE", "A5AB DE"}, // a mark without SS2 is an EUC byte like any other
        {"B0A1", "B0A1"},
        {"A0 8EA0", "A0 8EA0"},
        {"8E41 8EE0", "8E41 8EE0"},
        {"41 8E", "41 8E"},
        {"8EB6 8E", "A5AB 8E"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexText(widen(hex(c.in))), hexText(hex(c.out))) << c.in;
}

// Runs through all 94 × 94 cells, assigned or not. Each step also passes through CP932 text, so a
// codec that replaced one cell by another would fail here too.
TEST(clsConvert, EveryJisCellRoundTripsThroughShiftJisAndEuc)
{
    for (int row = 0x21; row <= 0x7E; ++row) {
        for (int cell = 0x21; cell <= 0x7E; ++cell) {
            const QByteArray jis = hex("1B2442") + char(row) + char(cell) + hex("1B2842");
            const QByteArray sjis = kanjiConv(jis, clsConvert::JisToSJisMode);
            // ASSERT ends the test at the first bad cell; thousands of further messages would say
            // the same.
            ASSERT_EQ(sjis.size(), 2) << row << ' ' << cell;
            const QByteArray euc = kanjiConv(sjis, clsConvert::SJisToEucMode);
            // EUC-JP is the JIS pair with the high bit set in both bytes: 30 21 becomes B0 A1.
            ASSERT_EQ(hexText(euc), hexText(QByteArray() + char(row | 0x80) + char(cell | 0x80)));
            ASSERT_EQ(hexText(kanjiConv(euc, clsConvert::EucToJisMode)), hexText(jis));
        }
    }
}

TEST(clsConvert, EveryShiftJisPairRoundTripsThroughJis)
{
    // Leads run from 0x81 to 0x9F and from 0xE0 to 0xFC; the gap holds the half-width katakana.
    // Leads from 0xF0 up give first JIS bytes above 0x7E, at most 0x98, which stays below the 0x9F
    // where reading JIS stops.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const QByteArray sjis = QByteArray() + char(lead) + char(trail);
            for (const int option : {0, 1}) {
                const QByteArray jis = kanjiConv(sjis, clsConvert::SJisToJisMode, option);
                // Three bytes of escape, the pair and three bytes to leave it. The option changes
                // only the last byte of the closing escape, so the size is 8 for both.
                ASSERT_EQ(jis.size(), 8) << lead << ' ' << trail;
                ASSERT_TRUE(jis.startsWith(hex("1B2442")));
                ASSERT_EQ(hexText(kanjiConv(jis, clsConvert::JisToSJisMode)), hexText(sjis));
            }
        }
    }
}

TEST(clsConvert, DecodesBase64Bodies)
{
    const QString cte = QStringLiteral("Content-Transfer-Encoding: Base64\r\n");
    // The decoder needs the field name and the word Base64 somewhere in the text, in any ASCII
    // letter case and not necessarily on one line. It keeps the header, writes an empty line and
    // decodes what follows. "=" counts as zero bits and shortens only the group it ends: Q=JD
    // gives 40 02 43, while QQ==QUJD gives A and then ABC. Symbols that fill no group of four are
    // dropped.
    const struct {
        const char* what;
        QString in;
        QByteArray out;
    } cases[] = {
        {"no field", QStringLiteral("Base64\r\n\r\nQUJD"), "Base64\r\n\r\nQUJD"},
        {"no Base64", QStringLiteral("Content-Transfer-Encoding: 7bit\r\n\r\nQUJD"),
         "Content-Transfer-Encoding: 7bit\r\n\r\nQUJD"},
        {"the hiragana twice", cte + QStringLiteral("\r\ngqCCoA=="), cte.toLatin1() + "\r\n" + hex("82A0 82A0")},
        {"a group of four", cte + QStringLiteral("\r\nQUJD"), cte.toLatin1() + "\r\nABC"},
        {"one pad", cte + QStringLiteral("\r\nQUI="), cte.toLatin1() + "\r\nAB"},
        {"two pads", cte + QStringLiteral("\r\nQQ=="), cte.toLatin1() + "\r\nA"},
        {"symbols left over", cte + QStringLiteral("\r\nQUJDRA"), cte.toLatin1() + "\r\nABC"},
        {"broken lines", cte + QStringLiteral("\r\nQU\r\nJD\r\nRA==\r\n"), cte.toLatin1() + "\r\nABCD"},
        {"blanks and foreign characters", cte + QStringLiteral("\r\n Q U*J-D あ\t"), cte.toLatin1() + "\r\nABC"},
        {"a boundary line's symbols count", cte + QStringLiteral("\r\nQUJD\r\n--QUJD--"),
         cte.toLatin1() + "\r\nABCABC"},
        {"\"=\" inside", cte + QStringLiteral("\r\nQQ==QUJD"), cte.toLatin1() + "\r\nAABC"},
        {"\"=\" early in a group", cte + QStringLiteral("\r\nQ=JD"), cte.toLatin1() + "\r\n" + hex("400243")},
        {"any letter case", QStringLiteral("content-transfer-encoding: BASE64\r\n\r\nQUJD"),
         "content-transfer-encoding: BASE64\r\n\r\nABC"},
        {"field met in any letter case", QStringLiteral("X: base64\r\nCONTENT-transfer-ENCODING: x\r\n\r\nQUJD"),
         "X: base64\r\nCONTENT-transfer-ENCODING: x\r\n\r\nABC"},
        {"letters beyond ASCII do not fold", QStringLiteral("Content-Transfer-Encoding: Baſe64\r\n\r\nQUJD"),
         AnsiCodec::encode(QStringLiteral("Content-Transfer-Encoding: Baſe64\r\n\r\nQUJD"))},
        {"empty lines before the field stay", QStringLiteral("A\r\n\r\nB\r\n") + cte + QStringLiteral("\r\nQUJD"),
         "A\r\n\r\nB\r\n" + cte.toLatin1() + "\r\nABC"},
        {"no empty line: the last line is the body", cte + QStringLiteral("X: y\r\nQUJD"),
         cte.toLatin1() + "X: y\r\n\r\nABC"},
        {"no empty line, ending in CR LF: no body", cte + QStringLiteral("QUJD\r\n"),
         cte.toLatin1() + "QUJD\r\n\r\n"},
        {"ending right after the header", cte, cte.toLatin1() + "\r\n"},
        {"only blanks after the header", cte + QStringLiteral("   "), cte.toLatin1() + "\r\n"},
        {"no complete group", cte + QStringLiteral("\r\nQUJ"), cte.toLatin1() + "\r\n"},
        {"a header in CP932, a body that forms no CP932 text",
         QStringLiteral("件名: テスト\r\n") + cte + QStringLiteral("\r\ngP+g"),
         AnsiCodec::encode(QStringLiteral("件名: テスト\r\n") + cte + QStringLiteral("\r\n")) + hex("80FFA0")},
        {"empty", QString(), QByteArray()},
    };
    const clsConvert convert;
    for (const auto& c : cases) {
        // Old content shows that the result replaces what the array held and is not appended to
        // it.
        QByteArray bytes = "old";
        convert.Base64ToSJis(bytes, c.in);
        EXPECT_EQ(hexText(bytes), hexText(c.out)) << c.what;
        // Mode 9 hands the text itself to the decoder, and its bytes come back as they were.
        EXPECT_EQ(hexText(AnsiCodec::encode(convert.KanjiConv(c.in, clsConvert::Base64ToSJisMode, 0))),
                  hexText(c.out))
            << c.what;
    }
}

TEST(clsConvert, PlainConversionsWithoutCaller)
{
    const clsConvert convert;
    // Shift-JIS to EUC-JP keeps half-width katakana: the bytes of mode 5 with the option on.
    for (const char* in : {"", "41 889F 0D0A", "B1 DE A0 A1 DF E0", "80 FD FF", "88", "81 20 887F", "8740 F040"}) {
        QByteArray bytes = hex(in), copy;
        // Both arguments hold the converted bytes afterwards: the source array is overwritten, so
        // a caller that still needs it must copy it first.
        convert.SjisToEucConvert(copy, bytes);
        EXPECT_EQ(hexText(bytes), hexText(kanjiConv(hex(in), clsConvert::SJisToEucMode, 1))) << in;
        EXPECT_EQ(copy, bytes);
    }
    // Unlike EucToSJisMode, this one widens each katakana alone, so 8EB6 8EDE gives カ゛ and not ガ.
    // A lead byte at the end is passed on as it is: B0 reads as ｰ in Shift-JIS, where the mode
    // would give 88 7E.
    const struct {
        const char* in;
        QString out;
    } cases[] = {
        {"41 B0A1 8EB6 8EDE 0D0A", QStringLiteral("A亜カ゛\r\n")},
        {"8EB1 8EDF", QStringLiteral("ア゜")},
        {"A5AC", QStringLiteral("ガ")},
        {"8E41", AnsiCodec::decode(hex("8E41"))},
        {"41 B0", QStringLiteral("Aｰ")},
        {"", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert.EucToSjisConvert(hex(c.in)), c.out) << c.in;
}
