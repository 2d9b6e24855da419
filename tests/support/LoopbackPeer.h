#pragma once
// A UDP peer on 127.0.0.1 with a free high port that records every datagram it receives.
#include "platform/UdpSocket.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

struct ReceivedDatagram {
    QByteArray data;
    QString senderIp;
    quint16 senderPort = 0;
};

class LoopbackPeer {
public:
    LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    UdpSocket& socket() { return *m_socket; }
    quint16 port() const { return m_socket->LocalPort(); }
    const QVector<ReceivedDatagram>& received() const { return m_received; }
    void clear() { m_received.clear(); }

    // Runs events until at least n datagrams have arrived or timeoutMs has passed; true when they did.
    bool waitForCount(int n, int timeoutMs = 5000);
    // Runs events for a short while so that stray datagrams would arrive; returns the count then.
    int settle(int ms = 100);

private:
    std::unique_ptr<UdpSocket> m_socket;
    QVector<ReceivedDatagram> m_received;
};

// Binds a socket to 127.0.0.1 on a free high port; the test fails when it cannot.
std::unique_ptr<UdpSocket> bindLoopbackSocket();
// Runs events until pred() holds or timeoutMs has passed; returns pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);
