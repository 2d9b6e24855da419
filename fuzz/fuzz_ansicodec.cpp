// libFuzzer target: the CP932 codec. Bytes survive decode and encode unchanged, a cut is the longest
// prefix on a character boundary, and text read from bytes encodes and decodes to itself.
#include "FuzzSupport.h"
#include "platform/AnsiCodec.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = AnsiCodec::decode(bytes);
    check(AnsiCodec::decode(bytes.constData(), bytes.size()) == text);
    check(AnsiCodec::encode(text) == bytes);
    check(AnsiCodec::byteLength(text) == bytes.size());
    check(AnsiCodec::decode(AnsiCodec::encode(text)) == text);

    // Every cut length of short inputs, a few of longer ones.
    const qsizetype step = bytes.size() <= 64 ? 1 : bytes.size() / 16 + 1;
    for (qsizetype n = -1; n <= bytes.size() + 1; n += step) {
        const QByteArray cut = AnsiCodec::cutBytes(bytes, n);
        const qsizetype bound = qBound<qsizetype>(0, n, bytes.size());
        check(cut.size() <= bound);
        // Characters are at most two bytes long, so the longest cut misses at most one byte.
        check(cut.size() >= bound - 1);
        check(bytes.startsWith(cut));
        // A boundary of decode: the cut's text is a prefix of the whole text.
        check(text.startsWith(AnsiCodec::decode(cut)));

        const QString cutText = AnsiCodec::cutText(text, n);
        check(text.startsWith(cutText));
        check(AnsiCodec::byteLength(cutText) <= bound);
    }

    // The input read as UTF-16 text: encode gives bytes whose text encodes to the same bytes again.
    const QString utf16 = QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    const QByteArray encoded = AnsiCodec::encode(utf16);
    check(encoded.size() == AnsiCodec::byteLength(utf16));
    const QString back = AnsiCodec::decode(encoded);
    check(AnsiCodec::encode(back) == encoded);
    check(AnsiCodec::decode(AnsiCodec::encode(back)) == back);
    const QString cut = AnsiCodec::cutText(utf16, 255);
    check(utf16.startsWith(cut) && AnsiCodec::byteLength(cut) <= 255);
    return 0;
}
