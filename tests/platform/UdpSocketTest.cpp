/*
 * Exercises UdpSocket over real loopback sockets: binding and state, one arrival for each
 * datagram, what a handler may do while it runs, and look-up and errors on sending. The fixture's
 * sender talks either to its receiver, whose DataArrival a test connects to, or to a LoopbackPeer
 * that records what comes. Arrivals need the event loop, so a test first waits for what it expects
 * and then lets things settle, to catch a datagram too many. Look-ups and the local route are
 * replaced by hooks where the result must not depend on the network.
 */
#include "platform/UdpSocket.h"
#include "platform/HostResolver.h"
#include "platform/SystemIdentity.h"
#include "platform/Yield.h"
#include "support/LoopbackPeer.h"
#include "support/ScopedHook.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace {
const QString Loopback = QStringLiteral("127.0.0.1");

// Googletest builds a new fixture for each test, so every test starts with its own pair of sockets
// and may close or destroy them.
class UdpSocketTest : public ::testing::Test {
protected:
    // Reads the receiver's port on each call, so it still reaches a receiver that was bound again
    // to another port. The receiver must exist at that moment. A failed ASSERT here leaves only
    // this helper, not the test that called it.
    void send(const QByteArray& data)
    {
        ASSERT_TRUE(sender->SendData(data, Loopback, receiver->LocalPort()))
            << sender->ErrorText().toStdString();
    }

    std::unique_ptr<UdpSocket> sender = bindLoopbackSocket();
    std::unique_ptr<UdpSocket> receiver = bindLoopbackSocket();
};
} // namespace

TEST(UdpSocketState, BindCloseAndState)
{
    UdpSocket socket;
    EXPECT_EQ(socket.State(), UdpSocket::SocketState::Closed);
    // The numeric values are fixed as well as the names, so the enumerators cannot be renumbered
    // freely.
    EXPECT_EQ(int(UdpSocket::SocketState::Open), 1);
    EXPECT_EQ(int(UdpSocket::SocketState::Error), 9);

    // Port 0 lets the system choose a free port, which keeps tests from colliding; LocalPort then
    // tells the real one.
    ASSERT_TRUE(socket.Bind(0, Loopback)) << socket.ErrorText().toStdString();
    EXPECT_EQ(socket.State(), UdpSocket::SocketState::Open);
    EXPECT_GE(socket.LocalPort(), 1024);
    EXPECT_EQ(socket.LocalIP(), Loopback);

    socket.Close();
    EXPECT_EQ(socket.State(), UdpSocket::SocketState::Closed);
    EXPECT_EQ(socket.LocalPort(), 0);
    EXPECT_FALSE(socket.SendData("x", Loopback, 9)) << "a closed socket sends nothing";
}

TEST(UdpSocketState, SecondBindOfTheSamePortFails)
{
    UdpSocket first;
    ASSERT_TRUE(first.Bind(0, Loopback));
    const quint16 port = first.LocalPort();

    // The empty address is tried too: it must collide with the loopback binding on the same port.
    for (const QString& address : {Loopback, QString()}) {
        UdpSocket second;
        EXPECT_FALSE(second.Bind(port, address)) << address.toStdString();
        EXPECT_EQ(second.State(), UdpSocket::SocketState::Error);
        EXPECT_FALSE(second.ErrorText().isEmpty());
        // Close also leads out of the Error state, back to Closed.
        second.Close();
        EXPECT_EQ(second.State(), UdpSocket::SocketState::Closed);
    }

    first.Close();
    UdpSocket third;
    EXPECT_TRUE(third.Bind(port, Loopback)) << "the port is free again once closed";
}

TEST(UdpSocketState, RebindClosesTheOldBinding)
{
    UdpSocket socket;
    ASSERT_TRUE(socket.Bind(0, Loopback));
    const quint16 oldPort = socket.LocalPort();
    // There is no Close in between: Bind itself has to let the old port go, or the bind of the
    // other socket below fails.
    ASSERT_TRUE(socket.Bind(0, Loopback));
    UdpSocket other;
    EXPECT_TRUE(other.Bind(oldPort, Loopback)) << "the first binding was released";
}

TEST(UdpSocketState, InvalidLocalAddressIsAnError)
{
    // A word, three parts instead of four, and a leading space: a local address is taken strictly
    // and is not trimmed.
    for (const QString& address :
         {QStringLiteral("abc"), QStringLiteral("1.2.3"), QStringLiteral(" 127.0.0.1")}) {
        UdpSocket socket;
        EXPECT_FALSE(socket.Bind(0, address)) << address.toStdString();
        EXPECT_EQ(socket.State(), UdpSocket::SocketState::Error);
        EXPECT_FALSE(socket.ErrorText().isEmpty());
    }
}

