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
    // Each field is the text before the next CR, which is passed over; without a CR the field is empty
    // and nothing is passed over. The body is what is left.
    qsizetype at = 0;
    const auto cut = [&text, &at](QString& field) {
        const qsizetype cr = text.indexOf(u'\r', at);
        if (cr < 0)
            return;
        field = text.mid(at, cr - at);
        at = cr + 1;
    };
    cut(d.senderUserField);
    cut(d.senderComputerField);
    cut(d.recipientList);
    cut(d.attachmentList);
    d.body = text.mid(at);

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
    static const QString From = QStringLiteral("送信者　："), At = QStringLiteral("受信時刻："),
                         To = QStringLiteral("受信者　："), Attached = QStringLiteral("添付　　：");
    const QString user = Trim(d.senderUser), computer = Trim(d.senderComputerField),
                  time = LongTimeText(received);
    // Made in one piece: a message's text is copied once.
    QString text;
    text.reserve(From.size() + user.size() + computer.size() + At.size() + time.size() + To.size() +
                 d.recipientList.size() + Attached.size() + d.attachmentList.size() + d.body.size() + 16);
    text += From;
    text += user;
    text += u'(';
    text += computer;
    text += u')';
    text += CrLf;
    text += At;
    text += time;
    text += CrLf;
    text += To;
    text += d.recipientList;
    text += CrLf;
    text += Attached;
    text += d.attachmentList;
    text += CrLf;
    text += CrLf;
    text += d.body;
    text += CrLf;
    text += QLatin1String("__");
    return text;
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
