#include "platform/NetworkBrowser.h"

#include "platform/SmbLibrary.h"
#include "platform/Yield.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace NetworkBrowser {

namespace {

// An empty slot stands for the default backend; the static is built at first use.
std::shared_ptr<Backend>& backendSlot()
{
    static std::shared_ptr<Backend> backend;
    return backend;
}

// Returns an owning copy, so a running look-up keeps its backend alive when SetBackend() puts
// another in the slot.
std::shared_ptr<Backend> currentBackend()
{
    const std::shared_ptr<Backend>& b = backendSlot();
    return b ? b : SmbBackend();
}

std::atomic<int>& timeoutSlot()
{
    static std::atomic<int> ms{0};
    return ms;
}

int callTimeoutMs()
{
    const int ms = timeoutSlot().load();
    return ms > 0 ? ms : CallTimeoutMs;
}

// One look-up: asked by one or more waiting callers, run at most once by a worker thread.
struct Job {
    QString key;
    std::shared_ptr<Backend> backend;
    std::function<Names(Backend&)> work;
    int waiters = 1;
    bool done = false;
    Names result;
};

// The look-up the current worker thread runs.
thread_local const Job* runningJob = nullptr;

// The bounded set of worker threads and the look-ups they have still to take.
struct Pool {
    std::mutex m;
    std::condition_variable answered;
    std::deque<std::shared_ptr<Job>> queue;
    std::map<QString, std::shared_ptr<Job>> underWay; // by key, until answered
    int threads = 0;

    // The next look-up somebody still waits for; those nobody waits for any longer are dropped.
    std::shared_ptr<Job> takeLocked()
    {
        while (!queue.empty()) {
            std::shared_ptr<Job> job = std::move(queue.front());
            queue.pop_front();
            if (job->waiters > 0)
                return job;
            if (const auto at = underWay.find(job->key); at != underWay.end() && at->second == job)
                underWay.erase(at);
        }
        return nullptr;
    }

    void work()
    {
        std::unique_lock lock(m);
        while (std::shared_ptr<Job> job = takeLocked()) {
            lock.unlock();
            runningJob = job.get();
            Names names = job->work(*job->backend);
            runningJob = nullptr;
            lock.lock();
            job->result = std::move(names);
            job->done = true;
            const auto at = underWay.find(job->key);
            if (at != underWay.end() && at->second == job)
                underWay.erase(at);
            answered.notify_all();
        }
        --threads;
    }

    std::shared_ptr<Job> ask(const QString& key, std::function<Names(Backend&)> work)
    {
        std::shared_ptr<Backend> backend = currentBackend();
        const QString fullKey = key + QLatin1Char('\n') + QString::number(quintptr(backend.get()), 16);
        std::lock_guard lock(m);
        if (const auto at = underWay.find(fullKey); at != underWay.end()) {
            ++at->second->waiters;
            return at->second;
        }
        auto job = std::make_shared<Job>();
        job->key = fullKey;
        job->backend = std::move(backend);
        job->work = std::move(work);
        underWay[fullKey] = job;
        queue.push_back(job);
        if (threads < MaxLookupThreads) {
            ++threads;
            std::thread([this] { this->work(); }).detach();
        }
        return job;
    }
};

Pool& pool()
{
    static Pool* const p = new Pool; // outlives the threads still running at exit
    return *p;
}

// Asks for the look-up and waits in Yield() until it answers, the stop test says so or the time is up.
Names waitFor(const QString& key, std::function<Names(Backend&)> work, const StopTest& stop)
{
    Pool& p = pool();
    const std::shared_ptr<Job> job = p.ask(key, std::move(work));
    const int timeoutMs = callTimeoutMs();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            std::unique_lock lock(p.m);
            if (p.answered.wait_for(lock, std::chrono::milliseconds(10), [&] { return job->done; }))
                return job->result;
        }
        if (clock.elapsed() >= timeoutMs || (stop && stop())) {
            std::lock_guard lock(p.m);
            --job->waiters;
            return std::nullopt;
        }
        Yield();
    }
}

// ---------------------------------------------------------------- libsmbclient

// No user name or password: a guest, or the Kerberos ticket of the user when there is one.
void anonymousAuth(SMBCCTX*, const char*, const char*, char*, int, char* user, int userLength, char* password,
                   int passwordLength)
{
    // The length tests keep the terminator out of a buffer of size zero.
    if (userLength > 0)
        user[0] = '\0';
    if (passwordLength > 0)
        password[0] = '\0';
}

