#pragma once
// The system's ANSI code page: CP932 (windows-31j) as Windows maps it. Datagrams, the settings file, the
// traffic log and the unsent-message file use it.
//  - encode: characters CP932 cannot hold become "?".
//  - decode: lossless. A byte that forms no character maps to a private-use code point that encode turns
//    back into the same byte, so bytes -> text -> bytes always round-trips.
#include <QByteArray>
#include <QString>

namespace AnsiCodec {

QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
QString decode(const char* data, qsizetype size);

// Length of the text in CP932 bytes.
qsizetype byteLength(const QString& text);
// The longest prefix of the bytes that is at most maxBytes long and ends on a character boundary.
QByteArray cutBytes(const QByteArray& bytes, qsizetype maxBytes);
// The text cut to at most maxBytes CP932 bytes, on a character boundary.
QString cutText(const QString& text, qsizetype maxBytes);

} // namespace AnsiCodec
