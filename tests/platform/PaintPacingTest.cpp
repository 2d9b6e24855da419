/*
 * Measures how often windows are painted while code changes them and lets events run, with
 * PacePainting off and on. Small widgets count their paintings, and the tests compare the counts
 * with limits worked out from elapsed time, since the number of loops depends on the machine's
 * speed. Each limit on the count goes with a check that painting does happen in the end.
 * ScopedHook turns pacing on for the rest of its scope, so the code before it shows the unpaced
 * behaviour.
 */
#include "platform/PaintPacing.h"
#include "platform/Yield.h"
#include "support/ScopedHook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A window that notes each painting and the value it showed.
class Counting : public QWidget {
public:
    Counting()
    {
        resize(200, 100);
        show();
    }
    int value = 0;
    int paints = 0;
    // Differs from the starting value, so a window not yet painted never seems up to date.
    int shown = -1;
    QElapsedTimer clock;
    qint64 firstPaintMs = -1; // after the clock started

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        shown = value;
        // The clock is invalid until a test starts it, so earlier paintings are ignored and only
        // the first one after the start is kept.
        if (firstPaintMs < 0 && clock.isValid())
            firstPaintMs = clock.elapsed();
    }
};

// Changes the window's value and lets events run, `changes` times in a row; how many paintings that made.
int changeAndYield(Counting& w, int changes)
{
    const int before = w.paints;
    for (int i = 0; i < changes; ++i) {
        ++w.value;
        w.update();
        // update() only asks for a painting; it can arrive while events run here.
        QCoreApplication::processEvents();
    }
    return w.paints - before;
}

} // namespace

TEST(PaintPacing, AWindowIsPaintedOncePerFrameAndInTheEndShowsTheLastChange)
{
    Counting w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Lets the paintings caused by showing the window pass before the count begins.
    QTest::qWait(50);
    EXPECT_EQ(changeAndYield(w, 20), 20) << "without pacing every yield paints";

    const ScopedHook paced(PacePainting, true);
    ASSERT_TRUE(PaintingPaced());
    QTest::qWait(50);
    QElapsedTimer clock;
    clock.start();
    const int paints = changeAndYield(w, 200);
    // A frame is taken as 16 ms: 100 ms gives 100 / 16 + 1 = 7 frames, and the check below allows
    // 8 paintings.
    const qint64 frames = clock.elapsed() / 16 + 1;
    EXPECT_LE(paints, frames + 1) << "at most one painting per frame while the changes came";
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.shown == w.value; }, 1000)) << "the last change is painted";
}

TEST(PaintPacing, AWaitingWindowIsPaintedWhenPacingStops)
{
    Counting w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    {
        const ScopedHook paced(PacePainting, true);
        QElapsedTimer clock;
        clock.start();
        changeAndYield(w, 2); // the first paints, the second waits for the frame's end
        // On a slow machine the two changes may take longer than a frame, and then the second may
        // rightly be painted already.
        if (clock.elapsed() < 16) {
            EXPECT_NE(w.shown, w.value) << "the second change waits";
        }
    }
    EXPECT_FALSE(PaintingPaced());
    // One round of events must be enough once pacing is off: the waiting painting may not be lost
    // or need another change.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.shown, w.value);
}

TEST(PaintPacing, AHandlerThatYieldsPaintsNotBeforeAFrameAndThenAtMostTenTimesASecond)
{
    Counting w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const ScopedHook paced(PacePainting, true);
    QTest::qWait(200);
    const int before = w.paints;
    w.clock.start();
    while (w.clock.elapsed() < 300) {
        ++w.value;
        w.update();
        Yield();
    }
    const int paints = w.paints - before;
    EXPECT_GE(paints, 1) << "a long handler still shows how it goes";
    // Ten a second makes 3 paintings in 300 ms; one more is allowed for timing.
    EXPECT_LE(paints, 4);
    EXPECT_GE(w.firstPaintMs, 16) << "nothing is painted in the first frame of a handler";
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.shown == w.value; }, 1000)) << "the last change is painted";
}

namespace {

// A window, not yet shown, that counts its paintings.
class Unshown : public QWidget {
public:
    Unshown() { resize(200, 100); }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

TEST(PaintPacing, AWindowShownInAYieldingHandlerIsPaintedAfterIt)
{
    {
        Unshown w;
        w.show();
        // The window may need several yields to be exposed, so the loop stops at the first
        // painting or after five tries.
        for (int i = 0; i < 5 && w.paints == 0; ++i)
            Yield();
        EXPECT_GT(w.paints, 0) << "without pacing the yield paints the exposed window";
    }
    const ScopedHook paced(PacePainting, true);
    Unshown w;
    w.show();
    for (int i = 0; i < 5; ++i)
        Yield();
    EXPECT_EQ(w.paints, 0) << "the handler's yields do not paint it";
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.paints > 0; }, 1000)) << "painted once the handler is over";

    Unshown modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    for (int i = 0; i < 5 && modal.paints == 0; ++i)
        Yield();
    EXPECT_GT(modal.paints, 0) << "a modal window, whose loop the handler waits for, is painted at once";
}
