// The converter beside glibc's iconv(3) on the same inputs: the rows where they differ are exactly the
// rows that docs/CONVERTER.md lists, and every other row gives the same bytes.
#include "ConvertSupport.h"

#include "support/TestEnv.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A row's name is also its key in the document's table, so it may hold only what documentedRows()
// matches: digits, a-z, A-F and hyphens. The blanks in the input group the bytes for reading;
// hex() drops them.
struct Row {
    const char* name;
    int mode;
    const char* in;
};

// The codes of a mode's input and output as iconv names them.
std::pair<const char*, const char*> iconvCodes(int mode)
{
    // Shift-JIS is named CP932 throughout because kanjiConv() decodes and encodes its bytes as
    // CP932.
    switch (mode) {
    case clsConvert::JisToSJisMode:
        return {"ISO-2022-JP", "CP932"};
    case clsConvert::JisToEucMode:
        return {"ISO-2022-JP", "EUC-JP"};
    case clsConvert::SJisToJisMode:
        return {"CP932", "ISO-2022-JP"};
    case clsConvert::SJisToEucMode:
        return {"CP932", "EUC-JP"};
    case clsConvert::EucToJisMode:
        return {"EUC-JP", "ISO-2022-JP"};
    // Takes EucToSJisMode, and also any number without a case above: a row with a new mode needs
    // its own case, or it is compared with the wrong pair of codes.
    default:
        return {"EUC-JP", "CP932"};
    }
}

// The number is the mode handed to KanjiConv. In the JIS rows 1B2442 switches to two-byte
// characters and 1B2842 back to ASCII. The same two kanji-and-kana characters run through the
// groups: 3021 2422 in JIS is B0A1 A4A2 in EUC-JP, each byte with its high bit set, and 889F 82A0
// in Shift-JIS.
const Row Rows[] = {
    // JIS read.
    {"jis-kanji", 1, "41 1B2442 3021 2422 1B2842 42"},
    {"jis-kanji-euc", 2, "41 1B2442 3021 2422 1B2842 42"},
    {"jis-1978", 1, "1B2440 3021 1B2842"},
    {"jis-roman", 1, "1B284A 41 5C 7E 1B2842"},
    {"jis-roman-euc", 2, "1B284A 41 5C 7E 1B2842"},
    {"jis-dropped-escapes", 1, "1B2842 41 1B2442 1B2442 3021 1B2842 1B2842"},
    {"jis-crlf-one-byte", 1, "41 0D0A 42"},
    {"jis-crlf-two-byte", 1, "1B2442 3021 0D0A 3021 1B2842"},
    {"jis-long-kanji-in", 1, "1B242842 3021 1B2842"},
    {"jis-nec-escapes", 1, "1B4B 3021 1B48"},
    {"jis-katakana-escape", 1, "1B2849 31 1B2842"},
    {"jis-so-si", 1, "0E 41 0F"},
    {"jis-8bit-one-byte", 1, "41 B1"},
    {"jis-8bit-one-byte-euc", 2, "41 B1"},
    {"jis-del-two-byte", 1, "1B2442 7F21 1B2842"},
    {"jis-wave-dash", 1, "1B2442 2141 2142 215D 2171 2172 224C 1B2842"},
    {"jis-row13", 1, "1B2442 2D21 1B2842"},
    {"jis-unassigned-cell", 1, "1B2442 222F 1B2842"},
    {"jis-end-in-pair", 1, "1B2442 30"},
    {"jis-stop", 1, "1B2442 9F21 1B2842"},
    // Shift-JIS written as JIS and EUC-JP.
    {"sjis-kanji", 4, "41 889F 82A0 0D0A 42"},
    {"sjis-kanji-euc", 5, "41 889F 82A0 0D0A 42"},
    {"sjis-ascii", 4, "5C 7E 20 7F"},
    {"sjis-katakana", 4, "B1 DE"},
    {"sjis-katakana-euc", 5, "B1 DE"},
    {"sjis-8160", 4, "8160"},
    {"sjis-8161", 4, "8161"},
    {"sjis-817C", 4, "817C"},
    {"sjis-8191", 4, "8191"},
    {"sjis-8192", 4, "8192"},
    {"sjis-81CA", 4, "81CA"},
    {"sjis-8160-euc", 5, "8160"},
    {"sjis-8161-euc", 5, "8161"},
    {"sjis-817C-euc", 5, "817C"},
    {"sjis-8191-euc", 5, "8191"},
    {"sjis-8192-euc", 5, "8192"},
    {"sjis-81CA-euc", 5, "81CA"},
    {"sjis-row13", 4, "8740"},
    {"sjis-nec-ibm", 4, "ED40 EEFC"},
    {"sjis-ibm", 4, "FA40 FB40 FC4B"},
    {"sjis-user-defined", 4, "F040 F9FC"},
    {"sjis-lead-at-end", 4, "41 88"},
    {"sjis-lead-before-blank", 4, "81 20"},
    {"sjis-outside-bytes", 4, "80 A0 FD"},
    // EUC-JP written as JIS and Shift-JIS.
    {"euc-kanji", 7, "41 B0A1 A4A2 0D0A 42"},
    {"euc-kanji-sjis", 8, "41 B0A1 A4A2 0D0A 42"},
    {"euc-katakana", 7, "8EB1 8EDE"},
    {"euc-katakana-sjis", 8, "8EB1 8EDE"},
    {"euc-wave-dash-sjis", 8, "A1C1 A1C2 A1DD A1F1 A1F2 A2CC"},
    {"euc-row13-sjis", 8, "ADA1"},
    {"euc-jisx0212", 7, "8FB0A1"},
    {"euc-jisx0212-sjis", 8, "8FB0A1"},
    {"euc-lead-at-end", 7, "41 B0"},
    {"euc-ss2-before-ascii", 7, "8E41"},
};

