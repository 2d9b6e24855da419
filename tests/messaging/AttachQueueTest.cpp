/*
 * Follows attachments through their queue on disk: QueueAttachments() copies files into one folder
 * per computer below Send, SendPendingFiles() goes through the user list and delivers each folder
 * to that row's drop folder, and the discard functions throw queues away. The state lives in the
 * file system, so the tests build folders, make a call and list what is left. They hold the code
 * to a few rules: a queue folder goes only when it was delivered whole, links are not followed,
 * and a name that is not a single folder name has no queue.
 */
#include "messaging/AttachQueue.h"

#include "messaging/UserRows.h"
#include "platform/ProgramFolder.h"
#include "support/DeadFolder.h"
#include "support/FakeShell.h"
#include "support/FakeSmbCopy.h"
#include "support/ScopedNetwork.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TalveskB;

namespace {

// Gives each test a program folder with an existing queue root, a temporary folder for sources and
// drop folders, and an empty user list.
class Queue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgramFolder::ensure();
        QDir().mkpath(QueueRoot());
    }
    // A row of the user list with a computer name and a drop folder.
    void addRow(const QString& computer, const QString& dropFolder)
    {
        // The other fields keep their defaults; the queue functions are tested with the computer
        // name and drop folder alone.
        UserRow row;
        row.ComputerName = computer;
        row.AddFolderName = dropFolder;
        m_list.Append(row);
    }
    QString send(const QString& rel) const { return QueueRoot() + u'/' + rel; }
    QString path(const QString& rel) const { return m_dir.path() + u'/' + rel; }
    // Writes straight into the queue without QueueAttachments(), so a test can build layouts with
    // subfolders or hidden files. A failed ASSERT leaves only this helper: the test is marked as
    // failed but goes on.
    void queue(const QString& computer, const QString& file, const QByteArray& bytes = "q")
    {
        ASSERT_TRUE(writeFileBytes(send(computer + u'/' + file), bytes));
    }
    static QStringList entries(const QString& folder)
    {
        // Hidden and System are asked for because QDir would otherwise leave out dot files and
        // broken links, and a leftover would go unseen. Sorting makes the result independent of
        // the order on disk.
        QStringList e =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        e.sort();
        return e;
    }

    // Declared first and so destroyed last, after the other members that may still use the program
    // folder.
    ScopedProgramFolder m_folder;
    QTemporaryDir m_dir;
    UserRows m_list;
    FakeShell m_shell;
};

} // namespace

TEST(QueueNames, OnlyASingleFolderNameHasAQueue)
{
    // Blanks around a name are accepted, a name of nothing but blanks is not. Separators,
    // wildcards, a colon, quotes and control characters rule a name out, as do "." and "..".
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"PC1", true}, {"Taro-pc", true}, {" PC1 ", true}, {"ﾀﾛｳ", true},  {"", false},     {"   ", false},
        {".", false},  {"..", false},     {"a\\b", false}, {"a/b", false}, {"C:", false},   {"a*", false},
        {"a?", false}, {"a\"b", false},   {"<a>", false},  {"a|b", false}, {"a\tb", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsQueueFolderName(QString::fromUtf8(c.name)), c.ok) << c.name;
        // The path is empty exactly when the name is refused, so a caller can test the path alone.
        EXPECT_EQ(QueueFolderPath(QString::fromUtf8(c.name)).isEmpty(), !c.ok) << c.name;
    }
    ScopedProgramFolder folder;
    EXPECT_EQ(QueueRoot(), folder.programFolder() + "/Send");
    EXPECT_EQ(QueueFolderPath("PC1"), folder.programFolder() + "/Send/PC1");
}

