/*
 * Opens the main window through the fixture's open() and openPlaced(), acts on it as a user, the
 * tray or a signal would, and compares the result. Outcomes are read in three places: controls
 * looked up by object name, global settings such as MainWidth and AddFileWidth, and the fixture's
 * tray and calls, which note what reached the tray icon and in what order the shut-down steps ran.
 * Settings that the load reads, such as ModemCheck, have to be set before open(). Yield() and
 * flushDeletes() stand between an action and those checks that depend on queued events or deferred
 * deletions.
 */
#include "MainWindowFixture.h"
#include "archive/frmArchiveView.h"

#include "core/ImageList.h"
#include "mainwindow/TabStrip.h"
#include "mainwindow/UnsentMessage.h"
#include "messaging/UserRows.h"
#include "platform/Fonts.h"
#include "platform/TerminationSignals.h"
#include "platform/Timer.h"
#include "platform/Twips.h"
#include "support/UserListView.h"
#include "support/MainControls.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <csignal>

using namespace TalveskB;

namespace {

// A received-message window that notes when it is closed.
class RecordingWindow : public QWidget {
public:
    // The log is held by reference, so it must outlive the window. Passing the fixture's calls
    // list puts the closings in one sequence with the other shut-down steps.
    RecordingWindow(QStringList& log, QString name) : m_log(log), m_name(std::move(name)) {}

protected:
    // Only a real close is logged: deleting a widget sends it no close event, so an entry tells
    // closing from plain deletion.
    void closeEvent(QCloseEvent* e) override
    {
        m_log << m_name;
        QWidget::closeEvent(e);
    }

private:
    QStringList& m_log;
    QString m_name;
};

// Flattens a menu into "name=text" strings with "-" for a separator, so one list comparison covers
// names, captions, order and grouping. Visibility isn't looked at, so a hidden action would be
// listed too.
QStringList menuItems(QMenu* menu)
{
    QStringList items;
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QStringLiteral("=") + a->text());
    return items;
}

} // namespace

