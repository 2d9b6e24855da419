/*
 * Keeps the tray icon's picture and tip in step with three states: a waiting message, a busy modem
 * and absence mode. Changes go through SetTrayIcon, which updates the shared TrayIconData and
 * passes it to the tray. AnnounceArrival starts the blink, timBlink_Timer alternates the pictures,
 * and ClearArrivalNotice ends it; meanwhile ShowModemStatus leaves the icon alone. timModem_Timer
 * probes the port and keeps the result in ModemFree, which the blink and the mouse-over tip read.
 * MakeTimers has to run before the timers are switched on.
 */
#include "mainwindow/TrayIcon.h"

#include "core/ImageList.h"
#include "core/NamedControls.h"
#include "core/NumberText.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/AbsenceMode.h"
#include "mainwindow/PageHost.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmOption.h"
#include "messaging/DataArrival.h"
#include "platform/AnsiCodec.h"
#include "platform/CaretBlink.h"
#include "platform/SerialPort.h"
#include "platform/Timer.h"
#include "platform/Tray.h"
#include "platform/UdpSocket.h"
#include "platform/Yield.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

#include <cmath>

namespace TalveskB {

void SetTrayIcon(PageHost* form, int flags, int message, const QString& iconKey, const QString& tip)
{
    TrayIconRecord& r = TrayIconData;
    r.flags = flags;
    // With a null form or a key that has no picture, key and hIcon stay as the last successful
    // call left them, while flags and tip are still replaced.
    if (const ImageList* pictures = form ? form->Images() : nullptr; pictures && pictures->contains(iconKey)) {
        r.key = iconKey;
        r.hIcon = pictures->icon(iconKey);
    }
    r.tip = AnsiCodec::cutText(tip, TrayTipBytes);

    Tray& tray = Tray::current();
    // Without NIF_ICON the tray gets an empty key. A call with NIF_TIP alone therefore passes no
    // picture key, although r.key still holds one.
    const QString key = (flags & NIF_ICON) ? r.key : QString();
    if (message == NIM_ADD)
        tray.add(r.key, r.hIcon, r.tip);
    else if (message == NIM_MODIFY)
        tray.modify(key, r.hIcon, r.tip);
    else if (message == NIM_DELETE)
        tray.remove();
}

void RemoveTrayIcon() { Tray::current().remove(); }

QString IdleTrayTip()
{
    // Without a main window both parts stay empty and the tip ends in "()".
    QString ip, host;
    if (PageHost* f = MainPageHost()) {
        ip = f->Socket().LocalIP();
        host = f->Socket().LocalHostName();
    }
    return QStringLiteral("たるべすく－") + ip + QStringLiteral("(") + host + QStringLiteral(")");
}

void ShowModemStatus(bool free)
{
    // A running blink owns the icon. The modem state still reaches it, since timBlink_Timer reads
    // ModemFree at its next tick.
    PageHost* f = MainPageHost();
    if (f && f->Tray().BlinkTimerOn())
        return;
    // The 7 is NIF_MESSAGE + NIF_ICON + NIF_TIP (1 + 2 + 4), so picture and tip change together.
    if (free)
        SetTrayIcon(f, 7, NIM_MODIFY, QStringLiteral("NormalIcon"), IdleTrayTip());
    else
        SetTrayIcon(f, 7, NIM_MODIFY, QStringLiteral("Tel"), ModemBusyTrayTip);
}

void ClearArrivalNotice(bool resetCaption)
{
    PageHost* f = MainPageHost();
    // The blink stops before the icon is set back; a later tick would otherwise put the arrival
    // picture up again.
    if (f)
        f->Tray().StopBlinkTimer();
    if (resetCaption && f)
        f->Window()->setWindowTitle(MainWindowCaption);
    // The title bar needs no setting back: desktops end a window's attention request when it is activated.
    SetTrayIcon(f, 7, NIM_MODIFY, QStringLiteral("NormalIcon"), IdleTrayTip());
    BlinkOn = false;
    MessageWaiting = false;
}

TrayIcon::TrayIcon(PageHost* host, QMenuBar* menus) : QObject(host->Window()), m_host(host)
{
    const auto item = NamedItem;
    mnuPopUp = NamedMenu(menus, "mnuPopUp", QStringLiteral("ﾎﾟｯﾌﾟｱｯﾌﾟ"));
    mnuPopUpMotoSize = item(mnuPopUp, "mnuPopUpMotoSize", QStringLiteral("元のｻｲｽﾞに戻す(&M)"));
    mnuPopUp->addSeparator();
    mnuPopUpSound = item(mnuPopUp, "mnuPopUpSound", QStringLiteral("ｵﾌﾟｼｮﾝ(&O)..."));
    mnuPopUpHelp = item(mnuPopUp, "mnuPopUpHelp", QStringLiteral("ﾍﾙﾌﾟ(H)..."));
    mnuPopUp->addSeparator();
    mnuPopUpNoBlink = item(mnuPopUp, "mnuPopUpNoBlink", QStringLiteral("ｱｲｺﾝ点滅解除(&K)"));
    absence = new AbsenceMode(host, mnuPopUp);
    mnuPopUp->addSeparator();
    mnuPopUpEnd = item(mnuPopUp, "mnuPopUpEnd", QStringLiteral("終了(&E)"));
    // Hides the entry in the menu bar. The menu itself still opens through exec() in
    // picTray_MouseMove.
    mnuPopUp->menuAction()->setVisible(false);

    connect(mnuPopUpMotoSize, &QAction::triggered, this, &TrayIcon::mnuPopUpMotoSize_Click);
    connect(mnuPopUpSound, &QAction::triggered, this, &TrayIcon::mnuPopUpSound_Click);
    connect(mnuPopUpNoBlink, &QAction::triggered, this, &TrayIcon::mnuPopUpNoBlink_Click);
    connect(mnuPopUpEnd, &QAction::triggered, this, &TrayIcon::mnuPopUpEnd_Click);
    // The options item restores the window first (its own handler runs before this one).
    connect(mnuPopUpSound, &QAction::triggered, this, [] { ShowOptions(); });
    connect(&Tray::current(), &Tray::activated, this, &TrayIcon::picTray_MouseMove);
    connect(mnuPopUpHelp, &QAction::triggered, this, [] { ShowHelp(); });
}

void TrayIcon::MakeTimers()
{
    // ArmModemTimer, SetModemTimerOn and SetBlinkTimerOn use these pointers unchecked, so they may
    // be called only after this. BlinkTimerOn and StopBlinkTimer accept that the blink timer is
    // still null.
    QObject* window = m_host->WindowObject();
    timModem = new Timer(QStringLiteral("timModem"), window, 5000, false);
    timBlink = new Timer(QStringLiteral("timBlink"), window, 0, false);
    connect(timBlink, &Timer::tick, this, &TrayIcon::timBlink_Timer);
    connect(timModem, &Timer::tick, this, &TrayIcon::timModem_Timer);
}

void TrayIcon::picTray_MouseMove(int x)
{
    QWidget* window = m_host->Window();
    switch (x) {
    case Tray::MouseMove: {
        QString tip;
        // A busy modem takes precedence over absence mode, and absence mode over the idle tip.
        if (!ModemFree)
            tip = ModemBusyTrayTip;
        else if (m_host->AbsenceModeOn())
            tip = AbsenceTrayTip;
        else
            tip = IdleTrayTip();
        SetTrayIcon(m_host, NIF_TIP, NIM_MODIFY, QStringLiteral("0"), tip);
        break;
    }
    case Tray::LeftDoubleClick:
        if (!window->isMinimized())
            return;
        WindowPlacement::SetState(window, m_host->PreviousState());
        window->show();
        WindowPlacement::BringToFront(window);
        break;
    case Tray::RightButtonDown: {
        // exec() below runs its own event loop, so another right press can arrive while the menu
        // is open; it is dropped here.
        if (PopUpShowing)
            return;
        // Yield() lets other events run, and one of them may destroy the window. This object is
        // the window's child and would go with it, so no member may be touched after a failed
        // test.
        QPointer<QWidget> self(window);
        if (window->isVisible())
            window->activateWindow();
        Yield();
        if (!self)
            return;
        PopUpShowing = true;
        mnuPopUpMotoSize->setEnabled(window->isMinimized());
        mnuPopUp->exec(QCursor::pos());
        PopUpShowing = false;
        break;
    }
    default:
        break;
    }
}

void TrayIcon::timBlink_Timer()
{
    QString key, tip;
    // BlinkOn tells which picture is showing: true for the arrival picture, false for the normal
    // one. With the modem busy both phases choose "Tel", so the icon stands still while BlinkOn
    // keeps flipping.
    if (BlinkOn) {
        key = ModemFree ? QStringLiteral("NormalIcon") : QStringLiteral("Tel");
        BlinkOn = false;
    } else {
        key = ModemFree ? QStringLiteral("RecvIcon") : QStringLiteral("Tel");
        BlinkOn = true;
    }
    tip = ModemFree ? WaitingTrayTip : ModemBusyTrayTip;
    SetTrayIcon(m_host, NIF_MESSAGE | NIF_ICON | NIF_TIP, NIM_MODIFY, key, tip);
}

void TrayIcon::timModem_Timer()
{
    // Busy is assumed until the port test has passed. ModemFree is updated even while a blink
    // keeps ShowModemStatus from touching the icon.
    ModemFree = false;
    // Port "COM n" of ComNumber; a port that cannot be opened exclusively counts as busy.
    if (!SerialPort::CanOpenComNumber(ComNumber)) {
        ShowModemStatus(false);
    } else {
        ShowModemStatus(true);
        ModemFree = true;
    }
}

void TrayIcon::mnuPopUpMotoSize_Click()
{
    QWidget* window = m_host->Window();
    if (window->isMinimized()) {
        WindowPlacement::SetState(window, WindowPlacement::State::Normal);
        window->show();
    }
}

void TrayIcon::mnuPopUpSound_Click()
{
    mnuPopUpMotoSize_Click();
    // The options command follows: it is connected after this handler.
}

// Passing false leaves the window title alone, so the waiting caption set by AnnounceArrival stays
// after the blink has ended.
void TrayIcon::mnuPopUpNoBlink_Click() { ClearArrivalNotice(false); }

void TrayIcon::mnuPopUpEnd_Click() { m_host->mnuEnd_Click(); }

void TrayIcon::AnnounceArrival()
{
    MessageWaiting = true;
    m_host->Window()->setWindowTitle(WaitingCaption);
    SetBlinkTimerOn(true);
    SetTrayIcon(m_host, NIF_MESSAGE | NIF_ICON | NIF_TIP, NIM_MODIFY, QStringLiteral("RecvIcon"),
                WaitingTrayTip);
    // Matches the "RecvIcon" just shown, so the first tick goes to the other phase instead of
    // repeating this one.
    BlinkOn = true;
}

void TrayIcon::ArmModemTimer(bool clearIntervalWhenOff)
{
    // Zero in ModemCheck means off. ModemCheckTime is in seconds and is rounded to whole
    // milliseconds: 2.5 gives 2500.
    if (LeadingNumber(ModemCheck) != 0) {
        timModem->setEnabled(true);
        // An interval the timer cannot take leaves the one it had.
        const double ms = std::round(LeadingNumber(ModemCheckTime) * 1000.0);
        if (ms >= 0 && ms <= Timer::MaxInterval)
            timModem->setInterval(qint64(ms));
    } else {
        timModem->setEnabled(false);
        if (clearIntervalWhenOff)
            timModem->setInterval(0);
    }
}

void TrayIcon::SetModemTimerOn(bool on) { timModem->setEnabled(on); }

void TrayIcon::SetBlinkTimerOn(bool on)
{
    // The caret rate is read at each start, so a changed system setting takes effect with the next
    // notice. Switching off here keeps the interval, unlike StopBlinkTimer.
    if (on)
        timBlink->setInterval(CaretBlinkTime());
    timBlink->setEnabled(on);
}

bool TrayIcon::BlinkTimerOn() const { return timBlink && timBlink->Enabled(); }

void TrayIcon::StopBlinkTimer()
{
    if (!timBlink)
        return;
    timBlink->setInterval(0);
    timBlink->setEnabled(false);
}

} // namespace TalveskB