TEST(UdpSocketState, LocalIPOfAClosedSocketIsThePrimaryAddress)
{
    // The hook fixes the route's source address, so the expected text does not depend on the
    // machine's own network.
    const ScopedHook route(SystemIdentity::SetHooks,
                           {.routeSource = [] { return QStringLiteral("192.168.1.5"); }});
    UdpSocket socket;
    EXPECT_EQ(socket.LocalIP(), QStringLiteral("192.168.1.5"));
}

TEST_F(UdpSocketTest, OneArrivalPerDatagramWithTheSender)
{
    LoopbackPeer peer;
    const QByteArray large(UdpSocket::MaxDatagramSize, 'z');
    // The length is given because the array would otherwise end at the NUL; the six bytes are a,
    // NUL, b, CR, LF and c.
    const QByteArray withNul("a\0b\r\nc", 6);
    for (const QByteArray& data : {QByteArray("first"), QByteArray(), withNul, large})
        ASSERT_TRUE(sender->SendData(data, Loopback, peer.port())) << sender->ErrorText().toStdString();

    ASSERT_TRUE(peer.waitForCount(4));
    // Waiting for four alone would not notice a fifth arrival, so the count is taken again after
    // settling.
    EXPECT_EQ(peer.settle(), 4) << "one DataArrival per datagram";
    const auto& got = peer.received();
    EXPECT_EQ(got[0].data, QByteArray("first"));
    EXPECT_EQ(got[1].data, QByteArray()) << "an empty datagram arrives as an empty text";
    EXPECT_EQ(got[2].data, withNul);
    EXPECT_EQ(got[3].data, large) << "the largest datagram arrives whole";
    for (const auto& d : got) {
        EXPECT_EQ(d.senderIp, Loopback);
        EXPECT_EQ(d.senderPort, sender->LocalPort());
    }
}

TEST_F(UdpSocketTest, TooLargeDatagramIsRefused)
{
    EXPECT_FALSE(
        sender->SendData(QByteArray(UdpSocket::MaxDatagramSize + 1, 'z'), Loopback, receiver->LocalPort()));
    EXPECT_FALSE(sender->ErrorText().isEmpty());
    EXPECT_EQ(sender->State(), UdpSocket::SocketState::Open) << "a failed send leaves the socket usable";
}

TEST_F(UdpSocketTest, BurstArrivesOnceAndInOrder)
{
    LoopbackPeer peer;
    constexpr int Count = 100;
    // The whole burst is sent before the test waits for any of it, so the datagrams queue up and
    // the reader has to drain them in order.
    for (int i = 0; i < Count; ++i)
        ASSERT_TRUE(sender->SendData(QByteArray::number(i), Loopback, peer.port()));
    ASSERT_TRUE(peer.waitForCount(Count));
    EXPECT_EQ(peer.settle(), Count);
    for (int i = 0; i < Count; ++i)
        EXPECT_EQ(peer.received()[i].data, QByteArray::number(i));
}

TEST_F(UdpSocketTest, YieldInsideAHandlerDeliversTheNextDatagramNested)
{
    QStringList log;
    bool secondSeen = false;
    QObject::connect(receiver.get(), &UdpSocket::DataArrival,
                     [&](const QByteArray& data, const QString&, quint16) {
                         log << "begin " + QString::fromLatin1(data);
                         if (data == "1") {
                             // The second datagram is sent while the first one's handler is still
                             // running. Yield must deliver it from inside that handler: the inner
                             // call takes the else branch and sets secondSeen, which ends the
                             // outer wait. Hence "begin 2" and "end 2" lie between "begin 1" and
                             // "end 1".
                             send("2");
                             waitUntil([&] {
                                 Yield();
                                 return secondSeen;
                             });
                         } else {
                             secondSeen = true;
                         }
                         log << "end " + QString::fromLatin1(data);
                     });
    send("1");
    ASSERT_TRUE(waitUntil([&] { return log.size() >= 4; }));
    EXPECT_EQ(log, (QStringList{"begin 1", "begin 2", "end 2", "end 1"}));
}

