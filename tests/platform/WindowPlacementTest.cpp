#include "platform/WindowPlacement.h"
#include "platform/Twips.h"

#include <QMainWindow>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace WindowPlacement;

TEST(WindowPlacement, StoredRectangleDoesNotGrowFromRunToRun)
{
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
    EXPECT_EQ(int(State::Maximized), 2);
}

// Counts the state changes the window is told of, as the main window's layout runs on each.
class StateWatch : public QMainWindow {
public:
    QList<State> changes;

protected:
    void changeEvent(QEvent* e) override
    {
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
        w.resize(640, 440);
        SetState(&w, State::Minimized);
        SetOuterRectTwips(&w, QRect(1500, 1200, 7215, 5700));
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
    EXPECT_EQ(GetState(&w), State::Minimized) << "the tray finds it minimized";

    SetState(&w, State::Normal);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(GetState(&w), State::Normal);
    EXPECT_TRUE(w.isVisible());
}