TEST_F(Queue, FailedSendsQueueIntoOneFolder)
{
    writeFileBytes(path("a.txt"), "a1");
    writeFileBytes(path("b.txt"), "b");
    QueueAttachments(nullptr, "Pc2", {path("a.txt")});
    writeFileBytes(path("a.txt"), "a2");
    // a.txt has changed since it was first queued. The second call must replace the queued copy
    // and put b.txt beside it in the same folder.
    QueueAttachments(nullptr, "Pc2", {path("a.txt"), path("b.txt")});
    EXPECT_EQ(entries(send("Pc2")), QStringList({"a.txt", "b.txt"}));
    EXPECT_EQ(readFileBytes(send("Pc2/a.txt")), "a2") << "queued again under the same name: replaced";

    // No queue folder for a name that is no single folder name, nor through a link.
    writeFileBytes(path("outside/keep.txt"), "keep");
    // "Evil" is a fine folder name, but its entry in the queue root is a link; following it would
    // put b.txt into outside.
    ASSERT_TRUE(QFile::link(path("outside"), send("Evil")));
    for (const char* name : {"..", "a\\b", "Evil", ""})
        QueueAttachments(nullptr, QString::fromUtf8(name), {path("b.txt")});
    EXPECT_EQ(entries(path("outside")), QStringList{"keep.txt"});
    // This is where ".." would have put the file, one level above Send.
    EXPECT_FALSE(QFileInfo::exists(m_folder.programFolder() + "/b.txt"));
    // The link itself is left as it was, and none of the refused names made a folder.
    EXPECT_EQ(entries(QueueRoot()), QStringList({"Evil", "Pc2"}));
}

TEST_F(Queue, DeliveryCopiesTheQueuedFilesAndRemovesTheQueueFolder)
{
    QDir().mkpath(path("drop2"));
    QDir().mkpath(path("drop3"));
    queue("Pc2", "a.txt", "a");
    queue("Pc2", "b b.txt", "b");
    addRow("Pc2", path("drop2"));
    addRow("Pc3", path("drop3")); // nothing queued
    SendPendingFiles(&m_list);
    EXPECT_EQ(entries(path("drop2")), QStringList({"a.txt", "b b.txt"}));
    EXPECT_EQ(readFileBytes(path("drop2/a.txt")), "a");
    EXPECT_FALSE(QFileInfo::exists(send("Pc2")));
    EXPECT_TRUE(entries(path("drop3")).isEmpty());

    // A second refresh copies nothing.
    writeFileBytes(path("drop2/a.txt"), "changed since");
    // The first delivery removed the queue folder, so nothing is left to copy. The changed text
    // would be lost if the file were delivered again.
    SendPendingFiles(&m_list);
    EXPECT_EQ(readFileBytes(path("drop2/a.txt")), "changed since");
}

TEST_F(Queue, QueuedFoldersAreDeliveredWholeWithoutFollowingLinks)
{
    QDir().mkpath(path("drop2"));
    QDir().mkpath(path("drop3"));
    writeFileBytes(path("outside/o.txt"), "o");
    queue("Pc2", "a.txt");
    queue("Pc2", "sub/c.txt", "c");
    queue("Pc2", "sub/deeper/d.txt", "d");
    // The two links are treated differently: the one inside the subfolder travels along as a link,
    // while toplink, directly in the queue folder, is not delivered.
    ASSERT_TRUE(QFile::link(path("outside/o.txt"), send("Pc2/sub/link.txt")));
    ASSERT_TRUE(QFile::link(path("outside"), send("Pc2/toplink")));
    queue("Pc3", "only/x.txt", "x"); // a folder and no file
    addRow("Pc2", path("drop2"));
    addRow("Pc3", path("drop3"));
    SendPendingFiles(&m_list);

    EXPECT_EQ(entries(path("drop2")), QStringList({"a.txt", "sub"}));
    EXPECT_EQ(entries(path("drop2/sub")), QStringList({"c.txt", "deeper", "link.txt"}));
    EXPECT_EQ(readFileBytes(path("drop2/sub/deeper/d.txt")), "d");
    EXPECT_TRUE(QFileInfo(path("drop2/sub/link.txt")).isSymLink()) << "a link stays a link";
    EXPECT_EQ(readFileBytes(path("drop3/only/x.txt")), "x");
    // The folder goes even though toplink was left undelivered.
    EXPECT_FALSE(QFileInfo::exists(send("Pc2")));
    EXPECT_FALSE(QFileInfo::exists(send("Pc3")));
    // Covers the removal as well as the copying: clearing the queue through toplink would have
    // deleted o.txt.
    EXPECT_EQ(entries(path("outside")), QStringList{"o.txt"}) << "no link is followed";
    EXPECT_EQ(readFileBytes(path("outside/o.txt")), "o");
}

