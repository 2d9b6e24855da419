/*
 * Runs pending events on request and counts those calls, and starts deferred work when the event
 * loop is about to wait. Both halves meet in the call depth: Yield() raises it while events run,
 * and an IdleRun whose turn comes inside such a call waits for a later one.
 */
#include "platform/Yield.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QTimer>

namespace {
std::function<void()>& hookSlot()
{
    static std::function<void()> hook;
    return hook;
}

int depth = 0;       // Yield() calls running
quint64 started = 0; // Yield() calls so far
} // namespace

void Yield()
{
    if (auto& hook = hookSlot())
        hook();
    // A count, not a flag: a handler may call Yield() again, taking depth from 1 to 2 and back,
    // and Yielding() must stay true until the outermost call ends.
    ++depth;
    ++started;
    QCoreApplication::processEvents();
    --depth;
}

bool Yielding() { return depth > 0; }

quint64 YieldCount() { return started; }

void SetYieldHook(std::function<void()> hook) { hookSlot() = std::move(hook); }

namespace {
class IdleRun : public QObject {
public:
    IdleRun(QObject* owner, std::function<bool()> ready, std::function<void()> work)
        : QObject(owner), m_ready(std::move(ready)), m_work(std::move(work))
    {
        arm();
    }

private:
    bool isReady() const { return !m_ready || m_ready(); }

    void arm()
    {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher) {
            deleteLater();
            return;
        }
        m_idle = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (!isReady())
                return; // asked again at the next wait
            // Dropped before the timer is set, so that another wait cannot queue run() twice.
            disconnect(m_idle);
            // Not in the dispatcher's own call: as the loop's next event.
            QTimer::singleShot(0, this, [this] { run(); });
        });
    }

    void run()
    {
        // Asked again, as events handled since the wait may have changed the answer.
        if (Yielding() || !isReady()) {
            arm();
            return;
        }
        // The work may delete the owner and this object with it, so the function lives in a local
        // and no member is touched after the call.
        const std::function<void()> work = std::move(m_work);
        deleteLater();
        work();
    }

    std::function<bool()> m_ready;
    std::function<void()> m_work;
    QMetaObject::Connection m_idle;
};
} // namespace

void RunWhenIdle(QObject* owner, std::function<bool()> ready, std::function<void()> work)
{
    new IdleRun(owner, std::move(ready), std::move(work));
}
