#pragma once
// The current local date and time. Tests can fix it.
#include <QDateTime>
#include <QTime>

namespace Clock {

QDateTime now();
// From now on now() returns this time; an invalid time returns to the real clock.
void setFixed(const QDateTime& time);

// The time of day of now(), without building a local date and time: the local hour, minute and second
// are worked out once per second of the clock (a change of the time zone shows from the next second on).
QTime timeOfDay();
// The local time of day at that instant (milliseconds since 1970 UTC), as timeOfDay() works it out.
QTime localTimeOf(qint64 msecsSinceEpoch);

} // namespace Clock
