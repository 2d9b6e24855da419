#include "core/PasswordDigest.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <limits>

namespace PasswordDigest {

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, quint64 keyLength)
{
    constexpr quint64 blockBytes = 32;
    if (iterations < 1 || keyLength == 0 || keyLength > std::numeric_limits<quint32>::max() * blockBytes)
        return {};
    if (keyLength > quint64(std::numeric_limits<qsizetype>::max()))
        return {};

    QMessageAuthenticationCode hmac(QCryptographicHash::Sha256, password);
    QByteArray key;
    key.reserve(qsizetype(keyLength));
    for (quint32 block = 1; quint64(key.size()) < keyLength; ++block) {
        // U1 = HMAC(password, salt || INT_32_BE(block)); Un = HMAC(password, Un-1); T = U1 ^ ... ^ Uc.
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        hmac.reset();
        hmac.addData(salt);
        hmac.addData(index, 4);
        QByteArray u = hmac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            hmac.reset();
            hmac.addData(u);
            u = hmac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        key.append(t.left(qsizetype(qMin<quint64>(blockBytes, keyLength - quint64(key.size())))));
    }
    return key;
}

} // namespace PasswordDigest
