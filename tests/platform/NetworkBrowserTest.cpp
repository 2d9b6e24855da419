#include "platform/NetworkBrowser.h"

#include "support/FakeNetworkBrowser.h"
#include "support/ScopedHook.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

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
    NetworkBrowser::SetCallTimeoutMs(0); // the eleventh gets the usual wait, and needs a fraction of it
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(NetworkBrowser::Shares(QStringLiteral("PC1")), QStringList{QStringLiteral("drop")});
    EXPECT_LT(clock.elapsed(), NetworkBrowser::CallTimeoutMs / 2);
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
    NetworkBrowser::SetCallTimeoutMs(0);
    EXPECT_EQ(NetworkBrowser::Shares(QStringLiteral("PC1")), QStringList{QStringLiteral("drop")});
    ASSERT_TRUE(threadsEnded());
    EXPECT_EQ(net.calls().size(), NetworkBrowser::MaxLookupThreads + 1)
        << "the look-ups given up before a thread took them were never asked";
}

namespace {
// A backend that takes turns, as the libsmbclient one does: the first look-up of "DEAD" holds the turn
// until released; every look-up counts as network work only when it is still wanted once its turn came.
class TurnTakingBackend : public NetworkBrowser::Backend {
public:
    NetworkBrowser::Names Workgroups() override { return work(QStringLiteral("Workgroups")); }
    NetworkBrowser::Names Servers(const QString& w) override { return work(QStringLiteral("Servers ") + w); }
    NetworkBrowser::Names Shares(const QString& s) override { return work(QStringLiteral("Shares ") + s); }
    QString OwnWorkgroup() override { return {}; }

    void release()
    {
        std::lock_guard lock(m_state);
        m_released = true;
        m_cv.notify_all();
    }
    QStringList worked()
    {
        std::lock_guard lock(m_state);
        return m_worked;
    }

private:
    NetworkBrowser::Names work(const QString& call)
    {
        std::lock_guard turn(m_turn);
        if (!NetworkBrowser::StillWanted())
            return std::nullopt;
        std::unique_lock lock(m_state);
        m_worked << call;
        if (call == QLatin1String("Shares DEAD"))
            m_cv.wait(lock, [this] { return m_released; });
        return QStringList{call};
    }

    std::mutex m_turn, m_state;
    std::condition_variable m_cv;
    bool m_released = false;
    QStringList m_worked;
};
} // namespace

// Look-ups that time out behind one that does not answer are given up while they wait for their turn:
// once it ends, a later look-up answers without waiting for each of them in turn.
TEST_F(NetworkBrowserTest, LookUpsGivenUpWhileWaitingForTheirTurnAreNotMade)
{
    const auto backend = std::make_shared<TurnTakingBackend>();
    NetworkBrowser::SetBackend(backend);
    EXPECT_FALSE(NetworkBrowser::Shares(QStringLiteral("DEAD")).has_value());
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(NetworkBrowser::Shares(QStringLiteral("PC%1").arg(i)).has_value()) << i;
    EXPECT_LE(NetworkBrowser::LookupThreads(), NetworkBrowser::MaxLookupThreads);
    backend->release();
    NetworkBrowser::SetCallTimeoutMs(0);
    EXPECT_EQ(NetworkBrowser::Shares(QStringLiteral("LIVE")), QStringList{QStringLiteral("Shares LIVE")});
    EXPECT_EQ(backend->worked(), QStringList({"Shares DEAD", "Shares LIVE"}));
    ASSERT_TRUE(threadsEnded());
    FakeNetworkBrowser::InstallNoNetwork();
}
