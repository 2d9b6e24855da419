// Attachments into a peer's drop folder on a real SMB server with nothing mounted: smbd and nmbd on host 0
// with a share open to guests and one for a user, the main window of this process on host 1 sending to it
// over libsmbclient; what landed is read back through the server with smbclient. Host 2 takes TCP
// connections on port 445 and never answers.
#include "core/TalveskB.h"
#include "mainwindow/MainWindowFixture.h"
#include "messaging/AttachQueue.h"
#include "messaging/SendCommand.h"
#include "messaging/UserCommands.h"
#include "messaging/UserListColumns.h"
#include "messaging/UserRows.h"
#include "platform/FileOperations.h"
#include "platform/SmbCopy.h"
#include "platform/UdpSocket.h"
#include "support/FakeMsgBox.h"
#include "support/FakeSmbCopy.h"
#include "support/LoopbackPeer.h"
#include "support/MainControls.h"
#include "support/SambaServer.h"
#include "support/ScopedNetwork.h"
#include "support/TestEnv.h"
#include "support/TestNetwork.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace TalveskB;

namespace {

// The tests also spell the server's name out in their UNC paths, so a change here has to be made
// there too.
const QString Workgroup = QStringLiteral("TALVGRP");
const QString Server = QStringLiteral("TALVSRV");
// A Samba user needs an account of this host: one every Debian system has.
const QString SambaUser = QStringLiteral("daemon");
// The refusal test searches standard error and the INI for this text, so it must be something that
// would not turn up there by chance.
const QString UserPassword = QStringLiteral("Kx7-talvesk");

// What standard error received while the object lived.
class CapturedErrors {
public:
    // Redirects descriptor 2 itself, so text that a library in this process writes there is caught
    // as well. The flush comes first, so that text buffered earlier still goes to the old target.
    CapturedErrors()
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        m_file = ::open(m_dir.filePath(QStringLiteral("stderr")).toLocal8Bit().constData(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(m_file, 2);
    }
    ~CapturedErrors() { restore(); }
    QByteArray text()
    {
        // Reading ends the capture: the flush in restore() puts the last text into the file before
        // it is read, and later output goes to the real standard error again.
        restore();
        return readFileBytes(m_dir.filePath(QStringLiteral("stderr")));
    }

private:
    void restore()
    {
        // m_saved is also the mark for "still capturing". After text() it is -1, so the destructor
        // does nothing; a second pass would close descriptor numbers that may by then belong to
        // something else.
        if (m_saved < 0)
            return;
        // Has to happen while descriptor 2 is still the file, or buffered text would miss the
        // capture.
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        ::close(m_file);
        m_saved = -1;
    }
    QTemporaryDir m_dir;
    int m_saved = -1;
    int m_file = -1;
};

// No SMB or GVfs file system anywhere in this host's mount table.
QStringList networkMounts()
{
    QStringList found;
    for (const QByteArray& line : readFileBytes(QStringLiteral("/proc/self/mounts")).split('\n')) {
        // The fields are source, mount point and type, so a line "//srv/x /mnt cifs rw 0 0" is
        // found by f[2]. The empty piece after the last newline has one field and is dropped by
        // the size check.
        const QList<QByteArray> f = line.split(' ');
        if (f.size() > 2 && (f[2] == "cifs" || f[2] == "smb3" || f[2] == "smbfs" || f[2].contains("gvfs") ||
                             f[0].contains("gvfs")))
            found << QString::fromUtf8(line);
    }
    return found;
}

} // namespace

class SmbDelivery : public MainWindowTest {
protected:
    void SetUp() override
    {
        if (const QString why = TestNetwork::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << "end-to-end network tests skipped: " << why.toStdString();
        if (const QString why = SambaServer::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("smbclient")).isEmpty())
            GTEST_SKIP() << "smbclient is not installed (scripts/e2e-deps.sh installs it)";
        MainWindowTest::SetUp();
        net = std::make_unique<TestNetwork>(3);
        ASSERT_TRUE(net->error().isEmpty()) << net->error().toStdString();
        for (int host : {0, 1, 2})
            ASSERT_EQ(QProcess::execute(QStringLiteral("ip"),
                                        {"-n", net->nameSpace(host), "addr", "replace",
                                         net->address(host) + "/24", "brd", "+", "dev", "eth0"}),
                      0);
        // smbd works as the guest account or the user: every folder above the shares must let them pass.
        ASSERT_TRUE(QFile::setPermissions(state.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ExeOwner | QFile::ExeGroup |
                                                            QFile::ExeOther));
        serverDir = state.path() + QStringLiteral("/server");
        for (const char* folder : {"inbox/drop", "private/drop"}) {
            ASSERT_TRUE(QDir().mkpath(serverDir + u'/' + QLatin1String(folder)));
            // Climbs from the drop folder to serverDir and opens each level: for "inbox/drop" that
            // is drop, inbox and server. The parent of serverDir no longer starts with its path,
            // which ends the loop. chmod is used because the umask does not reduce its mode, and
            // both the guest account and the user must be able to write.
            for (QString dir = serverDir + u'/' + QLatin1String(folder); dir.startsWith(serverDir);
                 dir = QFileInfo(dir).path())
                ::chmod(QFile::encodeName(dir).constData(), 0777);
        }
        const QByteArray dir = QFile::encodeName(serverDir);
        samba = std::make_unique<SambaServer>(
            *net, 0, serverDir, Workgroup, Server,
            "[inbox]\npath = " + dir +
                "/inbox\nguest ok = yes\nread only = no\n"
                "[private]\npath = " +
                dir + "/private\nguest ok = no\nread only = no\nvalid users = " + SambaUser.toLatin1() +
                "\n");
        ASSERT_TRUE(samba->error().isEmpty()) << samba->error().toStdString();
        ASSERT_TRUE(samba->addUser(SambaUser, UserPassword));
        ASSERT_TRUE(SambaServer::writeClientConfig(state.path() + QStringLiteral("/client"), net->address(1),
                                                   Workgroup));
        // The home folder is not part of this fixture's temporary folders. Credentials left there
        // by an earlier run would open the private share, and the test that expects a refusal
        // would fail.
        QFile::remove(QDir::homePath() + QStringLiteral("/.smb/credentials.") + Server);

        // A peer on host 2 that takes connections on port 445 and never says a word.
        {
            InNamespace there(*net, 2);
            ASSERT_TRUE(there.ok());
            // A socket stays in the network namespace it was created in, so this one goes on
            // listening on host 2 after the thread has moved to host 1.
            silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(445);
            inet_pton(AF_INET, net->address(2).toLatin1().constData(), &a.sin_addr);
            ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            // Nothing ever calls accept(). The kernel completes the TCP handshake for connections
            // in the backlog, so a client gets connected and then waits for a reply that does not
            // come.
            ASSERT_EQ(::listen(silent, 16), 0);
        }

        // Each network namespace has its own 127.0.0.1. The window's socket and the LoopbackPeer
        // of each test are therefore created after this move, or they could not reach each other.
        client = std::make_unique<InNamespace>(*net, 1);
        ASSERT_TRUE(client->ok());
        // No share of any server is mounted or under the network root: the SMB road is the only one.
        network = std::make_unique<ScopedNetwork>();
        SmbCopy::SetBackend(SmbCopy::SmbBackend());
        ASSERT_TRUE(networkMounts().isEmpty()) << networkMounts().join(u'\n').toStdString();
        // The server's name is found by broadcast once nmbd has registered it.
        ASSERT_TRUE(waitFor(
            [] { return SmbCopy::FolderAnswers(QStringLiteral("\\\\TALVSRV\\inbox\\drop\\")); }, 30000))
            << "the guest share does not answer by its name";

        UserEntries[0] = {QStringLiteral("pc01"), QStringLiteral("山田太郎"), QStringLiteral("127.0.0.1"),
                          QStringLiteral("1005"), QString()};
        w = open();
        // Port 0 lets the system pick a free port.
        ASSERT_TRUE(Control<UdpSocket>(w, "tcpServer")->Bind(0, QStringLiteral("127.0.0.1")));
        ASSERT_TRUE(QDir().mkpath(QueueRoot()));
    }
    void TearDown() override
    {
        // googletest calls TearDown after a skipped or failed SetUp too, so the pointers may still
        // be null and silent may still be -1 here.
        FakeSmbCopy::InstallNoNetwork();
        MainWindowTest::TearDown();
        network.reset();
        client.reset();
        if (silent >= 0)
            ::close(silent);
        QFile::remove(QDir::homePath() + QStringLiteral("/.smb/credentials.") + Server);
    }

