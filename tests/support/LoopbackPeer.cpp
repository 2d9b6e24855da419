/*
 * Sockets and waits for tests that exchange real datagrams on one thread. Arrivals are recorded by
 * a slot, so the list grows only while events run, which both waits do in short slices.
 */
#include "support/LoopbackPeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

std::unique_ptr<UdpSocket> bindLoopbackSocket()
{
    auto socket = std::make_unique<UdpSocket>();
    // A failed bind marks the test as failed but does not stop it; the unbound socket is still
    // returned.
    EXPECT_TRUE(socket->Bind(0, QStringLiteral("127.0.0.1"))) << socket->ErrorText().toStdString();
    return socket;
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        // Looks once more, since the last round of events may have fulfilled the condition just as
        // time ran out.
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

LoopbackPeer::LoopbackPeer() : m_socket(bindLoopbackSocket())
{
    QObject::connect(m_socket.get(), &UdpSocket::DataArrival,
                     [this](const QByteArray& data, const QString& ip, quint16 port) {
                         m_received.push_back({data, ip, port});
                     });
}

bool LoopbackPeer::waitForCount(int n, int timeoutMs)
{
    // Counts everything since the last clear(), not just what arrives during this call.
    return waitUntil([&] { return m_received.size() >= n; }, timeoutMs);
}

int LoopbackPeer::settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return int(m_received.size());
}
