/*
 * Opens the computer picker over a fake network and checks the tree it builds, the answer it
 * leaves behind and how a slow search ends. Each test hands its checks to pick, which starts a
 * poll timer, opens the picker and runs the checks from inside the picker's own event loop.
 * Workgroups, servers and shares come from the fake network, which must be set up before pick
 * because the first activation already builds from it. The result travels through the globals
 * SelectedComputerName, DialogOk and SearchStop, so SetUp gives them known values for each test.
 */
#include "attach/cDTree.h"
#include "attach/frmFolderGet.h"
#include "core/ImageList.h"
#include "core/TalveskB.h"
#include "support/FakeNetworkBrowser.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace TalveskB;

namespace {

class NetworkTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogOk = false;
        SearchStop = false;
        // A value that no node has, so an answer written by the picker can be told from no answer.
        SelectedComputerName = QStringLiteral("unchanged");
        // The servers differ in what their shares give: PC1 has visible ones and stands in both
        // workgroups, PC2 has only names ending in "$", PC3 refuses the look-up and EMPTY has no
        // server.
        net.addServer(QStringLiteral("WG1"), QStringLiteral("PC1"),
                      {QStringLiteral("docs"), QStringLiteral("pub"), QStringLiteral("IPC$")});
        net.addServer(QStringLiteral("WG1"), QStringLiteral("PC2"),
                      {QStringLiteral("IPC$"), QStringLiteral("C$")});
        net.addServer(QStringLiteral("WG1"), QStringLiteral("PC3"), {QStringLiteral("secret")});
        net.denyShares(QStringLiteral("PC3"));
        net.addServer(QStringLiteral("WG2"), QStringLiteral("PC4"), {QStringLiteral("share")});
        net.addServer(QStringLiteral("WG2"), QStringLiteral("PC1"), {QStringLiteral("docs")});
        net.addWorkgroup(QStringLiteral("EMPTY"));
        // The case differs from the entry WG1; the computer expected at the root appears only if
        // the two names still match.
        net.setOwnWorkgroup(QStringLiteral("wg1"));
    }
    void TearDown() override
    {
        SearchStop = false;
        DialogOk = false;
    }

    // The picker with `inside` run once its first activation has built the tree (or, with duringBuild,
    // while it builds); the picker is cancelled when `inside` leaves it open.
    bool pick(const std::function<void(frmFolderGet*)>& inside, bool duringBuild = false)
    {
        // Stays false when the picker never reached the wanted state, which is why callers assert
        // the return value: otherwise checks that never ran would pass unnoticed.
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            frmFolderGet* w = Existing<frmFolderGet>();
            // Building() must equal duringBuild, so the same poll serves both phases. During a
            // build it also waits for the stop button to show, since the callback may press it.
            if (ran || !w || !w->isVisible() || !w->Activated || w->Building() != duringBuild ||
                (duringBuild && !w->cmdStop->isVisible()))
                return;
            // Both are done before the callback, because clicks and expansions inside it can run
            // events and would otherwise enter it a second time.
            ran = true;
            poll.stop();
            inside(w);
            // The callback may have closed the picker, so the window is looked up again instead of
            // using w. In the build phase nothing is cancelled here: the callback returns while
            // the build goes on, and has to arrange the closing itself.
            if (!duringBuild)
                if (frmFolderGet* open = Existing<frmFolderGet>())
                    open->Command2->click();
        });
        // Started before ShowFolderGet, which returns only when the picker is done; the timer
        // fires from the event loop that runs meanwhile.
        poll.start(0);
        ShowFolderGet(nullptr);
        return ran;
    }

    // "text(key)" of a node's children, "+" for the placeholder.
    static QStringList children(const QTreeWidgetItem* n)
    {
        // A null node gives an empty list, the same result as a node without children.
        QStringList texts;
        for (int i = 0; n && i < n->childCount(); ++i)
            texts << (cDTree::IsPlaceholder(n->child(i))
                          ? QStringLiteral("+")
                          : n->child(i)->text(0) + u'(' + cDTree::KeyOf(n->child(i)) + u')');
        return texts;
    }
    static QStringList roots(const QTreeWidget* view)
    {
        QStringList texts;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            texts << view->topLevelItem(i)->text(0) + u'(' + cDTree::KeyOf(view->topLevelItem(i)) + u')';
        return texts;
    }
    static void click(QTreeWidget* view, QTreeWidgetItem* node)
    {
        // Brings the row into the viewport first, because the click is sent to a viewport
        // position. The point lies 30 pixels inside the item's own rectangle, so it hits the item
        // and not the expand arrow, which is drawn to the left of that rectangle.
        view->scrollToItem(node);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualItemRect(node).topLeft() + QPoint(30, 5));
    }
    static QTreeWidgetItem* entire(const QTreeWidget* view) { return view->topLevelItem(0); }

    FakeNetworkBrowser net;
};

} // namespace

