/*
 * Drives the network picker from inside its own modal loop and checks the tree it builds and the
 * text it returns. Each test prepares mounted shares and a faked network, then hands `pick` a
 * lambda that expands, selects and clicks in the open dialog. Whatever the lambda leaves open is
 * cancelled, so a run ends either with the chosen text or with an empty string.
 */
#include "platform/NetworkBrowseDialog.h"

#include "platform/FolderPickers.h"
#include "platform/NetworkPath.h"
#include "support/FakeNetworkBrowser.h"
#include "support/ScopedNetwork.h"
#include "support/TestEnv.h"
#include "support/TreeItems.h"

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
    // PickNetwork blocks until the dialog closes, so the driver is queued beforehand and runs from
    // the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<NetworkBrowseDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no network dialog open";
            return;
        }
        drive(dialog, dialog->findChild<QTreeWidget*>(QStringLiteral("tvwNetwork")));
        // A failed ASSERT inside `drive` leaves only that lambda. Without this reject the dialog
        // would stay open and PickNetwork would not return.
        if (dialog->isVisible())
            dialog->reject();
    });
    return FolderPickers::PickNetwork(nullptr, QStringLiteral("t"), flags);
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
    // PC2 is known only as a mount, while PC1 is both mounted and on the faked network. The top
    // level thus holds pc1, PC2, EMPTY and WG1, the four rows awaited below.
    shares.addShare(QStringLiteral("PC2"), QStringLiteral("mounted"));
    const QString pub = shares.mountGvfs(QStringLiteral("server=pc1,share=pub"));
    ASSERT_TRUE(QDir().mkpath(pub + QStringLiteral("/in")));
    const QString result = pick(FolderPickers::BIF_RETURNONLYFSDIRS, [&](NetworkBrowseDialog* d,
                                                                         QTreeWidget* tree) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree->topLevelItemCount() == 4; }, 3000))
            << ChildTexts(tree, nullptr).join(u',').toStdString();
        // Case is ignored in the order: by character code "PC2" would come before "pc1".
        EXPECT_EQ(ChildTexts(tree, nullptr), QStringList({"pc1", "PC2", "EMPTY", "WG1"}));
        QPushButton* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QTreeWidgetItem* wg1 = ChildNamed(tree, nullptr, QStringLiteral("WG1"));
        tree->setCurrentItem(wg1);
        EXPECT_FALSE(ok->isEnabled()) << "a workgroup is no folder";
        // No wait follows, so the children must be in place by the time setExpanded returns.
        wg1->setExpanded(true);
        EXPECT_EQ(ChildTexts(tree, wg1), QStringList({"PC1", "PC3"}));
        QTreeWidgetItem* pc1 = ChildNamed(tree, wg1, QStringLiteral("PC1"));
        pc1->setExpanded(true);
        EXPECT_EQ(ChildTexts(tree, pc1), QStringList({"pub", "drop"})) << "the mounted share first, no IPC$";
        QTreeWidgetItem* mountedPub = ChildNamed(tree, pc1, QStringLiteral("pub"));
        mountedPub->setExpanded(true);
        EXPECT_EQ(ChildTexts(tree, mountedPub), QStringList{"in"}) << "the folders of the mount";
        tree->setCurrentItem(ChildNamed(tree, pc1, QStringLiteral("drop")));
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
    });
    EXPECT_EQ(result, QStringLiteral("//PC1/drop"));
    EXPECT_EQ(NetworkPath::ToHostPath(result), shares.networkRoot() + QStringLiteral("/PC1/drop"));
    // The whole browse costs one look-up of the workgroups and one of WG1's servers.
    EXPECT_EQ(net.count(QStringLiteral("Workgroups")), 1);
    EXPECT_EQ(net.count(QStringLiteral("Servers WG1")), 1);
}

TEST_F(NetworkPickerTest, BrowsedComputersCanBeChosenAndAFailedLookUpLeavesTheMountedOnes)
{
    QString result =
        pick(FolderPickers::BIF_BROWSEFORCOMPUTER, [&](NetworkBrowseDialog* d, QTreeWidget* tree) {
            // Nothing is mounted yet, so the two rows are EMPTY and WG1. PC2 is added only after
            // this first pick.
            ASSERT_TRUE(QTest::qWaitFor([&] { return tree->topLevelItemCount() == 2; }, 3000));
            QTreeWidgetItem* wg1 = ChildNamed(tree, nullptr, QStringLiteral("WG1"));
            wg1->setExpanded(true);
            tree->setCurrentItem(ChildNamed(tree, wg1, QStringLiteral("PC3")));
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    EXPECT_EQ(result, QStringLiteral("PC3"));

    shares.addShare(QStringLiteral("PC2"), QStringLiteral("mounted"));
    net.denyShares(QStringLiteral("PC2"));
    net.setNoNetwork(true);
    result = pick(FolderPickers::BIF_RETURNONLYFSDIRS, [&](NetworkBrowseDialog*, QTreeWidget* tree) {
        // A fixed wait, because success here means that nothing changes: a wait for one row could
        // end before the failed search had come back.
        QTest::qWait(100);
        EXPECT_EQ(ChildTexts(tree, nullptr), QStringList{"PC2"});
        QTreeWidgetItem* pc2 = ChildNamed(tree, nullptr, QStringLiteral("PC2"));
        pc2->setExpanded(true);
        EXPECT_EQ(ChildTexts(tree, pc2), QStringList{"mounted"});
    });
    // The lambda never presses OK, so `pick` rejects the dialog and the result is empty.
    EXPECT_EQ(result, QString());
}
