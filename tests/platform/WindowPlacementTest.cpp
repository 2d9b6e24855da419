#include "platform/WindowPlacement.h"
#include "platform/Twips.h"

#include <QMainWindow>
#include <QTest>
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
