/*
 * Checks what the tray icon shows when a waiting message, a busy modem and absence mode compete
 * for it. The timer handlers are called by hand, so no real time has to pass; portFree decides
 * what the next modem poll finds, ports records the port numbers it tried, and tray holds the
 * picture key and tip shown last. During blinking a poll only takes note of the modem state and
 * the next blink tick draws it; without blinking the poll draws at once.
 */
#include "MainWindowFixture.h"

#include "platform/AnsiCodec.h"
#include "platform/CaretBlink.h"
#include "platform/Timer.h"
#include "support/MainControls.h"

#include <QAction>

using namespace TalveskB;

namespace {
// The data-arrival handler's start of the waiting state.
void arrival(frmServer* w)
{
    MessageWaiting = true;
    // True goes with the "RecvIcon" put up next, so the first blink tick switches to "NormalIcon".
    BlinkOn = true;
    SetTrayIcon(w, 7, NIM_MODIFY, QStringLiteral("RecvIcon"), WaitingTrayTip);
    Control<Timer>(w, "timBlink")->setInterval(CaretBlinkTime());
    Control<Timer>(w, "timBlink")->setEnabled(true);
}
} // namespace

using TrayIconTest = MainWindowTest;

TEST_F(TrayIconTest, BlinkingAlternatesAndShowsABusyModemSteadily)
{
    ComNumber = QStringLiteral("1");
    frmServer* w = openPlaced();
    arrival(w);
    EXPECT_EQ(tray.shownKey, QStringLiteral("RecvIcon"));
    EXPECT_TRUE(Control<Timer>(w, "timBlink")->isTicking());

    // Four ticks make two full cycles, so BlinkOn ends on true, where it began.
    QStringList keys;
    for (int i = 0; i < 4; ++i) {
        w->Tray().timBlink_Timer();
        keys << tray.shownKey;
        EXPECT_EQ(tray.shownTip, WaitingTrayTip);
    }
    EXPECT_EQ(keys, (QStringList{"NormalIcon", "RecvIcon", "NormalIcon", "RecvIcon"}));
    EXPECT_TRUE(BlinkOn);

    // A poll finds the modem busy: the blink tick shows "Tel" in both phases, the poll itself changes
    // nothing.
    portFree = false;
    w->Tray().timModem_Timer();
    EXPECT_EQ(tray.shownKey, QStringLiteral("RecvIcon")) << "while blinking the poll leaves the icon";
    EXPECT_EQ(ports, QList<int>{1});
    for (int i = 0; i < 2; ++i) {
        w->Tray().timBlink_Timer();
        EXPECT_EQ(tray.shownKey, QStringLiteral("Tel"));
        EXPECT_EQ(tray.shownTip, ModemBusyTrayTip);
    }
    // The freed port has to be noticed by a poll before the ticks can go back from "Tel" to the
    // blinking pictures.
    portFree = true;
    w->Tray().timModem_Timer();
    w->Tray().timBlink_Timer();
    w->Tray().timBlink_Timer();
    EXPECT_EQ(QSet<QString>({tray.shownKey}).size(), 1);
    EXPECT_TRUE(tray.shownKey == QLatin1String("RecvIcon") || tray.shownKey == QLatin1String("NormalIcon"));

    // The caption is given the waiting text by hand so that the check below can tell that the menu
    // item leaves it alone.
    w->setWindowTitle(WaitingTrayTip);
    Control<QAction>(w, "mnuPopUpNoBlink")->trigger();
    EXPECT_FALSE(Control<Timer>(w, "timBlink")->Enabled());
    EXPECT_EQ(Control<Timer>(w, "timBlink")->Interval(), 0);
    EXPECT_EQ(tray.shownKey, QStringLiteral("NormalIcon"));
    EXPECT_EQ(tray.shownTip, IdleTrayTip());
    EXPECT_FALSE(BlinkOn);
    EXPECT_FALSE(MessageWaiting);
    EXPECT_EQ(w->windowTitle(), WaitingTrayTip) << "stop blinking leaves the caption";

    arrival(w);
    // Unlike the menu item, this call with true also puts the window caption back.
    ClearArrivalNotice(true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("たるべすく"));
    EXPECT_FALSE(Control<Timer>(w, "timBlink")->Enabled());
}

