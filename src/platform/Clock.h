#pragma once
// The current local date and time. Tests can fix it.
#include <QDateTime>

namespace Clock {

QDateTime now();
// From now on now() returns this time; an invalid time returns to the real clock.
void setFixed(const QDateTime& time);

} // namespace Clock
