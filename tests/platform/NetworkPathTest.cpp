/*
 * Checks the mapping between network texts such as \\PC1\share and host paths, in both directions.
 * A text that starts with two slashes of either form maps to a matching GVfs mount if there is
 * one, otherwise to a folder under the network root, and host paths pass through as they are. The
 * table tests run literal texts through one function, some with marks in the expected text for
 * folders known only at run time. The network root is set through static calls and so outlives a
 * single call, which is why the tests that depend on it create their scoped objects first.
 */
#include "platform/NetworkPath.h"
#include "core/Settings.h"
#include "platform/ProgramFolder.h"
#include "support/ScopedNetwork.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
struct MappingCase {
    const char* text;
    const char* expected; // "@" stands for the network root, "!" for the GVfs folder
};

// The root goes in before the GVfs folder, so a "!" inside the root would itself be replaced by
// the second step. With the root /r, "@/PC1/x" becomes "/r/PC1/x".
QString expand(const char* pattern, const QString& root, const QString& gvfs)
{
    QString s = QString::fromUtf8(pattern);
    s.replace(u'@', root);
    s.replace(u'!', gvfs);
    return s;
}
} // namespace

TEST(NetworkPath, DefaultRootAndBothSlashForms)
{
    ScopedProgramFolder folder;
    EXPECT_EQ(NetworkPath::NetworkRoot(), "/smb");
    // Only a text with two leading slashes has its backslashes turned. Elsewhere a backslash is an
    // ordinary character of a file name, so turning it would name another file. A slash at the end
    // is kept, as in "/smb/PC1/drop/".
    const MappingCase cases[] = {
        {"\\\\PC1\\share\\a\\b.txt", "/smb/PC1/share/a/b.txt"},
        {"//PC1/share/a/b.txt", "/smb/PC1/share/a/b.txt"},
        {"\\\\PC1\\drop\\", "/smb/PC1/drop/"},
        {"//PC1/drop/sub\\f.txt", "/smb/PC1/drop/sub/f.txt"},
        {"\\\\PC1", "/smb/PC1"},
        {"/home/u/a\\b.txt", "/home/u/a\\b.txt"}, // a host path keeps its backslash
        {"C:\\dir\\f.txt", "C:\\dir\\f.txt"},
        {"relative/f.txt", "relative/f.txt"},
        {"", ""},
    };
    for (const MappingCase& c : cases)
        EXPECT_EQ(NetworkPath::ToHostPath(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(NetworkPath, NetworkFolderNamesAComputerAndAShareAndStaysInIt)
{
    // Both names must be there and not empty, and the two leading slashes must be of the same
    // form. A "." or ".." part is refused wherever it stands, even in "share/sub/..", which would
    // not leave the share. Dots within a longer name, as in "a..b" or ".c", are fine.
    const struct {
        const char* text;
        bool folder;
    } cases[] = {
        {"//PC1/share", true},
        {"//PC1/share/", true},
        {"//PC1/share/sub/deeper", true},
        {"\\\\PC1\\share", true},
        {"\\\\PC1\\share\\sub\\", true},
        {"\\\\PC1\\share/sub", true},
        {"//PC1/share/a..b/.c", true},
        {"//PC1", false},
        {"//PC1/", false},
        {"\\\\PC1\\", false},
        {"///share", false},
        {"//PC1//share", false},
        {"/\\PC1\\share", false},
        {"//PC1/share/../../../home/u", false},
        {"\\\\PC1\\share\\..\\..\\home", false},
        {"//PC1/share/sub/..", false},
        {"//../share", false},
        {"//PC1/./x", false},
        {"//PC1/share/./x", false},
        {" //PC1/share", false},
        {"/home/u/drop", false},
        {"C:\\drop\\", false},
        {"drop", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkPath::IsNetworkFolder(QString::fromUtf8(c.text)), c.folder) << c.text;
}

TEST(NetworkPath, GvfsMountWinsOverTheNetworkRootAndMatchesCaseBlind)
{
    ScopedProgramFolder folder;
    ScopedNetwork net;
    net.mountGvfs(QStringLiteral("server=pc1,share=drop"));
    // The folder name holds the share percent-encoded, so "My Docs" matches only after %20 is
    // decoded. The further user field must not hinder the match.
    net.mountGvfs(QStringLiteral("server=pc2,share=my%20docs,user=taro"));
    net.mountGvfs(QStringLiteral("server=pc3")); // no share: not a share mount
    const QString root = net.networkRoot(), gvfs = net.gvfsFolder();
    const MappingCase cases[] = {
        {"\\\\PC1\\DROP\\sub\\f.txt", "!/smb-share:server=pc1,share=drop/sub/f.txt"},
        {"//pc1/drop", "!/smb-share:server=pc1,share=drop"},
        {"\\\\Pc1\\Drop\\", "!/smb-share:server=pc1,share=drop/"},
        {"//PC2/My Docs/a.txt", "!/smb-share:server=pc2,share=my%20docs,user=taro/a.txt"},
        {"//PC1/other/a.txt", "@/PC1/other/a.txt"}, // another share of a mounted computer
        {"//PC3/x/a.txt", "@/PC3/x/a.txt"},
        {"//PC1", "@/PC1"},
    };
    for (const MappingCase& c : cases)
        EXPECT_EQ(NetworkPath::ToHostPath(QString::fromUtf8(c.text)), expand(c.expected, root, gvfs))
            << c.text;
}

TEST(NetworkPath, RootGivenWithoutItsTrailingSlash)
{
    ScopedProgramFolder folder;
    // Both slashes at the end are dropped, or the mapped path below would hold a run of slashes
    // before PC1.
    NetworkPath::SetNetworkRoot(QStringLiteral("/mnt/net//"));
    EXPECT_EQ(NetworkPath::NetworkRoot(), "/mnt/net");
    EXPECT_EQ(NetworkPath::ToHostPath(QStringLiteral("\\\\PC1\\share\\x")), "/mnt/net/PC1/share/x");
    // A null text brings the default root back.
    NetworkPath::SetNetworkRoot(QString());
    EXPECT_EQ(NetworkPath::NetworkRoot(), "/smb");
}

TEST(NetworkPath, HostPathBackToNetworkText)
{
    ScopedProgramFolder folder;
    ScopedNetwork net;
    const QString mounted = net.mountGvfs(QStringLiteral("server=pc1,share=my%20docs"));
    const QString share = net.addShare(QStringLiteral("PC2"), QStringLiteral("drop"));
    // The way back decodes %20 to a blank and takes the computer's name from the mount, hence the
    // lower-case "pc1".
    EXPECT_EQ(NetworkPath::FromHostPath(mounted + QStringLiteral("/sub")), "//pc1/my docs/sub");
    EXPECT_EQ(NetworkPath::FromHostPath(mounted), "//pc1/my docs");
    // The slash at the end is dropped here, though ToHostPath keeps one.
    EXPECT_EQ(NetworkPath::FromHostPath(share + QStringLiteral("/a/")), "//PC2/drop/a");
    EXPECT_EQ(NetworkPath::FromHostPath(net.networkRoot()), "");
    // The path begins with the same characters as the root but is not inside it: comparing
    // prefixes without the separator would take it for a network path.
    EXPECT_EQ(NetworkPath::FromHostPath(net.networkRoot() + QStringLiteral("x/PC2")), "")
        << "a sibling folder";
    EXPECT_EQ(NetworkPath::FromHostPath(QStringLiteral("/home/u")), "");
    // Back and forth gives the same folder.
    EXPECT_EQ(NetworkPath::ToHostPath(NetworkPath::FromHostPath(mounted + QStringLiteral("/sub"))),
              mounted + QStringLiteral("/sub"));
}

// The host path a file operation takes: a GVfs mount, else a share's folder under the network root, else
// none (the folder is reached over SMB).
TEST(NetworkPath, MappedHostPathOnlyWhereTheShareHasAFolder)
{
    ScopedProgramFolder folder;
    ScopedNetwork net;
    const QString rooted = net.addShare(QStringLiteral("PC1"), QStringLiteral("drop"));
    const QString mounted = net.mountGvfs(QStringLiteral("server=pc2,share=in"));
    const struct {
        const char* text;
        const char* expected; // "@" the network root, "!" the GVfs share, "-" none
    } cases[] = {
        {"\\\\PC1\\drop\\sub\\", "@/PC1/drop/sub/"},
        {"//PC1/drop", "@/PC1/drop"},
        {"//PC2/in/x", "!/x"},
        {"\\\\pc2\\IN", "!"},
        {"//PC1/other/", "-"},
        {"//PC3/drop/", "-"},
        {"//PC1", "@/PC1"}, // no network folder: mapped as before
        {"/home/u/f.txt", "/home/u/f.txt"},
    };
    for (const auto& c : cases) {
        // Unlike ToHostPath, this gives no value for a network folder that has neither a mount nor
        // a folder under the root, such as //PC1/other/.
        const std::optional<QString> mapped = NetworkPath::MappedHostPath(QString::fromUtf8(c.text));
        // The QByteArray makes this a comparison of contents; two plain char pointers would be
        // compared by address.
        if (QByteArray(c.expected) == "-")
            EXPECT_FALSE(mapped.has_value()) << c.text;
        else
            EXPECT_EQ(mapped.value_or(QStringLiteral("(none)")),
                      expand(c.expected, net.networkRoot(), mounted))
                << c.text;
    }
    EXPECT_FALSE(rooted.isEmpty());
}