TEST_F(MainWindowTest, ControlsAndMenus)
{
    frmServer* w = open();
    EXPECT_EQ(Instance<frmServer>(), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("たるべすく"));
    // findChild() searches the whole tree below the window, so a control may sit in any frame. The
    // streamed name tells which one is absent.
    for (const char* name :
         {"tolBar",       "tabStrip",      "fraFrame0",      "fraFrame1",    "fraFrame2",   "cmdSend",
          "cmdSendClear", "chkDoho",       "cmdAddFile",     "picFrame",     "txtSendData", "lvwAddFile",
          "picLine",      "cmdRecv",       "cmdRecvClear",   "txtOutPut",    "cmdLogRead",  "cmdKakoLog",
          "cmdLogDelete", "rtxLog",        "lblLogFileName", "Label3",       "LstView",     "Label20",
          "Label21",      "lblMyComputer", "lblMyIPAddress", "lblLocalPort", "cmdEnd",      "StatusBar1",
          "picTray",      "PicDummy",      "picLargeDummy"})
        EXPECT_NE(w->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    // Looked up as plain QObject, so this loop asks for the name only and says nothing about the
    // class.
    for (const char* name : {"tcpServer", "timReflesh", "timModem", "timBlink", "CommonDialog1", "ImgList",
                             "imgToolBar", "ImgListDummy", "ImgListLargeDummy"})
        EXPECT_NE(w->findChild<QObject*>(QLatin1String(name)), nullptr) << name;

    EXPECT_EQ(Control<QPushButton>(w, "cmdSend")->text(), QStringLiteral("送信(&S)"));
    EXPECT_EQ(Control<QPushButton>(w, "cmdSend")->toolTip(), QStringLiteral("ﾒｯｾｰｼﾞを送信します"));
    EXPECT_EQ(Control<QPushButton>(w, "cmdSendClear")->toolTip(), QStringLiteral("送信ﾒｯｾｰｼﾞをｸﾘｱします"));
    EXPECT_EQ(Control<QPushButton>(w, "cmdRecvClear")->text(), QStringLiteral("受信ｸﾘｱ(&C)"));
    EXPECT_EQ(Control<QPushButton>(w, "cmdKakoLog")->text(), QStringLiteral("過去のﾛｸﾞ(&K)"));
    EXPECT_EQ(Control<QPushButton>(w, "cmdEnd")->text(), QStringLiteral("閉じる(&E)"));
    EXPECT_EQ(Control<QLabel>(w, "Label20")->toolTip(),
              QStringLiteral("ﾕｰｻﾞ一覧より自ｺﾝﾋﾟｭｰﾀ名をﾀﾞﾌﾞﾙｸﾘｯｸして下さい"));
    EXPECT_TRUE(Control<QLabel>(w, "Label21")->font().bold());
    // The load applies the stored font (the default one here) over the box's own.
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtSendData")->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtSendData")->font().pointSize(), 9);
    EXPECT_EQ(Control<QLabel>(w, "lblMyComputer")->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_TRUE(Control<QPlainTextEdit>(w, "txtOutPut")->isReadOnly());
    EXPECT_EQ(Control<TabStrip>(w, "tabStrip")->tabCount(), 3);
    // TabStrip counts from 1, so caption 3 is the last of the three tabs. The Qt header sections
    // in the next checks count from 0, so 4 and 5 are the fifth and sixth columns.
    EXPECT_EQ(Control<TabStrip>(w, "tabStrip")->tabCaption(3), QStringLiteral("ﾛｸﾞ表示"));
    EXPECT_EQ(UserList(w)->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("添付ﾌｧｲﾙ送信先"));
    EXPECT_EQ(UserList(w)->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("No"));

    // The image list counts from 1 up to and including count(). Comparing the whole list fixes the
    // order of the keys as well as their names.
    QStringList keys;
    for (int i = 1; i <= Control<ImageList>(w, "ImgList")->count(); ++i)
        keys << Control<ImageList>(w, "ImgList")->keyAt(i);
    EXPECT_EQ(keys, (QStringList{"Leaf", "User", "NormalIcon", "RecvIcon", "Archive", "Closed", "Tel",
                                 "NoUser", "Fuzai"}));
    // A separator has neither name nor tool tip and would appear as a bare "=", so this list also
    // shows that the buttons stand without separators.
    QStringList buttons;
    for (QAction* a : Control<QToolBar>(w, "tolBar")->actions())
        buttons << a->objectName() + QStringLiteral("=") + a->toolTip();
    EXPECT_EQ(buttons, (QStringList{"Exit=終了", "Send=ﾒｯｾｰｼﾞ送信", "Reverce=返信編集",
                                    "AllRecv=受信ﾌｧｲﾙ一覧", "Copy=ｺﾋﾟｰ", "Clear=送受信ﾒｯｾｰｼﾞｸﾘｱ",
                                    "UserAdd=ﾕｰｻﾞ追加", "Trush=ﾕｰｻﾞ削除", "Reflesh=ﾘﾌﾚｯｼｭ", "Font=ﾌｫﾝﾄ",
                                    "Option=ｵﾌﾟｼｮﾝ", "Password=ﾊﾟｽﾜｰﾄﾞ", "Print=印刷", "Help=ﾍﾙﾌﾟ"}));

    EXPECT_EQ(
        menuItems(Control<QMenu>(w, "mnuFileMenu")),
        (QStringList{"mnuFileSend=送信(&S)", "mnuFileRecvEdit=返信編集(&R)",
                     "mnuFileAllRecv=受信ﾌｧｲﾙ一覧(&I)...", "mnuFileCopy=受信ﾒｯｾｰｼﾞをｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ(&C)",
                     "mnuFileClear=送受信ﾒｯｾｰｼﾞｸﾘｱ(&L)", "-", "mnuFilePrint=印刷(&P)", "-",
                     "mnuUserAppend=ﾕｰｻﾞ追加(&A)...", "mnuUserUpdate=ﾕｰｻﾞ更新(&U)...",
                     "mnuUserDelete=ﾕｰｻﾞ削除(&D)", "mnuUserReflesh=ﾘﾌﾚｯｼｭ(&F)", "-", "mnuEnd=終了(&E)"}));
    EXPECT_EQ(menuItems(Control<QMenu>(w, "mnuPopUp")),
              (QStringList{"mnuPopUpMotoSize=元のｻｲｽﾞに戻す(&M)", "-", "mnuPopUpSound=ｵﾌﾟｼｮﾝ(&O)...",
                           "mnuPopUpHelp=ﾍﾙﾌﾟ(H)...", "-", "mnuPopUpNoBlink=ｱｲｺﾝ点滅解除(&K)",
                           "mnuPopUpNotStay=不在通知ﾓｰﾄﾞ(&F)", "mnuPopUpNotStaySet=不在通知文設定(&S)...",
                           "-", "mnuPopUpEnd=終了(&E)"}));
    EXPECT_EQ(
        menuItems(Control<QMenu>(w, "mnuListPopUpMenu")),
        (QStringList{"mnuListPopUpMyComputer=自ｺﾝﾋﾟｭｰﾀとして登録(&M)", "-", "mnuListPopUpAdd=ﾕｰｻﾞ追加(&A)...",
                     "mnuListPopUpUpdate=ﾕｰｻﾞ更新(&U)...", "mnuListPopUpDelete=ﾕｰｻﾞ削除(&D)"}));
    EXPECT_EQ(menuItems(Control<QMenu>(w, "mnuPopUpTempMenu")),
              (QStringList{"mnuPopUpTempOpen=開く(&O)", "-", "mnuPopUpTempDelete=解除(&D)"}));
    // Only visible entries are gathered, since the popup menus also have their actions in the bar.
    QStringList bar;
    for (QAction* a : w->menuBar()->actions())
        if (a->isVisible())
            bar << a->text();
    EXPECT_EQ(bar, (QStringList{"ﾌｧｲﾙ(&F)", "ｵﾌﾟｼｮﾝ(&O)", "ﾍﾙﾌﾟ(&H)"}))
        << "the popup menus are hidden in the bar";

    EXPECT_FALSE(Control<Timer>(w, "timReflesh")->Enabled());
    EXPECT_EQ(Control<Timer>(w, "timReflesh")->Interval(), 60000);
    EXPECT_EQ(Control<Timer>(w, "timModem")->Interval(), 0)
        << "the load disarms the modem timer while ModemCheck is off";
    EXPECT_FALSE(Control<Timer>(w, "timBlink")->Enabled());
    // The check boxes are announced through a dynamic lookup by property name; a missing property
    // would read as false and fail here.
    EXPECT_TRUE(Control<QTreeView>(w, "LstView")->property("checkBoxes").toBool());
}

