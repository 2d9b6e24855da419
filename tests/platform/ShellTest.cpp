/*
 * Runs file operations on real files in temporary folders and checks result codes, what is left on
 * disk and which questions were asked. ShellFiles gives each test its own work folder, its own
 * trash and a FakeShell that records questions and gives the queued answers. Many tests check the
 * source and the target as well as the code, because a failed operation must not lose data. Later
 * tests cover the probing side: describing folder entries, deciding whether an entry lies in a
 * kept folder, and folders that do not answer. Links, pipes and names that are no UTF-8 come back
 * throughout.
 */
#include "platform/Shell.h"

#include "support/DeadFolder.h"
#include "support/FakeShell.h"
#include "support/FixedClock.h"
#include "support/ScopedNetwork.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Shell::FileOperation;

namespace {

// Without this flag an overwrite or a delete asks first, and the test must look at FakeShell's
// questions.
constexpr int Quiet = Shell::FOF_NOCONFIRMATION;

// Test paths are relative to m_dir, which is removed with its contents when the test ends.
// FakeShell lives as long as the test, so questions() adds up over all operations of one test.
class ShellFiles : public ::testing::Test {
protected:
    QString path(const QString& rel) const { return m_dir.path() + u'/' + rel; }
    // A failed ASSERT here leaves only this helper: the test is marked as failed but runs on.
    // Tests write into folders they have not made, so writeFileBytes must create the missing
    // parents.
    void write(const QString& rel, const QByteArray& bytes) const
    {
        ASSERT_TRUE(writeFileBytes(path(rel), bytes));
    }
    QByteArray read(const QString& rel) const { return readFileBytes(path(rel)); }
    // QFileInfo::exists follows links and says no for a broken one; the second check counts that
    // link as present too.
    bool exists(const QString& rel) const
    {
        return QFileInfo::exists(path(rel)) || QFileInfo(path(rel)).isSymLink();
    }
    void mkdir(const QString& rel) const { ASSERT_TRUE(QDir().mkpath(path(rel))); }

    ScopedProgramFolder m_folder; // XDG_DATA_HOME, so the trash is this test's
    QTemporaryDir m_dir;
    FakeShell m_shell;
};

} // namespace

TEST_F(ShellFiles, CopyIntoAFolderOverwritesWithoutAQuestion)
{
    write("src/a.txt", "new a");
    write("src/tree/sub/b.txt", "new b");
    // The old text is longer on purpose: an overwrite that did not cut the file would leave its
    // tail behind the new bytes.
    write("drop/a.txt", "old a, longer than the new one");
    write("drop/tree/sub/b.txt", "old b");
    write("drop/tree/keep.txt", "kept");
    mkdir("drop");

    const Shell::Result r = FileOperation(Shell::FO_COPY, {path("src/a.txt"), path("src/tree")}, path("drop"),
                                          Quiet | Shell::FOF_ALLOWUNDO);
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(r.aborted);
    EXPECT_EQ(read("drop/a.txt"), "new a");
    EXPECT_EQ(read("drop/tree/sub/b.txt"), "new b");
    EXPECT_EQ(read("drop/tree/keep.txt"), "kept") << "a folder merges into the one there";
    EXPECT_EQ(read("src/a.txt"), "new a");
    EXPECT_TRUE(m_shell.questions().isEmpty());
    // Hidden entries are listed as well, so a work file with a leading dot would show.
    EXPECT_EQ(QDir(path("drop")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"a.txt", "tree"}))
        << "no work file is left behind";
}

