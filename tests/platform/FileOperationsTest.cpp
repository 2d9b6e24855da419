/*
 * Runs copy, move, rename and delete on real files in a temporary tree and checks the result's
 * code, its count of finished sources and what is on disk afterwards. The fixture's m_shell plays
 * the user: answers are queued before a call and the questions asked are read after it. Network,
 * clock, SMB side, progress window and a hook called during the work are replaced for the length
 * of a test by scoped objects. Tests that need a second file system skip without one, because a
 * plain rename would then do the work they are about. The later tests change folders or ask for a
 * stop while the work runs, so they check bounds where the exact moment is open.
 */
#include "platform/FileOperations.h"
#include "platform/FolderProbe.h"

#include "FolderFixture.h"
#include "platform/Progress.h"
#include "platform/SmbCopy.h"
#include "support/DeadFolder.h"
#include "support/FakeSmbCopy.h"
#include "support/FixedClock.h"
#include "support/ScopedHook.h"
#include "support/ScopedNetwork.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using FileOperations::FileOperation;

namespace {

// Asks nothing. As it lacks FOF_ALLOWUNDO, a delete with this value alone removes for good instead
// of using the trash.
constexpr int Quiet = FileOperations::FOF_NOCONFIRMATION;

class FileOperationsTest : public FolderFixture {};

} // namespace

TEST_F(FileOperationsTest, CopyIntoAFolderOverwritesWithoutAQuestion)
{
    write("src/a.txt", "new a");
    write("src/tree/sub/b.txt", "new b");
    // Longer than its replacement, so a target written over without being cut to length would show
    // a tail of the old text.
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
    // Hidden entries are listed too, since a work file with a leading dot would otherwise go
    // unseen.
    EXPECT_EQ(QDir(path("drop")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"a.txt", "tree"}))
        << "no work file is left behind";
}

