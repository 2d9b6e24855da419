// The network browser and the computer picker over a real SMB server: smbd and nmbd with a guest share
// in one test host, the browser's libsmbclient backend in another.
#include "attach/cDTree.h"
#include "attach/frmFolderGet.h"
#include "core/ImageList.h"
#include "core/TalveskB.h"
#include "platform/FolderPickers.h"
#include "platform/NetworkBrowseDialog.h"
#include "platform/NetworkBrowser.h"
#include "support/FakeNetworkBrowser.h"
#include "support/TestEnv.h"
#include "support/TestNetwork.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace TalveskB;

namespace {

const QString Workgroup = QStringLiteral("TALVGRP");
const QString Server = QStringLiteral("TALVSRV");

QString sambaProgram(const char* name)
{
    return QStandardPaths::findExecutable(
        QLatin1String(name), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                              QStringLiteral("/usr/libexec/samba"), QStringLiteral("/usr/lib/samba")});
}

// The settings of one side, every state folder inside dir.
QByteArray sambaConfig(const QString& dir, const QString& address, bool server)
{
    QByteArray c = "[global]\n"
                   "workgroup = " +
                   Workgroup.toLatin1() +
                   "\n"
                   "interfaces = " +
                   address.toLatin1() +
                   "/24\n"
                   "bind interfaces only = yes\n"
                   "name resolve order = bcast\n"
                   "load printers = no\nprinting = bsd\nprintcap name = /dev/null\ndisable spoolss = yes\n";
    // One folder for all state: nmbd writes the browse list where smbd reads it.
    QDir().mkpath(dir + QStringLiteral("/state"));
    for (const char* key : {"pid directory", "lock directory", "state directory", "cache directory",
                            "private dir", "ncalrpc dir", "binddns dir"})
        c += QByteArray(key) + " = " + QFile::encodeName(dir) + "/state\n";
    if (!server)
        return c;
    c += "netbios name = " + Server.toLatin1() +
         "\n"
         "server role = standalone server\nsecurity = user\nmap to guest = Bad User\nguest account = nobody\n"
         "server min protocol = NT1\nlocal master = yes\npreferred master = yes\ndomain master = yes\n"
         "os level = 65\ndns proxy = no\n"
         // The RPC helper is started by the test, not by smbd in a session of its own that would outlive it.
         "rpc start on demand helpers = no\n"
         "log file = " +
         QFile::encodeName(dir) +
         "/log.%m\n"
         "[public]\npath = " +
         QFile::encodeName(dir) +
         "/share\nguest ok = yes\nread only = yes\n"
         "[hidden$]\npath = " +
         QFile::encodeName(dir) + "/share\nguest ok = yes\nread only = yes\n";
    QDir().mkpath(dir + QStringLiteral("/share"));
    return c;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QThread::msleep(200);
    }
    return condition();
}

bool tcpOpen(const QString& address, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address.toLatin1().constData(), &a.sin_addr);
    const bool open = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0)
        ::close(fd);
    return open;
}

struct Processes {
    std::vector<std::unique_ptr<QProcess>> list;
    ~Processes()
    {
        for (auto& p : list) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(2000);
        }
    }
};

} // namespace

