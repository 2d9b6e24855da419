#include "platform/FileOperations.h"
#include "platform/FolderProbe.h"

#include "FolderFixture.h"
#include "support/DeadFolder.h"
#include "support/FakeSmbCopy.h"
#include "support/FixedClock.h"
#include "support/ScopedNetwork.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using FileOperations::FileOperation;

namespace {

constexpr int Quiet = FileOperations::FOF_NOCONFIRMATION;

class FileOperationsTest : public FolderFixture {};

} // namespace

TEST_F(FileOperationsTest, CopyIntoAFolderOverwritesWithoutAQuestion)
{
    write("src/a.txt", "new a");
    write("src/tree/sub/b.txt", "new b");
    write("drop/a.txt", "old a, longer than the new one");
    write("drop/tree/sub/b.txt", "old b");
    write("drop/tree/keep.txt", "kept");
    mkdir("drop");

    const FileOperations::Result r =
        FileOperation(FileOperations::FO_COPY, {path("src/a.txt"), path("src/tree")}, path("drop"),
                      Quiet | FileOperations::FOF_ALLOWUNDO);
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(r.aborted);
    EXPECT_EQ(read("drop/a.txt"), "new a");
    EXPECT_EQ(read("drop/tree/sub/b.txt"), "new b");
    EXPECT_EQ(read("drop/tree/keep.txt"), "kept") << "a folder merges into the one there";
    EXPECT_EQ(read("src/a.txt"), "new a");
    EXPECT_TRUE(m_shell.questions().isEmpty());
    EXPECT_EQ(QDir(path("drop")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"a.txt", "tree"}))
        << "no work file is left behind";
}