TEST_F(UdpSocketTest, DatagramAfterAHandlersLastYieldComesOnceItReturns)
{
    QStringList log;
    QObject::connect(receiver.get(), &UdpSocket::DataArrival,
                     [&](const QByteArray& data, const QString&, quint16) {
                         log << "begin " + QString::fromLatin1(data);
                         if (data == "1") {
                             // This Yield runs before "2" is sent and so cannot deliver it. The
                             // datagram must then neither be lost nor cut into this handler, but
                             // follow after "end 1".
                             Yield();
                             send("2"); // queued behind the handler's last yield
                         }
                         log << "end " + QString::fromLatin1(data);
                     });
    send("1");
    ASSERT_TRUE(waitUntil([&] { return log.size() >= 4; }));
    EXPECT_EQ(log, (QStringList{"begin 1", "end 1", "begin 2", "end 2"}));
}

TEST_F(UdpSocketTest, NestedHandlersNeitherRepeatNorLoseDatagrams)
{
    constexpr int Count = 30;
    QVector<int> delivered(Count, 0);
    int depth = 0;
    int deepest = 0;
    QObject::connect(receiver.get(), &UdpSocket::DataArrival,
                     [&](const QByteArray& data, const QString&, quint16) {
                         // Each payload is its own index, 0 to 29, so a lost datagram leaves a 0
                         // and a repeated one gives a 2.
                         ++delivered[data.toInt()];
                         deepest = std::max(deepest, ++depth);
                         for (int i = 0; i < 3; ++i)
                             Yield();
                         --depth;
                     });
    for (int i = 0; i < Count; ++i)
        send(QByteArray::number(i));
    ASSERT_TRUE(waitUntil([&] { return std::count(delivered.begin(), delivered.end(), 0) == 0; }));
    // Nothing is sent to this peer; it serves only to let events run on, so that a late repeat
    // would still be counted.
    LoopbackPeer idle;
    idle.settle();
    EXPECT_EQ(delivered, QVector<int>(Count, 1));
    // Without this check the test would also pass if the handlers had simply run one after
    // another.
    EXPECT_GT(deepest, 1) << "the handlers did run nested";
}

TEST_F(UdpSocketTest, CloseInsideAHandler)
{
    int calls = 0;
    QObject::connect(receiver.get(), &UdpSocket::DataArrival,
                     [&](const QByteArray&, const QString&, quint16) {
                         ++calls;
                         // The other four datagrams may already be waiting in the socket, and the
                         // reader must stop although it was in the middle of draining them.
                         receiver->Close();
                     });
    for (int i = 0; i < 5; ++i)
        send("x");
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    LoopbackPeer idle;
    idle.settle();
    EXPECT_EQ(calls, 1) << "nothing is delivered after the close";
    EXPECT_EQ(receiver->State(), UdpSocket::SocketState::Closed);

    // The new binding may have another port, but the object is the same, so the connected handler
    // still counts. Reaching exactly 2 shows that the datagrams from before the close do not come
    // back.
    ASSERT_TRUE(receiver->Bind(0, Loopback)) << "the socket can be bound again";
    send("again");
    EXPECT_TRUE(waitUntil([&] { return calls == 2; }));
}

TEST_F(UdpSocketTest, CloseInsideANestedHandlerEndsTheOuterReader)
{
    QStringList log;
    QObject::connect(receiver.get(), &UdpSocket::DataArrival,
                     [&](const QByteArray& data, const QString&, quint16) {
                         log << QString::fromLatin1(data);
                         // The handler for "1" stays in its wait until the nested one for "2"
                         // closes the socket. When the outer handler returns, its reader has to
                         // see the close, so "3" and "4" are never logged.
                         if (data == "1")
                             waitUntil([&] {
                                 Yield();
                                 return receiver->State() == UdpSocket::SocketState::Closed;
                             });
                         else
                             receiver->Close();
                     });
    for (const char* d : {"1", "2", "3", "4"})
        send(d);
    ASSERT_TRUE(waitUntil([&] { return receiver->State() == UdpSocket::SocketState::Closed; }));
    LoopbackPeer idle;
    idle.settle();
    EXPECT_EQ(log, (QStringList{"1", "2"}));
}

TEST_F(UdpSocketTest, DestroyInsideAHandler)
{
    int calls = 0;
    QObject::connect(receiver.get(), &UdpSocket::DataArrival,
                     [&](const QByteArray&, const QString&, quint16) {
                         ++calls;
                         // Deletes the socket while its own signal is still being emitted. The
                         // reading code may not touch the object after the handler returns, not
                         // even to ask whether it is still open.
                         receiver.reset();
                     });
    // All five go out before events are waited for, as the send helper needs a living receiver.
    for (int i = 0; i < 5; ++i)
        send("x");
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    LoopbackPeer idle;
    idle.settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(receiver);
}