TEST_F(ShellFiles, CopyKeepsTheModificationTime)
{
    write("src/a.txt", "a");
    mkdir("drop");
    // A fixed time long past cannot be mistaken for the time at which the copy was made.
    const QDateTime stamp(QDate(2001, 2, 3), QTime(4, 5, 6));
    {
        // The block closes the file before the copy starts, so the time set here is the final one.
        QFile f(path("src/a.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(FileOperation(Shell::FO_COPY, {path("src/a.txt")}, path("drop"), Quiet).code, 0);
    EXPECT_EQ(QFileInfo(path("drop/a.txt")).lastModified(), stamp);
}

TEST_F(ShellFiles, OverwriteAsksWhenQuestionsAreAllowed)
{
    write("src/a.txt", "new");
    write("drop/a.txt", "old");
    // With flags 0 the overwrite is put as a question. The answer no gives ErrCancelled, sets
    // aborted and leaves the old file whole.
    m_shell.queueAnswer(false);
    Shell::Result r = FileOperation(Shell::FO_COPY, {path("src/a.txt")}, path("drop"), 0);
    EXPECT_EQ(r.code, Shell::ErrCancelled);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(read("drop/a.txt"), "old");
    ASSERT_EQ(m_shell.questions().size(), 1);
    EXPECT_EQ(m_shell.questions()[0].question, Shell::Question::Overwrite);
    // The question names the file that would be lost, in the destination, not the source.
    EXPECT_EQ(m_shell.questions()[0].names, QStringList{path("drop/a.txt")});

    m_shell.queueAnswer(true);
    r = FileOperation(Shell::FO_COPY, {path("src/a.txt")}, path("drop"), 0);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(read("drop/a.txt"), "new");
}

TEST_F(ShellFiles, CopyFailures)
{
    write("src/a.txt", "a");
    write("src/tree/b.txt", "b");
    write("file.txt", "not a folder");
    mkdir("drop/sub");
    // All cases run on the same tree one after another, so each must fail without changing it.
    // "drop/sub/.." would resolve to an existing folder and is refused for its spelling alone.
    struct Case {
        QStringList sources;
        QString destination;
        int code;
        const char* why;
    } cases[] = {
        {{path("src/a.txt")}, path("file.txt"), Shell::ErrDestination, "destination is a file"},
        {{path("src/a.txt")}, path("missing"), Shell::ErrDestination, "no folder is created"},
        {{path("src/a.txt")}, path("drop/sub/.."), Shell::ErrDestination, "\"..\" is refused"},
        {{path("src/a.txt")}, QString(), Shell::ErrDestination, "no destination"},
        {{path("src/missing.txt")}, path("drop"), Shell::ErrSourceMissing, "source missing"},
        {{path("src/a.txt"), path("src/missing.txt")},
         path("drop/sub"),
         Shell::ErrSourceMissing,
         "one source missing: nothing is copied"},
        {{}, path("drop"), Shell::ErrBadOperation, "no source"},
        {{path("src/tree")}, path("src/tree"), Shell::ErrSameFile, "folder into itself"},
        {{path("src")}, path("src/tree"), Shell::ErrSameFile, "folder into its own subfolder"},
        {{path("src/a.txt")}, path("src"), Shell::ErrSameFile, "file onto itself"},
    };
    for (const Case& c : cases) {
        const Shell::Result r = FileOperation(Shell::FO_COPY, c.sources, c.destination, Quiet);
        EXPECT_EQ(r.code, c.code) << c.why;
        // Zero means success, so an error constant that was zero would pass the comparison above
        // and still be wrong.
        EXPECT_GT(r.code, 0) << c.why;
    }
    // Opening the target for writing before noticing that it is the source would have emptied the
    // file.
    EXPECT_EQ(read("src/a.txt"), "a") << "a copy onto itself leaves the file whole";
    // In the case with one missing source the good file stands first in the list. The empty folder
    // proves that all sources are checked before the first is copied.
    EXPECT_EQ(QDir(path("drop/sub")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(FileOperation(7, {path("src/a.txt")}, path("drop"), Quiet).code, Shell::ErrBadOperation);
}

TEST_F(ShellFiles, CopyOntoAFolderOfTheSameNameFails)
{
    write("src/a.txt", "a");
    mkdir("drop/a.txt");
    // A file does not replace a folder, even where questions are switched off.
    EXPECT_EQ(FileOperation(Shell::FO_COPY, {path("src/a.txt")}, path("drop"), Quiet).code, Shell::ErrIo);
    EXPECT_TRUE(QFileInfo(path("drop/a.txt")).isDir());
}

TEST_F(ShellFiles, NetworkFolderDestinationIsMapped)
{
    ScopedNetwork net;
    // addShare returns the local folder that stands behind the share, so the test can look there
    // for what was sent to the network name. The trailing backslash must not disturb the mapping.
    const QString share = net.addShare(QStringLiteral("PC1"), QStringLiteral("drop"));
    write("src/a.txt", "a");
    EXPECT_EQ(
        FileOperation(Shell::FO_COPY, {path("src/a.txt")}, QStringLiteral("\\\\PC1\\drop\\"), Quiet).code, 0);
    EXPECT_EQ(readFileBytes(share + QStringLiteral("/a.txt")), "a");
}

TEST_F(ShellFiles, DeleteToTheTrashWritesTheTrashInfo)
{
    // The trash info holds the time of deletion, so the clock is fixed to make the whole file
    // comparable.
    FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    // The blank and the percent sign in the name are characters the Path line must encode, while
    // the file in the trash keeps its plain name.
    write("in/a b%.txt", "first");
    const Shell::Result r =
        FileOperation(Shell::FO_DELETE, {path("in/a b%.txt")}, QString(), Quiet | Shell::FOF_ALLOWUNDO);
    ASSERT_EQ(r.code, 0);
    EXPECT_FALSE(exists("in/a b%.txt"));

    const QString trash = m_folder.dataHome() + QStringLiteral("/Trash");
    EXPECT_EQ(Shell::TrashFolder(), trash);
    EXPECT_EQ(readFileBytes(trash + QStringLiteral("/files/a b%.txt")), "first");
    // Slashes are left as they are, a blank becomes %20 and a percent sign %25. The check of the
    // ending further down states this result literally, so that the expectation does not rest on
    // the same Qt call alone.
    const QByteArray encoded = QFile::encodeName(path("in/a b%.txt")).toPercentEncoding("/");
    EXPECT_EQ(readFileBytes(trash + QStringLiteral("/info/a b%.txt.trashinfo")),
              "[Trash Info]\nPath=" + encoded + "\nDeletionDate=2024-05-06T07:08:09\n");
    EXPECT_TRUE(encoded.endsWith("/a%20b%25.txt"));

    // The same name again takes a name of its own.
    write("in/a b%.txt", "second");
    write("in/dir/x.txt", "x");
    // The name is taken in the trash by now, so the second file gets ".2" after its full name, and
    // its info file follows as "a b%.txt.2.trashinfo". The first pair stays as it was. The folder
    // goes in whole under a single info file.
    ASSERT_EQ(FileOperation(Shell::FO_DELETE, {path("in/a b%.txt"), path("in/dir")}, QString(),
                            Quiet | Shell::FOF_ALLOWUNDO)
                  .code,
              0);
    EXPECT_EQ(readFileBytes(trash + QStringLiteral("/files/a b%.txt")), "first");
    EXPECT_EQ(readFileBytes(trash + QStringLiteral("/files/a b%.txt.2")), "second");
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/info/a b%.txt.2.trashinfo")));
    EXPECT_EQ(readFileBytes(trash + QStringLiteral("/files/dir/x.txt")), "x");
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/info/dir.trashinfo")));
    // Other users must not be able to list deleted files, so the read bit for others has to be
    // absent.
    EXPECT_EQ(QFileInfo(trash + QStringLiteral("/files")).permissions() & QFileDevice::ReadOther,
              QFileDevice::Permissions());
}

TEST_F(ShellFiles, DeleteForGoodRemovesLinksNotTheirTargets)
{
    write("outside/keep.txt", "keep");
    write("in/tree/a.txt", "a");
    // QFile::link takes the target first and the new link second. A delete that walked through
    // this link would empty the folder outside.
    ASSERT_TRUE(QFile::link(path("outside"), path("in/tree/link-to-folder")));
    ASSERT_TRUE(QFile::link(path("outside/keep.txt"), path("in/tree/link-to-file")));
    ASSERT_EQ(FileOperation(Shell::FO_DELETE, {path("in/tree")}, QString(), Quiet).code, 0);
    EXPECT_FALSE(exists("in/tree"));
    EXPECT_EQ(read("outside/keep.txt"), "keep");
    // Without FOF_ALLOWUNDO the tree is gone for good and must not turn up in the trash.
    EXPECT_FALSE(QFileInfo::exists(m_folder.dataHome() + QStringLiteral("/Trash/files/tree")));
}

TEST_F(ShellFiles, DeleteAsksOnceForTheWholeList)
{
    write("in/a.txt", "a");
    write("in/b.txt", "b");
    // One answer is queued for two files. Refusing it must keep both, since the question covers
    // the whole list and nothing is deleted before it is answered.
    m_shell.queueAnswer(false);
    Shell::Result r = FileOperation(Shell::FO_DELETE, {path("in/a.txt"), path("in/b.txt")}, QString(),
                                    Shell::FOF_ALLOWUNDO);
    EXPECT_EQ(r.code, Shell::ErrCancelled);
    EXPECT_TRUE(r.aborted);
    EXPECT_TRUE(exists("in/a.txt") && exists("in/b.txt"));
    ASSERT_EQ(m_shell.questions().size(), 1);
    EXPECT_EQ(m_shell.questions()[0].question, Shell::Question::Trash);
    EXPECT_EQ(m_shell.questions()[0].names, QStringList({path("in/a.txt"), path("in/b.txt")}));

    // No answer is queued here and the delete goes through, so FakeShell agrees when its queue is
    // empty. Without FOF_ALLOWUNDO the question changes from Trash to DeleteForGood.
    r = FileOperation(Shell::FO_DELETE, {path("in/a.txt")}, QString(), 0);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(m_shell.questions().back().question, Shell::Question::DeleteForGood);
    EXPECT_FALSE(exists("in/a.txt"));

    EXPECT_EQ(FileOperation(Shell::FO_DELETE, {path("in/missing.txt")}, QString(), Quiet).code,
              Shell::ErrSourceMissing);
}

TEST(ShellQuestions, Texts)
{
    // One item is named by its file name without the folder, several are given as a count.
    EXPECT_EQ(Shell::QuestionText(Shell::Question::Trash, {"/x/a.txt"}), "\"a.txt\" をごみ箱に移動しますか?");
    EXPECT_EQ(Shell::QuestionText(Shell::Question::Trash, {"/x/a", "/x/b"}),
              "これらの 2 個の項目をごみ箱に移動しますか?");
    EXPECT_EQ(Shell::QuestionText(Shell::Question::DeleteForGood, {"/x/a.txt"}),
              "\"a.txt\" を完全に削除しますか?");
    EXPECT_EQ(Shell::QuestionText(Shell::Question::Overwrite, {"/x/a.txt"}),
              "\"a.txt\" は既にあります。\r\n置き換えますか?");
}

TEST_F(ShellFiles, MoveAndRename)
{
    write("src/a.txt", "a");
    write("src/tree/b.txt", "b");
    // The folder tree exists on both sides, so moving it means merging: both files end up in
    // drop/tree, and the emptied source folder must go as well.
    write("drop/tree/c.txt", "c");
    ASSERT_EQ(FileOperation(Shell::FO_MOVE, {path("src/a.txt"), path("src/tree")}, path("drop"), Quiet).code,
              0);
    EXPECT_FALSE(exists("src/a.txt"));
    EXPECT_FALSE(exists("src/tree"));
    EXPECT_EQ(read("drop/a.txt"), "a");
    EXPECT_EQ(read("drop/tree/b.txt"), "b");
    EXPECT_EQ(read("drop/tree/c.txt"), "c");

    // A rename takes a bare name as being in the folder of the source, or a full path as in the
    // next call.
    EXPECT_EQ(
        FileOperation(Shell::FO_RENAME, {path("drop/a.txt")}, QStringLiteral("renamed.txt"), Quiet).code, 0);
    EXPECT_EQ(read("drop/renamed.txt"), "a");
    EXPECT_EQ(FileOperation(Shell::FO_RENAME, {path("drop/renamed.txt")}, path("drop/tree"), Quiet).code,
              Shell::ErrDestination)
        << "a rename never replaces";
    // One new name cannot serve two sources, so the list is refused as a bad operation.
    EXPECT_EQ(FileOperation(Shell::FO_RENAME, {path("drop/renamed.txt"), path("drop/tree")}, "x", Quiet).code,
              Shell::ErrBadOperation);
}

// A move stops at its first failure and tells how many sources were done; nothing is lost on the way.
TEST_F(ShellFiles, MoveStopsAtItsFirstFailureAndTellsWhatWasDone)
{
    write("src/a.txt", "a");
    write("src/tree/one.txt", "1");
    write("src/tree/clash/inner.txt", "i");
    write("src/c.txt", "c");
    // The source has a folder named clash and the target a file of that name. Neither may replace
    // the other, so the merge has to stop there.
    write("drop/tree/clash", "a file where the source has a folder");
    const Shell::Result r = FileOperation(
        Shell::FO_MOVE, {path("src/a.txt"), path("src/tree"), path("src/c.txt")}, path("drop"), Quiet);
    EXPECT_EQ(r.code, Shell::ErrKindClash);
    // Only sources that are done as a whole count: a.txt is, the half-merged tree is not, and
    // c.txt was not begun.
    EXPECT_EQ(r.finished, 1);
    EXPECT_EQ(read("drop/a.txt"), "a");
    // This holds only if the merge takes one.txt before it meets clash, so the order in which
    // entries are visited matters here.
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
    // This entry point takes names as bytes, so a file can be reached whose name has no exact
    // QString form.
    const Shell::Result bytes = Shell::FileOperationOnPaths(Shell::FO_MOVE, {sjis, raw}, path("drop"), Quiet);
    EXPECT_EQ(bytes.code, 0);
    EXPECT_EQ(bytes.finished, 2);
    struct stat st;
    // lstat with the raw bytes checks that the move did not convert the name on the way.
    EXPECT_EQ(::lstat((QFile::encodeName(path("drop/")) + "\x93\xfa\x96\x7b.txt").constData(), &st), 0);
    EXPECT_EQ(::lstat((QFile::encodeName(path("drop/")) + "bad\xff").constData(), &st), 0);
    // The trash question names them as the program reads them.
    const QByteArray moved = QFile::encodeName(path("drop/")) + "\x93\xfa\x96\x7b.txt";
    EXPECT_EQ(Shell::FileOperationOnPaths(Shell::FO_DELETE, {moved}, QString(), Shell::FOF_ALLOWUNDO).code,
              0);
    // The earlier moves were quiet, so the delete's question is the only one. It shows the decoded
    // name, while the file in the trash keeps its original bytes.
    ASSERT_EQ(m_shell.questions().size(), 1);
    EXPECT_EQ(m_shell.questions()[0].names, QStringList{path("drop/日本.txt")});
    EXPECT_EQ(
        ::lstat((QFile::encodeName(m_folder.dataHome()) + "/Trash/files/\x93\xfa\x96\x7b.txt").constData(),
                &st),
        0);
}

// A link is moved as the link it is, also into the folder it points to.
TEST_F(ShellFiles, MoveTakesALinkAsALink)
{
    write("drop/keep.txt", "k");
    mkdir("src");
    // A move that followed the link would be moving drop into itself. Taken as a link, it is one
    // small entry that gets a new place.
    ASSERT_TRUE(QFile::link(path("drop"), path("src/to-drop")));
    const Shell::Result r = FileOperation(Shell::FO_MOVE, {path("src/to-drop")}, path("drop"), Quiet);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(QFileInfo(path("drop/to-drop")).isSymLink());
    EXPECT_EQ(QFileInfo(path("drop/to-drop")).symLinkTarget(), path("drop"));
    EXPECT_EQ(read("drop/keep.txt"), "k");
}

// Across file systems a file replaces the target only once it is copied whole; a source that cannot be
// copied leaves the target as it was, and a folder that cannot be copied whole leaves nothing behind.
TEST_F(ShellFiles, MoveAcrossFileSystemsReplacesOnlyWithAWholeCopy)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/talvesk-test-XXXXXX"));
    // A rename does not work between different devices, so the move has to copy and then delete.
    // Equal device numbers would test the ordinary rename instead, hence the skip.
    struct stat here, there;
    if (!other.isValid() || ::stat(QFile::encodeName(m_dir.path()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no tmpfs on a file system of its own at /dev/shm";
    const QString target = other.path();
    write("src/a.txt", "new a");
    writeFileBytes(target + "/a.txt", "old a");
    // The target is a relative text, so after the move it must lead to the a.txt beside the link
    // in its new folder. A link rewritten to an absolute path would still point into src.
    ASSERT_TRUE(QFile::link(QStringLiteral("a.txt"), path("src/link")));
    // A pipe has no contents to copy, and opening it for reading could wait forever for a writer.
    // It serves as the source that must fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("src/pipe")).constData(), 0644), 0);
    writeFileBytes(target + "/pipe", "kept");
    write("src/tree/x.txt", "x");
    // The tree holds one file that can be copied and a pipe that cannot, so the move fails with
    // part of the work possibly done.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("src/tree/y-pipe")).constData(), 0644), 0);

    Shell::Result r = FileOperation(Shell::FO_MOVE, {path("src/a.txt"), path("src/link")}, target, Quiet);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.finished, 2);
    EXPECT_EQ(readFileBytes(target + "/a.txt"), "new a");
    EXPECT_FALSE(exists("src/a.txt"));
    EXPECT_EQ(QFileInfo(target + "/link").symLinkTarget(), target + "/a.txt");
    // QDir::System adds pipes and broken links to the listing, which would otherwise leave them
    // out.
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
              QStringList({"a.txt", "link", "pipe"}))
        << "no work file is left";

    r = FileOperation(Shell::FO_MOVE, {path("src/pipe")}, target, Quiet);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(r.finished, 0);
    // The old target file may not be removed before the new one is complete, or this text would be
    // lost with the failed move.
    EXPECT_EQ(readFileBytes(target + "/pipe"), "kept");

    r = FileOperation(Shell::FO_MOVE, {path("src/tree")}, target, Quiet);
    EXPECT_NE(r.code, 0);
    // The partial copy has to be cleared away, and the source file checked next must still be
    // there, since sources go only after a full copy.
    EXPECT_FALSE(QFileInfo::exists(target + "/tree"));
    EXPECT_EQ(read("src/tree/x.txt"), "x");
}

// The containment check of the commands: plain names whose folder resolves to the kept folder.
TEST_F(ShellFiles, KeptEntriesAreThePlainNamesOfTheKeptFolder)
{
    write("in/a.txt", "a");
    write("in/sub/b.txt", "b");
    write("out/o.txt", "o");
    // The three links differ in where they lead: out of the kept folder, to a file deeper inside
    // it, and to nothing.
    ASSERT_TRUE(QFile::link(path("out/o.txt"), path("in/outside")));
    ASSERT_TRUE(QFile::link(path("in/sub/b.txt"), path("in/below")));
    ASSERT_TRUE(QFile::link(path("in/nowhere"), path("in/broken")));
    ASSERT_TRUE(QFile::link(path("in"), path("in-link")));
    const QString in = path("in");
    // Each row tries one way to name an entry. "in/sub/.." is accepted because the folder part is
    // resolved, while a slash, ".." or nothing at all in the name part is refused.
    const QVector<Shell::RowEntry> rows = {
        {in, "a.txt"},
        {in + "/", "outside"},
        {path("in/sub/.."), "below"},
        {in, "broken"},
        {in, "gone"},
        {path("out"), "o.txt"},
        {in, "sub/b.txt"},
        {in, ".."},
        {in, ""},
        {QString(), "a.txt"},
        {path("in-link"), "a.txt"},
    };
    // The expectation for a row stands at the same index, so both lists must grow together. inside
    // speaks of the name's place, not of a file being there: "gone" is inside with type None.
    // targetInside follows the link, so "below" has it and "outside" and "broken" do not.
    const struct {
        bool inside;
        Shell::EntryType own;
        bool targetInside;
    } expected[] = {
        {true, Shell::EntryType::File, true},   {true, Shell::EntryType::Link, false},
        {true, Shell::EntryType::Link, true},   {true, Shell::EntryType::Link, false},
        {true, Shell::EntryType::None, false},  {false, Shell::EntryType::None, false},
        {false, Shell::EntryType::None, false}, {false, Shell::EntryType::None, false},
        {false, Shell::EntryType::None, false}, {false, Shell::EntryType::None, false},
        {true, Shell::EntryType::File, true},
    };
    // The kept folder is given plainly, with a trailing slash and through a link. All three must
    // give the same answers, as it is resolved before the comparison.
    for (const QString& kept : {in, in + "/", path("in-link")}) {
        const QVector<Shell::KeptEntry> entries = Shell::KeptEntries(kept, rows);
        ASSERT_EQ(entries.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE((kept + " " + rows[i].folder + " " + rows[i].name).toStdString());
            EXPECT_TRUE(entries[i].answered);
            EXPECT_EQ(entries[i].inside, expected[i].inside);
            EXPECT_EQ(entries[i].ownType, expected[i].own);
            EXPECT_EQ(entries[i].targetInside, expected[i].targetInside);
        }
        // The path is built from the resolved folder, so it is the same for all three spellings.
        EXPECT_EQ(entries[0].path, QFile::encodeName(in) + "/a.txt");
        EXPECT_EQ(entries[1].target, QFile::encodeName(path("out/o.txt")));
        EXPECT_EQ(entries[2].target, QFile::encodeName(path("in/sub/b.txt")));
    }
    // A blank kept folder holds nothing, even for a row with the same blank folder; otherwise an
    // empty setting would match an empty row.
    for (const QString& blank : {QString(), QStringLiteral("  ")})
        for (const Shell::KeptEntry& e : Shell::KeptEntries(blank, {{blank, "a.txt"}, {in, "a.txt"}}))
            EXPECT_FALSE(e.inside);

    // types keeps the order of the names asked for. A link is reported as a link and not as its
    // target, and ".." gives None although the folder exists.
    const Shell::NamesProbe probe =
        Shell::ProbeNames(path("in-link/"), {"a.txt", "sub", "outside", "none", ".."});
    EXPECT_TRUE(probe.answered);
    EXPECT_EQ(probe.resolved, QFile::encodeName(in));
    EXPECT_EQ(probe.types, (QVector<Shell::EntryType>{Shell::EntryType::File, Shell::EntryType::Folder,
                                                      Shell::EntryType::Link, Shell::EntryType::None,
                                                      Shell::EntryType::None}));

    // A kept folder that does not answer holds nothing, within the probe time.
    DeadFolder dead(in);
    QElapsedTimer timer;
    timer.start();
    // answered tells "no reply" from "not inside". Eleven rows share the dead folder, yet the
    // limit below allows two probe times for both calls together plus two seconds of slack, so a
    // timeout may not be paid per row.
    const QVector<Shell::KeptEntry> late = Shell::KeptEntries(in, rows);
    EXPECT_FALSE(late[0].answered);
    EXPECT_FALSE(late[0].inside);
    EXPECT_FALSE(Shell::ProbeNames(in, {"a.txt"}).answered);
    EXPECT_LT(timer.elapsed(), 2 * Shell::ProbeTimeoutMs + 2000);
}

TEST_F(ShellFiles, DestinationThatDoesNotAnswerFailsWithinSeconds)
{
    write("src/a.txt", "a");
    mkdir("dead");
    // The folder exists on disk but counts as not answering while dead lives, so the copy must
    // give up with a timeout instead of hanging.
    DeadFolder dead(path("dead"));
    QElapsedTimer timer;
    timer.start();
    const Shell::Result r = FileOperation(Shell::FO_COPY, {path("src/a.txt")}, path("dead"), Quiet);
    EXPECT_EQ(r.code, Shell::ErrTimeout);
    EXPECT_FALSE(Shell::ReadFolder(path("dead")).has_value());
    EXPECT_LT(timer.elapsed(), 12000) << "two probes of a few seconds each";
    EXPECT_FALSE(exists("dead/a.txt"));
    // Everything else still answers.
    EXPECT_TRUE(Shell::ProbePath(path("src")).isFolder);
}

TEST_F(ShellFiles, ReadFolderTellsFilesAndFolders)
{
    write("f/file.txt", "x");
    mkdir("f/sub");
    ASSERT_TRUE(QFile::link(path("f/sub"), path("f/link")));
    const auto entries = Shell::ReadFolder(path("f"));
    ASSERT_TRUE(entries.has_value());
    QStringList seen;
    // Packs each entry into one text, with "/" for a folder and "*" for a file. The list is sorted
    // afterwards, so the order in which the folder was read does not matter. The link counts as a
    // folder here because its target is one.
    for (const Shell::FolderEntry& e : *entries)
        seen.append(e.name + (e.isFolder ? "/" : "") + (e.isFile ? "*" : ""));
    seen.sort();
    EXPECT_EQ(seen, QStringList({"file.txt*", "link/", "sub/"}));
    EXPECT_FALSE(Shell::ReadFolder(path("f/file.txt")).has_value());
    EXPECT_FALSE(Shell::ReadFolder(path("none")).has_value());
}

TEST_F(ShellFiles, ReadFolderDescribesEachEntryWithoutOpeningIt)
{
    using Shell::EntryType;
    write("f/file.txt", "12345");
    // "deeper" makes sub a folder that holds a folder, while flat holds just a file. The pair
    // tests both answers of holdsFolder.
    write("f/sub/deeper/x", "");
    write("f/flat/only-a-file", "");
    ASSERT_TRUE(QFile::link(path("f/sub"), path("f/link")));
    ASSERT_TRUE(QFile::link(path("f/gone"), path("f/broken")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("f/pipe")).constData(), 0644), 0);
    // This byte sequence is no valid UTF-8. The file is made with mode 0444, which lacks every
    // write bit whatever the umask, and so serves the check of ModeDeniesWriting as well.
    const QByteArray latin1 = QFile::encodeName(path("f/")) + "caf\xe9";
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT, 0444);
    ASSERT_GE(fd, 0);
    ::close(fd);

    QString failure;
    // The second argument asks for holdsFolder, which means looking into each subfolder. The text
    // in failure is there for the case that no list comes back.
    const auto entries = Shell::ReadFolder(path("f"), true, &failure);
    ASSERT_TRUE(entries.has_value()) << failure.toStdString();
    // The bytes are the key because two names that are no valid text could look alike once
    // decoded.
    QMap<QByteArray, Shell::FolderEntry> byName;
    for (const Shell::FolderEntry& e : *entries)
        byName.insert(e.nameBytes, e);
    ASSERT_EQ(byName.size(), 7);

    // own describes the entry itself and target what it leads to, so they differ for links alone.
    // holdsFolder follows the link: "link" leads to sub and answers as sub does.
    const struct {
        QByteArray name;
        EntryType own, target;
        bool holdsFolder;
    } cases[] = {
        {"file.txt", EntryType::File, EntryType::File, false},
        {"sub", EntryType::Folder, EntryType::Folder, true},
        {"flat", EntryType::Folder, EntryType::Folder, false},
        {"link", EntryType::Link, EntryType::Folder, true},
        {"broken", EntryType::Link, EntryType::None, false},
        {"pipe", EntryType::Other, EntryType::Other, false},
        {"caf\xe9", EntryType::File, EntryType::File, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_TRUE(byName.contains(c.name));
        const Shell::FolderEntry& e = byName[c.name];
        EXPECT_EQ(e.ownType, c.own);
        EXPECT_EQ(e.targetType, c.target);
        EXPECT_EQ(e.holdsFolder, c.holdsFolder);
    }
    EXPECT_EQ(byName["file.txt"].size, 5);
    // Size and modifiedMs describe the target, and a broken link has none, so both are zero.
    // ownModifiedMs comes from the link itself.
    EXPECT_EQ(byName["broken"].size, 0);
    EXPECT_EQ(byName["broken"].modifiedMs, 0);
    EXPECT_GT(byName["broken"].ownModifiedMs, 0) << "a broken link still has a time of its own";
    EXPECT_EQ(byName["file.txt"].ownModifiedMs, byName["file.txt"].modifiedMs);
    EXPECT_EQ(byName["file.txt"].modifiedMs, QFileInfo(path("f/file.txt")).lastModified().toMSecsSinceEpoch());
    EXPECT_TRUE(Shell::ModeDeniesWriting(byName["caf\xe9"]));
    EXPECT_FALSE(Shell::ModeDeniesWriting(byName["file.txt"]));

    // Without asking, folders are not looked into.
    const auto plain = Shell::ReadFolder(path("f"));
    ASSERT_TRUE(plain.has_value());
    for (const Shell::FolderEntry& e : *plain)
        EXPECT_FALSE(e.holdsFolder) << e.name.toStdString();
    EXPECT_FALSE(Shell::ReadFolder(path("none"), false, &failure).has_value());
    // The text is the system's own for ENOENT, so it is compared with what Qt gives for that code
    // and not with a fixed string that depends on the language.
    EXPECT_EQ(failure, qt_error_string(ENOENT));
}

// A large folder is looked at by several threads; every entry still gets its own description.
TEST_F(ShellFiles, ReadFolderDescribesEveryEntryOfALargeFolder)
{
    mkdir("big");
    // The number decides the kind: 0 mod 3 is a folder, 1 a file of i % 7 bytes, 2 a link to the
    // file just before it. Each entry's description can thus be worked out from its name alone.
    for (int i = 0; i < 3000; ++i) {
        const QString name = path(QStringLiteral("big/%1").arg(i));
        if (i % 3 == 0)
            mkdir(QStringLiteral("big/%1").arg(i));
        else if (i % 3 == 1)
            ASSERT_TRUE(writeFileBytes(name, QByteArray(i % 7, 'x')));
        else
            ASSERT_TRUE(QFile::link(QStringLiteral("%1").arg(i - 1), name));
    }
    const auto entries = Shell::ReadFolder(path("big"));
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 3000);
    for (const Shell::FolderEntry& e : *entries) {
        // An entry that got the description of another would fail here, since kind and size are
        // derived from its own name.
        const int i = e.name.toInt();
        SCOPED_TRACE(i);
        EXPECT_EQ(e.nameBytes, QByteArray::number(i));
        EXPECT_EQ(e.ownType, i % 3 == 0   ? Shell::EntryType::Folder
                             : i % 3 == 1 ? Shell::EntryType::File
                                          : Shell::EntryType::Link);
        if (i % 3 != 0) {
            // Link 11 leads to file 10, which has 10 % 7 = 3 bytes, so the link reports size 3.
            EXPECT_EQ(e.size, i % 3 == 1 ? i % 7 : (i - 1) % 7) << "a link's size is its target's";
        }
        EXPECT_GT(e.ownModifiedMs, 0);
    }
}

TEST_F(ShellFiles, ModeBitsDenyWritingByTheClassThatAppliesToTheUser)
{
    Shell::FolderEntry e;
    e.owner = ::geteuid();
    e.group = ::getegid() + 1;
    // The first class that fits decides alone: owner, then group, then the others. With 0466 the
    // owner may not write although everyone else may, and with 0646 the same befalls the group.
    // The modes are chosen so that a check of any write bit would give wrong answers.
    const struct {
        bool ownEntry;
        bool ownGroup;
        quint32 mode;
        bool denied;
    } cases[] = {
        {true, false, 0644, false}, {true, false, 0444, true},  {true, false, 0466, true},
        {false, true, 0464, false}, {false, true, 0646, true},  {false, false, 0442, false},
        {false, false, 0664, true},
    };
    for (const auto& c : cases) {
        // An id shifted away from the user's own stands for a foreign owner or group, so no files
        // with real foreign owners are needed.
        e.owner = c.ownEntry ? ::geteuid() : ::geteuid() + 1;
        e.group = c.ownGroup ? ::getegid() : ::getegid() + 12345;
        // mode holds the file type beside the permission bits, as st_mode does, so the check must
        // pick out the right bits.
        e.mode = S_IFREG | c.mode;
        EXPECT_EQ(Shell::ModeDeniesWriting(e), c.denied) << std::oct << c.mode << c.ownEntry << c.ownGroup;
    }
}

TEST_F(ShellFiles, ChildFolderOperationsFollowNoLink)
{
    write("root/q/a.txt", "a");
    write("root/q/.hidden", "h");
    write("root/q/sub/b.txt", "b");
    write("outside/o.txt", "o");
    // q holds a link to a file and one to a folder, and evil is itself a link in the place of a
    // child folder. All lead outside, where nothing may change.
    ASSERT_TRUE(QFile::link(path("outside/o.txt"), path("root/q/link.txt")));
    ASSERT_TRUE(QFile::link(path("outside"), path("root/q/folderlink")));
    ASSERT_TRUE(QFile::link(path("outside"), path("root/evil")));

    // Hidden files are listed too. The two links are left out, so a caller who works through this
    // list does not leave the folder by way of it.
    EXPECT_EQ(Shell::EntriesInChildFolder(path("root"), "q"),
              QStringList({path("root/q/.hidden"), path("root/q/a.txt"), path("root/q/sub")}))
        << "files and folders, no link";
    EXPECT_TRUE(Shell::EntriesInChildFolder(path("root"), "evil").isEmpty());
    EXPECT_FALSE(Shell::IsChildFolder(path("root"), "evil"));
    // The name is taken by a link, which is not accepted as the existing folder. The next two
    // calls are refused because ".." and "a/b" are not plain child names.
    EXPECT_FALSE(Shell::MakeChildFolder(path("root"), "evil"));
    EXPECT_FALSE(Shell::MakeChildFolder(path("root"), ".."));
    EXPECT_FALSE(Shell::MakeChildFolder(path("root"), "a/b"));
    EXPECT_TRUE(Shell::MakeChildFolder(path("root"), "new"));
    EXPECT_TRUE(Shell::MakeChildFolder(path("root"), "new")) << "an existing folder is fine";

    // The result false does not mean untouched: the files and links in q are already removed. Only
    // its subfolder is left, since discarding does not go deeper.
    EXPECT_FALSE(Shell::DiscardChildFolder(path("root"), "q")) << "its subfolder keeps it";
    EXPECT_EQ(
        QDir(path("root/q")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{"sub"});
    EXPECT_EQ(read("root/q/sub/b.txt"), "b");
    EXPECT_EQ(read("outside/o.txt"), "o") << "a link is removed, never its target";

    // A link in the place of the folder is refused outright: neither the link nor what it leads to
    // is removed.
    EXPECT_FALSE(Shell::DiscardChildFolder(path("root"), "evil"));
    EXPECT_TRUE(QFileInfo(path("root/evil")).isSymLink());
    EXPECT_EQ(read("outside/o.txt"), "o");
    EXPECT_FALSE(Shell::DiscardChildFolder(path("root"), ".."));
    EXPECT_TRUE(Shell::DiscardChildFolder(path("root"), "new"));
    // Nothing to remove counts as success, so a caller need not check first whether the folder
    // exists.
    EXPECT_TRUE(Shell::DiscardChildFolder(path("root"), "never-there"));
}
