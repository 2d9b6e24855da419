#include "messaging/DataArrival.h"

#include "core/PlayWave.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "messaging/Datagram.h"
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

    static AutomaticAnswers* of(MessengerWindow* form)
    {
        QObject* window = form->WindowObject();
        auto* found = dynamic_cast<AutomaticAnswers*>(
            window->findChild<QObject*>(QStringLiteral("AutomaticAnswers"), Qt::FindDirectChildrenOnly));
        return found ? found : new AutomaticAnswers(window);
    }

private:
    QHash<QString, QDateTime> m_last;
};

// The absence or busy text back to the sender of an ordinary message, unless that message is itself an
// automatic reply or the sender had one within the interval.
void answerAutomatically(MessengerWindow* form, const ArrivedDatagram& d, const QString& text)
{
    if (d.automaticReply || !AutomaticAnswers::of(form)->take(d.sender))
        return;
    SendToComputer(&form->Users(), form->Socket(), d.sender, text);
}

void acknowledge(MessengerWindow* form, const ArrivedDatagram& d)
{
    SendToComputer(&form->Users(), form->Socket(), d.sender, MarkerOk);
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

    static DeliveryNotices* of(MessengerWindow* form)
    {
        QObject* window = form->WindowObject();
        auto* found = dynamic_cast<DeliveryNotices*>(
            window->findChild<QObject*>(QStringLiteral("DeliveryNotices"), Qt::FindDirectChildrenOnly));
        return found ? found : new DeliveryNotices(window);
    }

    void show(MessengerWindow* form, const QString& text)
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
        const MessengerWindowPtr window(form);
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

void deliveryNotice(MessengerWindow* form, const ArrivedDatagram& d)
{
    if (SendCheck == QLatin1String("0"))
        return;
    if (form->BroadcastTicked() && DohoNoCheck != QLatin1String("0"))
        return;
    DeliveryNotices::of(form)->show(form, QStringLiteral("ﾕｰｻﾞ \"") + Trim(d.senderUser) +
                                              QStringLiteral("\" にﾒｯｾｰｼﾞを送信しました"));
}

void showOrdinaryMessage(MessengerWindow* form, const ArrivedDatagram& d)
{
    MessengerWindowPtr self(form);
    const QString display = DisplayText(d, Clock::now().time());

    // The announcement.
    form->AnnounceArrival();
    if (!IsBlank(WaveFileName))
        PlayWave(WaveFileName, true);
    else
        Sound::Beep();

    if (TrafficLogOn())
        AppendTrafficLog(LogLabelFrom, LogParty(Trim(d.senderUser), Trim(d.senderComputerField)), d.body);

    if (MessageRecv != QLatin1String("0") && DialogOk && form->Minimized()) {
        form->ShowRestored();
        Yield();
        if (!self)
            return;
    }

    // The pane's text is read only now: datagrams handled during the yield may have added to it.
    form->AppendReceived(display);
    if (PasswordUsed != QLatin1String("0"))
        form->LockReceived();

    // A window of its own while a slot is left and the program is not shutting down; the pane and the
    // receive tab otherwise.
    const bool ownWindow = ReceiveDialog != QLatin1String("0") && !form->ShutdownStarted() &&
                           form->ShowInReceiveWindow(display, d.attachmentList, d.sender, [form, &d] {
                               acknowledge(form, d);
                               UpdateUser(form->WindowObject(), d.sender, QString(), true);
                           });
    if (!ownWindow) {
        form->ShowReceivePage();
        Yield();
        if (!self)
            return;
        acknowledge(form, d);
        UpdateUser(form->WindowObject(), d.sender, QString(), true);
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

void tcpServer_DataArrival(MessengerWindow* form, const QByteArray& datagram, const QString& senderIp,
                           quint16 senderPort)
{
    Q_UNUSED(senderPort);
    if (!form)
        return;
    const MessengerWindow::InUse inUse(form);
    const QString ownName = ownComputerName();
    const ArrivedDatagram d = TakeDatagramApart(AnsiCodec::decode(datagram), ownName);
    if (d.kind == DatagramKind::Message)
        LastSender = d.sender;

    if (form->AbsenceModeOn() && d.sender != Trim(ownName)) {
        if (d.isControl())
            return;
        answerAutomatically(form, d, NoStayText);
        UpdateUser(form->WindowObject(), d.sender, QString(), true);
        return;
    }
    if (form->AttachCommandRunning()) {
        if (d.isControl())
            return;
        answerAutomatically(form, d, BusyText);
        return;
    }

    // What a notice claims is taken only from a known source address (UpdateUser compares the two).
    const QString trustedInfo = senderIp.isEmpty() ? QString() : d.loginInfo;
    MessengerWindowPtr self(form);
    switch (d.kind) {
    case DatagramKind::Acknowledgement:
        deliveryNotice(form, d);
        break;
    case DatagramKind::LoginNotice:
        UpdateUser(form->WindowObject(), d.sender, trustedInfo, true, senderIp);
        if (self)
            SendToComputer(&form->Users(), form->Socket(), d.sender, LoginAnswerBody());
        break;
    case DatagramKind::LogoutNotice:
        UpdateUser(form->WindowObject(), d.sender, QString(), false);
        break;
    case DatagramKind::LoginAnswer:
        UpdateUser(form->WindowObject(), d.sender, trustedInfo, true, senderIp);
        break;
    case DatagramKind::LogoutAnswer:
        break;
    case DatagramKind::Message:
        showOrdinaryMessage(form, d);
        break;
    }
}

} // namespace TalveskB
