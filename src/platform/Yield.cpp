#include "platform/Yield.h"

#include <QCoreApplication>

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
    ++depth;
    ++started;
    QCoreApplication::processEvents();
    --depth;
}

bool Yielding() { return depth > 0; }

quint64 YieldCount() { return started; }

void SetYieldHook(std::function<void()> hook) { hookSlot() = std::move(hook); }
