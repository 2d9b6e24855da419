/*
 * Drives the toolbar of the main window, either by triggering its actions or by handing key
 * strings straight to tolBar_ButtonClick, and reads the effect on the window state, the two text
 * panes and the message boxes. The last test takes another path: it emits the tick of timReflesh
 * and reads the icons of the user rows. Settings such as PasswordUsed and UserEntries are globals
 * shared with the code under test, so a test sets them before the step that reads them.
 */
#include "MainWindowFixture.h"

#include "core/TalveskB.h"
#include "mainwindow/ReceivedPane.h"
#include "mainwindow/ToolbarDispatch.h"
#include "support/UserListView.h"
#include "messaging/UserDirectory.h"
#include "platform/Timer.h"
#include "platform/WindowPlacement.h"
#include "support/FakeMsgBox.h"
#include "support/MainControls.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QTreeWidget>

using namespace TalveskB;

namespace {
// Looks the action up by object name, so the spelling must match the toolbar's, "Reverce" and
// "Trush" included. An unknown key gives null, which the callers use at once.
QAction* button(frmServer* w, const char* key)
{
    return Control<QToolBar>(w, "tolBar")->findChild<QAction*>(QLatin1String(key));
}
} // namespace

TEST_F(MainWindowTest, ToolbarHasEveryKeyInOrderWithItsTip)
{
    frmServer* w = openPlaced();
    const char* keys[][2] = {{"Exit", "終了"},        {"Send", "ﾒｯｾｰｼﾞ送信"},
                             {"Reverce", "返信編集"}, {"AllRecv", "受信ﾌｧｲﾙ一覧"},
                             {"Copy", "ｺﾋﾟｰ"},        {"Clear", "送受信ﾒｯｾｰｼﾞｸﾘｱ"},
                             {"UserAdd", "ﾕｰｻﾞ追加"}, {"Trush", "ﾕｰｻﾞ削除"},
                             {"Reflesh", "ﾘﾌﾚｯｼｭ"},   {"Font", "ﾌｫﾝﾄ"},
                             {"Option", "ｵﾌﾟｼｮﾝ"},    {"Password", "ﾊﾟｽﾜｰﾄﾞ"},
                             {"Print", "印刷"},       {"Help", "ﾍﾙﾌﾟ"}};
    const QList<QAction*> actions = Control<QToolBar>(w, "tolBar")->actions();
    // The loop below indexes keys by action number, so a differing count has to stop the test
    // here: a fifteenth action, even a separator, would read past the 14 pairs.
    ASSERT_EQ(actions.size(), int(std::size(keys)));
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->objectName(), QLatin1String(keys[i][0]));
        EXPECT_EQ(actions[i]->toolTip(), QString::fromUtf8(keys[i][1]));
    }
}

TEST_F(MainWindowTest, ExitKeyOnlyMinimizes)
{
    frmServer* w = openPlaced();
    button(w, "Exit")->trigger();
    Yield();
    EXPECT_EQ(WindowPlacement::GetState(w), WindowPlacement::State::Minimized);
    EXPECT_FALSE(calls.contains(QStringLiteral("quit")));
    EXPECT_FALSE(window.isNull());
}

TEST_F(MainWindowTest, ClearKeyClearsBothPanesAndStillRefusesTheLockedOne)
{
    FakeMsgBox boxes;
    frmServer* w = openPlaced();
    w->SetSendText(QStringLiteral("to send"));
    SetReceivedText(w, QStringLiteral("received"));
    button(w, "Clear")->trigger();
    EXPECT_TRUE(w->SendText().isEmpty());
    EXPECT_TRUE(ReceivedText(w).isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // The first press emptied both panes, so they are filled again; otherwise the refusal could
    // not be told from a pane that was empty already.
    w->SetSendText(QStringLiteral("to send"));
    SetReceivedText(w, QStringLiteral("received"));
    PasswordUsed = QStringLiteral("1");
    LockReceivedPane();
    button(w, "Clear")->trigger();
    EXPECT_TRUE(w->SendText().isEmpty()) << "the send pane is cleared first";
    EXPECT_EQ(ReceivedText(w), QStringLiteral("received"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますのでｸﾘｱできません"));
    PasswordUsed = QStringLiteral("0");
    ShowReceivedPane();
}

TEST_F(MainWindowTest, PasswordKeyAndUnknownKeysDoNothingWhileUnlocked)
{
    FakeMsgBox boxes;
    frmServer* w = openPlaced();
    SetReceivedText(w, QStringLiteral("shown"));
    // The handler is called directly because a key such as "Nothing" has no action to trigger.
    for (const char* key : {"Password", "password", "", "Nothing"})
        tolBar_ButtonClick(w, QLatin1String(key));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(ReceivedText(w), QStringLiteral("shown"));
    EXPECT_FALSE(window.isNull());
}

TEST_F(MainWindowTest, RefreshTickMarksEveryRowAbsentAndTheOwnRowPresent)
{
    frmServer* w = openPlaced();
    // Entry 0 is not a list row: entry 1 becomes row 0 and entry 2 becomes row 1.
    UserEntries = {{"Me", "me", "", "", ""}, {"Me", "me", "", "", ""}, {"Other", "other", "", "", ""}};
    FillUserList(&w->Messages());
    UpdateUser(&w->Messages(), QStringLiteral("Other"), QString(), true);
    // Row 1 must start as present, or the "NoUser" check after the tick would prove nothing.
    ASSERT_EQ(UserRowIconKey(UserListRow(w, 1)), QStringLiteral("User"));
    emit Control<Timer>(w, "timReflesh")->tick();
    EXPECT_EQ(UserRowIconKey(UserListRow(w, 0)), QStringLiteral("User"));
    EXPECT_EQ(UserRowIconKey(UserListRow(w, 1)), QStringLiteral("NoUser"));
}
