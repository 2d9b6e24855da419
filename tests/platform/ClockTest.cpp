#include "platform/Clock.h"

#include "support/FixedClock.h"

#include <gtest/gtest.h>

#include <ctime>

TEST(Clock, FixedTimeThenRealTimeAgain)
{
    const QDateTime fixed(QDate(1999, 12, 31), QTime(23, 59, 58));
    {
        FixedClock clock(fixed);
        EXPECT_EQ(Clock::now(), fixed);
        clock.set(fixed.addSecs(1));
        EXPECT_EQ(Clock::now(), fixed.addSecs(1));
    }
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = Clock::now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentDateTime());
}

namespace {

// Sets TZ for the test and puts the one before back.
class ZoneTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    void setZone(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool m_had = qEnvironmentVariableIsSet("TZ");
    QByteArray m_old = qgetenv("TZ");
};

qint64 utcMs(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

TEST_F(ZoneTest, TimeOfDayMatchesTheLocalDateTimeAcrossZonesAndChanges)
{
    // POSIX zone rules, so that no zone files are needed; US rules change at 2:00 local on the second
    // Sunday of March and the first of November (2026: 8 March, 1 November), the half-hour zone at 2:00.
    struct Case {
        const char* zone;
        qint64 ms;
    };
    const Case cases[] = {
        {"UTC0", 0},
        {"UTC0", utcMs(2026, 1, 3, 23, 59, 59, 999)},
        {"JST-9", utcMs(2026, 1, 3, 14, 59, 59, 999)}, // local midnight, just before
        {"JST-9", utcMs(2026, 1, 3, 15, 0, 0, 0)},
        {"EST5EDT,M3.2.0,M11.1.0", utcMs(2026, 3, 8, 6, 59, 59, 999)}, // 1:59:59.999, winter time
        {"EST5EDT,M3.2.0,M11.1.0", utcMs(2026, 3, 8, 7, 0, 0, 0)},     // 3:00, summer time
        {"EST5EDT,M3.2.0,M11.1.0", utcMs(2026, 11, 1, 5, 30, 0, 1)},   // 1:30, summer time
        {"EST5EDT,M3.2.0,M11.1.0", utcMs(2026, 11, 1, 6, 30, 0, 1)},   // 1:30 again, winter time
        {"IST-5:30", utcMs(2026, 6, 30, 18, 29, 30, 500)},
        {"NPT-5:45", utcMs(2026, 6, 30, 18, 14, 59, 0)},
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", utcMs(2026, 10, 3, 15, 29, 59, 0)}, // half an hour forward
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", utcMs(2026, 10, 3, 15, 30, 0, 0)},
        {"UTC0", -1},                                  // the last millisecond before 1970
        {"JST-9", utcMs(1969, 12, 31, 12, 0, 0, 250)}, // before 1970
        {"UTC0", utcMs(2038, 1, 19, 3, 14, 8, 0)},     // past 32-bit seconds
    };
    for (const Case& c : cases) {
        setZone(c.zone);
        // Twice: once working the second out, once from what was kept of it.
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(Clock::localTimeOf(c.ms), QDateTime::fromMSecsSinceEpoch(c.ms).time())
                << c.zone << " " << c.ms << " round " << round;
    }
}

TEST_F(ZoneTest, ZoneChangeShowsFromTheNextSecond)
{
    const qint64 at = utcMs(2026, 1, 3, 12, 0, 0, 100);
    setZone("UTC0");
    EXPECT_EQ(Clock::localTimeOf(at), QTime(12, 0, 0, 100));
    setZone("JST-9");
    EXPECT_EQ(Clock::localTimeOf(at + 1000), QTime(21, 0, 1, 100));
    EXPECT_EQ(Clock::localTimeOf(at + 1899), QTime(21, 0, 1, 999));
    setZone("UTC0");
    EXPECT_EQ(Clock::localTimeOf(at + 2000), QTime(12, 0, 2, 100));
}

TEST(Clock, TimeOfDayFollowsTheFixedClockAndTheRealOne)
{
    const QDateTime fixed(QDate(2026, 1, 3), QTime(8, 5, 7, 123));
    {
        FixedClock clock(fixed);
        EXPECT_EQ(Clock::timeOfDay(), fixed.time());
    }
    // The real clock, read between two readings of the local date and time (not across midnight).
    for (;;) {
        const QTime before = QDateTime::currentDateTime().time();
        const QTime now = Clock::timeOfDay();
        const QTime after = QDateTime::currentDateTime().time();
        if (after < before)
            continue;
        EXPECT_GE(now, before);
        EXPECT_LE(now, after);
        break;
    }
}
