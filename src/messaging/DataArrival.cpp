#include "messaging/DataArrival.h"

#include "core/AttachIcons.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/AbsenceMode.h"
#include "mainwindow/ReceivedPane.h"
#include "mainwindow/TabStrip.h"
#include "mainwindow/TrayIcon.h"
#include "mainwindow/frmServer.h"
#include "messaging/Datagram.h"
#include "messaging/TrafficLog.h"
#include "messaging/UserDirectory.h"
#include "platform/AnsiCodec.h"
#include "platform/CaretBlink.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/Sound.h"
#include "platform/Timer.h"
#include "platform/UdpSocket.h"
#include "platform/WindowPlacement.h"
#include "platform/Yield.h"
#include "receive/ReceivedMessage.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QHash>
#include <QPointer>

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

// When the last automatic answer went to each sender (upper case); one record per main window.
class AutomaticAnswers : public QObject {
public:
    explicit AutomaticAnswers(QObject* parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("AutomaticAnswers"));
    }

    // True, and the answer noted, when one may go to the sender now.
    bool take(const QString& sender)
    {
        const QDateTime now = Clock::now();
        for (auto it = m_last.begin(); it != m_last.end();) {
            const qint64 age = it.value().secsTo(now);
            if (age < 0 || age >= AutomaticAnswerInterval)
                it = m_last.erase(it);
            else
                ++it;
        }
        const QString key = UCase(Trim(sender));
        if (m_last.contains(key))
            return false;
        m_last.insert(key, now);
        return true;
    }

    static AutomaticAnswers* of(frmServer* form)
    {
        auto* found = dynamic_cast<AutomaticAnswers*>(
            form->findChild<QObject*>(QStringLiteral("AutomaticAnswers"), Qt::FindDirectChildrenOnly));
        return found ? found : new AutomaticAnswers(form);
    }

private:
    QHash<QString, QDateTime> m_last;
};

// The absence or busy text back to the sender of an ordinary message, unless that message is itself an
// automatic reply or the sender had one within the interval.
void answerAutomatically(frmServer* form, const ArrivedDatagram& d, const QString& text)
{
    if (d.automaticReply || !AutomaticAnswers::of(form)->take(d.sender))
        return;
    SendToComputer(form->LstView, *form->tcpServer, d.sender, text);
}

void acknowledge(frmServer* form, const ArrivedDatagram& d)
{
    SendToComputer(form->LstView, *form->tcpServer, d.sender, MarkerOk);
}

// The delivery notices of one main window, one box at a time: a notice that arrives while a box is open
// waits and is shown after it closes, so the boxes never nest and the socket never stops for them.
// Equal notices in a row wait as one text and a count; only a flood of different ones fills the bound,
// beyond which a notice is dropped (logged once).
class DeliveryNotices : public QObject {
public:
    explicit DeliveryNotices(QObject* parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("DeliveryNotices"));
    }

    static DeliveryNotices* of(frmServer* form)
    {
        auto* found = dynamic_cast<DeliveryNotices*>(
            form->findChild<QObject*>(QStringLiteral("DeliveryNotices"), Qt::FindDirectChildrenOnly));
        return found ? found : new DeliveryNotices(form);
    }

    void show(frmServer* form, const QString& text)
    {
        if (!m_waiting.isEmpty() && m_waiting.last().text == text) {
            ++m_waiting.last().count;
        } else if (m_waiting.size() < MaxWaiting) {
            m_waiting.append({text, 1});
        } else if (!m_dropReported) {
            m_dropReported = true;
            std::fprintf(stderr, "talvesk: %lld delivery notices are waiting; further ones are dropped\n",
                         static_cast<long long>(MaxWaiting));
        }
        if (m_open)
            return;
        m_open = true;
        const QPointer<DeliveryNotices> self(this);
        const QPointer<frmServer> window(form);
        while (!m_waiting.isEmpty()) {
            const QString next = m_waiting.first().text;
            if (--m_waiting.first().count == 0)
                m_waiting.removeFirst();
            MsgBox::show(next, MsgBox::vbOKCancel + MsgBox::vbInformation);
            if (!self)
                return;
            if (!window || window->ShutdownStarted())
                m_waiting.clear();
        }
        m_open = false;
    }

    static constexpr qsizetype MaxWaiting = 10000;

private:
    struct Waiting {
        QString text;
        qint64 count;
    };
    QList<Waiting> m_waiting;
    bool m_open = false;
    bool m_dropReported = false;
};

void deliveryNotice(frmServer* form, const ArrivedDatagram& d)
{
    if (SendCheck == QLatin1String("0"))
        return;
    if (form->chkDoho->isChecked() && DohoNoCheck != QLatin1String("0"))
        return;
    DeliveryNotices::of(form)->show(form, QStringLiteral("ﾕｰｻﾞ \"") + Trim(d.senderUser) +
                                              QStringLiteral("\" にﾒｯｾｰｼﾞを送信しました"));
}