// smbd and nmbd with a guest share on host 0, the browser in host 1 (the calling thread moves there).
class SmbBrowse : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = TestNetwork::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << "end-to-end network tests skipped: " << why.toStdString();
        const QString smbd = sambaProgram("smbd"), nmbd = sambaProgram("nmbd");
        if (smbd.isEmpty() || nmbd.isEmpty())
            GTEST_SKIP() << "samba is not installed (scripts/e2e-deps.sh installs it)";
        net = std::make_unique<TestNetwork>(2);
        ASSERT_TRUE(net->error().isEmpty()) << net->error().toStdString();
        for (int host : {0, 1})
            ASSERT_EQ(QProcess::execute(QStringLiteral("ip"),
                                        {"-n", net->nameSpace(host), "addr", "replace",
                                         net->address(host) + "/24", "brd", "+", "dev", "eth0"}),
                      0);
        // smbd reads the browse list as the guest account, so it must be able to pass through every
        // folder above it (a temporary folder is made 0700).
        ASSERT_TRUE(QFile::setPermissions(state.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ExeOwner | QFile::ExeGroup |
                                                            QFile::ExeOther));
        serverDir = state.path() + QStringLiteral("/server");
        const QString serverConf = serverDir + QStringLiteral("/smb.conf");
        ASSERT_TRUE(writeFileBytes(serverConf, sambaConfig(serverDir, net->address(0), true)));
        ASSERT_TRUE(writeFileBytes(serverDir + QStringLiteral("/share/readme.txt"), "guest share\n"));
        // The client side reads the user's smb.conf ($HOME/.smb), as a user's own settings would be read.
        ASSERT_TRUE(
            writeFileBytes(QDir::homePath() + QStringLiteral("/.smb/smb.conf"),
                           sambaConfig(state.path() + QStringLiteral("/client"), net->address(1), false)));
        // The server's host resolves its own name without a name server: "ip netns exec" lays the files of
        // /etc/netns/<namespace>/ over /etc for what it starts.
        etc = QStringLiteral("/etc/netns/") + net->nameSpace(0);
        ASSERT_TRUE(writeFileBytes(etc + QStringLiteral("/hosts"), "127.0.0.1 localhost\n" +
                                                                       net->address(0).toLatin1() + " " +
                                                                       Server.toLatin1() + "\n"));
        ASSERT_TRUE(writeFileBytes(etc + QStringLiteral("/resolv.conf"), "options timeout:1 attempts:1\n"));
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The RPC helper that lists shares (newer Samba), in a session of its own like smbd and nmbd; it
        // and its workers end when it is stopped or its standard input closes.
        if (const QString rpc = sambaProgram("samba-dcerpcd"); !rpc.isEmpty())
            samba.list.push_back(
                net->start(0, Server, QStandardPaths::findExecutable(QStringLiteral("setsid")),
                           {rpc, "--foreground", "--libexec-rpcds", "--configfile=" + serverConf}, env));
        for (const QString& program : {smbd, nmbd})
            // In a process group of their own: a stopping smbd signals its whole group.
            samba.list.push_back(
                net->start(0, Server, program, {"--foreground", "--configfile=" + serverConf}, env));
        for (auto& p : samba.list)
            ASSERT_EQ(p->state(), QProcess::Running) << p->program().toStdString();
        NetworkBrowser::SetBackend(NetworkBrowser::SmbBackend());
        client = std::make_unique<InNamespace>(*net, 1);
        ASSERT_TRUE(client->ok());
        // The library remembers a refused connection for a while: wait until smbd takes connections.
        ASSERT_TRUE(waitFor([&] { return tcpOpen(net->address(0), 445); }, 20000)) << "smbd does not listen";
    }
    void TearDown() override
    {
        client.reset();
        FakeNetworkBrowser::InstallNoNetwork();
        if (!etc.isEmpty())
            QDir(etc).removeRecursively();
    }

    QTemporaryDir state;
    QString serverDir, etc;
    std::unique_ptr<TestNetwork> net;
    Processes samba;
    std::unique_ptr<InNamespace> client;
};

TEST_F(SmbBrowse, SharesOfTheServer)
{
    NetworkBrowser::Names shares;
    EXPECT_TRUE(waitFor(
        [&] {
            shares = NetworkBrowser::Shares(net->address(0));
            return shares && shares->contains(QStringLiteral("public"));
        },
        20000));
    ASSERT_TRUE(shares.has_value());
    EXPECT_TRUE(shares->contains(QStringLiteral("IPC$")));
    EXPECT_TRUE(shares->contains(QStringLiteral("hidden$")));
    EXPECT_EQ(NetworkBrowser::OwnWorkgroup(), Workgroup) << "from the user's smb.conf";
    // By its NetBIOS name, found by broadcast.
    EXPECT_TRUE(waitFor(
        [&] {
            const NetworkBrowser::Names named = NetworkBrowser::Shares(Server);
            return named && named->contains(QStringLiteral("public"));
        },
        30000));
}

