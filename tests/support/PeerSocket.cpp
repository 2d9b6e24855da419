/*
 * Sends to one fixed address and port and reads replies straight from the descriptor, blocking
 * without an event loop. Each read takes a datagram off the socket, so whatever a wait passes over
 * is gone for later calls.
 */
#include "support/PeerSocket.h"

#include <QDeadlineTimer>

#include <algorithm>

PeerSocket::PeerSocket(const TestNetwork& net, int host, quint16 port, QString toAddress, quint16 toPort)
    : m_net(net), m_host(host), m_port(port), m_toAddress(std::move(toAddress)), m_toPort(toPort)
{
    open();
}

bool PeerSocket::open()
{
    // An open socket is kept, so calling this twice does not bind the port a second time.
    if (!isOpen())
        m_socket.reset(m_net.udpSocket(m_host, m_port));
    return isOpen();
}

bool PeerSocket::send(const QByteArray& datagram) const
{
    return udpSend(m_socket.fd, m_toAddress, m_toPort, datagram);
}

bool PeerSocket::awaitReply(const QByteArray& marker, int timeoutMs, QByteArray* seen) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Time can run out between the loop's check and this call, so the wait is kept at 1 ms or
        // more.
        const QByteArray got = udpReceive(m_socket.fd, int(std::max<qint64>(1, deadline.remainingTime())));
        if (got.contains(marker)) {
            if (seen)
                *seen = got;
            return true;
        }
    }
    return false;
}

bool PeerSocket::sendUntilAnswered(const QByteArray& datagram, const QByteArray& marker, int timeoutMs,
                                   int retryMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // The result is ignored: a failed or lost send is made up for by the next round.
        send(datagram);
        if (awaitReply(marker, retryMs))
            return true;
    }
    return false;
}

int PeerSocket::drain(int quietMs) const
{
    int n = 0;
    // Caps the loop, as steady traffic would never leave a quiet gap.
    QDeadlineTimer limit(30000);
    while (!limit.hasExpired() && !udpReceive(m_socket.fd, quietMs).isNull())
        ++n;
    return n;
}
