/*
 * Returns one stored time while it is valid and otherwise reads the system clock at each call.
 */
#include "platform/Clock.h"

namespace Clock {

namespace {
QDateTime& fixedSlot()
{
    static QDateTime fixed;
    return fixed;
}
} // namespace

QDateTime now()
{
    const QDateTime& fixed = fixedSlot();
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

void setFixed(const QDateTime& time) { fixedSlot() = time; }

} // namespace Clock