    void addPeer(const QString& computer, const LoopbackPeer& peer, const QString& dropFolder)
    {
        UserRows& rows = w->Users();
        // The last column is a running number from 1, computed before the row is added. The peer's
        // real port goes into the row, so that the message arrives at this LoopbackPeer.
        const UserRows::Row row = rows.Append({computer, computer.toLower(), QStringLiteral("127.0.0.1"),
                                               QString::number(peer.port()), dropFolder,
                                               QString::number(rows.Count() + 1)});
        // A send goes to the ticked rows. Append() hands back a row while SetTicked() wants a
        // position, hence the conversion.
        rows.SetTicked(rows.PositionOf(row), true);
    }

    QString makeFile(const QString& name, const QByteArray& bytes)
    {
        // The name may contain folders, as "図面/sub/empty.txt" does; the result is the full path
        // below the files folder.
        const QString path = files.path() + u'/' + name;
        EXPECT_TRUE(writeFileBytes(path, bytes));
        return path;
    }

    // A file of a share, fetched by smbclient from host 1 (guest, or the user with the password).
    QByteArray fetch(const QString& share, const QString& path, bool asUser = false)
    {
        const QString local = files.path() + QStringLiteral("/fetched");
        // Without this, a file from an earlier fetch could be mistaken for the result of this one.
        QFile::remove(local);
        QStringList args{"netns",
                         "exec",
                         net->nameSpace(1),
                         QStringLiteral("smbclient"),
                         "//" + net->address(0) + u'/' + share,
                         "--configfile=" + QDir::homePath() + "/.smb/smb.conf"};
        // -N stops smbclient from asking for a password, which nobody could type here.
        args << (asUser ? QStringList{"-U", SambaUser + u'%' + UserPassword} : QStringList{"-N"});
        // smbclient takes backslashes in remote paths: "drop/図面/plan.dxf" is asked for as
        // "drop\図面\plan.dxf". The quotes keep names with spaces together.
        args << "-c" << QStringLiteral("get \"%1\" \"%2\"").arg(QString(path).replace(u'/', u'\\'), local);
        QProcess p;
        p.start(QStringLiteral("ip"), args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            // An empty result alone would look like an empty file, which one test expects, so a
            // failed fetch is recorded as a test failure as well.
            ADD_FAILURE() << "smbclient get " << path.toStdString() << ": "
                          << p.readAllStandardError().toStdString()
                          << p.readAllStandardOutput().toStdString();
            return {};
        }
        return readFileBytes(local);
    }

