#include "platform/Clock.h"

#include <ctime>

namespace Clock {

namespace {
QDateTime& fixedSlot()
{
    static QDateTime fixed;
    return fixed;
}

// The local hour, minute and second of the last second asked for.
struct SecondCache {
    bool valid = false;
    qint64 second = 0;
    int hour = 0, minute = 0, sec = 0;
};
} // namespace

QDateTime now()
{
    const QDateTime& fixed = fixedSlot();
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

void setFixed(const QDateTime& time) { fixedSlot() = time; }

QTime localTimeOf(qint64 msecsSinceEpoch)
{
    // Floor division: instants before 1970 belong to the second that starts before them.
    qint64 second = msecsSinceEpoch / 1000;
    int msec = int(msecsSinceEpoch % 1000);
    if (msec < 0) {
        --second;
        msec += 1000;
    }
    thread_local SecondCache cache;
    if (!cache.valid || cache.second != second) {
        // The zone (TZ or the system's) read again, as every local conversion of the date and time does.
        tzset();
        const std::time_t t = std::time_t(second);
        std::tm local{};
        if (!localtime_r(&t, &local))
            return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).time();
        cache.valid = true;
        cache.second = second;
        cache.hour = local.tm_hour;
        cache.minute = local.tm_min;
        // A leap second shows as the last second of its minute.
        cache.sec = local.tm_sec > 59 ? 59 : local.tm_sec;
    }
    return QTime(cache.hour, cache.minute, cache.sec, msec);
}

QTime timeOfDay()
{
    const QDateTime& fixed = fixedSlot();
    if (fixed.isValid())
        return fixed.time();
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return localTimeOf(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

} // namespace Clock