void showOrdinaryMessage(frmServer* form, const ArrivedDatagram& d)
{
    QPointer<frmServer> self(form);
    const QString display = DisplayText(d, Clock::now().time());

    // The announcement.
    MessageWaiting = true;
    form->setWindowTitle(WaitingCaption);
    form->timBlink->setInterval(CaretBlinkTime());
    form->timBlink->setEnabled(true);
    SetTrayIcon(form, NIF_MESSAGE | NIF_ICON | NIF_TIP, NIM_MODIFY, QStringLiteral("RecvIcon"),
                WaitingTrayTip);
    BlinkOn = true;
    if (!IsBlank(WaveFileName))
        PlayWave(WaveFileName, true);
    else
        Sound::Beep();

    if (TrafficLogOn())
        AppendTrafficLog(LogLabelFrom, LogParty(Trim(d.senderUser), Trim(d.senderComputerField)), d.body);

    if (MessageRecv != QLatin1String("0") && DialogOk &&
        WindowPlacement::GetState(form) == WindowPlacement::State::Minimized) {
        WindowPlacement::SetState(form, WindowPlacement::State::Normal);
        form->show();
        Yield();
        if (!self)
            return;
    }

    // The pane's text is read only now: datagrams handled during the yield may have added to it.
    AppendReceivedText(form, display);
    if (PasswordUsed != QLatin1String("0"))
        LockReceivedPane();

    // A window of its own while a slot is left and the program is not shutting down; the pane and the
    // receive tab otherwise.
    int slot = -1;
    if (ReceiveDialog != QLatin1String("0") && !form->ShutdownStarted())
        slot = TakeReceiveSlot([] { return NewReceiveWindow(); });
    if (slot >= 0) {
        const QPointer<QWidget> window = qobject_cast<QWidget*>(ReceiveForms[slot].data());
        if (window)
            ShowReceivedMessage(window, display, d.attachmentList, slot, d.sender);
        if (!self)
            return;
        acknowledge(form, d);
        UpdateUser(form, d.sender, QString(), true);
        if (self && window)
            window->raise();
    } else {
        form->tabStrip->Select(2);
        form->BringFrameToFront(1);
        Yield();
        if (!self)
            return;
        acknowledge(form, d);
        UpdateUser(form, d.sender, QString(), true);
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

void tcpServer_DataArrival(frmServer* form, const QByteArray& datagram, const QString& senderIp,
                           quint16 senderPort)
{
    Q_UNUSED(senderPort);
    if (!form)
        return;
    const frmServer::InUse inUse(form);
    const QString ownName = ownComputerName();
    const ArrivedDatagram d = TakeDatagramApart(AnsiCodec::decode(datagram), ownName);
    if (d.kind == DatagramKind::Message)
        LastSender = d.sender;

    if (form->mnuPopUpNotStay->isChecked() && d.sender != Trim(ownName)) {
        if (d.isControl())
            return;
        answerAutomatically(form, d, NoStayText);
        UpdateUser(form, d.sender, QString(), true);
        return;
    }
    if (form->AddFileBusy) {
        if (d.isControl())
            return;
        answerAutomatically(form, d, BusyText);
        return;
    }

    // What a notice claims is taken only from a known source address (UpdateUser compares the two).
    const QString trustedInfo = senderIp.isEmpty() ? QString() : d.loginInfo;
    QPointer<frmServer> self(form);
    switch (d.kind) {
    case DatagramKind::Acknowledgement:
        deliveryNotice(form, d);
        break;
    case DatagramKind::LoginNotice:
        UpdateUser(form, d.sender, trustedInfo, true, senderIp);
        if (self)
            SendToComputer(form->LstView, *form->tcpServer, d.sender, LoginAnswerBody());
        break;
    case DatagramKind::LogoutNotice:
        UpdateUser(form, d.sender, QString(), false);
        break;
    case DatagramKind::LoginAnswer:
        UpdateUser(form, d.sender, trustedInfo, true, senderIp);
        break;
    case DatagramKind::LogoutAnswer:
        break;
    case DatagramKind::Message:
        showOrdinaryMessage(form, d);
        break;
    }
}

void ConnectDataArrival(frmServer* form)
{
    if (!form)
        return;
    QObject::connect(form->tcpServer, &UdpSocket::DataArrival, form,
                     [form](const QByteArray& datagram, const QString& senderIp, quint16 senderPort) {
                         tcpServer_DataArrival(form, datagram, senderIp, senderPort);
                     });
    ConnectAbsenceMode(form);
}

} // namespace TalveskB
