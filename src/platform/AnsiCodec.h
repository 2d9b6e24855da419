#pragma once
// The system's ANSI code page: CP932 (windows-31j) as Windows maps it. Datagrams, the settings file, the
// traffic log and the unsent-message file use it.
//  - encode: characters CP932 cannot hold become "?" (one byte per character, a surrogate pair is one
//    character). Where a character has several codes, the one Windows writes is used (U+2252 is 0x81E0, not
//    0x8790; U+2170 is 0xFA40, not 0xEEEF; U+FFE2 is 0x81CA). No best-fit guesses: "é" is "?", not "e".
//  - decode: lossless. A byte that forms no character maps to the private-use code point
//    RawByteBase + byte (U+F780..U+F7FF; only bytes 0x80..0xFF can be raw), which encode turns back into the
//    same byte, so bytes -> text -> bytes always round-trips. Raw are: 0x80, 0xA0, 0xFD..0xFF, a lead byte at
//    the end, and a lead byte that forms no character with the byte after it; in that case a following byte
//    of 0x80..0xFC is raw as well (the two make one cell as Windows counts them), any other following byte
//    is read afresh. A code that encode would never write (the other code of a character with two codes,
//    such as 0x8790 or the whole block 0xED40..0xEEFC) counts as forming no character, since it could not
//    be given back.
#include <QByteArray>
#include <QString>

namespace AnsiCodec {

// Raw byte b (0x80..0xFF) is the code point RawByteBase + b.
constexpr char16_t RawByteBase = 0xF700;

QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
QString decode(const char* data, qsizetype size);

// A file name's bytes as the program shows them: their UTF-8 text, or, for bytes that are no UTF-8, their
// CP932 reading; *utf8 tells which (only a UTF-8 name is reached again through its text).
QString decodeFileName(const QByteArray& name, bool* utf8 = nullptr);

// Length of the text in CP932 bytes.
qsizetype byteLength(const QString& text);
// The longest prefix of the bytes that is at most maxBytes long and ends on a character boundary (the
// boundaries of decode: a lead byte is never cut from its trail byte).
QByteArray cutBytes(const QByteArray& bytes, qsizetype maxBytes);
// The text cut to at most maxBytes CP932 bytes, on a character boundary (a surrogate pair stays whole).
QString cutText(const QString& text, qsizetype maxBytes);

} // namespace AnsiCodec
