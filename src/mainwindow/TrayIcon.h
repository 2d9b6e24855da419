#pragma once
// The program's tray icon: the record handed to the tray, the procedures that add, change and remove the
// icon, the tips, the modem status and the end of an arrival notice.
#include <QIcon>
#include <QString>

class frmServer;

namespace TalveskB {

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
void SetTrayIcon(frmServer* form, int flags, int message, const QString& iconKey, const QString& tip);
void RemoveTrayIcon();
// "たるべすく－" + the socket's local IP address + "(" + its local host name + ")".
QString IdleTrayTip();
// The tray's icon and tip for the modem state; nothing while the blink timer runs.
void ShowModemStatus(bool free);
// The waiting message counts as seen: blinking stops, the idle icon and tip come back, and with
// resetCaption the main window's caption is "たるべすく" again.
void ClearArrivalNotice(bool resetCaption);

} // namespace TalveskB
