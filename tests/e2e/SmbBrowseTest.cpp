// The network browser and the computer picker over a real SMB server: smbd and nmbd with a guest share
// in one test host, the browser's libsmbclient backend in another.
#include "attach/cDTree.h"
#include "attach/frmFolderGet.h"
#include "core/ImageList.h"
#include "core/TalveskB.h"
#include "platform/NetworkBrowser.h"
#include "support/FakeNetworkBrowser.h"
#include "support/TestEnv.h"
#include "support/TestNetwork.h"

#include <QDir>
#include <QThread>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <functional>
#include <memory>
#include <vector>

using namespace TalveskB;

namespace {

const QString Workgroup = QStringLiteral("TALVGRP");
const QString Server = QStringLiteral("TALVSRV");

QString sambaProgram(const char* name)
{
    return QStandardPaths::findExecutable(QLatin1String(name), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

// The settings of one side, every state folder inside dir.
QByteArray sambaConfig(const QString& dir, const QString& address, bool server)
{
    QByteArray c = "[global]\n"
                   "workgroup = " + Workgroup.toLatin1() + "\n"
                   "interfaces = " + address.toLatin1() + "/24\n"
                   "bind interfaces only = yes\n"
                   "name resolve order = bcast\n"
                   "load printers = no\nprinting = bsd\nprintcap name = /dev/null\ndisable spoolss = yes\n";
    // One folder for all state: nmbd writes the browse list where smbd reads it.
    QDir().mkpath(dir + QStringLiteral("/state"));
    for (const char* key : {"pid directory", "lock directory", "state directory", "cache directory", "private dir",
                            "ncalrpc dir", "binddns dir"})
        c += QByteArray(key) + " = " + QFile::encodeName(dir) + "/state\n";
    if (!server)
        return c;
    c += "netbios name = " + Server.toLatin1() + "\n"
         "server role = standalone server\nsecurity = user\nmap to guest = Bad User\nguest account = nobody\n"
         "server min protocol = NT1\nlocal master = yes\npreferred master = yes\ndomain master = yes\n"
         "os level = 65\ndns proxy = no\n"
         "log file = " + QFile::encodeName(dir) + "/log.%m\n"
         "[public]\npath = " + QFile::encodeName(dir) + "/share\nguest ok = yes\nread only = yes\n"
         "[hidden$]\npath = " + QFile::encodeName(dir) + "/share\nguest ok = yes\nread only = yes\n";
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

TEST(SmbBrowse, SharesThenWorkgroupAndServerThenThePicker)
{
    if (const QString why = TestNetwork::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << "end-to-end network tests skipped: " << why.toStdString();
    const QString smbd = sambaProgram("smbd"), nmbd = sambaProgram("nmbd");
    if (smbd.isEmpty() || nmbd.isEmpty())
        GTEST_SKIP() << "samba is not installed (scripts/e2e-deps.sh installs it)";
    TestNetwork net(2);
    ASSERT_TRUE(net.error().isEmpty()) << net.error().toStdString();
    for (int host : {0, 1})
        ASSERT_EQ(QProcess::execute(QStringLiteral("ip"), {"-n", net.nameSpace(host), "addr", "replace",
                                                           net.address(host) + "/24", "brd", "+", "dev", "eth0"}),
                  0);

    QTemporaryDir state;
    const QString serverDir = state.path() + QStringLiteral("/server");
    const QString serverConf = serverDir + QStringLiteral("/smb.conf");
    ASSERT_TRUE(writeFileBytes(serverConf, sambaConfig(serverDir, net.address(0), true)));
    ASSERT_TRUE(writeFileBytes(serverDir + QStringLiteral("/share/readme.txt"), "guest share\n"));
    // The client side reads the user's smb.conf ($HOME/.smb), as a user's own settings would be read.
    ASSERT_TRUE(writeFileBytes(QDir::homePath() + QStringLiteral("/.smb/smb.conf"),
                               sambaConfig(state.path() + QStringLiteral("/client"), net.address(1), false)));

    // The server's host resolves its own name without a name server: "ip netns exec" lays the files of
    // /etc/netns/<namespace>/ over /etc for what it starts.
    const QString etc = QStringLiteral("/etc/netns/") + net.nameSpace(0);
    struct RemoveEtc {
        QString folder;
        ~RemoveEtc() { QDir(folder).removeRecursively(); }
    } removeEtc{etc};
    ASSERT_TRUE(writeFileBytes(etc + QStringLiteral("/hosts"),
                               "127.0.0.1 localhost\n" + net.address(0).toLatin1() + " " + Server.toLatin1() + "\n"));
    ASSERT_TRUE(writeFileBytes(etc + QStringLiteral("/resolv.conf"), "options timeout:1 attempts:1\n"));

    Processes samba;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& program : {smbd, nmbd})
        samba.list.push_back(net.start(0, Server, program,
                                       {"--foreground", "--no-process-group", "--configfile=" + serverConf}, env));
    for (auto& p : samba.list)
        ASSERT_EQ(p->state(), QProcess::Running) << p->program().toStdString();

    NetworkBrowser::SetBackend(NetworkBrowser::SmbBackend());
    struct Restore {
        ~Restore() { FakeNetworkBrowser::InstallNoNetwork(); }
    } restore;
    const InNamespace client(net, 1);
    ASSERT_TRUE(client.ok());
    // The library remembers a refused connection for a while: wait until smbd takes connections.
    ASSERT_TRUE(waitFor([&] { return tcpOpen(net.address(0), 445); }, 20000)) << "smbd does not listen";

    // The shares, as soon as smbd answers.
    NetworkBrowser::Names shares;
    EXPECT_TRUE(waitFor(
        [&] {
            shares = NetworkBrowser::Shares(net.address(0));
            return shares && shares->contains(QStringLiteral("public"));
        },
        20000));
    ASSERT_TRUE(shares.has_value());
    EXPECT_TRUE(shares->contains(QStringLiteral("IPC$")));
    EXPECT_TRUE(shares->contains(QStringLiteral("hidden$")));
    EXPECT_EQ(NetworkBrowser::OwnWorkgroup(), Workgroup);

    QElapsedTimer clock0;
    clock0.start();
    // Then the browse list: the workgroup and the server in it, once nmbd has become its master.
    NetworkBrowser::Names servers, workgroups;
    const bool listed = waitFor(
        [&] {
            workgroups = NetworkBrowser::Workgroups();
            if (!workgroups || !workgroups->contains(Workgroup))
                return false;
            servers = NetworkBrowser::Servers(Workgroup);
            return servers && servers->contains(Server);
        },
        qEnvironmentVariableIntValue("BROWSE_WAIT") > 0 ? qEnvironmentVariableIntValue("BROWSE_WAIT") : 60000);
    fprintf(stderr, "browse list after %lld ms\n", (long long)clock0.elapsed());
    if (!listed) {
        QProcess::execute("sh", {"-c", "ls -la " + serverDir + "/state; cat " + serverDir + "/state/browse.dat"});
    }
    ASSERT_TRUE(listed) << "no browse list within 60 s: workgroups "
                        << (workgroups ? workgroups->join(u',').toStdString() : std::string("failed")) << ", servers "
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
        tree->expandItem(tree->topLevelItem(0));
        EXPECT_TRUE(w->grab().save(artifactsFolder() + QStringLiteral("/attach-computer-picker.png")));
        w->Command2->click();
    });
    poll.start(50);
    ShowFolderGet(nullptr);
    EXPECT_TRUE(ran);
}
