#include "platform/Sound.h"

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

// The one canberra context, opened on first use; nullptr when no sound system can be reached.
ca_context* context()
{
    static ca_context* ctx = [] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS)
            return static_cast<ca_context*>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Talvesk", nullptr);
        if (ca_context_open(c) != CA_SUCCESS) {
            ca_context_destroy(c);
            return static_cast<ca_context*>(nullptr);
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
    ca_context_cancel(ctx, SoundId);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return false;
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());

    if (async)
        return ca_context_play(ctx, SoundId, CA_PROP_MEDIA_FILENAME, file.constData(), nullptr) == CA_SUCCESS;

    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS)
        return false;
    ca_proplist_sets(props, CA_PROP_MEDIA_FILENAME, file.constData());
    const auto wait = std::make_shared<SyncWait>();
    // Whether canberra calls back after a failed start is not promised; a handle it never returns
    // is left behind rather than risk freeing it under the callback.
    const int started = ca_context_play_full(ctx, SoundId, props, syncFinished, new SharedWait(wait));
    ca_proplist_destroy(props);
    if (started != CA_SUCCESS)
        return false;
    std::unique_lock lock(wait->mutex);
    if (!wait->done.wait_for(lock, MaxSyncPlay, [&wait] { return wait->finished; })) {
        lock.unlock();
        ca_context_cancel(ctx, SoundId);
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
        ca_context_cancel(ctx, SoundId);
}

void SetSystemBeep(std::function<void()> beep) { systemBeepSlot() = std::move(beep); }

void SetBackend(Backend backend) { backendSlot() = std::move(backend); }

void SetStopHook(std::function<void()> stop) { stopSlot() = std::move(stop); }

} // namespace Sound