// Loading turns the two text settings into a timer state. The number in front counts: " 30 sec"
// gives 30000 ms, "2.5" gives 2500 and "abc" gives 0. 65 seconds still gives 65000, while 66 and
// -1 both end at 5000. The switch is read the same way, so "2x" is on and "on" is off.
TEST_F(MainWindowTest, ModemTimerInterval)
{
    struct Case {
        const char* check;
        const char* seconds;
        bool enabled;
        int interval;
        // Kept apart from enabled because an interval of 0 leaves the timer enabled without
        // ticking, as the cases "0" and "abc" show.
        bool ticking;
    };
    const Case cases[] = {
        {"1", "65", true, 65000, true},      {"1", "66", true, 5000, true}, {"1", "0", true, 0, false},
        {"1", "abc", true, 0, false},        {"1", "-1", true, 5000, true}, {"1", "2.5", true, 2500, true},
        {"1", " 30 sec", true, 30000, true}, {"0", "60", false, 0, false},  {"on", "60", false, 0, false},
        {"2x", "1", true, 1000, true},
    };
    for (const Case& c : cases) {
        // Both settings go in before open(), because the load is what reads them.
        ModemCheck = QString::fromLatin1(c.check);
        ModemCheckTime = QString::fromLatin1(c.seconds);
        frmServer* w = open();
        EXPECT_EQ(Control<Timer>(w, "timModem")->Enabled(), c.enabled) << c.check << " " << c.seconds;
        EXPECT_EQ(Control<Timer>(w, "timModem")->Interval(), c.interval) << c.check << " " << c.seconds;
        EXPECT_EQ(Control<Timer>(w, "timModem")->isTicking(), c.ticking) << c.check << " " << c.seconds;
        // The window goes before the next case, so that each case is loaded afresh from its own
        // settings.
        delete w;
    }
}

