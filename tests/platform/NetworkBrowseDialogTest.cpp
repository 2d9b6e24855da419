#include "platform/NetworkBrowseDialog.h"

#include "platform/FolderPickers.h"
#include "platform/NetworkPath.h"
#include "support/FakeNetworkBrowser.h"
#include "support/ScopedNetwork.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Opens the picker as BrowseForFolder does and lets `drive` act on it once the network has been searched.
QString pick(int flags, const std::function<void(NetworkBrowseDialog*, QTreeWidget*)>& drive)
{
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<NetworkBrowseDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no network dialog open";
            return;
        }
        drive(dialog, dialog->findChild<QTreeWidget*>(QStringLiteral("tvwNetwork")));
        if (dialog->isVisible())
            dialog->reject();
    });
    return FolderPickers::PickNetwork(nullptr, QStringLiteral("t"), flags);
}

QTreeWidgetItem* child(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text)
{
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
        if (item->text(0) == text)
            return item;
    }
    return nullptr;
}

QStringList texts(QTreeWidget* tree, QTreeWidgetItem* parent)
{
    QStringList t;
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        t << (parent ? parent->child(i) : tree->topLevelItem(i))->text(0);
    return t;
}

class NetworkPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net.addServer(QStringLiteral("WG1"), QStringLiteral("PC1"),
                      {QStringLiteral("drop"), QStringLiteral("IPC$"), QStringLiteral("pub")});
        net.addServer(QStringLiteral("WG1"), QStringLiteral("PC3"), {QStringLiteral("box")});
        net.addWorkgroup(QStringLiteral("EMPTY"));
    }

    ScopedProgramFolder folder;
    ScopedNetwork shares;
    FakeNetworkBrowser net;
};

} // namespace

// Mounted computers first, then the workgroups; a workgroup's servers, a server's shares (mounted ones
// first, hidden ones left out), and the network text of the chosen folder.
TEST_F(NetworkPickerTest, BrowsesWorkgroupServerAndShareAfterTheMountedOnes)
{
    shares.addShare(QStringLiteral("PC2"), QStringLiteral("mounted"));
    const QString pub = shares.mountGvfs(QStringLiteral("server=pc1,share=pub"));
    ASSERT_TRUE(QDir().mkpath(pub + QStringLiteral("/in")));
    const QString result =
        pick(FolderPickers::BIF_RETURNONLYFSDIRS, [&](NetworkBrowseDialog* d, QTreeWidget* tree) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return tree->topLevelItemCount() == 4; }, 3000))
                << texts(tree, nullptr).join(u',').toStdString();
            EXPECT_EQ(texts(tree, nullptr), QStringList({"pc1", "PC2", "EMPTY", "WG1"}));
            QPushButton* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            QTreeWidgetItem* wg1 = child(tree, nullptr, QStringLiteral("WG1"));
            tree->setCurrentItem(wg1);
            EXPECT_FALSE(ok->isEnabled()) << "a workgroup is no folder";
            wg1->setExpanded(true);
            EXPECT_EQ(texts(tree, wg1), QStringList({"PC1", "PC3"}));
            QTreeWidgetItem* pc1 = child(tree, wg1, QStringLiteral("PC1"));
            pc1->setExpanded(true);
            EXPECT_EQ(texts(tree, pc1), QStringList({"pub", "drop"})) << "the mounted share first, no IPC$";
            QTreeWidgetItem* mountedPub = child(tree, pc1, QStringLiteral("pub"));
            mountedPub->setExpanded(true);
            EXPECT_EQ(texts(tree, mountedPub), QStringList{"in"}) << "the folders of the mount";
            tree->setCurrentItem(child(tree, pc1, QStringLiteral("drop")));
            EXPECT_TRUE(ok->isEnabled());
            ok->click();
        });
    EXPECT_EQ(result, QStringLiteral("//PC1/drop"));
    EXPECT_EQ(NetworkPath::ToHostPath(result), shares.networkRoot() + QStringLiteral("/PC1/drop"));
    EXPECT_EQ(net.count(QStringLiteral("Workgroups")), 1);
    EXPECT_EQ(net.count(QStringLiteral("Servers WG1")), 1);
}

TEST_F(NetworkPickerTest, BrowsedComputersCanBeChosenAndAFailedLookUpLeavesTheMountedOnes)
{
    QString result =
        pick(FolderPickers::BIF_BROWSEFORCOMPUTER, [&](NetworkBrowseDialog* d, QTreeWidget* tree) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return tree->topLevelItemCount() == 2; }, 3000));
            QTreeWidgetItem* wg1 = child(tree, nullptr, QStringLiteral("WG1"));
            wg1->setExpanded(true);
            tree->setCurrentItem(child(tree, wg1, QStringLiteral("PC3")));
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    EXPECT_EQ(result, QStringLiteral("PC3"));

    shares.addShare(QStringLiteral("PC2"), QStringLiteral("mounted"));
    net.denyShares(QStringLiteral("PC2"));
    net.setNoNetwork(true);
    result = pick(FolderPickers::BIF_RETURNONLYFSDIRS, [&](NetworkBrowseDialog*, QTreeWidget* tree) {
        QTest::qWait(100);
        EXPECT_EQ(texts(tree, nullptr), QStringList{"PC2"});
        QTreeWidgetItem* pc2 = child(tree, nullptr, QStringLiteral("PC2"));
        pc2->setExpanded(true);
        EXPECT_EQ(texts(tree, pc2), QStringList{"mounted"});
    });
    EXPECT_EQ(result, QString());
}
