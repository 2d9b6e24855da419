/*
 * Checks the operations that take a parent folder plus the name of one child, and the reading of a
 * folder's names with their types. The tests build real trees with links, hidden files and a pipe
 * through the fixture, call the operation and compare its result with the disk. The first test is
 * one sequence: what a step leaves on disk is the ground for the next. The second holds two
 * independent readers against each other, so a change to the types in one must be made in the
 * other.
 */
#include "platform/ChildFolders.h"

#include "FolderFixture.h"

#include <QFile>
#include <QMap>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ChildFoldersTest : public FolderFixture {};

} // namespace

TEST_F(ChildFoldersTest, ChildFolderOperationsFollowNoLink)
{
    write("root/q/a.txt", "a");
    write("root/q/.hidden", "h");
    write("root/q/sub/b.txt", "b");
    write("outside/o.txt", "o");
    ASSERT_TRUE(QFile::link(path("outside/o.txt"), path("root/q/link.txt")));
    ASSERT_TRUE(QFile::link(path("outside"), path("root/q/folderlink")));
    ASSERT_TRUE(QFile::link(path("outside"), path("root/evil")));

    EXPECT_EQ(ChildFolders::EntriesInChildFolder(path("root"), "q"),
              QStringList({path("root/q/.hidden"), path("root/q/a.txt"), path("root/q/sub")}))
        << "files and folders, no link";
    EXPECT_TRUE(ChildFolders::EntriesInChildFolder(path("root"), "evil").isEmpty());
    EXPECT_FALSE(ChildFolders::IsChildFolder(path("root"), "evil"));
    EXPECT_FALSE(ChildFolders::MakeChildFolder(path("root"), "evil"));
    // The child must be one plain name: ".." and "a/b" would both lead to a folder that is not
    // directly in root.
    EXPECT_FALSE(ChildFolders::MakeChildFolder(path("root"), ".."));
    EXPECT_FALSE(ChildFolders::MakeChildFolder(path("root"), "a/b"));
    EXPECT_TRUE(ChildFolders::MakeChildFolder(path("root"), "new"));
    EXPECT_TRUE(ChildFolders::MakeChildFolder(path("root"), "new")) << "an existing folder is fine";

    // The discard takes away the files and links directly in the folder but does not descend, so
    // sub stays, q cannot be removed and the result is false.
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
    // A folder that was never there counts as discarded.
    EXPECT_TRUE(ChildFolders::DiscardChildFolder(path("root"), "never-there"));
}

// The names come with the types a reading that looks at every entry finds, links not followed; a folder
// that is missing or no folder gives none.
TEST_F(ChildFoldersTest, NamesComeWithTheTypesOfTheEntriesThemselves)
{
    write("drop/a.txt", "a");
    write("drop/.hidden", "h");
    // The byte 0xff never occurs in UTF-8, so the name is joined as bytes and the file made with
    // open() instead of QFile.
    const int bad =
        ::open((QFile::encodeName(path("drop")) + "/bad\xff").constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(bad, 0);
    ::close(bad);
    mkdir("drop/sub");
    ASSERT_TRUE(QFile::link(path("drop/sub"), path("drop/tofolder")));
    ASSERT_TRUE(QFile::link(path("drop/gone"), path("drop/broken")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("drop/pipe")).constData(), 0644), 0);

    const auto names = ChildFolders::StartReadingNames(path("drop")).wait();
    ASSERT_TRUE(names.has_value());
    const auto entries = FolderProbe::ReadFolder(path("drop"));
    ASSERT_TRUE(entries.has_value());
    QMap<QByteArray, FolderProbe::EntryType> read, looked;
    for (const ChildFolders::FolderName& n : *names)
        read.insert(n.name, n.type);
    for (const FolderProbe::FolderEntry& e : *entries)
        looked.insert(e.nameBytes, e.ownType);
    // Inserting an equal key replaces the entry, so a name reported twice would leave the map
    // smaller than the list.
    EXPECT_EQ(read.size(), names->size());
    EXPECT_EQ(read, looked);
    EXPECT_EQ(read.value("tofolder"), FolderProbe::EntryType::Link);
    EXPECT_EQ(read.value("pipe"), FolderProbe::EntryType::Other);
    EXPECT_EQ(read.value("bad\xff"), FolderProbe::EntryType::File);

    EXPECT_FALSE(ChildFolders::StartReadingNames(path("missing")).wait().has_value());
    EXPECT_FALSE(ChildFolders::StartReadingNames(path("drop/a.txt")).wait().has_value());
    const auto empty = ChildFolders::StartReadingNames(path("drop/sub")).wait();
    // An empty folder gives a value with no names in it, while a missing one gives no value.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}
