#pragma once
// "Yield to pending window events": the one place the program lets queued events (datagrams, timers,
// input) run in the middle of a handler. Tests can hook it to count yields or inject work at that point.
#include <QtGlobal>

#include <functional>

class QObject;

void Yield();
// True while a Yield() runs, also in handlers that events run from it.
bool Yielding();
// How many Yield() calls have begun since the program started; a change tells that events ran.
quint64 YieldCount();

// Runs before the events are processed on every Yield(); an empty function removes the hook.
void SetYieldHook(std::function<void()> hook);

// Runs `work` once, as an event of its own, the first time the event loop is about to wait while `ready`
// holds (an empty `ready` always holds) and no Yield() runs; until then it is asked again at every wait.
// Nothing runs once `owner` is gone.
void RunWhenIdle(QObject* owner, std::function<bool()> ready, std::function<void()> work);