// The browse list appears once nmbd has won the election for the workgroup (about 20 s).
TEST_F(SmbBrowse, WorkgroupAndServerThenThePicker)
{
    NetworkBrowser::Names servers, workgroups;
    const bool listed = waitFor(
        [&] {
            workgroups = NetworkBrowser::Workgroups();
            if (!workgroups || !workgroups->contains(Workgroup))
                return false;
            servers = NetworkBrowser::Servers(Workgroup);
            return servers && servers->contains(Server);
        },
        60000);
    ASSERT_TRUE(listed) << "no browse list within 60 s: workgroups "
                        << (workgroups ? workgroups->join(u',').toStdString() : std::string("failed"))
                        << ", servers "
                        << (servers ? servers->join(u',').toStdString() : std::string("failed"));

    // The picker over it: the workgroup under the entire network, the server of the own workgroup at
    // the root, and under the workgroup once it is expanded.
    bool ran = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        frmFolderGet* w = Existing<frmFolderGet>();
        if (ran || !w || !w->Activated || w->Building())
            return;
        ran = true;
        poll.stop();
        QTreeWidget* tree = w->tvwDTree;
        EXPECT_NE(FolderGetTree().Node(QStringLiteral("\\\\") + Workgroup), nullptr);
        EXPECT_NE(FolderGetTree().Node(QStringLiteral("\\\\") + Server), nullptr);
        if (QTreeWidgetItem* group = FolderGetTree().Node(QStringLiteral("\\\\") + Workgroup)) {
            tree->expandItem(group);
            EXPECT_NE(FolderGetTree().Node(Server), nullptr);
            tree->setCurrentItem(FolderGetTree().Node(Server));
        }
        EXPECT_TRUE(w->grab().save(artifactsFolder() + QStringLiteral("/attach-computer-picker-samba.png")));
        w->Command2->click();
    });
    poll.start(50);
    ShowFolderGet(nullptr);
    EXPECT_TRUE(ran);
}

// The drop-folder picker over the same browse list: workgroup, server and share, chosen as the network
// text of the share.
TEST_F(SmbBrowse, DropFolderPickerBrowsesToAShare)
{
    ASSERT_TRUE(waitFor(
        [&] {
            const NetworkBrowser::Names workgroups = NetworkBrowser::Workgroups();
            if (!workgroups || !workgroups->contains(Workgroup))
                return false;
            const NetworkBrowser::Names servers = NetworkBrowser::Servers(Workgroup);
            return servers && servers->contains(Server);
        },
        60000))
        << "no browse list within 60 s";
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<NetworkBrowseDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no network dialog open";
            return;
        }
        QTreeWidget* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("tvwNetwork"));
        const auto find = [&](QTreeWidgetItem* parent, const QString& text) -> QTreeWidgetItem* {
            const int n = parent ? parent->childCount() : tree->topLevelItemCount();
            for (int i = 0; i < n; ++i) {
                QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
                if (item->text(0).compare(text, Qt::CaseInsensitive) == 0)
                    return item;
            }
            return nullptr;
        };
        QTreeWidgetItem* group = nullptr;
        (void)QTest::qWaitFor([&] { return (group = find(nullptr, Workgroup)) != nullptr; }, 10000);
        QStringList listed;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            listed << tree->topLevelItem(i)->text(0);
        ASSERT_NE(group, nullptr) << "the workgroup is listed: " << listed.join(u',').toStdString();
        group->setExpanded(true);
        QTreeWidgetItem* server = find(group, Server);
        ASSERT_NE(server, nullptr) << "the server is listed under its workgroup";
        server->setExpanded(true);
        QTreeWidgetItem* share = find(server, QStringLiteral("public"));
        ASSERT_NE(share, nullptr) << "the share is listed under its server";
        EXPECT_EQ(find(server, QStringLiteral("IPC$")), nullptr) << "hidden shares are left out";
        tree->setCurrentItem(share);
        shown = share->text(0);
        EXPECT_TRUE(dialog->grab().save(artifactsFolder() + QStringLiteral("/drop-folder-picker-samba.png")));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    const QString chosen = FolderPickers::PickNetwork(nullptr, QStringLiteral("添付ﾌｧｲﾙ送信先共有ﾌｫﾙﾀﾞを選択して下さい"),
                                                      FolderPickers::BIF_RETURNONLYFSDIRS);
    EXPECT_EQ(chosen, QStringLiteral("//") + Server + u'/' + shown);
    EXPECT_EQ(shown, QStringLiteral("public"));
}
