#pragma once
// Test hosts for end-to-end tests: network namespaces joined by a bridge in a hub namespace of their own,
// each host with one address in 192.0.2.0/24 (a documentation range that never leaves these namespaces).
// Needs root; available() says why not otherwise.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class TestNetwork {
public:
    // Creates `hosts` namespaces; host i (0-based) gets the address 192.0.2.(11 + i).
    explicit TestNetwork(int hosts);
    ~TestNetwork();
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    // Empty when the network stands; otherwise the reason (not root, ip missing, a command failed).
    QString error() const { return m_error; }
    static QString unavailableReason();

    QString nameSpace(int host) const;
    QString address(int host) const;

    // Starts a program inside host's namespace, in a UTS namespace of its own whose host name is hostName.
    std::unique_ptr<QProcess> start(int host, const QString& hostName, const QString& program,
                                    const QStringList& args, const QProcessEnvironment& env) const;

    // A UDP socket created inside host's namespace and bound to port on the host's address (0: any port).
    // Returns the file descriptor, or -1.
    int udpSocket(int host, quint16 port) const;

    // A packet socket on host's network interface that sees every IPv4 frame it sends or receives,
    // for watching datagrams addressed to a port another process holds. Returns the descriptor, or -1.
    int packetSniffer(int host) const;

private:
    bool run(const QStringList& args);
    QString m_prefix;
    QString m_hub;
    QStringList m_hosts;
    QString m_error;
};

// Moves the calling thread into a host's network namespace for the lifetime of the object; threads it
// starts meanwhile are born there too. ok() is false when that failed (the thread stays where it was).
class InNamespace {
public:
    InNamespace(const TestNetwork& network, int host);
    ~InNamespace();
    InNamespace(const InNamespace&) = delete;
    InNamespace& operator=(const InNamespace&) = delete;
    bool ok() const { return m_entered; }

private:
    int m_home = -1;
    bool m_entered = false;
};

struct SniffedDatagram {
    QString from, to;
    quint16 fromPort = 0, toPort = 0;
    QByteArray payload;
};
// Waits up to timeoutMs for the next UDP datagram seen by a packet sniffer that matches the filter.
bool sniffUdp(int fd, int timeoutMs, SniffedDatagram* out,
              const std::function<bool(const SniffedDatagram&)>& accept = {});

// Sends one datagram from fd to address:port; false on failure.
bool udpSend(int fd, const QString& address, quint16 port, const QByteArray& bytes);
// Waits up to timeoutMs for one datagram on fd; empty on time-out. Fills the sender's address when given.
QByteArray udpReceive(int fd, int timeoutMs, QString* fromAddress = nullptr);
