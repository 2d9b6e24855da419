#include "platform/Yield.h"

#include <QCoreApplication>

namespace {
std::function<void()>& hookSlot()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void Yield()
{
    if (auto& hook = hookSlot())
        hook();
    QCoreApplication::processEvents();
}

void SetYieldHook(std::function<void()> hook) { hookSlot() = std::move(hook); }
