/*
 * Runs the hook, then the queued events; a counter instead of a flag keeps yielding true until the
 * outermost nested call returns.
 */
#include "platform/Yield.h"

#include <QCoreApplication>

namespace {
std::function<void()>& hookSlot()
{
    static std::function<void()> hook;
    return hook;
}

int depth = 0; // Yield() calls running
} // namespace

void Yield()
{
    if (auto& hook = hookSlot())
        hook();
    ++depth;
    QCoreApplication::processEvents();
    --depth;
}

bool Yielding() { return depth > 0; }

void SetYieldHook(std::function<void()> hook) { hookSlot() = std::move(hook); }