TEST_F(MainWindowTest, TrayIconIsAddedOnceAtTheFirstShow)
{
    frmServer* w = open();
    EXPECT_EQ(tray.count("add"), 0) << "loading adds no icon";
    // Minimized before show(), so the very first show is already that of a minimized window.
    WindowPlacement::SetState(w, WindowPlacement::State::Minimized);
    w->show();
    Yield();
    EXPECT_EQ(tray.count("add"), 1) << "a window shown minimized gets its icon too";
    EXPECT_EQ(tray.shownKey, QStringLiteral("NormalIcon"));
    EXPECT_EQ(tray.shownTip, IdleTrayTip());
    EXPECT_TRUE(IdleTrayTip().startsWith(QStringLiteral("たるべすく－")));
    EXPECT_FALSE(w->isVisible()) << "a minimized window lives in the tray";

    // Brings the window back first: a child of a hidden window reports isVisible() as false, so
    // the page checks below would mean nothing while it is in the tray.
    tray.send(Tray::LeftDoubleClick);
    Yield();
    Control<TabStrip>(w, "tabStrip")->Select(3);
    // Called directly and twice, to stand for repeated activations after the one that added the
    // icon.
    w->Form_Activate();
    w->Form_Activate();
    Yield();
    EXPECT_EQ(tray.count("add"), 1) << "later activations add no second icon";
    EXPECT_TRUE(Control<QFrame>(w, "fraFrame2")->isVisible())
        << "activation brings the selected page to the front";
    EXPECT_FALSE(Control<QFrame>(w, "fraFrame0")->isVisible());
}

// Each way out must leave the same window object alive, minimized and hidden, and start no part of
// the shut-down.
TEST_F(MainWindowTest, CloseBoxEscAndCloseButtonOnlyMinimize)
{
    struct Way {
        const char* name;
        std::function<void(frmServer*)> act;
    };
    // Esc is typed into the message box rather than the window, so the key has to work while a
    // text editor receives it.
    const Way ways[] = {
        {"close box", [](frmServer* w) { w->close(); }},
        {"Esc",
         [](frmServer* w) { QTest::keyClick(Control<QPlainTextEdit>(w, "txtSendData"), Qt::Key_Escape); }},
        {"close button", [](frmServer* w) { Control<QPushButton>(w, "cmdEnd")->click(); }},
    };
    frmServer* w = openPlaced();
    for (const Way& way : ways) {
        // Undoes the minimizing of the previous pass. On the first pass the window is already
        // visible and the double click changes nothing.
        tray.send(Tray::LeftDoubleClick);
        Yield();
        // Without this a window that never came back would pass the hidden check below for the
        // wrong reason.
        ASSERT_TRUE(w->isVisible()) << way.name;
        way.act(w);
        Yield();
        EXPECT_TRUE(w->isMinimized()) << way.name;
        EXPECT_FALSE(w->isVisible()) << way.name << ": hidden into the tray";
        // The object must be the one opened at the start, not a new one made on restore.
        EXPECT_EQ(Existing<frmServer>(), w) << way.name;
    }
    EXPECT_TRUE(calls.isEmpty()) << "nothing was shut down: " << calls.join(',').toStdString();
}

TEST_F(MainWindowTest, WithoutATrayTheWindowMinimizesAndStaysReachable)
{
    // Set before the window opens, so that its first show already finds no tray.
    tray.available = false;
    frmServer* w = openPlaced();
    Control<QPushButton>(w, "cmdEnd")->click();
    EXPECT_TRUE(w->isMinimized());
    EXPECT_TRUE(w->isVisible()) << "no tray to come back from: the window keeps its taskbar entry";
}

// The two ways back differ: the double click returns to the state before minimizing, the menu
// command goes to the normal state even if the window was maximized.
TEST_F(MainWindowTest, TrayRestoresThePreviousState)
{
    frmServer* w = openPlaced();
    // Gives the window a state other than normal, otherwise a restore that forgot it could not be
    // told from one that kept it.
    WindowPlacement::SetState(w, WindowPlacement::State::Maximized);
    w->Minimize();
    ASSERT_FALSE(w->isVisible());
    tray.send(Tray::LeftDoubleClick);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMaximized()) << "a double click brings back the maximized window";

    // Minimized from the maximized state again, so the menu command starts from the same point as
    // the double click did.
    w->Minimize();
    w->Tray().mnuPopUpMotoSize_Click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMaximized()) << "the menu's restore gives a normal window";

    // Taken while the window is normal and visible; a double click that placed it anew would
    // change the rectangle.
    const QRect before = w->geometry();
    tray.send(Tray::LeftDoubleClick);
    EXPECT_EQ(w->geometry(), before) << "a double click on a visible window does nothing";
}

