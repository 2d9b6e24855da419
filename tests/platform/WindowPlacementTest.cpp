/*
 * Checks that a window's state and its outer rectangle in twips survive being set before the first
 * show, hidden and restored, and that stored places are pulled onto the screen. The rectangles are
 * those of the frame, not of the client area, so mixing up the two shows as a window that grows or
 * shifts. The window system answers later than the calls return, so tests wait for exposure and
 * process events before they read geometry.
 */
#include "platform/WindowPlacement.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace WindowPlacement;

TEST(WindowPlacement, StoredRectangleDoesNotGrowFromRunToRun)
{
    // At 96 dots per inch a pixel is 15 twips, so this is 640 by 440 pixels at 60, 40, with
    // nothing lost to rounding.
    QRect stored(900, 600, 9600, 6600);
    for (int run = 0; run < 3; ++run) {
        QMainWindow w;
        SetState(&w, State::Minimized);
        SetOuterRectTwips(&w, stored); // placed before it was ever shown, as start-up does
        SetState(&w, State::Normal);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        const QRect now = OuterRectTwips(&w);
        EXPECT_EQ(now.size(), stored.size()) << "run " << run;
        EXPECT_EQ(now.topLeft(), stored.topLeft()) << "run " << run;
        const QMargins m = FrameMargins(&w);
        EXPECT_EQ(w.frameGeometry().width(), w.width() + m.left() + m.right());
        // Each run starts from what the last one read back. A frame counted twice would add its
        // margins on every run, so three runs make even a small error visible.
        stored = now;
    }
}

TEST(WindowPlacement, States)
{
    QMainWindow w;
    w.show();
    EXPECT_EQ(GetState(&w), State::Normal);
    SetState(&w, State::Maximized);
    EXPECT_EQ(GetState(&w), State::Maximized);
    SetState(&w, State::Minimized);
    EXPECT_EQ(GetState(&w), State::Minimized);
    SetState(&w, State::Normal);
    EXPECT_EQ(GetState(&w), State::Normal);
    // The number is fixed as well as the name.
    EXPECT_EQ(int(State::Maximized), 2);
}

// Counts the state changes the window is told of, as the main window's layout runs on each.
class StateWatch : public QMainWindow {
public:
    QList<State> changes;

protected:
    void changeEvent(QEvent* e) override
    {
        // The state is read while the event is being handled, so GetState must already give the
        // new state at that moment.
        if (e->type() == QEvent::WindowStateChange)
            changes << GetState(this);
        QMainWindow::changeEvent(e);
    }
};

TEST(WindowPlacement, WindowNeverShownTakesStateAndRectangleAtItsFirstShow)
{
    // Under X11 a native window that exists before the first show is mapped early by a state change and
    // hands its design size back; so nothing native exists until then, yet every change is reported.
    for (const State start : {State::Normal, State::Minimized}) {
        SCOPED_TRACE(int(start));
        StateWatch w;
        // The design size differs on purpose from the rectangle set below, 481 by 380 pixels at 96
        // dots per inch, so a window that falls back to it is noticed.
        w.resize(640, 440);
        SetState(&w, State::Minimized);
        SetOuterRectTwips(&w, QRect(1500, 1200, 7215, 5700));
        // Both rounds begin minimized and only this one goes back, so two changes are expected
        // here and one in the other round.
        if (start == State::Normal)
            SetState(&w, State::Normal);
        EXPECT_EQ(w.windowHandle(), nullptr);
        EXPECT_EQ(GetState(&w), start);
        const QList<State> changes = start == State::Normal ? QList<State>{State::Minimized, State::Normal}
                                                            : QList<State>{State::Minimized};
        EXPECT_EQ(w.changes, changes);
        w.show();
        QCoreApplication::processEvents();
        ASSERT_NE(w.windowHandle(), nullptr);
        EXPECT_EQ(bool(w.windowHandle()->windowStates() & Qt::WindowMinimized), start == State::Minimized)
            << "the native window has the state";
        EXPECT_EQ(GetState(&w), start);
        // A window that started minimized is restored first, and must then take the rectangle
        // given before it was ever shown.
        SetState(&w, State::Normal);
        QCoreApplication::processEvents();
        EXPECT_EQ(OuterRectTwips(&w), QRect(1500, 1200, 7215, 5700));
    }
}

TEST(WindowPlacement, WindowHiddenWhileMinimizedStaysMinimizedUntilRestored)
{
    QMainWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    SetState(&w, State::Minimized);
    w.hide(); // into the tray
    // The window system reports the withdrawn window as normal again.
    w.windowHandle()->setWindowStates(Qt::WindowNoState);
    QCoreApplication::processEvents();
    // The native window now says normal, so GetState cannot simply ask it while the window is
    // hidden.
    EXPECT_EQ(GetState(&w), State::Minimized) << "the tray finds it minimized";

    // The state is set while the window is still hidden, and the show that follows must bring it
    // up restored.
    SetState(&w, State::Normal);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(GetState(&w), State::Normal);
    EXPECT_TRUE(w.isVisible());
}

