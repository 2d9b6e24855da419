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
#include "support/SambaServer.h"
#include "support/TestEnv.h"
#include "support/TestNetwork.h"
#include "support/TreeItems.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace TalveskB;

namespace {

const QString Workgroup = QStringLiteral("TALVGRP");
const QString Server = QStringLiteral("TALVSRV");
constexpr int BrowseListWaitMs = 300000;

} // namespace

// smbd and nmbd with a guest share on host 0, the browser in host 1 (the calling thread moves there).
class SmbBrowse : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = TestNetwork::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << "end-to-end network tests skipped: " << why.toStdString();
        if (const QString why = SambaServer::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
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
        ASSERT_TRUE(writeFileBytes(serverDir + QStringLiteral("/share/readme.txt"), "guest share\n"));
        const QByteArray share = QFile::encodeName(serverDir) + "/share";
        // The client side reads the user's smb.conf ($HOME/.smb), as a user's own settings would be read.
        ASSERT_TRUE(SambaServer::writeClientConfig(state.path() + QStringLiteral("/client"), net->address(1),
                                                   Workgroup));
        samba = std::make_unique<SambaServer>(*net, 0, serverDir, Workgroup, Server,
                                              "[public]\npath = " + share +
                                                  "\nguest ok = yes\nread only = yes\n"
                                                  "[hidden$]\npath = " +
                                                  share + "\nguest ok = yes\nread only = yes\n");
        ASSERT_TRUE(samba->error().isEmpty()) << samba->error().toStdString();
        NetworkBrowser::SetBackend(NetworkBrowser::SmbBackend());
        client = std::make_unique<InNamespace>(*net, 1);
        ASSERT_TRUE(client->ok());
    }
    void TearDown() override
    {
        client.reset();
        FakeNetworkBrowser::InstallNoNetwork();
    }

    QTemporaryDir state;
    QString serverDir;
    std::unique_ptr<TestNetwork> net;
    std::unique_ptr<SambaServer> samba;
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

// The browse list appears once nmbd has won the election for the workgroup (about 20 s; on a loaded
// machine the server may be listed only after its next host announcement, minutes later).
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
        BrowseListWaitMs);
    ASSERT_TRUE(listed) << "no browse list within " << BrowseListWaitMs / 1000 << " s: workgroups "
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
        BrowseListWaitMs))
        << "no browse list within " << BrowseListWaitMs / 1000 << " s";
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<NetworkBrowseDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no network dialog open";
            return;
        }
        QTreeWidget* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("tvwNetwork"));
        const auto find = [&](QTreeWidgetItem* parent, const QString& text) {
            return ChildNamed(tree, parent, text, Qt::CaseInsensitive);
        };
        QTreeWidgetItem* group = nullptr;
        (void)QTest::qWaitFor([&] { return (group = find(nullptr, Workgroup)) != nullptr; }, 10000);
        ASSERT_NE(group, nullptr) << "the workgroup is listed: "
                                  << ChildTexts(tree, nullptr).join(u',').toStdString();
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
    const QString chosen =
        FolderPickers::PickNetwork(nullptr, QStringLiteral("添付ﾌｧｲﾙ送信先共有ﾌｫﾙﾀﾞを選択して下さい"),
                                   FolderPickers::BIF_RETURNONLYFSDIRS);
    EXPECT_EQ(chosen, QStringLiteral("//") + Server + u'/' + shown);
    EXPECT_EQ(shown, QStringLiteral("public"));
}