// The right click blocks until the menu is closed, so the checks have to run from inside the open
// menu. The order of the entries in seen proves that they did.
TEST_F(MainWindowTest, TrayMenuOpensOnceAndGreysRestoreWhileVisible)
{
    frmServer* w = openPlaced();
    QStringList seen;
    // Runs once the menu is open.
    auto whenShown = [&](std::function<void()> check) {
        // Serves as the context object of the connection. Deleting it after one run drops the
        // connection; otherwise the first check would run again when the menu opens the second
        // time, and "visible" would be logged twice.
        auto* guard = new QObject(w);
        // The connection is queued so that the slot runs from the event loop after aboutToShow has
        // returned, not in the middle of opening. guard and check are captured by value because
        // whenShown() has returned by then.
        QObject::connect(
            Control<QMenu>(w, "mnuPopUp"), &QMenu::aboutToShow, guard,
            [&, guard, check] {
                check();
                // Closing the menu from inside is what lets the right click that opened it return.
                Control<QMenu>(w, "mnuPopUp")->close();
                guard->deleteLater();
            },
            Qt::QueuedConnection);
    };

    whenShown([&] {
        seen << QStringLiteral("visible");
        EXPECT_TRUE(PopUpShowing);
        EXPECT_FALSE(Control<QAction>(w, "mnuPopUpMotoSize")->isEnabled())
            << "restore is greyed while the window is visible";
        // Sent while the menu is open, so the next entry in seen is reached only if this click
        // doesn't wait on a menu of its own.
        tray.send(Tray::RightButtonDown); // returns at once: no second menu
        seen << QStringLiteral("second click returned");
    });
    tray.send(Tray::RightButtonDown);
    // The first click has returned, so its menu is closed, and the flag has to be down again.
    EXPECT_FALSE(PopUpShowing);

    w->Minimize();
    whenShown([&] {
        seen << QStringLiteral("minimized");
        EXPECT_TRUE(Control<QAction>(w, "mnuPopUpMotoSize")->isEnabled());
    });
    tray.send(Tray::RightButtonDown);
    // "second click returned" directly after "visible" shows that the nested click came back while
    // the first menu was still being checked.
    EXPECT_EQ(seen, (QStringList{"visible", "second click returned", "minimized"}));
}

TEST_F(MainWindowTest, StoredRectangleComesBackRunAfterRun)
{
    // Start-up's steps, then the shut-down's save, three times over; a minimized start is restored from
    // the tray first. The settings file's default width is below the smallest window: the first layout
    // widens it, and from then on every run gives back what the last one saved.
    for (const bool minimizedStart : {false, true}) {
        // Left, top, width and height in twips. Run 0 starts from a width of 7215 and must save
        // 8520; runs 1 and 2 start from 8520 and must save just that. Any shift from converting or
        // from the window frame would break the comparison.
        QRect stored(600, 450, 7215, 5700);
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(testing::Message()
                         << (minimizedStart ? "minimized" : "normal") << " start, run " << run);
            frmServer* w = open();
            // The rectangle is set while the window is minimized and not yet shown; the normal
            // start leaves that state only afterwards.
            WindowPlacement::SetState(w, WindowPlacement::State::Minimized);
            WindowPlacement::SetOuterRectTwips(w, stored);
            MainPlaced = true;
            if (!minimizedStart)
                WindowPlacement::SetState(w, WindowPlacement::State::Normal);
            w->show();
            Yield();
            if (minimizedStart) {
                EXPECT_TRUE(w->isMinimized());
                EXPECT_FALSE(w->isVisible()) << "a minimized start lives in the tray";
                // The minimized start has to be brought back first, because a shut-down in the
                // minimized state keeps the old stored rectangle and would prove nothing about
                // this one.
                tray.send(Tray::LeftDoubleClick);
                Yield();
            }
            ASSERT_FALSE(w->isMinimized());
            w->Shutdown();
            // The settings are kept as text. toInt() gives 0 for an empty or non-numeric one, and
            // no side of the expected rectangle is 0.
            const QRect saved(MainLeft.toInt(), MainTop.toInt(), MainWidth.toInt(), MainHeight.toInt());
            EXPECT_EQ(saved, QRect(600, 450, 8520, 5700));
            // The window still exists after Shutdown(), so its real rectangle can be compared with
            // the saved one before it is deleted.
            EXPECT_EQ(WindowPlacement::OuterRectTwips(w), saved);
            // Feeds the saved rectangle into the next run, as the settings file would between two
            // program starts.
            stored = saved;
            delete w;
            // Lets pending deletions finish before the next run opens its window.
            flushDeletes();
            MainPlaced = false;
        }
    }
}

