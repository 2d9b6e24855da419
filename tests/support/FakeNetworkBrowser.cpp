/*
 * Serves look-ups from a Network object that the fake shares with NetworkBrowser as its backend.
 * Each look-up locks the one mutex, passes through begin(), which records it and may hold it, and
 * then reads the tables the test filled. The setters take the same mutex, so a test can change the
 * network while look-ups run on other threads. On destruction held look-ups are woken to fail, and
 * the backend without a network takes over.
 */
#include "support/FakeNetworkBrowser.h"

#include <QMap>

#include <condition_variable>
#include <mutex>

namespace {

// Gives no value rather than an empty list, which would mean a look-up that worked and found
// nothing.
class NoNetwork : public NetworkBrowser::Backend {
public:
    NetworkBrowser::Names Workgroups() override { return std::nullopt; }
    NetworkBrowser::Names Servers(const QString&) override { return std::nullopt; }
    NetworkBrowser::Names Shares(const QString&) override { return std::nullopt; }
    QString OwnWorkgroup() override { return {}; }
};

} // namespace

// The mutex guards every field here. Waiting in begin() gives it up, so setters and other look-ups
// go on while one hangs.
struct FakeNetworkBrowser::Network : NetworkBrowser::Backend {
    mutable std::mutex m;
    std::condition_variable released;
    bool ended = false;
    bool none = false;
    QStringList workgroups;
    QMap<QString, QStringList> servers; // workgroup -> servers
    QMap<QString, QStringList> shares;  // server -> shares
    QStringList denied, hung;
    QString own;
    QStringList calls;

    // Records the call and holds it while it is to hang; false when it is to fail.
    bool begin(const QString& call, std::unique_lock<std::mutex>& lock)
    {
        // Recorded before the wait, so calls() shows a look-up that is still hanging.
        calls.append(call);
        // The key is the whole text of the call. release() wakes all waiters and each checks its
        // own key again: releasing "Shares A" leaves "Shares B" asleep.
        if (hung.contains(call))
            released.wait(lock, [&] { return ended || !hung.contains(call); });
        // Read after the wait, so a look-up held while the network was switched off fails when
        // released.
        return !none && !ended;
    }

    NetworkBrowser::Names Workgroups() override
    {
        std::unique_lock lock(m);
        if (!begin(QStringLiteral("Workgroups"), lock))
            return std::nullopt;
        return workgroups;
    }
    NetworkBrowser::Names Servers(const QString& workgroup) override
    {
        std::unique_lock lock(m);
        // An unknown workgroup fails, while a known one without servers gives an empty list.
        if (!begin(QStringLiteral("Servers ") + workgroup, lock) || !workgroups.contains(workgroup))
            return std::nullopt;
        return servers.value(workgroup);
    }
    NetworkBrowser::Names Shares(const QString& server) override
    {
        std::unique_lock lock(m);
        // A denied server fails even when it has shares; one added with no shares succeeds with an
        // empty list.
        if (!begin(QStringLiteral("Shares ") + server, lock) || denied.contains(server) ||
            !shares.contains(server))
            return std::nullopt;
        return shares.value(server);
    }
    QString OwnWorkgroup() override
    {
        std::unique_lock lock(m);
        if (!begin(QStringLiteral("OwnWorkgroup"), lock))
            return {};
        return own;
    }
};

FakeNetworkBrowser::FakeNetworkBrowser() : m_network(std::make_shared<Network>())
{
    NetworkBrowser::SetBackend(m_network);
}

FakeNetworkBrowser::~FakeNetworkBrowser()
{
    {
        // Set under the mutex, so a look-up about to wait cannot miss it. The lock ends before the
        // wake-up because the woken threads need it.
        std::lock_guard lock(m_network->m);
        m_network->ended = true;
    }
    m_network->released.notify_all();
    InstallNoNetwork();
}

void FakeNetworkBrowser::addWorkgroup(const QString& workgroup)
{
    std::lock_guard lock(m_network->m);
    if (!m_network->workgroups.contains(workgroup))
        m_network->workgroups.append(workgroup);
}

void FakeNetworkBrowser::addServer(const QString& workgroup, const QString& server, const QStringList& shares)
{
    // Must come before the lock below: addWorkgroup() takes the same mutex, which is not
    // recursive.
    addWorkgroup(workgroup);
    std::lock_guard lock(m_network->m);
    m_network->servers[workgroup].append(server);
    m_network->shares[server] = shares;
}

void FakeNetworkBrowser::setOwnWorkgroup(const QString& workgroup)
{
    std::lock_guard lock(m_network->m);
    m_network->own = workgroup;
}

void FakeNetworkBrowser::denyShares(const QString& server)
{
    std::lock_guard lock(m_network->m);
    m_network->denied.append(server);
}

void FakeNetworkBrowser::setNoNetwork(bool none)
{
    std::lock_guard lock(m_network->m);
    m_network->none = none;
}

void FakeNetworkBrowser::hang(const QString& call)
{
    std::lock_guard lock(m_network->m);
    m_network->hung.append(call);
}

void FakeNetworkBrowser::release(const QString& call)
{
    {
        std::lock_guard lock(m_network->m);
        // Removes every entry, so one release undoes repeated hang() calls for the same key.
        m_network->hung.removeAll(call);
    }
    m_network->released.notify_all();
}

QStringList FakeNetworkBrowser::calls() const
{
    std::lock_guard lock(m_network->m);
    return m_network->calls;
}

int FakeNetworkBrowser::count(const QString& call) const { return int(calls().count(call)); }

void FakeNetworkBrowser::InstallNoNetwork() { NetworkBrowser::SetBackend(std::make_shared<NoNetwork>()); }
