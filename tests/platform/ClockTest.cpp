/*
 * Checks that Clock::now() gives the time set through a FixedClock while that object lives, and
 * the system time once it is gone.
 */
#include "platform/Clock.h"

#include "support/FixedClock.h"

#include <gtest/gtest.h>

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
