// libFuzzer target: the text-code converter on libFuzzer's own buffer, read through a view of exactly its
// bytes. Every step and mode runs; widening at most doubles Shift-JIS and never lengthens EUC-JP, JIS
// writers end in one-byte mode, Shift-JIS through JIS and back is the same text, and well-formed Base64
// decodes as QByteArray::fromBase64 does.
#include "FuzzSupport.h"
#include "platform/AnsiCodec.h"
#include "receive/clsConvert.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A JIS writer's output ends in one-byte mode: no ESC $ B after the last return escape. Only for inputs
// without ESC, whose output holds no escapes but the writer's own.
bool endsInOneByteMode(const QByteArray& jis)
{
    const qsizetype in = jis.lastIndexOf("\x1B$B");
    return in < 0 || jis.lastIndexOf("\x1B(B") > in || jis.lastIndexOf("\x1B(J") > in;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView in(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool withoutEsc = !in.contains('\x1B');
    const clsConvert convert;
    QByteArray out;

    convert.HankakuKanaToZenkakuKana(out, in);
    check(out.size() <= 2 * in.size());
    convert.EUCHankakuKanaConvert(out, in);
    check(out.size() <= in.size());
    convert.JisToSJis(out, in);
    convert.JisToEuc(out, in);
    for (const bool keepKana : {false, true}) {
        convert.SjisToJis(out, in, keepKana);
        check(!withoutEsc || endsInOneByteMode(out));
        convert.EucToJis(out, in, keepKana);
        check(!withoutEsc || endsInOneByteMode(out));
    }
    QByteArray copy = in.toByteArray(), copied;
    convert.SjisToEucConvert(copied, copy);
    check(copied == copy);
    (void)convert.EucToSjisConvert(in);

    const QString text = AnsiCodec::decode(in.data(), in.size());
    for (int mode = 0; mode <= 9; ++mode)
        for (const int option : {0, 1})
            (void)convert.KanjiConv(text, mode, option);
    if (withoutEsc)
        check(convert.KanjiConv(convert.KanjiConv(text, clsConvert::SJisToJisMode, 1),
                                clsConvert::JisToSJisMode, 0) == text);

    // The input as a mail body: any text, and the input's bytes in well-formed Base64 lines.
    convert.Base64ToSJis(out, text);
    const QByteArray header = "Content-Transfer-Encoding: base64\r\n";
    QByteArray encoded = in.toByteArray().toBase64();
    for (qsizetype at = 76; at < encoded.size(); at += 78)
        encoded.insert(at, "\r\n");
    convert.Base64ToSJis(out, QString::fromLatin1(header + "\r\n" + encoded));
    check(out == header + "\r\n" + QByteArray::fromBase64(encoded));
    check(out.mid(header.size() + 2) == in);
    return 0;
}
