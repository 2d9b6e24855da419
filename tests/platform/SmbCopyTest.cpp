/*
 * Pins how SmbCopy turns the text of a network folder into an smb URL and a share name, and how it
 * parses and chooses credentials files. Two tests are tables of text in and text out. The last one
 * writes real files under .smb in the home folder and changes them step by step, so the order of
 * its steps matters; it deletes that whole folder at its start and end.
 */
#include "platform/SmbCopy.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(SmbCopy, FoldersAndTheirUrls)
{
    // Both slash styles are read, and a trailing one is dropped. The URL is percent-encoded while
    // the share keeps its plain text: "a#b" becomes a%23b in the URL, where a bare # would begin a
    // fragment. A server without a share, a path with ".." and a local path give no folder.
    const struct {
        const char* folder;
        const char* url; // "" when it is no network folder
        const char* share;
    } cases[] = {
        {"\\\\PC1\\drop\\", "smb://PC1/drop", "\\\\PC1\\drop"},
        {"//PC1/share/sub dir/受信/", "smb://PC1/share/sub%20dir/%E5%8F%97%E4%BF%A1", "\\\\PC1\\share"},
        {"\\\\PC1\\a#b\\x%y", "smb://PC1/a%23b/x%25y", "\\\\PC1\\a#b"},
        {"//PC1", "", ""},
        {"//PC1/share/../x", "", ""},
        {"/home/u", "", ""},
    };
    for (const auto& c : cases) {
        const std::optional<SmbCopy::Folder> f = SmbCopy::ParseFolder(QString::fromUtf8(c.folder));
        ASSERT_EQ(f.has_value(), *c.url != '\0') << c.folder;
        if (!f)
            continue;
        EXPECT_EQ(SmbCopy::Url(*f), QByteArray(c.url)) << c.folder;
        EXPECT_EQ(SmbCopy::ShareText(*f), QString::fromUtf8(c.share)) << c.folder;
    }
    const SmbCopy::Folder f = *SmbCopy::ParseFolder(QStringLiteral("//PC1/share/in"));
    // The slash inside the relative name stays a separator, while ? becomes %3F, since a bare one
    // would begin a query.
    EXPECT_EQ(SmbCopy::Url(f, QStringLiteral("図面/a?.txt")),
              "smb://PC1/share/in/%E5%9B%B3%E9%9D%A2/a%3F.txt");
}

TEST(SmbCopy, CredentialsFileLines)
{
    // Only the first = splits a line, so the password "p a=ss" keeps its second one. A name such
    // as OFFICE\taro fills both domain and user, but one with @ stays whole.
    const struct {
        const char* text;
        const char* user;
        const char* password;
        const char* domain;
    } cases[] = {
        {"username = taro\npassword = p a=ss\ndomain = OFFICE\n", "taro", "p a=ss", "OFFICE"},
        {"username=OFFICE\\taro\r\npassword=x\r\n", "taro", "x", "OFFICE"},
        {"# a comment = no\nUserName = hanako@EXAMPLE.COM\n", "hanako@EXAMPLE.COM", "", ""},
        {"workgroup = WG\nusername = a\n", "a", "", "WG"},
        {"nothing here", "", "", ""},
    };
    for (const auto& c : cases) {
        const SmbCopy::Credentials got = SmbCopy::ParseCredentials(c.text);
        EXPECT_EQ(got.user, QString::fromUtf8(c.user)) << c.text;
        EXPECT_EQ(got.password, QString::fromUtf8(c.password)) << c.text;
        EXPECT_EQ(got.domain, QString::fromUtf8(c.domain)) << c.text;
    }
}

// The server's own file first, then the general one; a file others may read, or a link, is not used.
TEST(SmbCopy, CredentialsFileOfTheServerOrTheUser)
{
    const QString dir = QDir::homePath() + QStringLiteral("/.smb");
    QDir(dir).removeRecursively();
    const auto put = [&](const QString& name, const QByteArray& text, QFile::Permissions mode) {
        ASSERT_TRUE(writeFileBytes(dir + u'/' + name, text));
        ASSERT_TRUE(QFile::setPermissions(dir + u'/' + name, mode));
    };
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner;
    EXPECT_FALSE(SmbCopy::ReadCredentials(QStringLiteral("PC1")).has_value());
    put(QStringLiteral("credentials"), "username = all\npassword = p0\n", own);
    put(QStringLiteral("credentials.Pc1"), "username = one\npassword = p1\n", own);
    EXPECT_EQ(SmbCopy::ReadCredentials(QStringLiteral("PC1"))->user, "one")
        << "the name matched without case";
    EXPECT_EQ(SmbCopy::ReadCredentials(QStringLiteral("PC2"))->user, "all");

    // Adding group read to the server's own file makes the search go on to the general file
    // instead of failing.
    put(QStringLiteral("credentials.Pc1"), "username = one\npassword = p1\n", own | QFile::ReadGroup);
    EXPECT_EQ(SmbCopy::ReadCredentials(QStringLiteral("PC1"))->user, "all") << "readable by the group";
    QFile::remove(dir + QStringLiteral("/credentials.Pc1"));
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/credentials"), dir + QStringLiteral("/credentials.pc1")));
    // Now the general file is refused for its mode and the server's name is only a link to it, so
    // the result is empty.
    put(QStringLiteral("credentials"), "username = all\npassword = p0\n", own | QFile::ReadOther);
    EXPECT_FALSE(SmbCopy::ReadCredentials(QStringLiteral("PC1")).has_value())
        << "a link, and one others read";
    QDir(dir).removeRecursively();
}