TEST_F(NetworkTreeTest, WithoutANetworkOnlyTheEntireNetwork)
{
    net.setNoNetwork(true);
    ASSERT_TRUE(pick([](frmFolderGet* w) {
        EXPECT_EQ(roots(w->tvwDTree), QStringList{"ﾈｯﾄﾜｰｸ全体(ﾈｯﾄﾜｰｸ全体)"});
        // Not even a placeholder: without workgroups there is nothing an expansion could fetch.
        EXPECT_EQ(entire(w->tvwDTree)->childCount(), 0);
        EXPECT_TRUE(w->Command1->isEnabled());
        EXPECT_FALSE(w->cmdStop->isVisible());
    }));
}

TEST_F(NetworkTreeTest, WorkgroupsComputersAndTheOwnWorkgroupAtTheRoot)
{
    ASSERT_TRUE(pick([&](frmFolderGet* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("ｺﾝﾋﾟｭｰﾀ名指定"));
        // Computers are found through their shares: PC2 shares only hidden ones, PC3 refuses.
        EXPECT_EQ(roots(w->tvwDTree), QStringList({"ﾈｯﾄﾜｰｸ全体(ﾈｯﾄﾜｰｸ全体)", "Pc1(\\\\PC1)"}));
        // The text is the name with only its first letter in upper case, while the key keeps the
        // name as found: WG1 gives the text Wg1 and the key \\WG1.
        EXPECT_EQ(children(entire(w->tvwDTree)),
                  QStringList({"Wg1(\\\\WG1)", "Wg2(\\\\WG2)", "Empty(\\\\EMPTY)"}));
        // The own workgroup keeps its placeholder too, although its computers were already
        // searched for the root.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(children(entire(w->tvwDTree)->child(i)), QStringList{"+"});
        EXPECT_EQ(net.count(QStringLiteral("Shares PC1")), 1) << "one look-up per computer";

        // A computer at the root has the key \\PC1 and one under a workgroup the bare PC1, so the
        // same computer can have a node in both places without a clash of keys.
        QTreeWidgetItem* wg1 = FolderGetTree().Node(QStringLiteral("\\\\WG1"));
        w->tvwDTree->expandItem(wg1);
        EXPECT_EQ(children(wg1), QStringList{"Pc1(PC1)"});
        // A second expansion adds what appeared since and removes nothing.
        net.addServer(QStringLiteral("WG1"), QStringLiteral("PC5"), {QStringLiteral("new")});
        // Collapsed first, because expanding a node that is already open emits no signal and would
        // start no search.
        w->tvwDTree->collapseItem(wg1);
        w->tvwDTree->expandItem(wg1);
        EXPECT_EQ(children(wg1), QStringList({"Pc1(PC1)", "Pc5(PC5)"}));
        // A computer shown under one workgroup is not shown again under another.
        QTreeWidgetItem* wg2 = FolderGetTree().Node(QStringLiteral("\\\\WG2"));
        // WG2 holds PC4 and PC1, but the key PC1 already belongs to the node under WG1, so PC4
        // alone is added.
        w->tvwDTree->expandItem(wg2);
        EXPECT_EQ(children(wg2), QStringList{"Pc4(PC4)"});
        // An empty workgroup loses its placeholder and gains nothing.
        QTreeWidgetItem* empty = FolderGetTree().Node(QStringLiteral("\\\\EMPTY"));
        w->tvwDTree->expandItem(empty);
        EXPECT_TRUE(children(empty).isEmpty());
        // Another activation of the same window builds nothing again: no second placeholder.
        w->Form_Activate();
        EXPECT_EQ(children(entire(w->tvwDTree)).size(), 3);
        EXPECT_EQ(children(wg1), QStringList({"Pc1(PC1)", "Pc5(PC5)"}));
        w->tvwDTree->setCurrentItem(FolderGetTree().Node(QStringLiteral("PC5")));
        EXPECT_TRUE(w->grab().save(artifactsFolder() + QStringLiteral("/attach-computer-picker.png")));
    }));
}

TEST_F(NetworkTreeTest, OwnWorkgroupThatMatchesNoEntryGivesNoRootComputers)
{
    for (const QString& own : {QString(), QStringLiteral("ELSEWHERE")}) {
        net.setOwnWorkgroup(own);
        ASSERT_TRUE(pick(
            [](frmFolderGet* w) { EXPECT_EQ(roots(w->tvwDTree), QStringList{"ﾈｯﾄﾜｰｸ全体(ﾈｯﾄﾜｰｸ全体)"}); }));
    }
}

