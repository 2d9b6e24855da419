/*
 * Checks the reading of the Linux mount table, first from fixed text and then through Table().
 * Parse picks out the mount point and file system type of each line and skips lines it cannot use.
 * Table() parses what the set source returns, or the process's own table when none is set.
 */
#include "platform/Mounts.h"

#include <gtest/gtest.h>

TEST(Mounts, ParseReadsPointAndTypeWithEscapesAndOptionalFields)
{
    // The fields before the lone `-` vary in number, none to two here, so the type has to be found
    // from that dash. `\040` is an octal escape for a space. The line without fields, the relative
    // mount point and the empty line are dropped, leaving three.
    const QByteArray table =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 8:17 / /media/taro/USB\\040STICK rw master:3 shared:9 - vfat /dev/sdb1 rw\n"
        "41 22 0:44 / /run/user/1000/gvfs rw,nosuid - fuse.gvfsd-fuse gvfsd-fuse rw\n"
        "not a mount line\n"
        "42 22 0:45 / relative rw - tmpfs none rw\n"
        "\n";
    const QVector<Mounts::Mount> mounts = Mounts::Parse(table);
    ASSERT_EQ(mounts.size(), 3);
    EXPECT_EQ(mounts[0].point, QStringLiteral("/"));
    EXPECT_EQ(mounts[0].type, QStringLiteral("ext4"));
    EXPECT_EQ(mounts[1].point, QStringLiteral("/media/taro/USB STICK"));
    EXPECT_EQ(mounts[1].type, QStringLiteral("vfat"));
    EXPECT_EQ(mounts[2].type, QStringLiteral("fuse.gvfsd-fuse"));
}

TEST(Mounts, TableComesFromTheSourceWhileOneIsSet)
{
    Mounts::SetSource([] { return QByteArray("1 0 0:1 / /only rw - tmpfs x rw\n"); });
    // Clears the source even when an assertion leaves the test early, so later tests do not see
    // the fixed table.
    struct Restore {
        ~Restore() { Mounts::SetSource({}); }
    } restore;
    ASSERT_EQ(Mounts::Table().size(), 1);
    EXPECT_EQ(Mounts::Table()[0].point, QStringLiteral("/only"));
    Mounts::SetSource({});
    bool rootSeen = false;
    for (const Mounts::Mount& m : Mounts::Table())
        rootSeen = rootSeen || m.point == QStringLiteral("/");
    EXPECT_TRUE(rootSeen) << "the process's own table holds /";
}