TEST(WindowPlacement, KeepOnScreenPullsBackAndCuts)
{
    // The size is cut to the screen first and the place moved after that. For 640 by 480 at 2000,
    // 1500 this gives x = 1280 - 640 = 640 and y = 900 - 480 = 420. The axes are independent: the
    // last row is cut and moved across but keeps its y of 400.
    const QRect screen(0, 0, 1280, 900);
    const struct {
        QRect stored;
        QRect placed;
    } cases[] = {
        {{0, 0, 640, 480}, {0, 0, 640, 480}},           // the corner: already on the screen
        {{-75, -50, 640, 480}, {0, 0, 640, 480}},       // above and left of the screen
        {{2000, 1500, 640, 480}, {640, 420, 640, 480}}, // beyond the right and bottom edges
        {{1000, 100, 640, 480}, {640, 100, 640, 480}},  // partly off the right edge
        {{100, 100, 3000, 2000}, {0, 0, 1280, 900}},    // larger than the screen
        {{-5000, 400, 2000, 300}, {0, 400, 1280, 300}}, // far left and too wide
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepOnScreen(c.stored, screen), c.placed) << c.stored.x() << "," << c.stored.y();
    // An area that does not begin at the origin (a panel on the top or left, a second screen).
    EXPECT_EQ(KeepOnScreen(QRect(0, 0, 300, 200), QRect(1280, 32, 1024, 736)), QRect(1280, 32, 300, 200));
    EXPECT_EQ(KeepOnScreen(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10)) << "no screen: unchanged";
}

TEST(WindowPlacement, StoredPlacesPutTheFrameOnTheScreenAndAreStoredBackAsTheFrame)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // The available area leaves out panels and docks, so it may be smaller than the screen and
    // need not begin at 0, 0.
    const QRect available = screen->availableGeometry();
    const QRect availableTwips(Twips::fromPixelsX(available.left()), Twips::fromPixelsY(available.top()),
                               Twips::fromPixelsX(available.width()), Twips::fromPixelsY(available.height()));
    const struct {
        const char* name;
        QRect storedTwips;
    } cases[] = {
        {"corner", {0, 0, 7215, 5700}},
        {"negative", {-1125, -750, 7215, 5700}},
        {"beyond the screen", {availableTwips.right() + 3000, availableTwips.bottom() + 3000, 7215, 5700}},
        {"larger than the screen", {300, 300, availableTwips.width() * 2, availableTwips.height() * 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A window never shown has no known frame yet, while one shown before has its margins.
        // Both must end at the same place.
        for (const bool shownBefore : {false, true}) {
            SCOPED_TRACE(shownBefore ? "window shown before" : "window never shown");
            QMainWindow w;
            if (shownBefore) {
                w.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            }
            SetOuterRectTwips(&w, c.storedTwips);
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            QCoreApplication::processEvents();
            const QRect frame = w.frameGeometry();
            // Without a frame, client and frame rectangles would be equal and the checks below
            // could not tell them apart.
            EXPECT_FALSE(FrameMargins(&w).isNull()) << "the platform draws a frame";
            EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width()
                                                   << "x" << frame.height();
            EXPECT_EQ(frame, KeepOnScreen(Twips::toPixels(c.storedTwips.left(), c.storedTwips.top(),
                                                          c.storedTwips.width(), c.storedTwips.height()),
                                          available));
            // What is stored is where the frame really stands, not the rectangle asked for: for a
            // place beyond the screen, the pulled-back one. Turned into pixels again it must give
            // the same frame, so storing and loading does not drift.
            QString left, top, width, height;
            StoreRectTwips(&w, left, top, width, height);
            EXPECT_EQ(QRect(left.toInt(), top.toInt(), width.toInt(), height.toInt()), OuterRectTwips(&w));
            EXPECT_EQ(Twips::toPixels(left.toInt(), top.toInt(), width.toInt(), height.toInt()), frame)
                << "the frame's place is stored";
        }
    }
}

TEST(WindowPlacement, DialogCentresOnItsOwnerAndStaysOnTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow owner;
    owner.resize(300, 200);
    owner.move(available.topLeft() + QPoint(40, 60));
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // The small dialog fits within its owner. The large one, centred on an owner whose middle is
    // about 190, 160 from the corner of the area, would begin near -110, -90 and has to be pulled
    // back.
    for (const QSize size : {QSize(120, 80), QSize(600, 500)}) {
        QWidget dialog(&owner, Qt::Dialog);
        dialog.resize(size);
        CentreOn(&dialog, &owner);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QCoreApplication::processEvents();
        const QRect frame = dialog.frameGeometry();
        EXPECT_TRUE(available.contains(frame)) << size.width();
        if (size.width() < owner.width()) {
            // The distance is the sum of both axes; halving odd sizes can put each axis off by one
            // pixel.
            EXPECT_LE((frame.center() - owner.frameGeometry().center()).manhattanLength(), 2);
        }
    }
    QWidget onScreen(&owner, Qt::Dialog);
    onScreen.resize(100, 50);
    CentreOnScreen(&onScreen, &owner);
    onScreen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&onScreen));
    QCoreApplication::processEvents();
    // The owner stands near the top left corner, so on a larger screen a dialog centred on it by
    // mistake would fail here.
    EXPECT_LE((onScreen.frameGeometry().center() - available.center()).manhattanLength(), 2);
}
