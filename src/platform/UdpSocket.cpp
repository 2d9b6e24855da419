#include "platform/UdpSocket.h"

#include "platform/HostResolver.h"
#include "platform/SystemIdentity.h"
#include "platform/Yield.h"

#include <QPointer>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Datagrams read per readiness signal before the event loop gets its turn again.
constexpr int MaxReadsPerWake = 16;
// Kernel receive queue asked for, so a burst is not dropped while a handler runs (the kernel caps it).
constexpr int ReceiveQueueBytes = 1 << 20;
// Deliveries that may nest inside handlers that yield; the next datagrams wait in the kernel queue until
// a handler returns, so a flood cannot deepen the stack without end.
constexpr int MaxNestedDeliveries = 16;
// Bounded wait for room in the send queue.
constexpr int SendWaitMs = 1000;

QString errnoText(int error) { return qt_error_string(error); }

QString addressText(const in_addr& addr)
{
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &addr, text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}
} // namespace

UdpSocket::UdpSocket(QObject* parent) : QObject(parent), m_buffer(65536) {}

UdpSocket::~UdpSocket() { Close(); }

void UdpSocket::fail(const QString& text)
{
    m_errorText = text;
    m_state = SocketState::Error;
}

bool UdpSocket::Bind(quint16 localPort, const QString& localIp)
{
    Close();
    m_errorText.clear();

    in_addr address{};
    address.s_addr = htonl(INADDR_ANY);
    if (!localIp.isEmpty()) {
        if (!HostResolver::IsDottedIPv4(localIp)) {
            fail(QStringLiteral("Invalid local address: %1").arg(localIp));
            return false;
        }
        ::inet_pton(AF_INET, localIp.toLatin1().constData(), &address);
    }

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        fail(errnoText(errno));
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    const int queue = ReceiveQueueBytes;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &queue, sizeof queue);

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(localPort);
    local.sin_addr = address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        const int error = errno;
        ::close(fd);
        fail(errnoText(error));
        return false;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        const int error = errno;
        ::close(fd);
        fail(errnoText(error));
        return false;
    }

    ++m_generation;
    m_sendStalled = false;
    m_fd = fd;
    m_boundPort = ntohs(bound.sin_port);
    m_boundIp = addressText(bound.sin_addr);
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UdpSocket::onReadable);
    m_state = SocketState::Open;
    return true;
}

void UdpSocket::releaseNotifier()
{
    if (!m_notifier)
        return;
    m_notifier->setEnabled(false);
    if (m_delivering > 0) {
        // Its activation is still on the stack: let the event loop delete it later.
        m_notifier->disconnect(this);
        m_notifier->setParent(nullptr);
        m_notifier->deleteLater();
    } else {
        delete m_notifier;
    }
    m_notifier = nullptr;
}

void UdpSocket::Close()
{
    ++m_generation;
    releaseNotifier();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_boundIp.clear();
    m_boundPort = 0;
    m_state = SocketState::Closed;
}

QString UdpSocket::LocalIP() const
{
    if (m_state == SocketState::Open && !m_boundIp.isEmpty() && m_boundIp != QLatin1String("0.0.0.0"))
        return m_boundIp;
    return SystemIdentity::PrimaryIPv4();
}

QString UdpSocket::LocalHostName() const { return SystemIdentity::HostName(); }

bool UdpSocket::SendData(const QByteArray& data, const QString& remoteHost, quint16 remotePort)
{
    m_errorNumber = 0;
    if (m_state != SocketState::Open || m_fd < 0) {
        m_errorNumber = ENOTCONN;
        m_errorText = QStringLiteral("Socket is not open");
        return false;
    }
    if (remotePort == 0) {
        m_errorNumber = EINVAL;
        m_errorText = QStringLiteral("Invalid remote port");
        return false;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(remotePort);
    if (!HostResolver::ParseDottedIPv4(remoteHost, &remote.sin_addr)) {
        const QString ip = HostResolver::LookupIPv4(remoteHost);
        if (ip.isEmpty()) {
            m_errorNumber = EHOSTUNREACH;
            m_errorText = QStringLiteral("Host not found: %1").arg(remoteHost);
            return false;
        }
        ::inet_pton(AF_INET, ip.toLatin1().constData(), &remote.sin_addr);
    }

    bool waited = false;
    for (;;) {
        const ssize_t sent = ::sendto(m_fd, data.constData(), size_t(data.size()), 0,
                                      reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
        if (sent == data.size()) {
            m_sendStalled = false;
            return true;
        }
        const int error = sent < 0 ? errno : EMSGSIZE;
        if (error == EINTR)
            continue;
        // One wait for room; after a wait that ran out, later sends fail at once until one gets through,
        // so a queue held up by unreachable stations cannot stall every send in turn.
        if ((error == EAGAIN || error == EWOULDBLOCK) && !waited && !m_sendStalled) {
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, SendWaitMs) == 0)
                m_sendStalled = true;
            waited = true;
            continue;
        }
        m_errorNumber = error;
        m_errorText = errnoText(error);
        return false;
    }
}

void UdpSocket::onReadable()
{
    const QPointer<UdpSocket> self(this);
    const quint64 generation = m_generation;
    if (m_delivering >= MaxNestedDeliveries) {
        if (m_notifier)
            m_notifier->setEnabled(false);
        return;
    }
    for (int i = 0; i < MaxReadsPerWake; ++i) {
        if (m_fd < 0 || generation != m_generation)
            return;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t size = ::recvfrom(m_fd, m_buffer.data(), m_buffer.size(), 0,
                                        reinterpret_cast<sockaddr*>(&from), &length);
        if (size < 0) {
            if (errno == EINTR)
                continue;
            return; // nothing left (EAGAIN), or an error the next datagram may not have
        }
        // The datagram leaves the kernel queue here, so a nested read can only take the next one.
        const QByteArray datagram(m_buffer.data(), qsizetype(size));
        const quint64 yieldsBefore = YieldCount();
        ++m_delivering;
        emit DataArrival(datagram, addressText(from.sin_addr), ntohs(from.sin_port));
        if (!self)
            return;
        --m_delivering;
        // Reading was paused while the deliveries were too deep; the queue is read again from here on.
        if (m_notifier && generation == m_generation && !m_notifier->isEnabled())
            m_notifier->setEnabled(true);
        // A handler that yielded has had the datagrams that came meanwhile delivered in its yields; one
        // that came after its last yield is still queued, and the notifier reports it at the next pass of
        // the event loop. Reading on would mostly find the queue empty.
        if (YieldCount() != yieldsBefore)
            return;
    }
}