TEST_F(TrayIconTest, ModemPollWhileNotBlinking)
{
    // Blanks around the number do not matter: " 2 " polls port 2.
    ComNumber = QStringLiteral(" 2 ");
    frmServer* w = openPlaced();
    portFree = false;
    w->Tray().timModem_Timer();
    EXPECT_EQ(ports, QList<int>{2});
    EXPECT_FALSE(ModemFree);
    EXPECT_EQ(tray.shownKey, QStringLiteral("Tel"));
    EXPECT_EQ(tray.shownTip, ModemBusyTrayTip);

    // The pointer over the icon shows the busy tip, in absence mode too, and leaves the picture.
    Control<QAction>(w, "mnuPopUpNotStay")->setChecked(true);
    tray.send(Tray::MouseMove);
    EXPECT_EQ(tray.shownTip, ModemBusyTrayTip);
    EXPECT_EQ(tray.shownKey, QStringLiteral("Tel"));

    ComNumber = QStringLiteral("0");
    w->Tray().timModem_Timer();
    EXPECT_FALSE(ModemFree) << "port 0 never exists: the modem counts as busy";
    EXPECT_EQ(ports, QList<int>{2}) << "and nothing is opened for it";
    ComNumber = QStringLiteral("2");

    // The absence picture is put up by hand while ModemFree is still false, so the next poll sees
    // the modem go from busy to free.
    SetTrayIcon(w, 7, NIM_MODIFY, QStringLiteral("Fuzai"), AbsenceTrayTip);
    portFree = true;
    w->Tray().timModem_Timer();
    EXPECT_TRUE(ModemFree);
    EXPECT_EQ(tray.shownKey, QStringLiteral("NormalIcon")) << "a free poll replaces the absence icon";
    tray.send(Tray::MouseMove);
    EXPECT_EQ(tray.shownTip, AbsenceTrayTip) << "the tip still tells absence mode";
    // The tip is worked out anew when the pointer moves, so unticking the item shows only after
    // the next MouseMove.
    Control<QAction>(w, "mnuPopUpNotStay")->setChecked(false);
    tray.send(Tray::MouseMove);
    EXPECT_EQ(tray.shownTip, IdleTrayTip());
}

TEST_F(TrayIconTest, RecordKeepsWhatACallCannotFill)
{
    frmServer* w = openPlaced();
    SetTrayIcon(w, 7, NIM_MODIFY, QStringLiteral("Tel"), QStringLiteral("a"));
    // Picture and tip are kept separately: the unknown key leaves "Tel" in place while the new tip
    // is still taken.
    SetTrayIcon(w, 7, NIM_MODIFY, QStringLiteral("NoSuchKey"), QStringLiteral("b"));
    EXPECT_EQ(tray.shownKey, QStringLiteral("Tel")) << "a key without a picture keeps the icon";
    EXPECT_EQ(tray.shownTip, QStringLiteral("b"));

    const QString longTip = QString(40, QChar(0x3042)); // 80 bytes in CP932
    SetTrayIcon(w, 4, NIM_MODIFY, QStringLiteral("0"), longTip);
    // Each of these characters takes two bytes, so 31 of them fill 62 bytes and a 32nd would need
    // 64.
    EXPECT_EQ(tray.shownTip, QString(31, QChar(0x3042))) << "cut to the whole characters of 63 bytes";
    EXPECT_LE(AnsiCodec::byteLength(tray.shownTip), 63);

    RemoveTrayIcon();
    EXPECT_FALSE(tray.isShown());
}