TEST_F(MainWindowTest, LayoutSnapsBackToTheMinimumSize)
{
    // The default rectangle of the settings file is narrower than the smallest window.
    frmServer* w = openPlaced(QRect(600, 600, 7215, 6000));
    // The width is raised from 7215 to 8520 while the height of 6000 stays, being above the
    // minimum.
    EXPECT_EQ(WindowPlacement::OuterRectTwips(w).width(), 8520);
    EXPECT_EQ(MainWidth, QStringLiteral("8520")) << "the layout stores the outer rectangle";
    EXPECT_EQ(MainHeight, QStringLiteral("6000"));
    EXPECT_EQ(MainLeft, QStringLiteral("600"));

    // Now only the height is too small: 2000 becomes 3495 and the width of 9000 is kept, so each
    // side is limited on its own.
    WindowPlacement::SetOuterSizeTwips(w, 9000, 2000);
    Yield();
    EXPECT_EQ(WindowPlacement::OuterRectTwips(w).height(), 3495);
    EXPECT_EQ(WindowPlacement::OuterRectTwips(w).width(), 9000);

    // The controls follow the window: the user list ends where the right column begins.
    EXPECT_EQ(Twips::fromPixelsX(Control<QTreeView>(w, "LstView")->width()), 3135);
    EXPECT_GT(Control<QPlainTextEdit>(w, "txtSendData")->width(), 0);
}

// picLine is the splitter between the message text and the attachment list. AddFileWidth holds the
// width of the list and is what later layouts go by.
TEST_F(MainWindowTest, SplitterMovesOnlyWithTheLeftButtonAlone)
{
    frmServer* w = openPlaced();
    const QRect text = Control<QPlainTextEdit>(w, "txtSendData")->geometry();
    w->Send().picLine_MouseMove(Qt::RightButton, 2000);
    // The buttons are compared as a whole set: the left button together with another one is no
    // drag.
    w->Send().picLine_MouseMove(Qt::LeftButton | Qt::RightButton, 2000);
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtSendData")->geometry(), text);
    EXPECT_EQ(AddFileWidth, 120);

    // A drag to 2010 ends the text box at 1980. The list gets the rest of the strip less 60, so a
    // strip of 6000 twips would leave 6000 - 1980 - 60 = 3960.
    w->Send().picLine_MouseMove(Qt::LeftButton, 2010);
    EXPECT_EQ(Twips::fromPixelsX(Control<QPlainTextEdit>(w, "txtSendData")->width()), 1980);
    EXPECT_EQ(AddFileWidth, Twips::fromPixelsX(Control<QWidget>(w, "picLine")->width()) - 1980 - 60);
    // A new layout must take the width from AddFileWidth and not fall back to the 120 from before
    // the drag.
    w->Form_Resize();
    EXPECT_EQ(Twips::fromPixelsX(Control<QTreeWidget>(w, "lvwAddFile")->width()), AddFileWidth)
        << "the next layout keeps the width";
}

TEST_F(MainWindowTest, TabsShowTheirPage)
{
    frmServer* w = openPlaced();
    EXPECT_TRUE(Control<QFrame>(w, "fraFrame0")->isVisible());
    // Clicks the real tab bar. Its rectangles count from 0, so tabRect(2) belongs to the tab that
    // SelectedIndex() reports as 3.
    QTest::mouseClick(Control<TabStrip>(w, "tabStrip")->tabBar(), Qt::LeftButton, {},
                      Control<TabStrip>(w, "tabStrip")->tabBar()->tabRect(2).center());
    EXPECT_EQ(Control<TabStrip>(w, "tabStrip")->SelectedIndex(), 3);
    EXPECT_TRUE(Control<QFrame>(w, "fraFrame2")->isVisible());
    EXPECT_FALSE(Control<QFrame>(w, "fraFrame0")->isVisible());
    w->Minimize();
    tray.send(Tray::LeftDoubleClick);
    Yield();
    EXPECT_EQ(Control<TabStrip>(w, "tabStrip")->SelectedIndex(), 3)
        << "the selected tab stays selected across hide and restore";
    EXPECT_TRUE(Control<QFrame>(w, "fraFrame2")->isVisible());
}

