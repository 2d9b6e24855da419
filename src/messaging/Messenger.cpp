#include "messaging/Messenger.h"

#include "core/TextHelpers.h"
#include "messaging/DataArrival.h"
#include "messaging/MessengerWindow.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/UdpSocket.h"

#include <QDateTime>

#include <cstdio>

namespace TalveskB {

namespace {
QPointer<Messenger>& registered()
{
    static QPointer<Messenger> messenger;
    return messenger;
}
} // namespace

bool AutomaticAnswers::take(const QString& sender)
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

void DeliveryNotices::show(QObject* owner, WindowHost* form, const QString& text)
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
    const QPointer<QObject> self(owner);
    const WindowHostPtr window(form);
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

Messenger::Messenger(QObject* parent)
    : QObject(parent), m_socket(new UdpSocket(this)), m_users(new UserRows(this)),
      m_attachments(new AttachmentList(this))
{
    setObjectName(QStringLiteral("Messenger"));
    m_socket->setObjectName(QStringLiteral("tcpServer"));
    m_users->setObjectName(QStringLiteral("UserRows"));
    m_attachments->setObjectName(QStringLiteral("AttachmentList"));
    connect(m_socket, &UdpSocket::DataArrival, this,
            [this](const QByteArray& datagram, const QString& senderIp, quint16 senderPort) {
                tcpServer_DataArrival(this, datagram, senderIp, senderPort);
            });
}

Messenger::~Messenger() = default;

void Messenger::SetWindow(MessengerWindow* window)
{
    m_window = window;
    m_windowObject = window ? window->WindowObject() : nullptr;
}

MessengerWindow* Messenger::Window() const { return m_windowObject ? m_window : nullptr; }

void RegisterMessenger(Messenger* messenger)
{
    if (!registered())
        registered() = messenger;
}

Messenger* TheMessenger() { return registered(); }

} // namespace TalveskB
