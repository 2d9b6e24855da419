#pragma once
// Bytes written as hex, the converter run on bytes, and glibc's iconv(3) as the reference it is held to.
#include "platform/AnsiCodec.h"
#include "receive/clsConvert.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <iconv.h>

#include <map>
#include <optional>
#include <string>

// "1B 24 42" -> the bytes 0x1B 0x24 0x42.
inline QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

inline std::string hexText(const QByteArray& bytes) { return bytes.toHex(' ').toUpper().toStdString(); }

// KanjiConv on bytes, as the window runs it on its text: the bytes' CP932 text converted, and its bytes.
inline QByteArray kanjiConv(const QByteArray& bytes, int mode, int option = 0)
{
    return AnsiCodec::encode(clsConvert().KanjiConv(AnsiCodec::decode(bytes), mode, option));
}

// The whole input through iconv(3), the shift state closed at the end; nothing when iconv refuses any of
// it or the input ends inside a character.
inline std::optional<QByteArray> iconvBytes(const char* from, const char* to, QByteArrayView in)
{
    // One descriptor per pair of codes, kept for the process; its shift state is reset before each use.
    static std::map<std::pair<std::string, std::string>, iconv_t> descriptors;
    iconv_t& cd = descriptors[{from, to}];
    if (!cd)
        cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out(8 * in.size() + 16, Qt::Uninitialized);
    char* inAt = const_cast<char*>(in.data());
    size_t inLeft = size_t(in.size());
    char* outAt = out.data();
    size_t outLeft = size_t(out.size());
    const bool ok = iconv(cd, &inAt, &inLeft, &outAt, &outLeft) != size_t(-1) &&
                    iconv(cd, nullptr, nullptr, &outAt, &outLeft) != size_t(-1);
    if (!ok)
        return std::nullopt;
    out.truncate(outAt - out.constData());
    return out;
}
