#pragma once
// The text-code converter of the received-message window's Tools menu: JIS (the 7-bit code of RFC 1468,
// also read with ESC $ @, ESC $ ( B, ESC K and ESC H), Shift-JIS and EUC-JP, the widening of half-width
// katakana, and Base64 mail bodies. It needs no window and keeps no state: a command makes an instance,
// calls KanjiConv once and drops it.
//
// The steps work on bytes: each reads exactly the bytes of its input view (nothing past its end) and sizes
// its output to the bytes it wrote. A pair whose arithmetic leaves the byte range ends the step quietly
// with the output written so far; the next step of a mode runs on that.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class clsConvert {
public:
    // Modes of KanjiConv, as the Tools menu passes them; any other mode converts nothing.
    static constexpr int JisToSJisMode = 1;
    static constexpr int JisToEucMode = 2;
    static constexpr int SJisToJisMode = 4;
    static constexpr int SJisToEucMode = 5;
    static constexpr int EucToJisMode = 7;
    static constexpr int EucToSJisMode = 8;
    static constexpr int Base64ToSJisMode = 9;

    // A Base64 mail body (a text that holds "Content-Transfer-Encoding" and "Base64", either in any letter
    // case) to the CP932 bytes of its header lines, one CR LF, and the decoded body; any other text to its
    // own CP932 bytes.
    void Base64ToSJis(QByteArray& bytConvertStrings, const QString& strRecord) const;
    // EUC-JP half-width katakana (SS2 and a byte 0xA1..0xDF) to their full-width characters; never longer.
    void EUCHankakuKanaConvert(QByteArray& bytConverted, QByteArrayView bytConvertStrings) const;
    // EUC-JP to JIS; booHankakuKana keeps half-width katakana as 8-bit bytes and leaves two-byte mode with
    // ESC ( J instead of widening them and leaving with ESC ( B.
    void EucToJis(QByteArray& bytConverted, QByteArrayView bytConvertStrings, bool booHankakuKana) const;
    // EUC-JP to text, half-width katakana widened one by one (sound marks stay separate). No caller.
    QString EucToSjisConvert(QByteArrayView bytConvertStrings) const;
    // Shift-JIS half-width katakana to full-width, voiced and semi-voiced pairs merged where JIS X 0208 has
    // the character; at most twice as long.
    void HankakuKanaToZenkakuKana(QByteArray& bytZenkakuKana, QByteArrayView bytHankakuKana) const;
    // JIS to EUC-JP and to Shift-JIS.
    void JisToEuc(QByteArray& bytConverted, QByteArrayView bytConvertStrings) const;
    void JisToSJis(QByteArray& bytConverted, QByteArrayView bytConvertStrings) const;
    // The entry point: the text as CP932 bytes through the steps of the mode and back to text. intOption 0
    // widens half-width katakana where JIS is written. Modes other than those above give one NUL.
    QString KanjiConv(const QString& strConvertStrings, int intConversionMode, int intOption) const;
    // Shift-JIS to EUC-JP, half-width katakana kept: for a text without ESC the bytes of mode 5 with
    // intOption 1. The result replaces bytConvertStrings and is copied into bytConverted. No caller.
    void SjisToEucConvert(QByteArray& bytConverted, QByteArray& bytConvertStrings) const;
    // Shift-JIS to JIS; booHankakuKana as for EucToJis.
    void SjisToJis(QByteArray& bytConverted, QByteArrayView bytConvertStrings, bool booHankakuKana) const;

private:
    // Length of the kanji-in (ESC $ B, ESC $ @, ESC $ ( B, ESC K) or kanji-out escape (ESC ( B, ESC ( J,
    // ESC H) at the position, or 0; bytes past the end count as 0. Defined here, like the pair arithmetic,
    // so that the steps' loops fold them in.
    static void JisKanjiIn(QByteArrayView bytes, qsizetype position, int& length)
    {
        const auto at = [&](qsizetype k) { return position + k < bytes.size() ? uchar(bytes[position + k]) : 0; };
        length = 0;
        if (at(0) != 0x1B)
            return;
        if (at(1) == 0x4B)
            length = 2;
        else if (at(1) == 0x24 && (at(2) == 0x42 || at(2) == 0x40))
            length = 3;
        else if (at(1) == 0x24 && at(2) == 0x28 && at(3) == 0x42)
            length = 4;
    }
    static void JisKanjiOut(QByteArrayView bytes, qsizetype position, int& length)
    {
        const auto at = [&](qsizetype k) { return position + k < bytes.size() ? uchar(bytes[position + k]) : 0; };
        length = 0;
        if (at(0) != 0x1B)
            return;
        if (at(1) == 0x48)
            length = 2;
        else if (at(1) == 0x28 && (at(2) == 0x42 || at(2) == 0x4A))
            length = 3;
    }
    // One JIS pair to its Shift-JIS pair and back, by the standard arithmetic; false (bytes unchanged)
    // when the result leaves the byte range.
    static bool JisToSJisCode(uchar& bytFirst, uchar& bytSecond)
    {
        // Without branches: odd and even rows alternate unpredictably in a Japanese text.
        const int j1 = bytFirst, j2 = bytSecond;
        const int odd = j1 & 1;
        const int s2 = j2 + 0x7E - odd * (0x5F - (j2 >= 0x60 ? 1 : 0)); // odd: j2 + 0x1F, one more from 0x60
        const int s1 = ((j1 + 1) >> 1) + 0x70 + (j1 > 0x5E ? 0x40 : 0);
        if ((s1 | s2) > 0xFF)
            return false;
        bytFirst = uchar(s1);
        bytSecond = uchar(s2);
        return true;
    }
    static bool SjisToJisCode(uchar& bytFirst, uchar& bytSecond)
    {
        int s1 = bytFirst, s2 = bytSecond;
        if (s1 > 0x9F)
            s1 -= 0x40;
        int j1 = (s1 - 0x81) * 2 + 0x21;
        if (s2 > 0x7E)
            --s2;
        int j2;
        if (s2 > 0x9D) {
            j2 = s2 - 0x7D;
            ++j1;
        } else {
            j2 = s2 - 0x1F;
        }
        if (j1 < 0 || j1 > 0xFF || j2 < 0 || j2 > 0xFF)
            return false;
        bytFirst = uchar(j1);
        bytSecond = uchar(j2);
        return true;
    }
    // The katakana codes 0xA1..0xDF and the EUC-JP pairs of their full-width forms, two bytes a code.
    static void MakeKanaTable(QByteArray& bytCodeTable, QByteArray& bytFullTable);

    // EucToJis; zeroAfterLastLead false writes a lead byte at the end of the input alone.
    void WriteEucAsJis(QByteArray& bytConverted, QByteArrayView bytConvertStrings, bool booHankakuKana,
                       bool zeroAfterLastLead) const;

    // The JIS reader of JisToSJis and JisToEuc: run() converts the one-byte characters up to an ESC and
    // pairs() the whole pairs of a two-byte run, each giving the bytes it took (pairs() -1 to stop);
    // oneByte() and pair() convert the rest.
    template <typename Run, typename Pairs, typename OneByte, typename Pair>
    static void ReadJis(QByteArrayView in, Run run, Pairs pairs, OneByte oneByte, Pair pair);
};