TEST_F(FileOperationsTest, CopyKeepsTheModificationTime)
{
    write("src/a.txt", "a");
    mkdir("drop");
    // Lies far in the past, so a copy stamped with the time of the test could not match it.
    const QDateTime stamp(QDate(2001, 2, 3), QTime(4, 5, 6));
    {
        // The block closes the file before the copy reads its time.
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
    // Flags of 0 let the question through. The refusal comes back as ErrCancelled with aborted
    // set, and the old file stays.
    FileOperations::Result r = FileOperation(FileOperations::FO_COPY, {path("src/a.txt")}, path("drop"), 0);
    EXPECT_EQ(r.code, FileOperations::ErrCancelled);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(read("drop/a.txt"), "old");
    ASSERT_EQ(m_shell.questions().size(), 1);
    EXPECT_EQ(m_shell.questions()[0].question, FileOperations::Question::Overwrite);
    // The question names the file that would be replaced, not the source.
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
    // Each case must fail by its own code without a question. "drop/sub/.." would lead to the
    // existing folder drop, yet is refused for its "..". Sources are checked before the first
    // copy: with a.txt present and missing.txt absent, drop/sub must still be empty after the
    // loop.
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
        // 0 stands for success, so a failure code must never be 0 or less.
        EXPECT_GT(r.code, 0) << c.why;
    }
    // Opening the target for writing first would have emptied the source, as both are the same
    // file.
    EXPECT_EQ(read("src/a.txt"), "a") << "a copy onto itself leaves the file whole";
    EXPECT_EQ(QDir(path("drop/sub")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // 7 is none of the known operations.
    EXPECT_EQ(FileOperation(7, {path("src/a.txt")}, path("drop"), Quiet).code,
              FileOperations::ErrBadOperation);
}

// Even with questions turned off, a file does not replace a folder. A copy reports this as ErrIo,
// while a move that meets a file in place of a folder gives ErrKindClash.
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
    // Gives the host folder that stands for the share, so the test can read there what was sent to
    // the network name.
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
    // Three kinds of share are in play: PC1 lies under the network root, PC2 in a GVfs mount, and
    // PC9 in neither. Copies to PC9 alone should reach the SMB side.
    const QString rooted = net.addShare(QStringLiteral("PC1"), QStringLiteral("drop"));
    const QString mounted = net.mountGvfs(QStringLiteral("server=pc2,share=in"));
    write("src/a.txt", "a");
    write("src/tree/b.txt", "b");

    const FileOperations::Result r =
        FileOperation(FileOperations::FO_COPY, {path("src/a.txt"), path("src/tree")},
                      QStringLiteral("\\\\PC9\\drop\\sub\\"), Quiet);
    EXPECT_EQ(r.code, 0);
    // Counts sources, not files: a.txt and the folder tree make 2, whatever the tree holds.
    EXPECT_EQ(r.finished, 2);
    ASSERT_EQ(smb.copies().size(), 1);
    // The folder is handed over as the caller wrote it, with backslashes and the one at the end.
    EXPECT_EQ(smb.copies()[0].folder, QStringLiteral("\\\\PC9\\drop\\sub\\"));
    EXPECT_EQ(smb.copies()[0].sources, (QStringList{path("src/a.txt"), path("src/tree")}));
    EXPECT_EQ(smb.copies()[0].flags, Quiet);

    EXPECT_EQ(
        FileOperation(FileOperations::FO_COPY, {path("src/a.txt")}, QStringLiteral("//PC1/drop/"), Quiet)
            .code,
        0);
    EXPECT_EQ(readFileBytes(rooted + QStringLiteral("/a.txt")), "a");
    // The mount is named pc2 and in lower case, the destination PC2, so the host is matched
    // without regard to case. The closing backslash may be missing too.
    EXPECT_EQ(
        FileOperation(FileOperations::FO_COPY, {path("src/a.txt")}, QStringLiteral("\\\\PC2\\in"), Quiet)
            .code,
        0);
    EXPECT_EQ(readFileBytes(mounted + QStringLiteral("/a.txt")), "a");
    EXPECT_EQ(smb.copies().size(), 1) << "a share with a host path is copied into there";

    // From here the SMB side fails, and its code must reach the caller unchanged.
    smb.setCopyCode(FileOperations::ErrDestination);
    EXPECT_EQ(
        FileOperation(FileOperations::FO_COPY, {path("src/a.txt")}, QStringLiteral("//PC9/drop"), Quiet).code,
        FileOperations::ErrDestination);
    EXPECT_EQ(
        FileOperation(FileOperations::FO_COPY, {path("src/missing.txt")}, QStringLiteral("//PC9/drop"), Quiet)
            .code,
        FileOperations::ErrSourceMissing);
    // One recorded copy from the start and the one that just failed make 2; the call with the
    // missing source adds none.
    EXPECT_EQ(smb.copies().size(), 2) << "a missing source fails before the network is asked";
    // With no host path and no SMB road for a move, it must fail before the source is touched.
    EXPECT_EQ(
        FileOperation(FileOperations::FO_MOVE, {path("src/a.txt")}, QStringLiteral("//PC9/drop"), Quiet).code,
        FileOperations::ErrDestination);
    EXPECT_TRUE(exists("src/a.txt"));
}

TEST_F(FileOperationsTest, DeleteToTheTrashWritesTheTrashInfo)
{
    // Makes the DeletionDate in the trash information predictable to the second.
    FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    // The space and the percent sign both need encoding in the information file: "a b%.txt"
    // becomes "a%20b%25.txt".
    write("in/a b%.txt", "first");
    const FileOperations::Result r = FileOperation(FileOperations::FO_DELETE, {path("in/a b%.txt")},
                                                   QString(), Quiet | FileOperations::FOF_ALLOWUNDO);
    ASSERT_EQ(r.code, 0);
    EXPECT_FALSE(exists("in/a b%.txt"));

    const QString trash = m_folder.dataHome() + QStringLiteral("/Trash");
    EXPECT_EQ(FileOperations::TrashFolder(), trash);
    EXPECT_EQ(readFileBytes(trash + QStringLiteral("/files/a b%.txt")), "first");
    // The slash is left out of the encoding, so the path keeps its separators.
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
    // The number goes after the whole name, extension included, and the information file follows
    // it: "a b%.txt.2" belongs to "a b%.txt.2.trashinfo". The pair must stay in step, since the
    // old path is known from that file alone.
    EXPECT_EQ(readFileBytes(trash + QStringLiteral("/files/a b%.txt.2")), "second");
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/info/a b%.txt.2.trashinfo")));
    EXPECT_EQ(readFileBytes(trash + QStringLiteral("/files/dir/x.txt")), "x");
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/info/dir.trashinfo")));
    // What the user threw away must not be readable for others, whatever rights the files had
    // before.
    EXPECT_EQ(QFileInfo(trash + QStringLiteral("/files")).permissions() & QFileDevice::ReadOther,
              QFileDevice::Permissions());
}

TEST_F(FileOperationsTest, DeleteForGoodRemovesLinksNotTheirTargets)
{
    write("outside/keep.txt", "keep");
    write("in/tree/a.txt", "a");
    // A delete that followed these links would empty the folder outside or remove the file there.
    ASSERT_TRUE(QFile::link(path("outside"), path("in/tree/link-to-folder")));
    ASSERT_TRUE(QFile::link(path("outside/keep.txt"), path("in/tree/link-to-file")));
    ASSERT_EQ(FileOperation(FileOperations::FO_DELETE, {path("in/tree")}, QString(), Quiet).code, 0);
    EXPECT_FALSE(exists("in/tree"));
    EXPECT_EQ(read("outside/keep.txt"), "keep");
    // Without FOF_ALLOWUNDO nothing passes through the trash.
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
    // Two files give one question with both names, and the one refusal keeps both.
    ASSERT_EQ(m_shell.questions().size(), 1);
    EXPECT_EQ(m_shell.questions()[0].question, FileOperations::Question::Trash);
    EXPECT_EQ(m_shell.questions()[0].names, QStringList({path("in/a.txt"), path("in/b.txt")}));

    // No answer is queued for this call, and it goes through: the shell of the fixture then says
    // yes. Without FOF_ALLOWUNDO the question changes from Trash to DeleteForGood.
    r = FileOperation(FileOperations::FO_DELETE, {path("in/a.txt")}, QString(), 0);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(m_shell.questions().back().question, FileOperations::Question::DeleteForGood);
    EXPECT_FALSE(exists("in/a.txt"));

    EXPECT_EQ(FileOperation(FileOperations::FO_DELETE, {path("in/missing.txt")}, QString(), Quiet).code,
              FileOperations::ErrSourceMissing);
}

TEST(FileOperationQuestions, Texts)
{
    // A single path is named by its last part, so "/x/a.txt" shows as "a.txt"; two paths are given
    // by their number.
    EXPECT_EQ(FileOperations::QuestionText(FileOperations::Question::Trash, {"/x/a.txt"}),
              "\"a.txt\" をごみ箱に移動しますか?");
    EXPECT_EQ(FileOperations::QuestionText(FileOperations::Question::Trash, {"/x/a", "/x/b"}),
              "これらの 2 個の項目をごみ箱に移動しますか?");
    EXPECT_EQ(FileOperations::QuestionText(FileOperations::Question::DeleteForGood, {"/x/a.txt"}),
              "\"a.txt\" を完全に削除しますか?");
    // The line break inside the text is CR LF.
    EXPECT_EQ(FileOperations::QuestionText(FileOperations::Question::Overwrite, {"/x/a.txt"}),
              "\"a.txt\" は既にあります。\r\n置き換えますか?");
}

TEST_F(FileOperationsTest, MoveAndRename)
{
    write("src/a.txt", "a");
    write("src/tree/b.txt", "b");
    // The target already has a folder tree, so the move cannot simply rename the source onto it:
    // it merges the content and then removes the emptied source folder.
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

    // A bare name as the destination is taken in the source's own folder, so the file ends up as
    // drop/renamed.txt.
    EXPECT_EQ(
        FileOperation(FileOperations::FO_RENAME, {path("drop/a.txt")}, QStringLiteral("renamed.txt"), Quiet)
            .code,
        0);
    EXPECT_EQ(read("drop/renamed.txt"), "a");
    // An existing folder as the new name is a clash, not a place to move into.
    EXPECT_EQ(
        FileOperation(FileOperations::FO_RENAME, {path("drop/renamed.txt")}, path("drop/tree"), Quiet).code,
        FileOperations::ErrDestination)
        << "a rename never replaces";
    // One new name cannot serve two sources.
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
    // Sets the stop in the second of three sources: a.txt is done, tree fails at this name, and
    // c.txt is never begun.
    write("drop/tree/clash", "a file where the source has a folder");
    const FileOperations::Result r =
        FileOperation(FileOperations::FO_MOVE, {path("src/a.txt"), path("src/tree"), path("src/c.txt")},
                      path("drop"), Quiet);
    EXPECT_EQ(r.code, FileOperations::ErrKindClash);
    // tree does not count although one.txt has already moved, because a source is finished only
    // when it is done whole.
    EXPECT_EQ(r.finished, 1);
    EXPECT_EQ(read("drop/a.txt"), "a");
    EXPECT_EQ(read("drop/tree/one.txt"), "1") << "the merge got as far as the clash";
    EXPECT_EQ(read("src/tree/clash/inner.txt"), "i");
    EXPECT_EQ(read("drop/tree/clash"), "a file where the source has a folder");
    EXPECT_EQ(read("src/c.txt"), "c") << "sources after the failure are not touched";
    EXPECT_FALSE(exists("drop/c.txt"));

    // Names that are no UTF-8 are reached through their bytes.
    const QByteArray sjis = QFile::encodeName(path("src/")) + "\x93\xfa\x96\x7b.txt";
    // Neither name is valid UTF-8, so a path kept as a QString could not be relied on to lead back
    // to the file.
    const QByteArray raw = QFile::encodeName(path("src/")) + "bad\xff";
    for (const QByteArray& p : {sjis, raw}) {
        const int fd = ::open(p.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // This entry point takes the sources as raw bytes, while the destination is still a QString.
    const FileOperations::Result bytes =
        FileOperations::FileOperationOnPaths(FileOperations::FO_MOVE, {sjis, raw}, path("drop"), Quiet);
    EXPECT_EQ(bytes.code, 0);
    EXPECT_EQ(bytes.finished, 2);
    struct stat st;
    // lstat takes the bytes as they are and shows that the move kept them exactly.
    EXPECT_EQ(::lstat((QFile::encodeName(path("drop/")) + "\x93\xfa\x96\x7b.txt").constData(), &st), 0);
    EXPECT_EQ(::lstat((QFile::encodeName(path("drop/")) + "bad\xff").constData(), &st), 0);
    // The trash question names them as the program reads them.
    const QByteArray moved = QFile::encodeName(path("drop/")) + "\x93\xfa\x96\x7b.txt";
    // Leaves out Quiet so that the question is asked and its names can be checked.
    EXPECT_EQ(FileOperations::FileOperationOnPaths(FileOperations::FO_DELETE, {moved}, QString(),
                                                   FileOperations::FOF_ALLOWUNDO)
                  .code,
              0);
    ASSERT_EQ(m_shell.questions().size(), 1);
    // The question shows readable text for bytes that are no UTF-8. The file itself goes into the
    // trash under its unchanged bytes, as the next check shows.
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
    // Taken as its target, this source would be drop itself, moved into drop. Taken as a link it
    // is one small entry that changes its folder.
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
    // Equal device numbers mean one file system, where a move is a rename and the copying under
    // test would never run.
    if (!other.isValid() || ::stat(QFile::encodeName(m_dir.path()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no tmpfs on a file system of its own at /dev/shm";
    const QString target = other.path();
    write("src/a.txt", "new a");
    writeFileBytes(target + "/a.txt", "old a");
    // The link's text is the relative name "a.txt". Moved unchanged, it must lead to the a.txt
    // beside it in the new folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("a.txt"), path("src/link")));
    // A rename could carry a pipe along, but across file systems it would have to be copied, which
    // the move refuses.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("src/pipe")).constData(), 0644), 0);
    // A file of the pipe's name, which must outlive the failed move.
    writeFileBytes(target + "/pipe", "kept");
    write("src/tree/x.txt", "x");
    // Makes a folder that can be copied in part: x.txt may already be over there when the pipe
    // ends the work.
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
    // The part already copied is taken away again and the source stays complete, so the move can
    // be tried anew.
    EXPECT_FALSE(QFileInfo::exists(target + "/tree"));
    EXPECT_EQ(read("src/tree/x.txt"), "x");
}

// The containment check of the commands: plain names whose folder resolves to the kept folder.

TEST_F(FileOperationsTest, DestinationThatDoesNotAnswerFailsWithinSeconds)
{
    write("src/a.txt", "a");
    mkdir("dead");
    DeadFolder dead(path("dead"));
    // Measures the copy and the reading of the folder together, so the limit of 12000 ms covers
    // both waits.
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

// ---------------------------------------------------------------- a peer swapping links in

namespace {

// A tmpfs of the test's own for the work across file systems: mounted when allowed (root), else /dev/shm
// when that is a file system apart from the test's folder. Invalid (the test skips) when neither is.
class OtherFileSystem {
public:
    // Tries the mount first and falls back to /dev/shm. m_path stays empty unless a place was
    // found, and isValid looks at nothing else.
    explicit OtherFileSystem(const QString& besides)
    {
        const QByteArray place = QFile::encodeName(m_mountPoint.path());
        if (m_mountPoint.isValid() &&
            ::mount("tmpfs", place.constData(), "tmpfs", 0, "size=64m,mode=0700") == 0) {
            // Remembered so that the destructor unmounts just what was mounted here.
            m_mounted = true;
            m_path = m_mountPoint.path();
        } else {
            m_shm = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/talvesk-test-XXXXXX"));
            if (m_shm->isValid())
                m_path = m_shm->path();
        }
        struct stat here, there;
        // A failed stat counts like a shared device: the place is given up, and the test skips
        // instead of running on one file system.
        if (m_path.isEmpty() || ::stat(QFile::encodeName(besides).constData(), &here) != 0 ||
            ::stat(QFile::encodeName(m_path).constData(), &there) != 0 || here.st_dev == there.st_dev)
            m_path.clear();
    }
    ~OtherFileSystem()
    {
        // Must come before m_mountPoint removes its folder, which holds because members are
        // destroyed after this body. MNT_DETACH lets the unmount succeed even while something in
        // it is still open.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
    }
    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

private:
    QTemporaryDir m_mountPoint;
    // Filled only when the mount did not work.
    std::unique_ptr<QTemporaryDir> m_shm;
    bool m_mounted = false;
    QString m_path;
};

// A peer that can write into the received folder: swaps each of the given folders with a link to a folder
// outside (an atomic exchange of names with a link made beside it) and back, over and over, while the work
// runs, so that each is a link about half of the time. It works through descriptors of the folders above
// them, opened first, so the peer itself never writes through a link.
class LinkSwapper {
public:
    // startAfter: the peer begins that late, so some rounds meet a move's removal after its copy.
    LinkSwapper(const QStringList& folders, const QString& outside, std::chrono::microseconds startAfter)
        : m_startAfter(startAfter)
    {
        // Splits each folder into an open descriptor of its parent and its bare name. The later
        // renames then stay in that parent, whatever the path leads to by then.
        for (const QString& folder : folders) {
            const QFileInfo info(folder);
            const int parent =
                ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // A folder whose parent cannot be opened is left out, without an error; a test notices
            // through the count of swaps.
            if (parent < 0)
                continue;
            m_folders.push_back({parent, QFile::encodeName(info.fileName()).toStdString()});
            // Made before the work lists the folders, so the peer adds no names while it runs.
            ::symlinkat(QFile::encodeName(outside).constData(), parent,
                        (m_folders.back().second + ".swap").c_str());
        }
        // Started last: the vector is complete and does not change afterwards, so the thread reads
        // it without a lock.
        m_thread = std::thread([this] { run(); });
    }
    ~LinkSwapper()
    {
        // The thread must have ended before the descriptors are closed, or it could go on renaming
        // through a number that by then belongs to another file.
        stop();
        for (const auto& [parent, name] : m_folders)
            ::close(parent);
    }
    void stop()
    {
        m_stop = true;
        // Makes a second call harmless: the test calls stop() itself and the destructor calls it
        // again.
        if (m_thread.joinable())
            m_thread.join();
    }
    // Counts single exchanges, there and back alike. An odd number for one folder means the link
    // now has the folder's name.
    int swaps() const { return m_swaps.load(); }

private:
    void run()
    {
        std::this_thread::sleep_for(m_startAfter);
        while (!m_stop.load()) {
            for (const auto& [parent, name] : m_folders) {
                const std::string link = name + ".swap";
                // The exchange needs both names to exist. Once the work has removed the folder it
                // fails, is not counted, and the loop goes on with the next one.
                if (::renameat2(parent, link.c_str(), parent, name.c_str(), RENAME_EXCHANGE) == 0)
                    ++m_swaps;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }

    std::chrono::microseconds m_startAfter;
    std::vector<std::pair<int, std::string>> m_folders;
    // Written by the test's thread and read by the peer's; m_swaps goes the other way. Both are
    // atomic for that reason.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_swaps{0};
    std::thread m_thread;
};

// A received folder: three folders of three subfolders, each holding ten files; returns every folder in it.
QStringList makeReceivedTree(const QString& root)
{
    // Ends up with 13 folders: the root, 3 below it and 9 innermost. The files are 9 times 10 and
    // 3 named top.txt, 93 in all.
    QStringList folders{root};
    for (int i = 0; i < 3; ++i) {
        const QString a = root + QStringLiteral("/a%1").arg(i);
        folders.append(a);
        for (int j = 0; j < 3; ++j) {
            const QString b = a + QStringLiteral("/b%1").arg(j);
            folders.append(b);
            for (int k = 0; k < 10; ++k)
                writeFileBytes(b + QStringLiteral("/f%1.txt").arg(k), QByteArray(200, char('a' + k % 26)));
        }
        writeFileBytes(a + QStringLiteral("/top.txt"), "top");
    }
    return folders;
}

} // namespace

// Delete for good, trash across file systems and move across file systems on a received folder while a
// peer swaps its folders for links to one of the user's folders: the walk never enters a link, so the
// folder outside stays exactly as it was, round after round.
TEST_F(FileOperationsTest, LinksSwappedInDuringTheWorkNeverLeadOutside)
{
    OtherFileSystem other(m_dir.path());
    if (!other.isValid())
        GTEST_SKIP() << "no file system apart from the test's folder: mounting a tmpfs was refused and "
                        "/dev/shm is none";
    // The user's folder holds the names of the received tree, so a path that runs through a link reaches
    // the user's files.
    const QString outside = path("outside");
    makeReceivedTree(outside);
    // A swapped innermost folder leads straight to outside, so a path such as b0/f3.txt would
    // reach outside/f3.txt. These files give such a path something to damage.
    for (int k = 0; k < 10; ++k)
        write(QStringLiteral("outside/f%1.txt").arg(k), "the user's file");
    // Taken once, before the first round, so damage from any round shows against the untouched
    // state.
    const QStringList before = folderListing(outside);
    mkdir("moved");
    mkdir("trash-home");

    struct Case {
        const char* name;
        int operation;
        int flags;
        // Decides whether the work must copy and then remove, as the trash and the folder moved
        // lie on the test's own file system.
        bool dropElsewhere; // the received folder on the other file system
    };
    const Case cases[] = {
        {"delete for good", FileOperations::FO_DELETE, Quiet, false},
        {"trash across file systems", FileOperations::FO_DELETE, Quiet | FileOperations::FOF_ALLOWUNDO, true},
        {"move across file systems", FileOperations::FO_MOVE, Quiet, true},
    };
    constexpr int Rounds = 100;
    for (const Case& c : cases) {
        int attacked = 0; // rounds in which the peer swapped while the work ran
        // Across file systems the peer's delay runs through 0, 300 and so on up to 5700
        // microseconds and begins again every 20 rounds, so 100 rounds try each delay five times.
        for (int round = 0; round < Rounds; ++round) {
            const QString drop = (c.dropElsewhere ? other.path() : m_dir.path()) + QStringLiteral("/drop");
            const QString received = drop + QStringLiteral("/received");
            // Built anew for each round, since the work and the clean-up remove it.
            const QStringList folders = makeReceivedTree(received);
            {
                // Across file systems some rounds start the peer late, to meet the removal after the copy.
                const auto startAfter = std::chrono::microseconds(c.dropElsewhere ? round % 20 * 300 : 0);
                // The innermost folders: the walk goes on through their files while they are links.
                LinkSwapper peer(folders.filter(QStringLiteral("/b")), outside, startAfter);
                const QString destination =
                    c.operation == FileOperations::FO_MOVE ? path("moved") : QString();
                // The result is not checked, because a folder turned into a link may rightly make
                // the work fail. What counts is the folder outside.
                FileOperation(c.operation, {received}, destination, c.flags);
                // Ends the peer before its swaps are read and before the listing, which would
                // otherwise look at folders in motion.
                peer.stop();
                attacked += peer.swaps() > 0 ? 1 : 0;
            }
            ASSERT_EQ(folderListing(outside), before) << c.name << ", round " << round;
            // May still hold links to outside; removeRecursively takes away a link itself and does
            // not enter it.
            ASSERT_TRUE(QDir(drop).removeRecursively());
            ASSERT_TRUE(QDir(path("moved")).removeRecursively());
            // Needed again as the destination of the next round.
            mkdir("moved");
            // A delete for good may leave no trash folder at all; removeRecursively also returns
            // true for a folder that is not there.
            ASSERT_TRUE(QDir(FileOperations::TrashFolder()).removeRecursively());
        }
        // At least 5 of the 100 rounds must have seen a swap. Without that, an unchanged folder
        // outside would prove nothing.
        EXPECT_GE(attacked, Rounds / 20) << c.name << ": the peer swapped folders while the work ran";
    }
}

// Across file systems a move (or a move into the trash) removes from the source only what it copied: a file
// that arrives in a folder after the folder was read stays in the source, and the move says it failed.
TEST_F(FileOperationsTest, MoveAcrossFileSystemsKeepsWhatArrivedMeanwhile)
{
    OtherFileSystem other(m_dir.path());
    if (!other.isValid())
        GTEST_SKIP() << "no file system apart from the test's folder: mounting a tmpfs was refused and "
                        "/dev/shm is none";
    write("src/tree/x.txt", "x");
    write("src/tree/y.txt", "y");
    QString late = path("src/tree/late.txt");
    // Atomic, since the hook is not bound to the test's thread. The exchange lets the late file be
    // written once, however often the hook is called.
    std::atomic<bool> written{false};
    // Holds late and written by reference, so giving them new values further down points the same
    // hook at the second part. The ending "/tree/x.txt" fits both trees.
    const ScopedHook hook(FileOperations::SetEachFileHook, [&](const QString& entry) {
        if (entry.endsWith(QStringLiteral("/tree/x.txt")) && !written.exchange(true))
            writeFileBytes(late, "arrived meanwhile");
    });
    const FileOperations::Result r =
        FileOperation(FileOperations::FO_MOVE, {path("src/tree")}, other.path(), Quiet);
    // The copy over there is complete, but late.txt keeps the source folder from being removed.
    // The source is therefore not finished, and the count stays 0.
    EXPECT_EQ(r.code, FileOperations::ErrIo);
    EXPECT_EQ(r.finished, 0);
    EXPECT_EQ(readFileBytes(other.path() + "/tree/x.txt"), "x");
    EXPECT_EQ(readFileBytes(other.path() + "/tree/y.txt"), "y");
    EXPECT_EQ(readFileBytes(late), "arrived meanwhile");
    // Files that were copied are gone from the source even though the move as a whole failed.
    EXPECT_FALSE(exists("src/tree/x.txt"));

    // Into the trash the same; the copy there keeps its information.
    written = false;
    // Puts the folder on the other file system, so moving it to the trash in the data home has to
    // copy as well.
    const QString drop = other.path() + "/drop";
    writeFileBytes(drop + "/tree/x.txt", "x");
    late = drop + "/tree/late.txt";
    const FileOperations::Result t = FileOperation(FileOperations::FO_DELETE, {drop + "/tree"}, QString(),
                                                   Quiet | FileOperations::FOF_ALLOWUNDO);
    EXPECT_EQ(t.code, FileOperations::ErrIo);
    EXPECT_EQ(readFileBytes(late), "arrived meanwhile");
    EXPECT_EQ(readFileBytes(FileOperations::TrashFolder() + "/files/tree/x.txt"), "x");
    // The source's x.txt may be gone by now, which makes the trash copy the last one. Without its
    // information file it could not be put back.
    EXPECT_TRUE(QFileInfo::exists(FileOperations::TrashFolder() + "/info/tree.trashinfo"));
}

// ---------------------------------------------------------------- progress and the user's stop

namespace {

// A progress window that records what it was given and asks to stop after a number of updates that show
// files done.
class RecordingWindow final : public Progress::Window {
public:
    // With 0 the window never asks for a stop.
    explicit RecordingWindow(int stopAfterFiles) : m_stopAfterFiles(stopAfterFiles) {}
    void update(const Progress::Counts& counts) override
    {
        m_counts = counts;
        // An update without a current name still sets the counts but adds nothing to the list.
        if (!counts.current.isEmpty())
            names.append(counts.current);
        // Compares with "at least", because an update may come after several files and skip the
        // exact number. The wish to stop is never taken back, so each operation needs a new
        // window.
        if (m_stopAfterFiles > 0 && counts.filesDone >= m_stopAfterFiles)
            m_cancelled = true;
    }
    bool cancelled() const override { return m_cancelled; }
    Progress::Counts counts() const override { return m_counts; }
    // Counted to show that the waiting side calls in while the work runs.
    void poll() override { ++polls; }

    QStringList names;
    int polls = 0;

private:
    int m_stopAfterFiles;
    bool m_cancelled = false;
    Progress::Counts m_counts;
};

} // namespace

// The work feeds the window files and bytes done and the name it is at; the user's stop ends it between
// two files: every file copied is whole, no work file is left, and the result says what was done.
TEST_F(FileOperationsTest, ProgressCountsAndAStopBetweenFiles)
{
    for (int i = 0; i < 4; ++i)
        write(QStringLiteral("src/f%1.txt").arg(i), QByteArray(1000, 'x'));
    for (int i = 0; i < 6; ++i)
        write(QStringLiteral("src/tree/g%1.txt").arg(i), QByteArray(100, 'y'));
    mkdir("dst");
    RecordingWindow* window = nullptr;
    QString title;
    // Read by the maker at the moment it makes a window, so a new value takes effect with the next
    // operation.
    int stopAfter = 0;
    const ScopedHook maker(Progress::SetMaker, [&](QObject*, const QString& t) {
        title = t;
        auto w = std::make_unique<RecordingWindow>(stopAfter);
        window = w.get();
        return std::unique_ptr<Progress::Window>(std::move(w));
    });
    // Slow enough for the waiting thread to see each file.
    const ScopedHook slow(FileOperations::SetEachFileHook,
                          [](const QString&) { std::this_thread::sleep_for(std::chrono::milliseconds(60)); });
    // f3.txt is left out: 3 files of 1000 bytes and 6 of 100 make 9 files and 3600 bytes. With
    // tree in third place, a stop after 4 files falls inside it.
    const QStringList sources{path("src/f0.txt"), path("src/f1.txt"), path("src/tree"), path("src/f2.txt")};

    FileOperations::Result r = FileOperation(FileOperations::FO_COPY, sources, path("dst"), Quiet);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(title, QStringLiteral("ｺﾋﾟｰしています"));
    EXPECT_EQ(window->counts().filesDone, 9);
    EXPECT_EQ(window->counts().bytesDone, 3 * 1000 + 6 * 100);
    EXPECT_EQ(window->counts().filesTotal, 9);
    EXPECT_EQ(window->counts().bytesTotal, 3 * 1000 + 6 * 100);
    // A local copy reports the whole path, while the SMB side further down gives the bare file
    // name.
    EXPECT_TRUE(window->names.contains(path("src/tree/g3.txt")));
    EXPECT_GT(window->polls, 0);
    // Cleared so that files from the full copy are not mistaken for work of the stopped one.
    ASSERT_TRUE(QDir(path("dst")).removeRecursively());
    mkdir("dst");

    stopAfter = 4; // in the middle of the folder
    r = FileOperation(FileOperations::FO_COPY, sources, path("dst"), Quiet);
    EXPECT_EQ(r.code, FileOperations::ErrCancelled);
    EXPECT_TRUE(r.aborted);
    EXPECT_TRUE(r.stopped);
    // f0.txt and f1.txt are done whole. tree was begun and not ended, which is told by partly
    // instead of the count.
    EXPECT_EQ(r.finished, 2);
    EXPECT_TRUE(r.partly);
    EXPECT_FALSE(exists("dst/f2.txt"));
    const QStringList copied = QDir(path("dst/tree")).entryList(QDir::Files | QDir::Hidden);
    // Four files done are f0, f1 and at least two of tree. The upper bound is open, as another
    // file may end before the stop is noticed, but six would mean the stop came too late.
    EXPECT_GE(copied.size(), 2);
    EXPECT_LT(copied.size(), 6);
    for (const QString& name : copied)
        EXPECT_EQ(read("dst/tree/" + name), QByteArray(100, 'y'))
            << name.toStdString() << " is whole, no work file";
    // Names the finished sources by their last part, then the one that was begun. f2.txt, which
    // was never reached, is not mentioned.
    EXPECT_EQ(FileOperations::StoppedText(FileOperations::FO_COPY, sources, r),
              QStringLiteral("ﾌｧｲﾙのｺﾋﾟｰを中止しました\r\nｺﾋﾟｰ済み = f0.txt\r\nｺﾋﾟｰ済み = f1.txt\r\n"
                             "途中まで = tree"));

    // A move across nothing but renames, a delete: the same stop.
    stopAfter = 1;
    r = FileOperation(FileOperations::FO_DELETE, {path("src/tree")}, QString(), Quiet);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.finished, 0);
    EXPECT_TRUE(exists("src/tree"));
    // Fewer than the six files are left, yet the folder itself stays: a stopped delete does not
    // put back what it removed.
    EXPECT_LT(QDir(path("src/tree")).entryList(QDir::Files).size(), 6);
    EXPECT_EQ(FileOperations::StoppedText(FileOperations::FO_DELETE, {path("src/tree")}, r),
              QStringLiteral("ﾌｧｲﾙの削除を中止しました\r\n途中まで = tree"));
    // Built by hand as code, aborted and finished. With no source finished and none begun, the
    // text has a line of its own saying that nothing was moved.
    const FileOperations::Result none{FileOperations::ErrCancelled, true, 0};
    EXPECT_EQ(FileOperations::StoppedText(FileOperations::FO_MOVE, {path("src/f0.txt")}, none),
              QStringLiteral("ﾌｧｲﾙの移動を中止しました\r\n移動したﾌｧｲﾙはありません"));
}

namespace {

// An SMB side that copies its sources one by one, slowly, reporting as the real one does: the name at
// the start of each file, the count once it is whole; a report answered with false ends the copy.
class SlowSmb final : public SmbCopy::Backend {
public:
    SmbCopy::Outcome Copy(const std::vector<std::string>& sources, const QString&, int,
                          const SmbCopy::Callbacks& callbacks) override
    {
        Progress::Counts counts;
        counts.filesTotal = qint64(sources.size());
        // Counts 10 bytes for each source, which fits the files the test writes.
        counts.bytesTotal = 10 * counts.filesTotal;
        for (const std::string& source : sources) {
            // Sources arrive as bytes of the file system and are decoded for show.
            counts.current = QFileInfo(QFile::decodeName(QByteArray::fromStdString(source))).fileName();
            // Comes before the file is begun, so a stop here returns the files done so far and
            // leaves this one out.
            if (!callbacks.report(counts))
                return {FileOperations::ErrTimeout, int(counts.filesDone), QStringLiteral("given up")};
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            // Raised after the wait and before the next report, so a stop in that report counts
            // this file as whole.
            ++counts.filesDone;
            counts.bytesDone += 10;
            if (!callbacks.report(counts))
                return {FileOperations::ErrTimeout, int(counts.filesDone), QStringLiteral("given up")};
        }
        return {FileOperations::NoError, int(sources.size()), {}};
    }
    bool List(const QString&, QString*) override { return true; }
};

} // namespace

// The SMB road feeds the same window, and the user's stop ends it once a file is whole.
TEST_F(FileOperationsTest, SmbCopyProgressAndAStopBetweenFiles)
{
    QStringList sources;
    for (int i = 0; i < 6; ++i) {
        write(QStringLiteral("src/s%1.txt").arg(i), QByteArray(10, 'x'));
        sources << path(QStringLiteral("src/s%1.txt").arg(i));
    }
    // Replaces the SMB side for the whole process, so it must be taken out again when the test
    // ends.
    SmbCopy::SetBackend(std::make_shared<SlowSmb>());
    // A shared_ptr made with a deleter calls it even for a null pointer, unlike unique_ptr. The
    // SMB side is therefore put back when the test is left, also by a failed ASSERT.
    const std::shared_ptr<void> restore(nullptr, [](void*) { FakeSmbCopy::InstallNoNetwork(); });
    RecordingWindow* window = nullptr;
    int stopAfter = 0;
    const ScopedHook maker(Progress::SetMaker, [&](QObject*, const QString&) {
        auto w = std::make_unique<RecordingWindow>(stopAfter);
        window = w.get();
        return std::unique_ptr<Progress::Window>(std::move(w));
    });

    FileOperations::Result r =
        FileOperation(FileOperations::FO_COPY, sources, QStringLiteral("//PC9/drop"), Quiet);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(window->counts().filesDone, 6);
    EXPECT_EQ(window->counts().filesTotal, 6);
    // Six sources at 10 bytes each.
    EXPECT_EQ(window->counts().bytesDone, 60);
    EXPECT_TRUE(window->names.contains(QStringLiteral("s3.txt")));

    stopAfter = 2;
    r = FileOperation(FileOperations::FO_COPY, sources, QStringLiteral("//PC9/drop"), Quiet);
    // The SMB side gives up with ErrTimeout when its report is refused. The caller must see the
    // user's stop as ErrCancelled instead, or it would look like a network failure.
    EXPECT_EQ(r.code, FileOperations::ErrCancelled);
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(r.aborted);
    // The stop is asked for at two files and noticed at a later report, so more than two may be
    // done but not the six.
    EXPECT_GE(r.finished, 2);
    EXPECT_LT(r.finished, 6);
    EXPECT_EQ(window->counts().filesDone, r.finished) << "it stopped right after a whole file";
}
