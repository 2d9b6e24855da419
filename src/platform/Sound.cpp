#include "platform/Sound.h"

#include "platform/LoadedLibrary.h"

#include <QFileInfo>

#include <canberra.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace Sound {

namespace {
// All sounds share one id, so a new one cancels the last.
constexpr uint32_t SoundId = 1;
// Bound of a synchronous play, so a stuck sound server cannot hold the program.
constexpr auto MaxSyncPlay = std::chrono::seconds(60);

Backend& backendSlot()
{
    static Backend backend;
    return backend;
}

std::function<void()>& stopSlot()
{
    static std::function<void()> stop;
    return stop;
}

// libcanberra, opened at the first sound. Only its header is used at build time.
constexpr const char* SoName = "libcanberra.so.0";

struct Canberra {
    decltype(&ca_proplist_create) proplist_create = nullptr;
    decltype(&ca_proplist_destroy) proplist_destroy = nullptr;
    decltype(&ca_proplist_sets) proplist_sets = nullptr;
    decltype(&ca_context_create) context_create = nullptr;
    decltype(&ca_context_open) context_open = nullptr;
    decltype(&ca_context_destroy) context_destroy = nullptr;
    decltype(&ca_context_change_props_full) context_change_props_full = nullptr;
    decltype(&ca_context_play_full) context_play_full = nullptr;
    decltype(&ca_context_cancel) context_cancel = nullptr;
};

struct LoadedCanberra {
    Canberra calls;
    QString why;
    bool ok = false;
};

const LoadedCanberra& loaded()
{
    static const LoadedCanberra l = [] {
        LoadedCanberra l;
        void* library = LoadedLibrary::Open(SoName, "libcanberra0", &l.why);
        const auto get = [&](const char* name, auto& function) {
            return library && LoadedLibrary::Resolve(library, SoName, name, function, &l.why);
        };
        Canberra& c = l.calls;
        l.ok = get("ca_proplist_create", c.proplist_create) &&
               get("ca_proplist_destroy", c.proplist_destroy) && get("ca_proplist_sets", c.proplist_sets) &&
               get("ca_context_create", c.context_create) && get("ca_context_open", c.context_open) &&
               get("ca_context_destroy", c.context_destroy) &&
               get("ca_context_change_props_full", c.context_change_props_full) &&
               get("ca_context_play_full", c.context_play_full) && get("ca_context_cancel", c.context_cancel);
        if (!l.ok)
            qWarning("%s; no sounds are played", qPrintable(l.why));
        return l;
    }();
    return l;
}

// One property list, or nullptr.
ca_proplist* propsOf(const Canberra& ca, const char* key, const char* value)
{
    ca_proplist* props = nullptr;
    if (ca.proplist_create(&props) != CA_SUCCESS)
        return nullptr;
    ca.proplist_sets(props, key, value);
    return props;
}

// The one canberra context, opened on first use; nullptr when the library or no sound system can be
// reached.
ca_context* context()
{
    static ca_context* ctx = []() -> ca_context* {
        const LoadedCanberra& l = loaded();
        if (!l.ok)
            return nullptr;
        const Canberra& ca = l.calls;
        ca_context* c = nullptr;
        if (ca.context_create(&c) != CA_SUCCESS)
            return nullptr;
        if (ca_proplist* props = propsOf(ca, CA_PROP_APPLICATION_NAME, "Talvesk")) {
            ca.context_change_props_full(c, props);
            ca.proplist_destroy(props);
        }
        if (ca.context_open(c) != CA_SUCCESS) {
            ca.context_destroy(c);
            return nullptr;
        }
        return c;
    }();
    return ctx;
}

struct SyncWait {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int result = CA_SUCCESS;
};
using SharedWait = std::shared_ptr<SyncWait>;

// Runs on canberra's thread. It owns the handle it is given, so the wait state lives as long as
// either side needs it, even after a timed-out wait.
void syncFinished(ca_context*, uint32_t, int result, void* userdata)
{
    const SharedWait wait = *static_cast<SharedWait*>(userdata);
    delete static_cast<SharedWait*>(userdata);
    std::lock_guard lock(wait->mutex);
    wait->finished = true;
    wait->result = result;
    wait->done.notify_all();
}

bool canberraPlay(const QString& path, bool async)
{
    ca_context* ctx = context();
    if (!ctx)
        return false;
    const Canberra& ca = loaded().calls;
    ca.context_cancel(ctx, SoundId);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return false;
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());

    ca_proplist* props = propsOf(ca, CA_PROP_MEDIA_FILENAME, file.constData());
    if (!props)
        return false;
    if (async) {
        const int started = ca.context_play_full(ctx, SoundId, props, nullptr, nullptr);
        ca.proplist_destroy(props);
        return started == CA_SUCCESS;
    }

    const auto wait = std::make_shared<SyncWait>();
    // Whether canberra calls back after a failed start is not promised; a handle it never returns
    // is left behind rather than risk freeing it under the callback.
    const int started = ca.context_play_full(ctx, SoundId, props, syncFinished, new SharedWait(wait));
    ca.proplist_destroy(props);
    if (started != CA_SUCCESS)
        return false;
    std::unique_lock lock(wait->mutex);
    if (!wait->done.wait_for(lock, MaxSyncPlay, [&wait] { return wait->finished; })) {
        lock.unlock();
        ca.context_cancel(ctx, SoundId);
        return true;
    }
    return wait->result == CA_SUCCESS;
}

std::function<void()>& systemBeepSlot()
{
    static std::function<void()> beep;
    return beep;
}
} // namespace

void PlayFile(const QString& path, bool async)
{
    const Backend& backend = backendSlot();
    const bool playing = backend.play ? backend.play(path, async) : canberraPlay(path, async);
    if (!playing)
        Beep();
}

void Beep()
{
    const Backend& backend = backendSlot();
    if (backend.beep)
        backend.beep();
    else if (const std::function<void()>& beep = systemBeepSlot())
        beep();
}

void Stop()
{
    if (const auto& stop = stopSlot())
        stop();
    else if (ca_context* ctx = context())
        loaded().calls.context_cancel(ctx, SoundId);
}

void SetSystemBeep(std::function<void()> beep) { systemBeepSlot() = std::move(beep); }

void SetBackend(Backend backend) { backendSlot() = std::move(backend); }

void SetStopHook(std::function<void()> stop) { stopSlot() = std::move(stop); }

bool LibraryLoads(QString* why)
{
    const LoadedCanberra& l = loaded();
    if (!l.ok && why)
        *why = l.why;
    return l.ok;
}

} // namespace Sound
