#pragma once
// A UDP socket on one host of a TestNetwork that plays other stations towards a running copy: it sends
// to the copy's address and port and reads what comes back.
#include "support/ScopedFd.h"
#include "support/TestNetwork.h"

#include <QByteArray>
#include <QString>

class PeerSocket {
public:
    // Bound to port on host's address; sends go to toAddress:toPort.
    PeerSocket(const TestNetwork& net, int host, quint16 port, QString toAddress, quint16 toPort);

    // Opens the socket (again, after close()); false when it cannot be made.
    bool open();
    // Frees the port for another socket.
    void close() { m_socket.reset(); }
    bool isOpen() const { return m_socket.fd >= 0; }
    int fd() const { return m_socket.fd; }

    bool send(const QByteArray& datagram) const;
    // Waits for a datagram that holds the marker; the others are passed over.
    bool awaitReply(const QByteArray& marker, int timeoutMs, QByteArray* seen = nullptr) const;
    // Sends the datagram again each retryMs until an answer holds the marker, for at most timeoutMs.
    bool sendUntilAnswered(const QByteArray& datagram, const QByteArray& marker, int timeoutMs,
                           int retryMs) const;
    // Reads datagrams until none came for quietMs (at most 30 s); returns how many.
    int drain(int quietMs) const;

private:
    const TestNetwork& m_net;
    int m_host;
    quint16 m_port;
    QString m_toAddress;
    quint16 m_toPort;
    ScopedFd m_socket;
};
