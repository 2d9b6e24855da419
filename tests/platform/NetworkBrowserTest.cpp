#include "platform/NetworkBrowser.h"

#include "support/FakeNetworkBrowser.h"
#include "support/ScopedHook.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Waits (without events) until the browser's worker threads have ended; false after two seconds.
bool threadsEnded()
{
    QElapsedTimer clock;
    clock.start();
    while (NetworkBrowser::LookupThreads() > 0 && clock.elapsed() < 2000)
        QThread::msleep(5);
    return NetworkBrowser::LookupThreads() == 0;
}

class NetworkBrowserTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(threadsEnded()) << "threads left by an earlier test"; }

    FakeNetworkBrowser net;
    const ScopedHook wait{NetworkBrowser::SetCallTimeoutMs, 100};
};

} // namespace

// Retry on servers that do not answer: ten look-ups of three such servers time out, each asked again
// joins the look-up still under way, so no more threads are left than servers asked; an eleventh look-up
// answers at once.
TEST_F(NetworkBrowserTest, RetriesOfLookUpsThatTimeOutTakeNoFurtherThreads)
{
    net.addServer(QStringLiteral("WG"), QStringLiteral("PC1"), {QStringLiteral("drop")});
    for (const char* dead : {"DEAD1", "DEAD2", "DEAD3"})
        net.hang(QStringLiteral("Shares ") + QLatin1String(dead));
    for (int i = 0; i < 10; ++i) {
        const QString server = QStringLiteral("DEAD%1").arg(i % 3 + 1);
        EXPECT_FALSE(NetworkBrowser::Shares(server).has_value()) << i;
        EXPECT_LE(NetworkBrowser::LookupThreads(), 3) << i;
    }
    EXPECT_EQ(net.count(QStringLiteral("Shares DEAD1")), 1) << "asked once, joined afterwards";
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(NetworkBrowser::Shares(QStringLiteral("PC1")), QStringList{QStringLiteral("drop")});
    EXPECT_LT(clock.elapsed(), 100);
    // A late answer is dropped; the same look-up asked afterwards is asked afresh.
    net.release(QStringLiteral("Shares DEAD1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return NetworkBrowser::LookupThreads() <= 2; }, 2000));
    EXPECT_FALSE(NetworkBrowser::Shares(QStringLiteral("DEAD1")).has_value()) << "no such server";
    EXPECT_EQ(net.count(QStringLiteral("Shares DEAD1")), 2);
}

// Ten different look-ups that never answer: at most MaxLookupThreads threads take them, the others are
// dropped unasked once their callers have given up, and later look-ups answer again as soon as a thread
// is free.
TEST_F(NetworkBrowserTest, TenLookUpsThatTimeOutLeaveAtMostTheBoundOfThreads)
{
    net.addServer(QStringLiteral("WG"), QStringLiteral("PC1"), {QStringLiteral("drop")});
    QStringList dead;
    for (int i = 0; i < 10; ++i) {
        dead << QStringLiteral("Shares DEAD%1").arg(i);
        net.hang(dead.last());
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(NetworkBrowser::Shares(QStringLiteral("DEAD%1").arg(i)).has_value()) << i;
        EXPECT_LE(NetworkBrowser::LookupThreads(), NetworkBrowser::MaxLookupThreads) << i;
    }
    EXPECT_EQ(NetworkBrowser::LookupThreads(), NetworkBrowser::MaxLookupThreads);
    EXPECT_EQ(net.calls().size(), NetworkBrowser::MaxLookupThreads);
    for (const QString& call : dead)
        net.release(call);
    EXPECT_EQ(NetworkBrowser::Shares(QStringLiteral("PC1")), QStringList{QStringLiteral("drop")});
    ASSERT_TRUE(threadsEnded());
    EXPECT_EQ(net.calls().size(), NetworkBrowser::MaxLookupThreads + 1)
        << "the look-ups given up before a thread took them were never asked";
}
