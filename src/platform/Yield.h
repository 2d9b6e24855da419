#pragma once
// "Yield to pending window events": the one place the program lets queued events (datagrams, timers,
// input) run in the middle of a handler. Tests can hook it to count yields or inject work at that point.
#include <QtGlobal>

#include <functional>

void Yield();
// True while a Yield() runs, also in handlers that events run from it.
bool Yielding();
// How many Yield() calls have begun since the program started; a change tells that events ran.
quint64 YieldCount();

// Runs before the events are processed on every Yield(); an empty function removes the hook.
void SetYieldHook(std::function<void()> hook);
