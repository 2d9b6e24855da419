#include "messaging/DataArrival.h"

#include "core/PlayWave.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "messaging/Datagram.h"
#include "messaging/Messenger.h"
#include "messaging/MessengerWindow.h"
#include "messaging/TrafficLog.h"
#include "messaging/UserDirectory.h"
#include "platform/AnsiCodec.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/Sound.h"
#include "platform/UdpSocket.h"
#include "platform/Yield.h"

#include <QDateTime>
#include <QHash>

#include <cstdio>

namespace TalveskB {

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString ownComputerName() { return UserEntries.isEmpty() ? QString() : UserEntries.first().ComputerName; }

// Cuts the next field from the front of the text: the text before the first CR (empty when the CR comes
// first or there is none); the CR and what stands before it are removed.
QString cutField(QString& rest)
{
    const qsizetype cr = rest.indexOf(u'\r');
    if (cr < 0)
        return QString();
    const QString field = rest.left(cr);
    rest.remove(0, cr + 1);
    return field;
}

// The absence or busy text back to the sender of an ordinary message, unless that message is itself an
// automatic reply or the sender had one within the interval.
void answerAutomatically(Messenger* m, const ArrivedDatagram& d, const QString& text)
{
    if (d.automaticReply || !m->Answers().take(d.sender))
        return;
    SendToComputer(&m->Users(), m->Socket(), d.sender, text);
}

void acknowledge(Messenger* m, const ArrivedDatagram& d)
{
    SendToComputer(&m->Users(), m->Socket(), d.sender, MarkerOk);
}

void deliveryNotice(Messenger* m, WindowHost* host, const SendView* send, const ArrivedDatagram& d)
{
    if (SendCheck == QLatin1String("0"))
        return;
    if (send->BroadcastTicked() && DohoNoCheck != QLatin1String("0"))
        return;
    m->Notices().show(m, host, QStringLiteral("ﾕｰｻﾞ \"") + Trim(d.senderUser) +
                                   QStringLiteral("\" にﾒｯｾｰｼﾞを送信しました"));
}

void showOrdinaryMessage(Messenger* m, WindowHost* host, ArrivalView* view, const ArrivedDatagram& d)
{
    WindowHostPtr self(host);
    const QString display = DisplayText(d, Clock::timeOfDay());

    // The announcement.
    view->AnnounceArrival();
    if (!IsBlank(WaveFileName))
        PlayWave(WaveFileName, true);
    else
        Sound::Beep();

    if (TrafficLogOn())
        AppendTrafficLog(LogLabelFrom, LogParty(Trim(d.senderUser), Trim(d.senderComputerField)), d.body);

    if (MessageRecv != QLatin1String("0") && DialogOk && host->Minimized()) {
        host->ShowRestored();
        Yield();
        if (!self)
            return;
    }

    // The pane's text is read only now: datagrams handled during the yield may have added to it.
    view->AppendReceived(display);
    if (PasswordUsed != QLatin1String("0"))
        view->LockReceived();

    // A window of its own while a slot is left and the program is not shutting down; the pane and the
    // receive tab otherwise.
    const bool ownWindow = ReceiveDialog != QLatin1String("0") && !host->ShutdownStarted() &&
                           view->ShowInReceiveWindow(display, d.attachmentList, d.sender, [m, &d] {
                               acknowledge(m, d);
                               UpdateUser(m, d.sender, QString(), true);
                           });
    if (!ownWindow) {
        view->ShowReceivePage();
        Yield();
        if (!self)
            return;
        acknowledge(m, d);
        UpdateUser(m, d.sender, QString(), true);
    }
}

} // namespace

ArrivedDatagram TakeDatagramApart(const QString& text, const QString& ownComputerName)
{
    ArrivedDatagram d;
    QString rest = text;
    d.senderUserField = cutField(rest);
    d.senderComputerField = cutField(rest);
    d.recipientList = cutField(rest);
    d.attachmentList = cutField(rest);
    d.body = rest;

    const QString own = Trim(ownComputerName);
    d.senderUser = IsBlank(d.senderUserField) ? own : d.senderUserField;
    d.sender = IsBlank(d.senderComputerField) ? own : Trim(d.senderComputerField);

    const QString body = Trim(d.body);
    d.head = body.left(MarkerLength);
    d.loginInfo = body.mid(MarkerLength);
    if (body.startsWith(MarkerOkPrefix))
        d.kind = DatagramKind::Acknowledgement;
    else if (d.head == MarkerLogin)
        d.kind = DatagramKind::LoginNotice;
    else if (d.head == MarkerLogout)
        d.kind = DatagramKind::LogoutNotice;
    else if (d.head == MarkerLoginAnswer)
        d.kind = DatagramKind::LoginAnswer;
    else if (d.head == MarkerLogoutAnswer)
        d.kind = DatagramKind::LogoutAnswer;
    else
        d.kind = DatagramKind::Message;
    d.automaticReply =
        d.kind == DatagramKind::Message && RTrim(d.recipientList).endsWith(QStringLiteral("),"));
    return d;
}

QString DisplayText(const ArrivedDatagram& d, const QTime& received)
{
    return QStringLiteral("送信者　：") + Trim(d.senderUser) + u'(' + Trim(d.senderComputerField) + u')' +
           CrLf + QStringLiteral("受信時刻：") + LongTimeText(received) + CrLf +
           QStringLiteral("受信者　：") + d.recipientList + CrLf + QStringLiteral("添付　　：") +
           d.attachmentList + CrLf + CrLf + d.body + CrLf + QStringLiteral("__");
}

void tcpServer_DataArrival(Messenger* m, const QByteArray& datagram, const QString& senderIp,
                           quint16 senderPort)
{
    Q_UNUSED(senderPort);
    MessengerWindow* form = m ? m->Window() : nullptr;
    if (!form)
        return;
    WindowHost* host = form;
    const WindowHost::InUse inUse(host);
    const QString ownName = ownComputerName();
    const ArrivedDatagram d = TakeDatagramApart(AnsiCodec::decode(datagram), ownName);
    if (d.kind == DatagramKind::Message)
        LastSender = d.sender;

    if (host->AbsenceModeOn() && d.sender != Trim(ownName)) {
        if (d.isControl())
            return;
        answerAutomatically(m, d, NoStayText);
        UpdateUser(m, d.sender, QString(), true);
        return;
    }
    if (host->AttachCommandRunning()) {
        if (d.isControl())
            return;
        answerAutomatically(m, d, BusyText);
        return;
    }

    // What a notice claims is taken only from a known source address (UpdateUser compares the two).
    const QString trustedInfo = senderIp.isEmpty() ? QString() : d.loginInfo;
    WindowHostPtr self(host);
    switch (d.kind) {
    case DatagramKind::Acknowledgement:
        deliveryNotice(m, host, form, d);
        break;
    case DatagramKind::LoginNotice:
        UpdateUser(m, d.sender, trustedInfo, true, senderIp);
        if (self)
            SendToComputer(&m->Users(), m->Socket(), d.sender, LoginAnswerBody());
        break;
    case DatagramKind::LogoutNotice:
        UpdateUser(m, d.sender, QString(), false);
        break;
    case DatagramKind::LoginAnswer:
        UpdateUser(m, d.sender, trustedInfo, true, senderIp);
        break;
    case DatagramKind::LogoutAnswer:
        break;
    case DatagramKind::Message:
        showOrdinaryMessage(m, host, form, d);
        break;
    }
}

} // namespace TalveskB
