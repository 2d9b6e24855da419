#include "core/PasswordDigest.h"

#include <QPasswordDigestor>
#include <gtest/gtest.h>

namespace {
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }
} // namespace

// Published PBKDF2-HMAC-SHA256 vectors (RFC 7914 section 11, and the SHA-256 forms of RFC 6070's).
TEST(PasswordDigest, KnownVectors)
{
    struct Case {
        QByteArray password, salt;
        int iterations;
        const char* key;
    };
    const Case cases[] = {
        {"passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c7"
         "1b84"
         "5b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a2"
         "72bd"
         "ebba1d078478f62b397f33c8d"},
        {"password", "salt", 1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password", "salt", 2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {"password", "salt", 4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    };
    for (const Case& c : cases) {
        const QByteArray want = hex(c.key);
        EXPECT_EQ(PasswordDigest::Pbkdf2Sha256(c.password, c.salt, c.iterations, quint64(want.size()))
                      .toHex()
                      .toStdString(),
                  want.toHex().toStdString())
            << c.password.constData() << " " << c.iterations;
    }
}

// The same bytes as Qt Network's digestor for the lengths around a block, keys longer than the HMAC
// block (hashed first), empty and binary inputs, and the refused arguments (iterations below 1, no length).
TEST(PasswordDigest, SameAsQtDigestor)
{
    const QByteArray longPassword(200, 'k');
    const QByteArray binary("\0\xff\x80 pass\0word", 14);
    const QByteArray passwords[] = {"", "a", "pässwörd", longPassword, binary};
    const QByteArray salts[] = {"", "salt", QByteArray(100, '\x01'), binary};
    for (const QByteArray& password : passwords)
        for (const QByteArray& salt : salts)
            for (int iterations : {-1, 0, 1, 3})
                for (quint64 length : {0, 1, 31, 32, 33, 64, 100}) {
                    const QByteArray ours = PasswordDigest::Pbkdf2Sha256(password, salt, iterations, length);
                    const QByteArray qt = QPasswordDigestor::deriveKeyPbkdf2(
                        QCryptographicHash::Sha256, password, salt, iterations, length);
                    ASSERT_EQ(ours.toHex().toStdString(), qt.toHex().toStdString())
                        << password.toHex().constData() << " / " << salt.toHex().constData() << " "
                        << iterations << " " << length;
                    ASSERT_EQ(quint64(ours.size()), iterations < 1 ? 0 : length);
                }
    // What the settings file stores: 32 bytes in 20,000 iterations.
    EXPECT_EQ(PasswordDigest::Pbkdf2Sha256("secret", "0123456789abcdef", 20000, 32),
              QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "secret", "0123456789abcdef",
                                                 20000, 32));
    // More than PBKDF2 can give.
    EXPECT_TRUE(PasswordDigest::Pbkdf2Sha256("p", "s", 1, (quint64(1) << 32) * 32).isEmpty());
}
