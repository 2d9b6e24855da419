#include "mainwindow/TrayIcon.h"

#include "core/ImageList.h"
#include "core/TalveskB.h"
#include "mainwindow/frmServer.h"
#include "platform/AnsiCodec.h"
#include "platform/Tray.h"
#include "platform/UdpSocket.h"

namespace TalveskB {

void SetTrayIcon(frmServer* form, int flags, int message, const QString& iconKey, const QString& tip)
{
    TrayIconRecord& r = TrayIconData;
    r.flags = flags;
    if (const ImageList* pictures = form ? form->Images() : nullptr; pictures && pictures->contains(iconKey)) {
        r.key = iconKey;
        r.hIcon = pictures->icon(iconKey);
    }
    r.tip = AnsiCodec::cutText(tip, TrayTipBytes);

    Tray& tray = Tray::current();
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
    QString ip, host;
    if (frmServer* f = Existing<frmServer>()) {
        ip = f->Socket().LocalIP();
        host = f->Socket().LocalHostName();
    }
    return QStringLiteral("たるべすく－") + ip + QStringLiteral("(") + host + QStringLiteral(")");
}

void ShowModemStatus(bool free)
{
    frmServer* f = Existing<frmServer>();
    if (f && f->BlinkTimerOn())
        return;
    if (free)
        SetTrayIcon(f, 7, NIM_MODIFY, QStringLiteral("NormalIcon"), IdleTrayTip());
    else
        SetTrayIcon(f, 7, NIM_MODIFY, QStringLiteral("Tel"), ModemBusyTrayTip);
}

void ClearArrivalNotice(bool resetCaption)
{
    frmServer* f = Existing<frmServer>();
    if (f)
        f->StopBlinkTimer();
    if (resetCaption && f)
        f->setWindowTitle(frmServer::Caption);
    // The title bar needs no setting back: desktops end a window's attention request when it is activated.
    SetTrayIcon(f, 7, NIM_MODIFY, QStringLiteral("NormalIcon"), IdleTrayTip());
    BlinkOn = false;
    MessageWaiting = false;
}

} // namespace TalveskB
