/*
 * Sends one UDP datagram between two test hosts and checks it twice, first as a sniffer on the
 * receiving host sees it, then as the bound socket reads it.
 */
#include "support/TestNetwork.h"

#include <gtest/gtest.h>
#include <unistd.h>

// The test hosts themselves: a datagram from host 0 reaches host 1 with host 0 as its source.
TEST(TestNetwork, HostsReachEachOther)
{
    if (const QString why = TestNetwork::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << "end-to-end network tests skipped: " << why.toStdString();
    TestNetwork net(2);
    ASSERT_TRUE(net.error().isEmpty()) << net.error().toStdString();
    const int a = net.udpSocket(0, 5000);
    const int b = net.udpSocket(1, 5001);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Opened before the send, since a sniffer sees only packets that pass after it exists.
    const int sniffer = net.packetSniffer(1);
    ASSERT_GE(sniffer, 0);
    ASSERT_TRUE(udpSend(a, net.address(1), 5001, "ping"));
    SniffedDatagram seen;
    ASSERT_TRUE(sniffUdp(sniffer, 3000, &seen));
    EXPECT_EQ(seen.payload, QByteArray("ping"));
    EXPECT_EQ(seen.to, net.address(1));
    EXPECT_EQ(seen.toPort, 5001);
    ::close(sniffer);
    // Sniffing did not consume the datagram, so it is still queued on b.
    QString from;
    EXPECT_EQ(udpReceive(b, 3000, &from), QByteArray("ping"));
    EXPECT_EQ(from, net.address(0));
    ::close(a);
    ::close(b);
}