TEST_F(MainWindowTest, ShutDownRunsItsStepsInOrderOnce)
{
    // The stop notice depends on this: with "1" the log starts with "logout", with "0" it has no
    // such entry.
    Login = QStringLiteral("1");
    const QString send = folder.programFolder() + QStringLiteral("/Send/");
    // Pc2 holds only files, one of them hidden, and can be emptied. Pc3 has a subfolder and must
    // stay. outside.txt lies beside Send, where a row named ".." would lead.
    ASSERT_TRUE(writeFileBytes(send + "Pc2/queued.txt", "q"));
    ASSERT_TRUE(writeFileBytes(send + "Pc2/.hidden", "q"));
    ASSERT_TRUE(writeFileBytes(send + "Pc3/sub/kept.txt", "q"));
    ASSERT_TRUE(writeFileBytes(folder.programFolder() + "/outside.txt", "o"));

    frmServer* w = openPlaced(QRect(300, 450, 9600, 6600));
    // ".." would point out of the queue root, and "Unlisted" has no queue folder at all; neither
    // may disturb the shut-down.
    for (const char* name : {"Pc2", "Pc3", "..", "Unlisted"})
        w->Users().Append({QLatin1String(name), {}, {}, {}, {}, {}});
    // Slots 1 and 3 are empty and have to be passed over. The log expects the windows to be closed
    // from the highest slot down.
    ReceiveForms = {new RecordingWindow(calls, "close slot 0"), nullptr,
                    new RecordingWindow(calls, "close slot 2"), nullptr};
    ReceiveSlots = {"0", "", "2", ""};
    w->SetSendText(QStringLiteral("unsent"));
    // Writes the icon's removal into the same list as the other steps, so that its place among
    // them can be checked.
    tray.onCall = [this](const FakeTray::Call& c) {
        if (c.op == QLatin1String("remove"))
            calls << QStringLiteral("remove tray");
    };
    QString savedWidth;
    // Both start out as the opposite of what is expected, so a save hook that is never called
    // fails the test too.
    bool queueThereAtSave = false, unsentThereAtSave = true;
    // Looks at the disk and the settings at the very moment of the save; after the shut-down it
    // could no longer be told which step came first.
    frmServer::hooks().saveSettings = [&] {
        calls << QStringLiteral("save");
        savedWidth = MainWidth;
        queueThereAtSave = QFileInfo::exists(send + "Pc2");
        unsentThereAtSave = QFileInfo::exists(UnsentMessage::Path());
        return true;
    };
    // The opening layout has already stored a width. Clearing it here means the 9600 seen at the
    // save was written by the shut-down itself.
    MainWidth.clear();

    w->mnuEnd_Click();
    // The window's deletion is still pending, so w is valid for a second exit. It must add nothing
    // to the log.
    w->mnuEnd_Click();
    flushDeletes();

    EXPECT_EQ(calls, (QStringList{"logout", "close slot 2", "close slot 0", "remove tray", "save", "quit"}));
    EXPECT_EQ(savedWidth, QStringLiteral("9600")) << "the rectangle is stored before the save";
    EXPECT_TRUE(queueThereAtSave) << "queue folders go after the save";
    EXPECT_FALSE(unsentThereAtSave) << "the unsent message is written last";
    EXPECT_EQ(MainTop, QStringLiteral("450"));
    EXPECT_TRUE(ReceiveForms[0].isNull());
    EXPECT_TRUE(ReceiveForms[2].isNull());
    EXPECT_EQ(ReceiveSlots, (QStringList{"0", "", "2", ""})) << "unloading by the main window frees no slot";

    EXPECT_FALSE(QFileInfo::exists(send + "Pc2")) << "an emptied queue folder is removed";
    EXPECT_TRUE(QFileInfo::exists(send + "Pc3/sub/kept.txt")) << "a folder with a subfolder stays";
    EXPECT_TRUE(QFileInfo::exists(folder.programFolder() + "/outside.txt")) << "\"..\" names no queue folder";
    EXPECT_TRUE(QFileInfo::exists(UnsentMessage::Path()));
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Existing<frmServer>(), nullptr);
}

TEST_F(MainWindowTest, ShutDownUnloadsAnOpenArchiveWindowBeforeTheSave)
{
    frmServer* w = openPlaced();
    // A QPointer turns null when its object is deleted, which tells a deleted window from one that
    // is merely hidden.
    QPointer<frmArchiveView> view = Instance<frmArchiveView>();
    WindowPlacement::SetOuterRectTwips(view, QRect(300, 300, 6600, 4845));
    view->show();
    // Cleared after the window is shown, so the 6600 read at the save can only have been written
    // while it was being unloaded.
    ArchiveViewWidth.clear();
    QString widthAtSave;
    frmServer::hooks().saveSettings = [&] {
        widthAtSave = ArchiveViewWidth;
        calls << QStringLiteral("save");
        return true;
    };
    w->Shutdown();
    EXPECT_EQ(widthAtSave, QStringLiteral("6600"));
    EXPECT_EQ(Existing<frmArchiveView>(), nullptr);
    // Existing() already reports no archive window here; the object itself has to be gone once
    // pending deletions have run.
    flushDeletes();
    EXPECT_TRUE(view.isNull());
}