TEST_F(Queue, AQueuedFolderThatCannotBeDeliveredKeepsTheWholeQueue)
{
    // A plain file named sub blocks the folder of that name, so this part of the delivery has to
    // fail.
    writeFileBytes(path("drop/sub"), "a file where the folder should go");
    queue("Pc2", "a.txt");
    queue("Pc2", "sub/c.txt");
    addRow("Pc2", path("drop"));
    SendPendingFiles(&m_list);
    // a.txt had nothing in its way but stays queued too, because the queue folder is kept or
    // removed as one.
    EXPECT_EQ(entries(send("Pc2")), QStringList({"a.txt", "sub"}));
    EXPECT_TRUE(QFileInfo::exists(send("Pc2/sub/c.txt")));

    // Delivered whole once the drop folder can take it.
    QFile::remove(path("drop/sub"));
    SendPendingFiles(&m_list);
    EXPECT_TRUE(QFileInfo::exists(path("drop/sub/c.txt")));
    EXPECT_FALSE(QFileInfo::exists(send("Pc2")));
}

TEST_F(Queue, ADropFolderThatCannotBeListedEndsTheDelivery)
{
    QDir().mkpath(path("drop1"));
    QDir().mkpath(path("drop3"));
    for (const char* pc : {"Pc1", "Pc2", "Pc3"})
        queue(QString::fromLatin1(pc), "a.txt");
    addRow("Pc1", path("drop1"));
    addRow("Pc2", path("drop2")); // not there
    addRow("Pc3", path("drop3"));
    // Rows are taken in list order. Pc1 is delivered, Pc2 ends the pass, and Pc3 has to wait
    // although its drop folder is there.
    SendPendingFiles(&m_list);
    EXPECT_TRUE(QFileInfo::exists(path("drop1/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(send("Pc1")));
    EXPECT_TRUE(QFileInfo::exists(send("Pc2/a.txt")));
    EXPECT_TRUE(QFileInfo::exists(send("Pc3/a.txt"))) << "rows after the unreachable one wait";
    EXPECT_FALSE(QFileInfo::exists(path("drop3/a.txt")));

    // Once the drop folder is there, the next refresh delivers both.
    QDir().mkpath(path("drop2"));
    // Pc1 has no queue any more, so this pass has only Pc2 and Pc3 to deliver.
    SendPendingFiles(&m_list);
    EXPECT_TRUE(QFileInfo::exists(path("drop2/a.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("drop3/a.txt")));
    EXPECT_TRUE(entries(QueueRoot()).isEmpty());
}

TEST_F(Queue, AFailedCopyKeepsTheQueueAndGoesOn)
{
    // The folder can be listed, so unlike an unreachable drop folder it only fails the copy and
    // does not end the pass.
    QDir().mkpath(path("drop1/a.txt")); // a folder where the file should go
    QDir().mkpath(path("drop2"));
    queue("Pc1", "a.txt");
    queue("Pc2", "b.txt");
    queue("Pc3", "c.txt");
    addRow("Pc1", path("drop1"));
    addRow("Pc3", "   "); // drop folder cleared after queueing
    // Listed after the failing Pc1 and the blank Pc3, so its delivery shows that neither of them
    // stopped the loop.
    addRow("Pc2", path("drop2"));
    // These names have no queue folder. Taken as paths, ".." would deliver the contents of the
    // program folder into drop2.
    addRow("..", path("drop2"));
    addRow("a\\b", path("drop2"));
    SendPendingFiles(&m_list);
    EXPECT_TRUE(QFileInfo::exists(send("Pc1/a.txt")));
    EXPECT_TRUE(QFileInfo::exists(send("Pc3/c.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("drop2/b.txt")));
    EXPECT_FALSE(QFileInfo::exists(send("Pc2")));
    EXPECT_EQ(entries(path("drop2")), QStringList{"b.txt"}) << "nothing from outside the queue root";
}

TEST_F(Queue, ADropFolderThatDoesNotAnswerKeepsTheQueue)
{
    QDir().mkpath(path("dead"));
    queue("Pc1", "a.txt");
    addRow("Pc1", path("dead"));
    DeadFolder dead(path("dead"));
    QElapsedTimer timer;
    timer.start();
    SendPendingFiles(&m_list);
    // A generous upper limit: it shows that the refresh comes back at all, not how fast it is.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(QFileInfo::exists(send("Pc1/a.txt")));
}

TEST_F(Queue, ShutDownDiscardsOnlyQueueFoldersOfListedRows)
{
    queue("Pc2", "a.txt");
    queue("Pc2", ".hidden");
    queue("Pc2", "sub/c.txt");
    queue("Pc3", "b.txt");
    queue("Other", "o.txt"); // no row names it
    writeFileBytes(m_folder.programFolder() + "/outside.txt", "keep");
    writeFileBytes(path("target/t.txt"), "keep");
    // A link to a file may be removed along with the queue folder, but its target must stay.
    ASSERT_TRUE(QFile::link(path("target/t.txt"), send("Pc3/link.txt")));
    ASSERT_TRUE(QFile::link(path("target"), send("Evil")));

    // "." and "" would name the queue root itself, ".." and "a/../.." lead out of it, "Evil" is a
    // link and "Ghost" has no folder. None of them may remove anything.
    for (const char* pc : {"Pc2", "Pc3", "..", ".", "Evil", "Ghost", "a/../..", ""})
        addRow(QString::fromUtf8(pc), QString());
    DiscardQueueFolders(&m_list);

    // The files directly in the folder are gone, the hidden one included; the subfolder is neither
    // entered nor removed.
    EXPECT_EQ(entries(send("Pc2")), QStringList{"sub"}) << "a folder with a subfolder stays, with it";
    EXPECT_TRUE(QFileInfo::exists(send("Pc2/sub/c.txt")));
    EXPECT_FALSE(QFileInfo::exists(send("Pc3")));
    EXPECT_EQ(readFileBytes(path("target/t.txt")), "keep") << "a link in a queue folder is not followed";
    EXPECT_TRUE(QFileInfo(send("Evil")).isSymLink()) << "a link named like a computer is not followed";
    EXPECT_EQ(entries(path("target")), QStringList{"t.txt"});
    EXPECT_TRUE(QFileInfo::exists(send("Other/o.txt")));
    EXPECT_EQ(readFileBytes(m_folder.programFolder() + "/outside.txt"), "keep");
    EXPECT_TRUE(QFileInfo(QueueRoot()).isDir());

    // Deleting one user discards that user's folder alone.
    queue("Pc4", "d.txt");
    // Works from a name alone, without the user list, and leaves the queue of "Other" as it is.
    DiscardQueueFolder("Pc4");
    EXPECT_FALSE(QFileInfo::exists(send("Pc4")));
    EXPECT_TRUE(QFileInfo::exists(send("Other/o.txt")));
}

// A drop folder with no host path is listed and delivered into over SMB.
TEST_F(Queue, ADropFolderWithoutAHostPathIsListedAndDeliveredOverSmb)
{
    ScopedNetwork net; // an empty network root, nothing mounted
    FakeSmbCopy smb;
    // Makes the listing fail first, so the delivery must end at Pc1 without asking for Pc2's
    // folder.
    smb.setListable(false);
    queue("Pc1", "a.txt");
    queue("Pc2", "b.txt");
    addRow("Pc1", "\\\\PC1\\drop\\");
    addRow("Pc2", "//PC2/drop/");
    SendPendingFiles(&m_list);
    EXPECT_EQ(smb.listed(), QStringList{"\\\\PC1\\drop\\"}) << "the first that does not answer ends it";
    EXPECT_TRUE(smb.copies().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(send("Pc1/a.txt")));

    smb.setListable(true);
    SendPendingFiles(&m_list);
    // An ASSERT, because the next lines index into the list and would read past its end if a copy
    // were missing.
    ASSERT_EQ(smb.copies().size(), 2);
    // The folder is handed on just as the row spells it, with backslashes here and forward slashes
    // for the second row.
    EXPECT_EQ(smb.copies()[0].folder, "\\\\PC1\\drop\\");
    EXPECT_EQ(smb.copies()[0].sources, QStringList{send("Pc1/a.txt")});
    EXPECT_EQ(smb.copies()[1].folder, "//PC2/drop/");
    EXPECT_TRUE(entries(QueueRoot()).isEmpty()) << "delivered, the queues are gone";
}
