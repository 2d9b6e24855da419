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
    // ESC H) at the position, or 0; bytes past the end count as 0.
    static void JisKanjiIn(QByteArrayView bytes, qsizetype position, int& length);
    static void JisKanjiOut(QByteArrayView bytes, qsizetype position, int& length);
    // One JIS pair to its Shift-JIS pair and back, by the standard arithmetic; false (bytes unchanged)
    // when the result leaves the byte range.
    static bool JisToSJisCode(uchar& bytFirst, uchar& bytSecond);
    static bool SjisToJisCode(uchar& bytFirst, uchar& bytSecond);
    // The katakana codes 0xA1..0xDF and the EUC-JP pairs of their full-width forms, two bytes a code.
    static void MakeKanaTable(QByteArray& bytCodeTable, QByteArray& bytFullTable);

    template <typename OneByte, typename Pair>
    static void ReadJis(QByteArrayView in, OneByte oneByte, Pair pair);
};