TEST_F(UdpSocketTest, SendsToAComputerName)
{
    // An empty answer from the hook stands for a name that is not known.
    const ScopedHook lookup(HostResolver::SetLookupHook, [](const QString& name) {
        return name == QLatin1String("peer-pc") ? QStringLiteral("127.0.0.1") : QString();
    });
    LoopbackPeer peer;
    ASSERT_TRUE(sender->SendData("by name", QStringLiteral("peer-pc"), peer.port()));
    ASSERT_TRUE(peer.waitForCount(1));
    EXPECT_EQ(peer.received()[0].data, QByteArray("by name"));

    EXPECT_FALSE(sender->SendData("lost", QStringLiteral("nobody"), peer.port()));
    EXPECT_FALSE(sender->ErrorText().isEmpty());
    EXPECT_FALSE(sender->SendData("lost", Loopback, 0)) << "port 0 is no destination";
}

TEST_F(UdpSocketTest, OnlyADottedAddressSkipsTheLookUp)
{
    QStringList looked;
    // The hook gives the loopback address for every name, so odd spellings still reach the peer
    // and only the fact of the look-up differs.
    const ScopedHook lookup(HostResolver::SetLookupHook, [&](const QString& name) {
        looked << name;
        return QStringLiteral("127.0.0.1");
    });
    LoopbackPeer peer;
    // Only four plain decimal parts skip the look-up. A trailing space, the short form 127.1,
    // full-width digits and extra zeros are all treated as names. The host with a NUL is refused
    // before any look-up.
    const struct {
        QString host;
        bool lookedUp;
        bool sent;
    } cases[] = {
        {QStringLiteral("127.0.0.1"), false, true},
        {QStringLiteral("127.0.0.1 "), true, true},
        {QStringLiteral("127.1"), true, true},
        {QString::fromUtf16(u"\uff11\uff12\uff17.0.0.1"), true, true},
        {QStringLiteral("127.000.000.0001"), true, true},
        {QStringLiteral("peer-pc"), true, true},
        {QStringLiteral("127.0.0.1") + QChar(0), false, false}, // no name holds a NUL
    };
    int sent = 0;
    for (const auto& c : cases) {
        looked.clear();
        EXPECT_EQ(sender->SendData("x", c.host, peer.port()), c.sent) << c.host.toStdString();
        sent += c.sent ? 1 : 0;
        EXPECT_EQ(!looked.isEmpty(), c.lookedUp) << c.host.toStdString();
        // IsDottedIPv4 must agree with what the send did. The NUL row was not looked up either,
        // but it was not sent, so false is expected there too.
        EXPECT_EQ(!c.lookedUp && c.sent, HostResolver::IsDottedIPv4(c.host)) << c.host.toStdString();
    }
    ASSERT_TRUE(peer.waitForCount(sent));
    EXPECT_EQ(peer.settle(), sent);
}

TEST_F(UdpSocketTest, FailedSendsCarryAnErrorNumberThatTheNextSendClears)
{
    // No name resolves here, yet the "ok" sends below succeed, since they go to a dotted address
    // that needs no look-up.
    const ScopedHook lookup(HostResolver::SetLookupHook, [](const QString&) { return QString(); });
    const struct {
        const char* why;
        QString host;
        quint16 port;
        int number;
    } cases[] = {
        {"no destination port", Loopback, 0, EINVAL},
        {"unknown host", QStringLiteral("nobody"), 1234, EHOSTUNREACH},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(sender->SendData("x", c.host, c.port)) << c.why;
        EXPECT_EQ(sender->ErrorNumber(), c.number) << c.why;
        // A good send between the failures sets the number back to 0, so the next row cannot pass
        // on a number left from this one.
        send("ok");
        EXPECT_EQ(sender->ErrorNumber(), 0) << c.why;
    }
    // Size and closed state are both refused before anything leaves, so nobody has to listen on
    // port 1234.
    EXPECT_FALSE(sender->SendData(QByteArray(UdpSocket::MaxDatagramSize + 1, 'z'), Loopback, 1234));
    EXPECT_EQ(sender->ErrorNumber(), EMSGSIZE);
    sender->Close();
    EXPECT_FALSE(sender->SendData("x", Loopback, 1234));
    EXPECT_EQ(sender->ErrorNumber(), ENOTCONN);
}
