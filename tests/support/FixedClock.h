#pragma once
// Fixes Clock::now() for the lifetime of the object.
#include "platform/Clock.h"

class FixedClock {
public:
    explicit FixedClock(const QDateTime& time) { Clock::setFixed(time); }
    ~FixedClock() { Clock::setFixed(QDateTime()); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
    void set(const QDateTime& time) { Clock::setFixed(time); }
};
