/*
 * Checks which intervals the timer accepts and when it ticks, and that the caret's blink time
 * follows Qt's cursor flash time. Ticks arrive through the event loop, so the test waits with
 * QTest and does not block.
 */
#include "platform/Timer.h"
#include "platform/CaretBlink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>

TEST(Timer, IntervalRulesAndTicks)
{
    Timer t(QStringLiteral("timTest"), nullptr, 5000, false);
    EXPECT_EQ(t.objectName(), QStringLiteral("timTest"));
    EXPECT_FALSE(t.isTicking());

    t.setEnabled(true);
    EXPECT_TRUE(t.isTicking());
    struct Case {
        qint64 ms;
        bool accepted;
        int interval;
    };
    // The rows share one timer, so a refused value must leave the interval of the row before: 2^40
    // comes after 1 and Interval() stays 1. Cut to 32 bits, 2^40 would be 0, an accepted value, so
    // the range must be checked before narrowing.
    const Case cases[] = {{65535, true, 65535}, {65536, false, 65535}, {-1, false, 65535},
                          {0, true, 0},         {1, true, 1},          {qint64(1) << 40, false, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(t.setInterval(c.ms), c.accepted) << c.ms;
        EXPECT_EQ(t.Interval(), c.interval) << c.ms;
        EXPECT_TRUE(t.Enabled()) << "a refused interval leaves the timer enabled";
    }

    int ticks = 0;
    QObject::connect(&t, &Timer::tick, [&] { ++ticks; });
    t.setInterval(0);
    EXPECT_FALSE(t.isTicking()) << "an enabled timer with interval 0 never ticks";
    QTest::qWait(30);
    EXPECT_EQ(ticks, 0);

    // The timer is still enabled, so a nonzero interval alone starts it again.
    t.setInterval(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 5000));
    t.setEnabled(false);
    const int stopped = ticks;
    QTest::qWait(30);
    EXPECT_EQ(ticks, stopped);
}

TEST(Timer, CaretBlinkTimeIsHalfTheFlashCycle)
{
    const int cycle = QApplication::cursorFlashTime();
    EXPECT_EQ(CaretBlinkTime(), cycle > 0 ? cycle / 2 : 530);
    EXPECT_GT(CaretBlinkTime(), 0);
    // A cycle changed while the program runs is the one used from then on.
    struct Restore {
        // The flash time belongs to the whole application, so the destructor puts it back however
        // the test ends.
        int cycle;
        ~Restore() { QApplication::setCursorFlashTime(cycle); }
    } restore{cycle};
    for (const auto& [set, half] : {std::pair{800, 400}, std::pair{0, 530}, std::pair{1200, 600}}) {
        QApplication::setCursorFlashTime(set);
        EXPECT_EQ(CaretBlinkTime(), half) << "cycle " << set;
    }
}
