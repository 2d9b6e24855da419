#pragma once
// Fixes Clock::now() for the lifetime of the object.
#include "platform/Clock.h"
#include "support/ScopedHook.h"

class FixedClock {
public:
    explicit FixedClock(const QDateTime& time) : m_fixed(Clock::setFixed, time) {}
    void set(const QDateTime& time) { Clock::setFixed(time); }

private:
    ScopedHook m_fixed;
};
