/*
 * Turns blocking SMB look-ups into calls a UI thread can wait for. The public functions wrap a
 * backend method in a lambda for waitFor(), which runs it on a detached thread and polls a shared
 * result between calls of Yield(). The libsmbclient backend sets up a fresh context for each
 * look-up and lets one run at a time. For the name lists, failure, stop and time-out reach the
 * caller as the same empty optional.
 */
#include "platform/NetworkBrowser.h"

#include "platform/Yield.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QUrl>

#include <libsmbclient.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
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

// Runs the work on a thread of its own and waits in Yield() until it answers, the stop test says so or
// the time is up. The thread owns what it needs, so an answer after the wait is dropped harmlessly.
template <class T>
std::optional<T> waitFor(std::function<T(Backend&)> work, const StopTest& stop)
{
    // The mutex guards the result. For name lists T is itself an optional: a result holding
    // nullopt means the look-up answered with a failure, while no result means it has not answered
    // yet.
    struct State {
        std::mutex m;
        std::condition_variable cv;
        std::optional<T> result;
    };
    auto state = std::make_shared<State>();
    std::thread([state, backend = currentBackend(), work = std::move(work)] {
        // The look-up runs without the lock; holding it would block the waiting loop for the whole
        // call.
        T value = work(*backend);
        std::lock_guard lock(state->m);
        state->result = std::move(value);
        state->cv.notify_all();
    }).detach();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            // The lock ends with this block, so Yield() and the stop test run without it and the
            // worker can store its answer meanwhile. The predicate also catches an answer stored
            // before the wait began.
            std::unique_lock lock(state->m);
            if (state->cv.wait_for(lock, std::chrono::milliseconds(10),
                                   [&] { return state->result.has_value(); }))
                return std::move(state->result);
        }
        if (clock.elapsed() >= CallTimeoutMs || (stop && stop()))
            return std::nullopt;
        Yield();
        // Yield() may have run the handler that asks for the stop, so the test is repeated before
        // another wait of up to 10 ms.
        if (stop && stop())
            return std::nullopt;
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
        std::lock_guard lock(m_mutex);
        SMBCCTX* context = newContext(false);
        if (!context)
            return {};
        const char* workgroup = smbc_getWorkgroup(context);
        // The text belongs to the context, so it is copied before the context is freed.
        const QString result = workgroup ? QString::fromUtf8(workgroup) : QString();
        smbc_free_context(context, 1);
        return result;
    }

private:
    // A context of its own for each call. The library keeps state of its own for the whole process (the
    // protocol range among it), so calls take turns.
    static SMBCCTX* newContext(bool browse)
    {
        // The caller owns the returned context and must free it. The options have to be set before
        // smbc_init_context().
        SMBCCTX* context = smbc_new_context();
        if (!context)
            return nullptr;
        smbc_setDebug(context, 0);
        smbc_setTimeout(context, CallTimeoutMs);
        smbc_setOptionUseKerberos(context, true);
        smbc_setOptionFallbackAfterKerberos(context, true);
        smbc_setOptionNoAutoAnonymousLogin(context, false);
        smbc_setFunctionAuthDataWithContext(context, anonymousAuth);
        // Each pair is the lowest and the highest protocol; giving NT1 twice pins the connection
        // to SMB1.
        if (browse)
            smbc_setOptionProtocols(context, "NT1", "NT1");
        else
            smbc_setOptionProtocols(context, "SMB2_02", "SMB3");
        if (!smbc_init_context(context)) {
            smbc_free_context(context, 0);
            return nullptr;
        }
        return context;
    }

    // The names of the entries of a type (0: any share) under the URL.
    Names list(const QByteArray& url, unsigned int type, bool browse)
    {
        std::lock_guard lock(m_mutex);
        SMBCCTX* context = newContext(browse);
        if (!context)
            return std::nullopt;
        // The names turn from nothing into an empty list only once the folder is open, so an empty
        // listing differs from a failed one.
        Names names;
        if (SMBCFILE* dir = smbc_getFunctionOpendir(context)(context, url.constData())) {
            names = QStringList();
            while (const smbc_dirent* e = smbc_getFunctionReaddir(context)(context, dir)) {
                // The share types have consecutive values, so the range takes in disk, printer,
                // device and IPC shares and leaves out workgroups, servers and folders.
                const bool wanted = type != 0
                                        ? e->smbc_type == type
                                        : e->smbc_type >= SMBC_FILE_SHARE && e->smbc_type <= SMBC_IPC_SHARE;
                if (wanted)
                    names->append(QString::fromUtf8(e->name, qsizetype(std::strlen(e->name))));
            }
            // The handle belongs to the context, so it is closed first. The 1 given to
            // smbc_free_context() then shuts down connections that are still open.
            smbc_getFunctionClosedir(context)(context, dir);
        }
        smbc_free_context(context, 1);
        return names;
    }

    std::mutex m_mutex;
};

} // namespace

Names Workgroups(const StopTest& stop)
{
    // waitFor() gives an optional around an optional; value_or() flattens it, so no answer looks
    // like a failed look-up.
    return waitFor<Names>([](Backend& b) { return b.Workgroups(); }, stop).value_or(std::nullopt);
}

Names Servers(const QString& workgroup, const StopTest& stop)
{
    // The name is captured by value, because the worker may still use it after this function has
    // returned.
    return waitFor<Names>([workgroup](Backend& b) { return b.Servers(workgroup); }, stop)
        .value_or(std::nullopt);
}

Names Shares(const QString& server, const StopTest& stop)
{
    return waitFor<Names>([server](Backend& b) { return b.Shares(server); }, stop).value_or(std::nullopt);
}

QString OwnWorkgroup(const StopTest& stop)
{
    return waitFor<QString>([](Backend& b) { return b.OwnWorkgroup(); }, stop).value_or(QString());
}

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