    // The names in a folder on the server, as its file system holds them.
    QStringList onServer(const QString& folder) const
    {
        // Hidden entries are included so that a leftover temporary file whose name starts with a
        // dot is listed too. A folder that does not exist gives an empty list.
        return QDir(serverDir + u'/' + folder)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir state;
    QTemporaryDir files;
    QString serverDir;
    // Members are destroyed in reverse order, so the server, which was given *net, goes before the
    // network, and the temporary folders go last.
    std::unique_ptr<TestNetwork> net;
    std::unique_ptr<SambaServer> samba;
    std::unique_ptr<InNamespace> client;
    std::unique_ptr<ScopedNetwork> network;
    int silent = -1;
    frmServer* w = nullptr;
};

// Sends one large file and one folder tree in a single click, then compares bytes fetched through
// the server with the originals. The tree holds a file, an empty file in a subfolder and an empty
// folder, since each of these can get lost in its own way.
TEST_F(SmbDelivery, AFileAndAFolderLandIntactWithNothingMounted)
{
    LoopbackPeer peer;
    addPeer(QStringLiteral("TALVSRV"), peer, QStringLiteral("\\\\TALVSRV\\inbox\\drop\\"));
    // 3145745 bytes: the odd 17 make the last block a partial one, whatever round block size the
    // copy uses.
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    // The first term repeats every 256 bytes and the second changes every 512, so byte 0 is 0 and
    // byte 512 is 1. Neighbouring 512-byte blocks differ, and a swapped or shifted one breaks the
    // comparison.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 131) ^ (i >> 9));
    const QString report = makeFile(QStringLiteral("報告書.bin"), big);
    makeFile(QStringLiteral("図面/plan.dxf"), "plan");
    makeFile(QStringLiteral("図面/sub/empty.txt"), "");
    // No file inside would cause this folder to be made on the server, so the copy has to create
    // it for its own sake.
    ASSERT_TRUE(QDir().mkpath(files.path() + QStringLiteral("/図面/blank")));
    // The second argument tells the kinds of row apart: "Leaf" is passed for a file, "Closed" for
    // a folder.
    w->AddFileRow(report, QStringLiteral("Leaf"));
    w->AddFileRow(files.path() + QStringLiteral("/図面"), QStringLiteral("Closed"));
    w->SetSendText(QStringLiteral("資料です"));
    // An older copy of the file is there already: replaced without a question.
    ASSERT_TRUE(writeFileBytes(serverDir + QStringLiteral("/inbox/drop/報告書.bin"), "old"));
    FakeMsgBox boxes;

    cmdSend_Click(w);

    EXPECT_EQ(fetch(QStringLiteral("inbox"), QStringLiteral("drop/報告書.bin")), big);
    EXPECT_EQ(fetch(QStringLiteral("inbox"), QStringLiteral("drop/図面/plan.dxf")), "plan");
    EXPECT_EQ(fetch(QStringLiteral("inbox"), QStringLiteral("drop/図面/sub/empty.txt")), "");
    EXPECT_TRUE(QFileInfo(serverDir + QStringLiteral("/inbox/drop/図面/blank")).isDir());
    EXPECT_EQ(onServer(QStringLiteral("inbox/drop")), (QStringList{"図面", "報告書.bin"}))
        << "no temporary file is left";
    EXPECT_FALSE(QFileInfo::exists(QueueRoot() + QStringLiteral("/TALVSRV"))) << "nothing is queued";
    ASSERT_TRUE(peer.waitForCount(1));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_TRUE(networkMounts().isEmpty()) << networkMounts().join(u'\n').toStdString();
}

// Follows one attachment through three stages: the send is refused and the file is queued, a
// refresh without credentials changes nothing, and a refresh with them delivers it and removes the
// queue. The message itself does not wait for any of this.
TEST_F(SmbDelivery, AShareThatRefusesQueuesAndARefreshDeliversOnceItAccepts)
{
    LoopbackPeer peer;
    // Forward slashes on purpose differ from the other tests; the error expected below still names
    // the share with backslashes.
    addPeer(QStringLiteral("TALVSRV"), peer, QStringLiteral("//TALVSRV/private/drop/"));
    const QString minutes = makeFile(QStringLiteral("議事録.txt"), "minutes");
    w->AddFileRow(minutes, QStringLiteral("Leaf"));
    w->SetSendText(QStringLiteral("x"));
    FakeMsgBox boxes;

    QByteArray errors;
    {
        // The capture covers the send alone, so that failures googletest prints afterwards reach
        // the real standard error.
        CapturedErrors captured;
        cmdSend_Click(w);
        errors = captured.text();
    }
    // The queue folder carries the computer name from the peer's row, which here happens to equal
    // the server's name.
    const QString queue = QueueRoot() + QStringLiteral("/TALVSRV");
    EXPECT_EQ(readFileBytes(queue + QStringLiteral("/議事録.txt")), "minutes");
    EXPECT_TRUE(onServer(QStringLiteral("private/drop")).isEmpty());
    EXPECT_TRUE(errors.contains("\\\\TALVSRV\\private refused access")) << errors.toStdString();
    EXPECT_FALSE(errors.contains(UserPassword.toUtf8()));
    ASSERT_TRUE(peer.waitForCount(1)) << "the message goes out all the same";
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "no password is asked for";

    // Still refused: the refresh leaves the queue as it is.
    UserReflesh();
    EXPECT_EQ(readFileBytes(queue + QStringLiteral("/議事録.txt")), "minutes");

    // The user's credentials file, readable by the user alone.
    const QString credentials = QDir::homePath() + QStringLiteral("/.smb/credentials.") + Server;
    // The file appears while the process is running, so the refresh below succeeds only if the two
    // refusals before it have not been remembered.
    ASSERT_TRUE(writeFileBytes(credentials, "username = " + SambaUser.toUtf8() +
                                                "\npassword = " + UserPassword.toUtf8() + "\n"));
    ASSERT_TRUE(QFile::setPermissions(credentials, QFile::ReadOwner | QFile::WriteOwner));
    UserReflesh();

    // This share turns guests away, so the file is fetched as the user.
    EXPECT_EQ(fetch(QStringLiteral("private"), QStringLiteral("drop/議事録.txt"), true), "minutes");
    EXPECT_FALSE(QFileInfo::exists(queue)) << "the delivered queue is gone";
    EXPECT_EQ(onServer(QStringLiteral("private/drop")), QStringList{"議事録.txt"});
    EXPECT_FALSE(readFileBytes(folder.programFolder() + QStringLiteral("/Talvesk.INI"))
                     .contains(UserPassword.toUtf8()));
    EXPECT_TRUE(networkMounts().isEmpty());
}

TEST_F(SmbDelivery, AServerThatNeverAnswersEndsTheSendWithinItsBound)
{
    LoopbackPeer peer;
    // Host 2 is addressed by number because no nmbd there answers for a name. The queue is still
    // filed under the computer name, "QUIET".
    addPeer(QStringLiteral("QUIET"), peer,
            QStringLiteral("\\\\") + net->address(2) + QStringLiteral("\\inbox\\drop\\"));
    w->AddFileRow(makeFile(QStringLiteral("a.txt"), "a"), QStringLiteral("Leaf"));
    w->SetSendText(QStringLiteral("x"));
    FakeMsgBox boxes;

    QElapsedTimer clock;
    clock.start();
    cmdSend_Click(w);
    const qint64 took = clock.elapsed();

    // One timeout is allowed for the silent server, plus 3 s for the rest of the send.
    EXPECT_LT(took, SmbCopy::CallTimeoutMs + 3000) << "the send took " << took << " ms";
    // The lower bound shows that the send really got through to the silent peer: a refused
    // connection or a missing route would have ended it almost at once.
    EXPECT_GE(took, SmbCopy::CallTimeoutMs - 1000) << "it waited for the server";
    EXPECT_EQ(readFileBytes(QueueRoot() + QStringLiteral("/QUIET/a.txt")), "a");
    ASSERT_TRUE(peer.waitForCount(1));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// The file operation itself over SMB: a replacement asked for unless the flags say yes, a file that cannot
// take its place and a link in a folder fail the copy without leaving a temporary file.
TEST_F(SmbDelivery, ReplacingIsAskedAndAFailedFileLeavesNothingBehind)
{
    using FileOperations::FileOperation;
    // drop and onDrop are the same folder seen over SMB and on the server's disk. Copies go in by
    // the first and are checked by the second, so the checks do not depend on the code under test.
    const QString drop = QStringLiteral("\\\\TALVSRV\\inbox\\drop\\");
    const QString onDrop = serverDir + QStringLiteral("/inbox/drop/");
    const QString a = makeFile(QStringLiteral("a.txt"), "new a");
    ASSERT_TRUE(writeFileBytes(onDrop + QStringLiteral("a.txt"), "old a"));
    QStringList asked;
    bool answer = false;
    // The hook holds answer by reference, so changing the variable further down is enough to turn
    // a "no" into a "yes".
    FileOperations::SetAskHook([&](FileOperations::Question q, const QStringList& names) {
        EXPECT_EQ(q, FileOperations::Question::Overwrite);
        asked << names;
        return answer;
    });
    // Removes the hook on every way out of the test, a failed ASSERT included. Being declared
    // after asked and answer, it runs before those variables are gone.
    const ScopedHook restore([] { FileOperations::SetAskHook({}); });

    // Flags of 0 leave the question in. Answering "no" must count as a cancelled operation, not as
    // an input/output error, and must keep the old bytes.
    FileOperations::Result r = FileOperation(FileOperations::FO_COPY, {a}, drop, 0);
    EXPECT_EQ(r.code, FileOperations::ErrCancelled);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(asked, QStringList{"//TALVSRV/inbox/drop/a.txt"});
    // Only the last part of these two paths is the same, so equal texts mean that the question
    // does not depend on the folder or on the path being a network one.
    EXPECT_EQ(FileOperations::QuestionText(FileOperations::Question::Overwrite, asked),
              FileOperations::QuestionText(FileOperations::Question::Overwrite, {"/x/a.txt"}));
    EXPECT_EQ(readFileBytes(onDrop + QStringLiteral("a.txt")), "old a");
    answer = true;
    EXPECT_EQ(FileOperation(FileOperations::FO_COPY, {a}, drop, 0).code, 0);
    EXPECT_EQ(readFileBytes(onDrop + QStringLiteral("a.txt")), "new a");

    // A folder where the file should go.
    ASSERT_TRUE(QDir().mkpath(onDrop + QStringLiteral("b.txt/inside")));
    const QString b = makeFile(QStringLiteral("b.txt"), "b");
    // The order matters: a.txt is copied first and counts as finished, then b.txt meets the folder
    // of its name. The result is an error with finished at 1, and the folder keeps its content.
    r = FileOperation(FileOperations::FO_COPY, {a, b}, drop, FileOperations::FOF_NOCONFIRMATION);
    EXPECT_EQ(r.code, FileOperations::ErrIo);
    EXPECT_EQ(r.finished, 1);
    EXPECT_TRUE(QFileInfo(onDrop + QStringLiteral("b.txt/inside")).isDir());

    // A link inside a folder is not sent: the copy fails where it stands.
    makeFile(QStringLiteral("tree/1.txt"), "1");
    // The link points to an existing file, so the failure below comes from its being a link and
    // not from a missing target.
    ASSERT_TRUE(QFile::link(a, files.path() + QStringLiteral("/tree/link")));
    EXPECT_EQ(FileOperation(FileOperations::FO_COPY, {files.path() + QStringLiteral("/tree")}, drop,
                            FileOperations::FOF_NOCONFIRMATION)
                  .code,
              FileOperations::ErrIo);
    EXPECT_FALSE(QFileInfo::exists(onDrop + QStringLiteral("tree/link")));

    // Both levels are searched, because a temporary file could be left beside a top-level target
    // or inside the copied tree. Files that did arrive may stay; only names containing ".tlv-"
    // count as leftovers.
    QStringList left = onServer(QStringLiteral("inbox/drop")) + onServer(QStringLiteral("inbox/drop/tree"));
    EXPECT_TRUE(left.filter(QStringLiteral(".tlv-")).isEmpty()) << left.join(u' ').toStdString();
}