TEST_F(FileOperationsTest, CopyKeepsTheModificationTime)
{
    write("src/a.txt", "a");
    mkdir("drop");
    const QDateTime stamp(QDate(2001, 2, 3), QTime(4, 5, 6));
    {
        QFile f(path("src/a.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(FileOperation(FileOperations::FO_COPY, {path("src/a.txt")}, path("drop"), Quiet).code, 0);
    EXPECT_EQ(QFileInfo(path("drop/a.txt")).lastModified(), stamp);
}

TEST_F(FileOperationsTest, OverwriteAsksWhenQuestionsAreAllowed)
{
    write("src/a.txt", "new");
    write("drop/a.txt", "old");
    m_shell.queueAnswer(false);
    FileOperations::Result r = FileOperation(FileOperations::FO_COPY, {path("src/a.txt")}, path("drop"), 0);
    EXPECT_EQ(r.code, FileOperations::ErrCancelled);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(read("drop/a.txt"), "old");
    ASSERT_EQ(m_shell.questions().size(), 1);
    EXPECT_EQ(m_shell.questions()[0].question, FileOperations::Question::Overwrite);
    EXPECT_EQ(m_shell.questions()[0].names, QStringList{path("drop/a.txt")});

    m_shell.queueAnswer(true);
    r = FileOperation(FileOperations::FO_COPY, {path("src/a.txt")}, path("drop"), 0);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(read("drop/a.txt"), "new");
}

TEST_F(FileOperationsTest, CopyFailures)
{
    write("src/a.txt", "a");
    write("src/tree/b.txt", "b");
    write("file.txt", "not a folder");
    mkdir("drop/sub");
    struct Case {
        QStringList sources;
        QString destination;
        int code;
        const char* why;
    } cases[] = {
        {{path("src/a.txt")}, path("file.txt"), FileOperations::ErrDestination, "destination is a file"},
        {{path("src/a.txt")}, path("missing"), FileOperations::ErrDestination, "no folder is created"},
        {{path("src/a.txt")}, path("drop/sub/.."), FileOperations::ErrDestination, "\"..\" is refused"},
        {{path("src/a.txt")}, QString(), FileOperations::ErrDestination, "no destination"},
        {{path("src/missing.txt")}, path("drop"), FileOperations::ErrSourceMissing, "source missing"},
        {{path("src/a.txt"), path("src/missing.txt")},
         path("drop/sub"),
         FileOperations::ErrSourceMissing,
         "one source missing: nothing is copied"},
        {{}, path("drop"), FileOperations::ErrBadOperation, "no source"},
        {{path("src/tree")}, path("src/tree"), FileOperations::ErrSameFile, "folder into itself"},
        {{path("src")}, path("src/tree"), FileOperations::ErrSameFile, "folder into its own subfolder"},
        {{path("src/a.txt")}, path("src"), FileOperations::ErrSameFile, "file onto itself"},
    };
    for (const Case& c : cases) {
        const FileOperations::Result r =
            FileOperation(FileOperations::FO_COPY, c.sources, c.destination, Quiet);
        EXPECT_EQ(r.code, c.code) << c.why;
        EXPECT_GT(r.code, 0) << c.why;
    }
    EXPECT_EQ(read("src/a.txt"), "a") << "a copy onto itself leaves the file whole";
    EXPECT_EQ(QDir(path("drop/sub")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(FileOperation(7, {path("src/a.txt")}, path("drop"), Quiet).code,
              FileOperations::ErrBadOperation);
}

TEST_F(FileOperationsTest, CopyOntoAFolderOfTheSameNameFails)
{
    write("src/a.txt", "a");
    mkdir("drop/a.txt");
    EXPECT_EQ(FileOperation(FileOperations::FO_COPY, {path("src/a.txt")}, path("drop"), Quiet).code,
              FileOperations::ErrIo);
    EXPECT_TRUE(QFileInfo(path("drop/a.txt")).isDir());
}

TEST_F(FileOperationsTest, NetworkFolderDestinationIsMapped)
{
    ScopedNetwork net;
    const QString share = net.addShare(QStringLiteral("PC1"), QStringLiteral("drop"));
    write("src/a.txt", "a");
    EXPECT_EQ(
        FileOperation(FileOperations::FO_COPY, {path("src/a.txt")}, QStringLiteral("\\\\PC1\\drop\\"), Quiet)
            .code,
        0);
    EXPECT_EQ(readFileBytes(share + QStringLiteral("/a.txt")), "a");
}

// Where neither a GVfs mount nor the network root holds the share, a copy takes the SMB road; a move
// does not.
TEST_F(FileOperationsTest, ANetworkFolderWithoutAHostPathIsCopiedOverSmb)
{
    ScopedNetwork net;
    FakeSmbCopy smb;
    const QString rooted = net.addShare(QStringLiteral("PC1"), QStringLiteral("drop"));
    const QString mounted = net.mountGvfs(QStringLiteral("server=pc2,share=in"));
    write("src/a.txt", "a");
    write("src/tree/b.txt", "b");

    const FileOperations::Result r =
        FileOperation(FileOperations::FO_COPY, {path("src/a.txt"), path("src/tree")},
                      QStringLiteral("\\\\PC9\\drop\\sub\\"), Quiet);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.finished, 2);
    ASSERT_EQ(smb.copies().size(), 1);
    EXPECT_EQ(smb.copies()[0].folder, QStringLiteral("\\\\PC9\\drop\\sub\\"));
    EXPECT_EQ(smb.copies()[0].sources, (QStringList{path("src/a.txt"), path("src/tree")}));
    EXPECT_EQ(smb.copies()[0].flags, Quiet);

    EXPECT_EQ(
        FileOperation(FileOperations::FO_COPY, {path("src/a.txt")}, QStringLiteral("//PC1/drop/"), Quiet)
            .code,
        0);
    EXPECT_EQ(readFileBytes(rooted + QStringLiteral("/a.txt")), "a");
    EXPECT_EQ(
        FileOperation(FileOperations::FO_COPY, {path("src/a.txt")}, QStringLiteral("\\\\PC2\\in"), Quiet)
            .code,
        0);
    EXPECT_EQ(readFileBytes(mounted + QStringLiteral("/a.txt")), "a");
    EXPECT_EQ(smb.copies().size(), 1) << "a share with a host path is copied into there";

    smb.setCopyCode(FileOperations::ErrDestination);
    EXPECT_EQ(
        FileOperation(FileOperations::FO_COPY, {path("src/a.txt")}, QStringLiteral("//PC9/drop"), Quiet).code,
        FileOperations::ErrDestination);
    EXPECT_EQ(
        FileOperation(FileOperations::FO_COPY, {path("src/missing.txt")}, QStringLiteral("//PC9/drop"), Quiet)
            .code,
        FileOperations::ErrSourceMissing);
    EXPECT_EQ(smb.copies().size(), 2) << "a missing source fails before the network is asked";
    EXPECT_EQ(
        FileOperation(FileOperations::FO_MOVE, {path("src/a.txt")}, QStringLiteral("//PC9/drop"), Quiet).code,
        FileOperations::ErrDestination);
    EXPECT_TRUE(exists("src/a.txt"));
}

TEST_F(FileOperationsTest, DeleteToTheTrashWritesTheTrashInfo)
{
    FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    write("in/a b%.txt", "first");
    const FileOperations::Result r = FileOperation(FileOperations::FO_DELETE, {path("in/a b%.txt")},
                                                   QString(), Quiet | FileOperations::FOF_ALLOWUNDO);
    ASSERT_EQ(r.code, 0);
    EXPECT_FALSE(exists("in/a b%.txt"));

    const QString trash = m_folder.dataHome() + QStringLiteral("/Trash");
    EXPECT_EQ(FileOperations::TrashFolder(), trash);
    EXPECT_EQ(readFileBytes(trash + QStringLiteral("/files/a b%.txt")), "first");
    const QByteArray encoded = QFile::encodeName(path("in/a b%.txt")).toPercentEncoding("/");
    EXPECT_EQ(readFileBytes(trash + QStringLiteral("/info/a b%.txt.trashinfo")),
              "[Trash Info]\nPath=" + encoded + "\nDeletionDate=2024-05-06T07:08:09\n");
    EXPECT_TRUE(encoded.endsWith("/a%20b%25.txt"));

    // The same name again takes a name of its own.
    write("in/a b%.txt", "second");
    write("in/dir/x.txt", "x");
    ASSERT_EQ(FileOperation(FileOperations::FO_DELETE, {path("in/a b%.txt"), path("in/dir")}, QString(),
                            Quiet | FileOperations::FOF_ALLOWUNDO)
                  .code,
              0);
    EXPECT_EQ(readFileBytes(trash + QStringLiteral("/files/a b%.txt")), "first");
    EXPECT_EQ(readFileBytes(trash + QStringLiteral("/files/a b%.txt.2")), "second");
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/info/a b%.txt.2.trashinfo")));
    EXPECT_EQ(readFileBytes(trash + QStringLiteral("/files/dir/x.txt")), "x");
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/info/dir.trashinfo")));
    EXPECT_EQ(QFileInfo(trash + QStringLiteral("/files")).permissions() & QFileDevice::ReadOther,
              QFileDevice::Permissions());
}

TEST_F(FileOperationsTest, DeleteForGoodRemovesLinksNotTheirTargets)
{
    write("outside/keep.txt", "keep");
    write("in/tree/a.txt", "a");
    ASSERT_TRUE(QFile::link(path("outside"), path("in/tree/link-to-folder")));
    ASSERT_TRUE(QFile::link(path("outside/keep.txt"), path("in/tree/link-to-file")));
    ASSERT_EQ(FileOperation(FileOperations::FO_DELETE, {path("in/tree")}, QString(), Quiet).code, 0);
    EXPECT_FALSE(exists("in/tree"));
    EXPECT_EQ(read("outside/keep.txt"), "keep");
    EXPECT_FALSE(QFileInfo::exists(m_folder.dataHome() + QStringLiteral("/Trash/files/tree")));
}

TEST_F(FileOperationsTest, DeleteAsksOnceForTheWholeList)
{
    write("in/a.txt", "a");
    write("in/b.txt", "b");
    m_shell.queueAnswer(false);
    FileOperations::Result r = FileOperation(FileOperations::FO_DELETE, {path("in/a.txt"), path("in/b.txt")},
                                             QString(), FileOperations::FOF_ALLOWUNDO);
    EXPECT_EQ(r.code, FileOperations::ErrCancelled);
    EXPECT_TRUE(r.aborted);
    EXPECT_TRUE(exists("in/a.txt") && exists("in/b.txt"));
    ASSERT_EQ(m_shell.questions().size(), 1);
    EXPECT_EQ(m_shell.questions()[0].question, FileOperations::Question::Trash);
    EXPECT_EQ(m_shell.questions()[0].names, QStringList({path("in/a.txt"), path("in/b.txt")}));

    r = FileOperation(FileOperations::FO_DELETE, {path("in/a.txt")}, QString(), 0);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(m_shell.questions().back().question, FileOperations::Question::DeleteForGood);
    EXPECT_FALSE(exists("in/a.txt"));

    EXPECT_EQ(FileOperation(FileOperations::FO_DELETE, {path("in/missing.txt")}, QString(), Quiet).code,
              FileOperations::ErrSourceMissing);
}

TEST(FileOperationQuestions, Texts)
{
    EXPECT_EQ(FileOperations::QuestionText(FileOperations::Question::Trash, {"/x/a.txt"}),
              "\"a.txt\" をごみ箱に移動しますか?");
    EXPECT_EQ(FileOperations::QuestionText(FileOperations::Question::Trash, {"/x/a", "/x/b"}),
              "これらの 2 個の項目をごみ箱に移動しますか?");
    EXPECT_EQ(FileOperations::QuestionText(FileOperations::Question::DeleteForGood, {"/x/a.txt"}),
              "\"a.txt\" を完全に削除しますか?");
    EXPECT_EQ(FileOperations::QuestionText(FileOperations::Question::Overwrite, {"/x/a.txt"}),
              "\"a.txt\" は既にあります。\r\n置き換えますか?");
}

TEST_F(FileOperationsTest, MoveAndRename)
{
    write("src/a.txt", "a");
    write("src/tree/b.txt", "b");
    write("drop/tree/c.txt", "c");
    ASSERT_EQ(
        FileOperation(FileOperations::FO_MOVE, {path("src/a.txt"), path("src/tree")}, path("drop"), Quiet)
            .code,
        0);
    EXPECT_FALSE(exists("src/a.txt"));
    EXPECT_FALSE(exists("src/tree"));
    EXPECT_EQ(read("drop/a.txt"), "a");
    EXPECT_EQ(read("drop/tree/b.txt"), "b");
    EXPECT_EQ(read("drop/tree/c.txt"), "c");

    EXPECT_EQ(
        FileOperation(FileOperations::FO_RENAME, {path("drop/a.txt")}, QStringLiteral("renamed.txt"), Quiet)
            .code,
        0);
    EXPECT_EQ(read("drop/renamed.txt"), "a");
    EXPECT_EQ(
        FileOperation(FileOperations::FO_RENAME, {path("drop/renamed.txt")}, path("drop/tree"), Quiet).code,
        FileOperations::ErrDestination)
        << "a rename never replaces";
    EXPECT_EQ(
        FileOperation(FileOperations::FO_RENAME, {path("drop/renamed.txt"), path("drop/tree")}, "x", Quiet)
            .code,
        FileOperations::ErrBadOperation);
}

// A move stops at its first failure and tells how many sources were done; nothing is lost on the way.

TEST_F(FileOperationsTest, MoveStopsAtItsFirstFailureAndTellsWhatWasDone)
{
    write("src/a.txt", "a");
    write("src/tree/one.txt", "1");
    write("src/tree/clash/inner.txt", "i");
    write("src/c.txt", "c");
    write("drop/tree/clash", "a file where the source has a folder");
    const FileOperations::Result r =
        FileOperation(FileOperations::FO_MOVE, {path("src/a.txt"), path("src/tree"), path("src/c.txt")},
                      path("drop"), Quiet);
    EXPECT_EQ(r.code, FileOperations::ErrKindClash);
    EXPECT_EQ(r.finished, 1);
    EXPECT_EQ(read("drop/a.txt"), "a");
    EXPECT_EQ(read("drop/tree/one.txt"), "1") << "the merge got as far as the clash";
    EXPECT_EQ(read("src/tree/clash/inner.txt"), "i");
    EXPECT_EQ(read("drop/tree/clash"), "a file where the source has a folder");
    EXPECT_EQ(read("src/c.txt"), "c") << "sources after the failure are not touched";
    EXPECT_FALSE(exists("drop/c.txt"));

    // Names that are no UTF-8 are reached through their bytes.
    const QByteArray sjis = QFile::encodeName(path("src/")) + "\x93\xfa\x96\x7b.txt";
    const QByteArray raw = QFile::encodeName(path("src/")) + "bad\xff";
    for (const QByteArray& p : {sjis, raw}) {
        const int fd = ::open(p.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const FileOperations::Result bytes =
        FileOperations::FileOperationOnPaths(FileOperations::FO_MOVE, {sjis, raw}, path("drop"), Quiet);
    EXPECT_EQ(bytes.code, 0);
    EXPECT_EQ(bytes.finished, 2);
    struct stat st;
    EXPECT_EQ(::lstat((QFile::encodeName(path("drop/")) + "\x93\xfa\x96\x7b.txt").constData(), &st), 0);
    EXPECT_EQ(::lstat((QFile::encodeName(path("drop/")) + "bad\xff").constData(), &st), 0);
    // The trash question names them as the program reads them.
    const QByteArray moved = QFile::encodeName(path("drop/")) + "\x93\xfa\x96\x7b.txt";
    EXPECT_EQ(FileOperations::FileOperationOnPaths(FileOperations::FO_DELETE, {moved}, QString(),
                                                   FileOperations::FOF_ALLOWUNDO)
                  .code,
              0);
    ASSERT_EQ(m_shell.questions().size(), 1);
    EXPECT_EQ(m_shell.questions()[0].names, QStringList{path("drop/日本.txt")});
    EXPECT_EQ(
        ::lstat((QFile::encodeName(m_folder.dataHome()) + "/Trash/files/\x93\xfa\x96\x7b.txt").constData(),
                &st),
        0);
}

// A link is moved as the link it is, also into the folder it points to.

TEST_F(FileOperationsTest, MoveTakesALinkAsALink)
{
    write("drop/keep.txt", "k");
    mkdir("src");
    ASSERT_TRUE(QFile::link(path("drop"), path("src/to-drop")));
    const FileOperations::Result r =
        FileOperation(FileOperations::FO_MOVE, {path("src/to-drop")}, path("drop"), Quiet);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(QFileInfo(path("drop/to-drop")).isSymLink());
    EXPECT_EQ(QFileInfo(path("drop/to-drop")).symLinkTarget(), path("drop"));
    EXPECT_EQ(read("drop/keep.txt"), "k");
}

// Across file systems a file replaces the target only once it is copied whole; a source that cannot be
// copied leaves the target as it was, and a folder that cannot be copied whole leaves nothing behind.

TEST_F(FileOperationsTest, MoveAcrossFileSystemsReplacesOnlyWithAWholeCopy)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/talvesk-test-XXXXXX"));
    struct stat here, there;
    if (!other.isValid() || ::stat(QFile::encodeName(m_dir.path()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no tmpfs on a file system of its own at /dev/shm";
    const QString target = other.path();
    write("src/a.txt", "new a");
    writeFileBytes(target + "/a.txt", "old a");
    ASSERT_TRUE(QFile::link(QStringLiteral("a.txt"), path("src/link")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("src/pipe")).constData(), 0644), 0);
    writeFileBytes(target + "/pipe", "kept");
    write("src/tree/x.txt", "x");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("src/tree/y-pipe")).constData(), 0644), 0);

    FileOperations::Result r =
        FileOperation(FileOperations::FO_MOVE, {path("src/a.txt"), path("src/link")}, target, Quiet);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.finished, 2);
    EXPECT_EQ(readFileBytes(target + "/a.txt"), "new a");
    EXPECT_FALSE(exists("src/a.txt"));
    EXPECT_EQ(QFileInfo(target + "/link").symLinkTarget(), target + "/a.txt");
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
              QStringList({"a.txt", "link", "pipe"}))
        << "no work file is left";

    r = FileOperation(FileOperations::FO_MOVE, {path("src/pipe")}, target, Quiet);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(r.finished, 0);
    EXPECT_EQ(readFileBytes(target + "/pipe"), "kept");

    r = FileOperation(FileOperations::FO_MOVE, {path("src/tree")}, target, Quiet);
    EXPECT_NE(r.code, 0);
    EXPECT_FALSE(QFileInfo::exists(target + "/tree"));
    EXPECT_EQ(read("src/tree/x.txt"), "x");
}

// The containment check of the commands: plain names whose folder resolves to the kept folder.

TEST_F(FileOperationsTest, DestinationThatDoesNotAnswerFailsWithinSeconds)
{
    write("src/a.txt", "a");
    mkdir("dead");
    DeadFolder dead(path("dead"));
    QElapsedTimer timer;
    timer.start();
    const FileOperations::Result r =
        FileOperation(FileOperations::FO_COPY, {path("src/a.txt")}, path("dead"), Quiet);
    EXPECT_EQ(r.code, FileOperations::ErrTimeout);
    EXPECT_FALSE(FolderProbe::ReadFolder(path("dead")).has_value());
    EXPECT_LT(timer.elapsed(), 12000) << "two probes of a few seconds each";
    EXPECT_FALSE(exists("dead/a.txt"));
    // Everything else still answers.
    EXPECT_TRUE(FolderProbe::ProbePath(path("src")).isFolder);
}
