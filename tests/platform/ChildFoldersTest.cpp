/*
 * Runs the child-folder functions on a real tree and checks that they stay inside the given
 * parent, refusing symbolic links, ".." and names with a slash. The one test lists, then creates,
 * then discards, so its later checks depend on what the earlier calls left on disk.
 */
#include "platform/ChildFolders.h"

#include "FolderFixture.h"

#include <QFile>

namespace {

class ChildFoldersTest : public FolderFixture {};

} // namespace

TEST_F(ChildFoldersTest, ChildFolderOperationsFollowNoLink)
{
    write("root/q/a.txt", "a");
    write("root/q/.hidden", "h");
    write("root/q/sub/b.txt", "b");
    write("outside/o.txt", "o");
    // Two links lie inside the child folder and a third, evil, stands where a child folder would
    // be, so listing a link and entering through one are both covered.
    ASSERT_TRUE(QFile::link(path("outside/o.txt"), path("root/q/link.txt")));
    ASSERT_TRUE(QFile::link(path("outside"), path("root/q/folderlink")));
    ASSERT_TRUE(QFile::link(path("outside"), path("root/evil")));

    EXPECT_EQ(ChildFolders::EntriesInChildFolder(path("root"), "q"),
              QStringList({path("root/q/.hidden"), path("root/q/a.txt"), path("root/q/sub")}))
        << "files and folders, no link";
    EXPECT_TRUE(ChildFolders::EntriesInChildFolder(path("root"), "evil").isEmpty());
    EXPECT_FALSE(ChildFolders::IsChildFolder(path("root"), "evil"));
    EXPECT_FALSE(ChildFolders::MakeChildFolder(path("root"), "evil"));
    EXPECT_FALSE(ChildFolders::MakeChildFolder(path("root"), ".."));
    EXPECT_FALSE(ChildFolders::MakeChildFolder(path("root"), "a/b"));
    EXPECT_TRUE(ChildFolders::MakeChildFolder(path("root"), "new"));
    EXPECT_TRUE(ChildFolders::MakeChildFolder(path("root"), "new")) << "an existing folder is fine";

    // Discarding removes the files and links in q, the hidden file included, but does not descend:
    // sub stays with its b.txt, so q cannot go and the result is false.
    EXPECT_FALSE(ChildFolders::DiscardChildFolder(path("root"), "q")) << "its subfolder keeps it";
    EXPECT_EQ(
        QDir(path("root/q")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{"sub"});
    EXPECT_EQ(read("root/q/sub/b.txt"), "b");
    EXPECT_EQ(read("outside/o.txt"), "o") << "a link is removed, never its target";

    EXPECT_FALSE(ChildFolders::DiscardChildFolder(path("root"), "evil"));
    EXPECT_TRUE(QFileInfo(path("root/evil")).isSymLink());
    EXPECT_EQ(read("outside/o.txt"), "o");
    EXPECT_FALSE(ChildFolders::DiscardChildFolder(path("root"), ".."));
    EXPECT_TRUE(ChildFolders::DiscardChildFolder(path("root"), "new"));
    // A folder that does not exist counts as discarded.
    EXPECT_TRUE(ChildFolders::DiscardChildFolder(path("root"), "never-there"));
}
