#pragma once
// The program's tray icon: the record handed to the tray, the procedures that add, change and remove the
// icon, the tips, the modem status and the end of an arrival notice.
#include "mainwindow/ReceivedText.h"

#include <QIcon>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class Timer;

namespace TalveskB {

class AbsenceMode;
class PageHost;

// Messages and flags of SetTrayIcon.
constexpr int NIM_ADD = 0;
constexpr int NIM_MODIFY = 1;
constexpr int NIM_DELETE = 2;
constexpr int NIF_MESSAGE = 1;
constexpr int NIF_ICON = 2;
constexpr int NIF_TIP = 4;
// A tip holds at most this many CP932 bytes.
constexpr int TrayTipBytes = 63;

inline const QString WaitingTrayTip = QStringLiteral("ﾒｯｾｰｼﾞを受信しています");
inline const QString ModemBusyTrayTip = QStringLiteral("現在ﾓﾃﾞﾑは使用中です");
inline const QString AbsenceTrayTip = QStringLiteral("現在不在ﾓｰﾄﾞで稼働しています");

// The one tray icon record, reused by every call; a field a call cannot fill keeps its last value.
struct TrayIconRecord {
    int flags = 0;
    QString key; // key of the picture in hIcon
    QIcon hIcon;
    QString tip;
};
inline TrayIconRecord TrayIconData;

// Fills the record (picture from form's ImgList by key; a key without a picture keeps the last one; the
// tip cut to TrayTipBytes) and hands it to the tray with NIM_ADD or NIM_MODIFY.
void SetTrayIcon(PageHost* form, int flags, int message, const QString& iconKey, const QString& tip);
void RemoveTrayIcon();
// "たるべすく－" + the socket's local IP address + "(" + its local host name + ")".
QString IdleTrayTip();
// The tray's icon and tip for the modem state; nothing while the blink timer runs.
void ShowModemStatus(bool free);
// The end of an arrival notice, ClearArrivalNotice: mainwindow/ReceivedText.h.

// The main window in the tray: the tray menu `mnuPopUp` (with the absence mode's items), the icon's mouse
// messages, the blink of the arrival notice (timBlink) and the modem watch (timModem).
class TrayIcon : public QObject {
public:
    // Adds the tray menu at the end of menus.
    TrayIcon(PageHost* host, QMenuBar* menus);
    // Makes the two timers on the window.
    void MakeTimers();

    QMenu* mnuPopUp;
    QAction *mnuPopUpMotoSize, *mnuPopUpSound, *mnuPopUpHelp, *mnuPopUpNoBlink, *mnuPopUpEnd;
    AbsenceMode* absence;
    Timer* timModem = nullptr;
    Timer* timBlink = nullptr;

    // Tray icon mouse message (512 move, 515 left double click, 516 right button down).
    void picTray_MouseMove(int x);
    void timBlink_Timer();
    void timModem_Timer();
    void mnuPopUpMotoSize_Click();
    void mnuPopUpSound_Click();
    void mnuPopUpNoBlink_Click();
    void mnuPopUpEnd_Click();

    // The arrival notice: the waiting caption, the blink and the "RecvIcon" with its tip.
    void AnnounceArrival();
    // The modem watch from ModemCheck and ModemCheckTime: on, with that interval when the timer can take
    // it (else the one it had); off, and with clearIntervalWhenOff its interval 0 as well.
    void ArmModemTimer(bool clearIntervalWhenOff);
    void SetModemTimerOn(bool on);
    // The blink of the arrival notice: on at the caret blink rate, or off; whether it runs; stopped with
    // its interval 0.
    void SetBlinkTimerOn(bool on);
    bool BlinkTimerOn() const;
    void StopBlinkTimer();

private:
    PageHost* m_host;
};

} // namespace TalveskB
