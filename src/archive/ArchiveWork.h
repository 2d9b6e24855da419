#pragma once
// Runs archive work (listing, extraction) on a thread of its own while the window's thread keeps handling
// its events (Yield), with a progress window that shows once the work lasts Progress::ShowAfterMs and
// whose Cancel asks the work to stop at its next safe point. The work reports through its Control; it
// touches no widget.
#include "platform/Progress.h"
#include "platform/Yield.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QObject;

namespace ArchiveWork {

// Shared by the work and the waiting window.
class Control {
public:
    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }
    void requestStop() { m_stop.store(true, std::memory_order_relaxed); }
    void setCounts(qint64 files, qint64 bytes)
    {
        m_files.store(files, std::memory_order_relaxed);
        m_bytes.store(bytes, std::memory_order_relaxed);
    }
    void setCurrent(const QString& current)
    {
        const std::lock_guard lock(m_mutex);
        m_current = current;
    }
    Progress::Counts counts() const
    {
        Progress::Counts c;
        c.filesDone = m_files.load(std::memory_order_relaxed);
        c.bytesDone = m_bytes.load(std::memory_order_relaxed);
        const std::lock_guard lock(m_mutex);
        c.current = m_current;
        return c;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_files{0}, m_bytes{0};
    mutable std::mutex m_mutex;
    QString m_current;
};

// The work under way on the UI thread's behalf, or null.
inline Control*& current()
{
    static Control* work = nullptr;
    return work;
}
inline bool Busy() { return current() != nullptr; }
// Asks the work under way, if any, to stop.
inline void StopCurrent()
{
    if (current())
        current()->requestStop();
}

// Runs the work and returns its result once it has finished; meanwhile the calling (UI) thread handles
// its events as they come (through Yield, then waiting in the event loop) and keeps the progress
// window's counts fresh.
template <class T>
T Run(QObject* owner, const QString& title, std::function<T(Control&)> work)
{
    struct State {
        std::mutex m;
        std::optional<T> result;
        Control control;
    };
    auto state = std::make_shared<State>();
    Control* const previous = current();
    current() = &state->control;
    std::thread thread([state, work = std::move(work)]() mutable {
        T value = work(state->control);
        {
            const std::lock_guard lock(state->m);
            state->result = std::move(value);
        }
        // Wakes the waiting event loop.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    const std::unique_ptr<Progress::Window> progress = Progress::Open(owner, title);
    // The window's thread sleeps in the event loop, so that a datagram is handled as soon as it comes;
    // the timer keeps the counts fresh and the end of the work wakes it.
    QTimer tick;
    tick.start(50);
    auto finished = [&] {
        const std::lock_guard lock(state->m);
        return state->result.has_value();
    };
    while (!finished()) {
        progress->update(state->control.counts());
        if (progress->cancelled())
            state->control.requestStop();
        Yield();
        if (!finished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    thread.join();
    current() = previous;
    return std::move(*state->result);
}

} // namespace ArchiveWork
