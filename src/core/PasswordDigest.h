#pragma once
// PBKDF2 with HMAC-SHA256 (RFC 8018), on Qt Core alone.
#include <QByteArray>

namespace PasswordDigest {

// The key of keyLength bytes derived from password and salt in the given number of iterations. Empty
// when iterations is below 1, keyLength is 0, or keyLength is more than PBKDF2 can give
// ((2^32 - 1) blocks of 32 bytes).
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        quint64 keyLength);

} // namespace PasswordDigest