// The row names in the first column of docs/CONVERTER.md's table.
QStringList documentedRows()
{
    const QString text = QString::fromUtf8(readFileBytes(QStringLiteral(TALVESK_TEST_DATA "/../../docs/CONVERTER.md")));
    QStringList names;
    // Without the multiline option ^ would match only at the start of the document. The backticks
    // keep the table's heading and its separator line out of the names.
    const QRegularExpression row(QStringLiteral("^\\| `([a-z0-9A-F-]+)` \\|"),
                                 QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

// Compares two sets of names in both directions: a row that differs must be listed, and a listed
// row must differ. A listed name that no entry of Rows carries fails as well, since it never gets
// into the differing names.
TEST(ConvertIconv, DiffersExactlyWhereTheDocumentSays)
{
    const QStringList documented = documentedRows();
    // Stops here with one message, where an empty list would otherwise fail once for each
    // differing row.
    ASSERT_FALSE(documented.isEmpty()) << "docs/CONVERTER.md has no table of rows";
    QStringList differing;
    for (const Row& r : Rows) {
        const auto [from, to] = iconvCodes(r.mode);
        const QByteArray in = hex(r.in);
        const QByteArray ours = kanjiConv(in, r.mode);
        const std::optional<QByteArray> theirs = iconvBytes(from, to, in);
        // An input that iconv refuses leaves the optional empty, which equals no byte array, not
        // even an empty one. A refusal therefore counts as a difference and has to be listed.
        if (theirs == ours)
            continue;
        differing << QLatin1String(r.name);
        EXPECT_TRUE(documented.contains(QLatin1String(r.name)))
            << r.name << ": ours " << hexText(ours) << ", iconv "
            << (theirs ? hexText(*theirs) : std::string("refuses"));
    }
    for (const QString& name : documented)
        EXPECT_TRUE(differing.contains(name)) << qPrintable(name) << " is listed but gives iconv's bytes";
}

// Every character of JIS X 0208 (each cell that iconv reads as a character), in each code as iconv writes
// it, comes out of every mode as iconv converts it, but for the six CP932 codes whose rows are listed.
TEST(ConvertIconv, EveryJisX0208CharacterComesOutAsIconvHasIt)
{
    // Only the two checks that read CP932 are skipped for these codes; reading JIS and EUC-JP must
    // still produce them as iconv does.
    const QList<QByteArray> cp932Elsewhere = {hex("8160"), hex("8161"), hex("817C"),
                                              hex("8191"), hex("8192"), hex("81CA")};
    int characters = 0;
    // Both bytes run over the 94 values 0x21 to 0x7E, so 8836 cells are tried.
    for (int row = 0x21; row <= 0x7E; ++row) {
        for (int cell = 0x21; cell <= 0x7E; ++cell) {
            const QByteArray jis = hex("1B2442") + char(row) + char(cell) + hex("1B2842");
            const std::optional<QByteArray> sjis = iconvBytes("ISO-2022-JP", "CP932", jis);
            const std::optional<QByteArray> euc = iconvBytes("ISO-2022-JP", "EUC-JP", jis);
            // UTF-16LE tells whether the cell holds a character at all. Once it does, the
            // assertion below demands a CP932 and an EUC-JP form too, so a gap in either code
            // fails instead of being passed over.
            if (!iconvBytes("ISO-2022-JP", "UTF-16LE", jis))
                continue;
            ++characters;
            ASSERT_TRUE(sjis && euc) << hexText(jis);
            const std::string at = hexText(jis);
            EXPECT_EQ(hexText(kanjiConv(jis, 1)), hexText(*sjis)) << at;
            EXPECT_EQ(hexText(kanjiConv(jis, 2)), hexText(*euc)) << at;
            // The expected JIS bytes include both escapes, so the converter has to return to ASCII
            // at the end of its output, too.
            EXPECT_EQ(hexText(kanjiConv(*euc, 7)), hexText(jis)) << at;
            EXPECT_EQ(hexText(kanjiConv(*euc, 8)), hexText(*sjis)) << at;
            if (cp932Elsewhere.contains(*sjis))
                continue;
            EXPECT_EQ(hexText(kanjiConv(*sjis, 4)), hexText(jis)) << at;
            EXPECT_EQ(hexText(kanjiConv(*sjis, 5)), hexText(*euc)) << at;
        }
    }
    // Guards against an empty run: if iconv refused every cell, the loop would check nothing and
    // still pass.
    EXPECT_EQ(characters, 6879);
}