TEST_F(NetworkTreeTest, OkAnswersTheClickedNodeCancelKeepsTheAnswer)
{
    // The answer is made from the key and not from the text: \\PC1 loses its leading backslashes
    // and gives PC1, not Pc1. The top node's key has none and comes back unchanged.
    const struct {
        QString key, answer;
    } cases[] = {
        {"\\\\PC1", "PC1"},
        {"\\\\WG2", "WG2"},
        {"ﾈｯﾄﾜｰｸ全体", "ﾈｯﾄﾜｰｸ全体"},
    };
    for (const auto& c : cases) {
        // Reset for each case, or the true left by the case before would satisfy the check below.
        DialogOk = false;
        ASSERT_TRUE(pick([&](frmFolderGet* w) {
            click(w->tvwDTree, FolderGetTree().Node(c.key));
            QTest::mouseClick(w->Command1, Qt::LeftButton);
        }));
        EXPECT_EQ(SelectedComputerName, c.answer);
        EXPECT_TRUE(DialogOk);
        EXPECT_EQ(Existing<frmFolderGet>(), nullptr);
    }
    // A computer under its workgroup answers its name as found.
    ASSERT_TRUE(pick([&](frmFolderGet* w) {
        w->tvwDTree->expandItem(FolderGetTree().Node(QStringLiteral("\\\\WG1")));
        // The node exists only after the expansion above, so the order of the two steps matters.
        click(w->tvwDTree, FolderGetTree().Node(QStringLiteral("PC1")));
        w->Command1->click();
    }));
    EXPECT_EQ(SelectedComputerName, QStringLiteral("PC1"));
    // OK without a click answers the node clicked at an earlier showing; Cancel changes nothing.
    ASSERT_TRUE(pick([](frmFolderGet* w) { w->Command1->click(); }));
    EXPECT_EQ(SelectedComputerName, QStringLiteral("PC1"));
    DialogOk = false;
    SelectedComputerName = QStringLiteral("kept");
    // The callback leaves the window open, so pick presses Command2. The click on \\PC1 alone must
    // not reach SelectedComputerName.
    ASSERT_TRUE(
        pick([&](frmFolderGet* w) { click(w->tvwDTree, FolderGetTree().Node(QStringLiteral("\\\\PC1"))); }));
    EXPECT_EQ(SelectedComputerName, QStringLiteral("kept"));
    EXPECT_FALSE(DialogOk);
}

TEST_F(NetworkTreeTest, StopEndsTheBuildOnlyAndAHungCallTimesOut)
{
    // WG1 is the own workgroup, whose servers the build needs for the root, so the build gets
    // stuck at this call.
    net.hang(QStringLiteral("Servers WG1"));
    QElapsedTimer clock;
    clock.start();
    bool checked = false;
    // Once the build waits for the workgroup's servers the stop is pressed; once it has ended, look.
    const auto afterBuild = [&](frmFolderGet* w) {
        checked = true;
        EXPECT_LT(clock.elapsed(), NetworkBrowser::CallTimeoutMs) << "the stop ended the wait";
        // The flag is cleared when the build ends; left set, it would also stop the searches
        // started further down.
        EXPECT_FALSE(SearchStop);
        EXPECT_TRUE(w->Command1->isEnabled());
        EXPECT_FALSE(w->cmdStop->isVisible());
        EXPECT_EQ(roots(w->tvwDTree), QStringList{"ﾈｯﾄﾜｰｸ全体(ﾈｯﾄﾜｰｸ全体)"}) << "no computers at the root";
        // After the stop, another workgroup is searched as usual.
        QTreeWidgetItem* wg2 = FolderGetTree().Node(QStringLiteral("\\\\WG2"));
        w->tvwDTree->expandItem(wg2);
        // WG1 has not been listed yet, so the key PC1 is free and PC1 appears under WG2 this time.
        EXPECT_EQ(children(wg2), QStringList({"Pc4(PC4)", "Pc1(PC1)"}));
        // A look-up that never answers is given up after its time.
        clock.restart();
        w->tvwDTree->expandItem(FolderGetTree().Node(QStringLiteral("\\\\WG1")));
        // The 100 ms below the limit allow for timer inaccuracy, the 3000 ms above it for a busy
        // machine.
        EXPECT_GE(clock.elapsed(), NetworkBrowser::CallTimeoutMs - 100);
        EXPECT_LT(clock.elapsed(), NetworkBrowser::CallTimeoutMs + 3000);
        EXPECT_TRUE(children(FolderGetTree().Node(QStringLiteral("\\\\WG1"))).isEmpty());
        // In the build phase pick does not cancel, so the picker has to be closed here or
        // ShowFolderGet would not return.
        w->Command2->click();
    };
    ASSERT_TRUE(pick(
        [&](frmFolderGet* w) {
            EXPECT_FALSE(w->Command1->isEnabled());
            EXPECT_FALSE(w->Command2->isEnabled());
            // The callback has to return for the build to go on, so the later steps run from this
            // timer. It is a child of the window and goes away with it; w and poll are captured by
            // value because the callback's own variables are gone by then.
            auto* poll = new QTimer(w);
            QObject::connect(poll, &QTimer::timeout, w, [&, w, poll] {
                if (!w->Building()) {
                    // Stopped first, so that events handled during the long wait in afterBuild
                    // cannot start it again.
                    poll->stop();
                    afterBuild(w);
                } else if (net.count(QStringLiteral("Servers WG1")) > 0 && !SearchStop) {
                    w->cmdStop->click();
                }
            });
            poll->start(10);
        },
        true));
    // The return value of pick covers only the first callback; this shows that the checks after
    // the build ran as well.
    EXPECT_TRUE(checked);
}