TEST_F(MainWindowTest, ShutDownOfAMinimizedWindowKeepsTheStoredRectangle)
{
    frmServer* w = openPlaced();
    w->Minimize();
    // A value that differs from the window's real width, so that any overwriting would show.
    MainWidth = QStringLiteral("7777");
    w->Shutdown();
    EXPECT_EQ(MainWidth, QStringLiteral("7777"));
    EXPECT_EQ(calls, QStringList{"save"}) << "Login \"0\" sends no stop notice";
}

// Shutdown() alone saves and leaves the window standing. The exit command afterwards adds only
// "quit" and removes the window.
TEST_F(MainWindowTest, ExitFromTheTrayMenuEndsTheProgram)
{
    frmServer* w = openPlaced();
    w->Shutdown(); // as when the session ends first
    // Fires the action as a click in the tray menu would, which covers its connection as well as
    // the command.
    Control<QAction>(w, "mnuPopUpEnd")->trigger();
    flushDeletes();
    EXPECT_EQ(calls, (QStringList{"save", "quit"})) << "the shut-down runs once";
    EXPECT_TRUE(window.isNull());
}

TEST_F(MainWindowTest, TerminationSignalRunsTheExitCommand)
{
    // Must come before raise(): the default action of SIGHUP would end the test process.
    OnTerminationSignal(EndFromSignal);
    openPlaced();
    ASSERT_EQ(::raise(SIGHUP), 0);
    // The exit command runs from the event loop some time after the signal. qWaitFor() processes
    // events until "quit" is logged and gives up after 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls.contains(QStringLiteral("quit")); }, 5000));
    flushDeletes();
    EXPECT_EQ(calls, (QStringList{"save", "quit"}));
    EXPECT_TRUE(window.isNull());
}

// Fills the window with sample data and writes one picture per tab page. The pictures are compared
// with nothing; the test only demands that they can be saved.
TEST_F(MainWindowTest, Screenshot)
{
    InstallFontSubstitutions();
    frmServer* w = openPlaced(QRect(600, 600, 10500, 6600));
    // The columns follow the order of the UserRow fields; the sixth, the row number, is added in
    // the loop.
    const char* rows[][5] = {{"Taro-pc", "taro", "192.168.10.5", "1005", "//TARO-PC/drop/"},
                             {"Hanako", "hanako", "192.168.10.7", "1007", ""},
                             {"Pc-05", "Pc-05", "", "1000", ""}};
    // Counts from 1 for the number column, while SetTicked() takes an index from 0. The first row
    // alone is present and the second alone is ticked.
    int n = 1;
    for (const auto& r : rows) {
        UserRow row{r[0], r[1], r[2], r[3], r[4], QString::number(n)};
        row.present = n == 1;
        w->Users().Append(row);
        w->Users().SetTicked(n - 1, n == 2);
        ++n;
    }
    for (int c = 0; c < 6; ++c)
        Control<QTreeView>(w, "LstView")->resizeColumnToContents(c);
    Control<QLabel>(w, "lblMyComputer")->setText(QStringLiteral("taro(Taro-pc)"));
    Control<QLabel>(w, "lblMyIPAddress")->setText(QStringLiteral("192.168.10.5"));
    Control<QLabel>(w, "lblLocalPort")->setText(QStringLiteral("1005"));
    w->SetSendText(QStringLiteral("お疲れさまです。\r\n会議は 15:00 からです。"));
    w->AddFileRow(QStringLiteral("/home/taro/資料.txt"), QStringLiteral("Leaf"));
    // Set directly instead of by dragging the splitter; Form_Resize() then lays out the controls
    // from it.
    AddFileWidth = 1215;
    w->Form_Resize();
    Yield();
    const QString path = artifactsFolder() + QStringLiteral("/mainwindow.png");
    ASSERT_TRUE(w->grab().save(path));
    // The picture above shows page 1, so only 2 and 3 are left, saved as mainwindow-page2.png and
    // mainwindow-page3.png.
    for (int page : {2, 3}) {
        Control<TabStrip>(w, "tabStrip")->Select(page);
        ASSERT_TRUE(w->grab().save(artifactsFolder() + QStringLiteral("/mainwindow-page%1.png").arg(page)));
    }
}