class SmbClient : public Backend {
public:
    Names Workgroups() override { return list("smb://", SMBC_WORKGROUP, true); }
    Names Servers(const QString& workgroup) override
    {
        return list("smb://" + QUrl::toPercentEncoding(workgroup) + '/', SMBC_SERVER, true);
    }
    Names Shares(const QString& server) override
    {
        return list("smb://" + QUrl::toPercentEncoding(server) + '/', 0, false);
    }
    QString OwnWorkgroup() override
    {
        std::lock_guard lock(SmbLibrary::Lock());
        if (!StillWanted())
            return {};
        const SmbLibrary::Calls* smb = SmbLibrary::Load();
        SMBCCTX* context = smb ? newContext(*smb, false) : nullptr;
        if (!context)
            return {};
        const char* workgroup = smb->getWorkgroup(context);
        const QString result = workgroup ? QString::fromUtf8(workgroup) : QString();
        smb->free_context(context, 1);
        return result;
    }

private:
    // A context of its own for each call. The library keeps state of its own for the whole process (the
    // protocol range among it), so calls take turns with every other user of it (SmbLibrary::Lock).
    static SMBCCTX* newContext(const SmbLibrary::Calls& smb, bool browse)
    {
        SMBCCTX* context = smb.new_context();
        if (!context)
            return nullptr;
        smb.setDebug(context, 0);
        smb.setTimeout(context, CallTimeoutMs);
        smb.setOptionUseKerberos(context, true);
        smb.setOptionFallbackAfterKerberos(context, true);
        smb.setOptionNoAutoAnonymousLogin(context, false);
        smb.setFunctionAuthDataWithContext(context, anonymousAuth);
        if (browse)
            smb.setOptionProtocols(context, "NT1", "NT1");
        else
            smb.setOptionProtocols(context, "SMB2_02", "SMB3");
        if (!smb.init_context(context)) {
            smb.free_context(context, 0);
            return nullptr;
        }
        return context;
    }

    // The names of the entries of a type (0: any share) under the URL.
    Names list(const QByteArray& url, unsigned int type, bool browse)
    {
        std::lock_guard lock(SmbLibrary::Lock());
        // A look-up given up while it waited for its turn is not made: the next ones need not wait for it.
        if (!StillWanted())
            return std::nullopt;
        // Without the library every look-up fails, as against a network that does not answer.
        const SmbLibrary::Calls* smb = SmbLibrary::Load();
        SMBCCTX* context = smb ? newContext(*smb, browse) : nullptr;
        if (!context)
            return std::nullopt;
        Names names;
        if (SMBCFILE* dir = smb->getFunctionOpendir(context)(context, url.constData())) {
            names = QStringList();
            while (const smbc_dirent* e = smb->getFunctionReaddir(context)(context, dir)) {
                const bool wanted = type != 0
                                        ? e->smbc_type == type
                                        : e->smbc_type >= SMBC_FILE_SHARE && e->smbc_type <= SMBC_IPC_SHARE;
                if (wanted)
                    names->append(QString::fromUtf8(e->name, qsizetype(std::strlen(e->name))));
            }
            smb->getFunctionClosedir(context)(context, dir);
        }
        smb->free_context(context, 1);
        return names;
    }
};

} // namespace

Names Workgroups(const StopTest& stop)
{
    return waitFor(
        QStringLiteral("Workgroups"), [](Backend& b) { return b.Workgroups(); }, stop);
}

Names Servers(const QString& workgroup, const StopTest& stop)
{
    return waitFor(
        QStringLiteral("Servers ") + workgroup, [workgroup](Backend& b) { return b.Servers(workgroup); },
        stop);
}

Names Shares(const QString& server, const StopTest& stop)
{
    return waitFor(
        QStringLiteral("Shares ") + server, [server](Backend& b) { return b.Shares(server); }, stop);
}

QString OwnWorkgroup(const StopTest& stop)
{
    const Names own = waitFor(
        QStringLiteral("OwnWorkgroup"), [](Backend& b) { return Names(QStringList{b.OwnWorkgroup()}); },
        stop);
    return own && !own->isEmpty() ? own->first() : QString();
}

bool StillWanted()
{
    if (!runningJob)
        return true;
    Pool& p = pool();
    std::lock_guard lock(p.m);
    return runningJob->waiters > 0;
}

int LookupThreads()
{
    Pool& p = pool();
    std::lock_guard lock(p.m);
    return p.threads;
}

void SetCallTimeoutMs(int ms) { timeoutSlot() = ms; }

std::shared_ptr<Backend> SmbBackend()
{
    // One shared instance, so that all look-ups through it share the mutex that makes them take
    // turns.
    static const std::shared_ptr<Backend> backend = std::make_shared<SmbClient>();
    return backend;
}

// Look-ups already running finish on the backend they started with.
void SetBackend(std::shared_ptr<Backend> backend) { backendSlot() = std::move(backend); }

} // namespace NetworkBrowser
