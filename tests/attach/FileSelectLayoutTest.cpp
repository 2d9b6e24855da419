/*
 * Checks the pane geometry as plain arithmetic on a State, without creating a window. Design makes
 * a State from the two stored frame values, Arrange fits it to a client size, and a drag asks for
 * a bar position, stores it and then releases the bar. Each of these steps works on what the
 * previous one left, so repeating a layout or a release can change the result, and several tests
 * rely on that. Sizes are in twips, while the cursor and the drag ranges are in pixels.
 */
#include "attach/FileSelectLayout.h"

#include <gtest/gtest.h>

using namespace FileSelectLayout;

namespace {

constexpr int T = 420; // toolbar
constexpr int S = 255; // status bar
constexpr int W = 9255;
constexpr int H = 5775;

// A window at 600, 900 (twips), 6435 high outer, at 15 twips per pixel.
Screen screen()
{
    Screen s;
    s.windowLeft = 600;
    s.windowTop = 900;
    s.windowHeight = 6435;
    s.toolbarHeight = T;
    return s;
}

// Runs Arrange exactly once after Design. Tests that need the state of a second layout call
// Arrange again themselves.
State laidOut(int width = W, int height = H, int frameWidth = 2775, int frameRight = 5760)
{
    State s = Design(frameWidth, frameRight);
    Arrange(s, width, height, T, S);
    return s;
}

// The position call only computes the new left edge, held within the bar's range. It has to be
// stored before the release, which is given nothing but the State to work from.
void dragLeftBarTo(State& s, int cursorX)
{
    s.r[picLine].left = LeftBarPosition(s, screen(), cursorX);
    ReleaseLeftBar(s);
}

// The release also takes the client width, because the selection list has to reach the right edge
// of the window. Pass the width of the latest Arrange if it was not W.
void dragRightBarTo(State& s, int cursorX, int width = W)
{
    s.r[picRightLine].left = RightBarPosition(s, screen(), cursorX);
    ReleaseRightBar(s, width);
}

// Uses EXPECT, so one run reports every control that is below zero. Heights are not checked.
void expectNoNegativeWidth(const State& s, const char* what)
{
    for (int c = 0; c < ControlCount; ++c)
        EXPECT_GE(s.r[c].width, 0) << what << " control " << c;
}

} // namespace

TEST(FileSelectLayout, DefaultsGiveTheDesignedPanes)
{
    const State s = laidOut();
    // The height is 5775 - 420 - 255 - 375 - 240 = 4485. Across, the tree ends at 120 + 2775 =
    // 2895, where the left bar starts, and the file list follows 100 further on at 2995.
    EXPECT_EQ(s.r[tvwDTree], (Rect{120, 480, 2775, H - T - S - 375 - 240}));
    EXPECT_EQ(s.r[picLine].left, 2895);
    EXPECT_EQ(s.r[LstView].left, 2995);
    EXPECT_EQ(s.r[LstView].right(), 5760);
    EXPECT_EQ(s.r[picRightLine].left, 5760);
    EXPECT_EQ(s.r[picRightLine].right(), 5820);
    EXPECT_EQ(s.r[cmdAllRight].left, 5850);
    EXPECT_EQ(s.r[cmdAllRight].right(), 6225);
    // From the right bar's edge: 5820 + 30 is the button's left, + 375 its right edge at 6225, and
    // + 60 gives 6285. The list takes the remaining 2970 up to 9255.
    EXPECT_EQ(s.r[lstSelect].left, 6285);
    EXPECT_EQ(s.r[lstSelect].right(), 9255);
    const int P = s.r[tvwDTree].height;
    EXPECT_EQ(s.r[Command4], (Rect{W - 1215, T + P + 200, 1215, 375}));
    EXPECT_EQ(s.r[Command2].left, W - 2 * 1215 - 120);
    // The two lines lie 15 twips apart, which is one pixel at this scale.
    EXPECT_EQ(s.r[Line1_1].top, T + P + 105);
    EXPECT_EQ(s.r[Line1_0].top, T + P + 120);
    const int tops[] = {1440, 1920, 2640, 3120};
    const Control buttons[] = {cmdAllRight, cmdRight, cmdLeft, cmdAllLeft};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.r[buttons[i]].top, tops[i]);
        EXPECT_EQ(s.r[buttons[i]].right(), s.r[lstSelect].left - 60);
    }
    // Centred over the tree's width: (2775 - 1095) / 2 = 840.
    EXPECT_EQ(s.r[anmWait].left, (2775 - 1095) / 2);
    EXPECT_EQ(s.frameWidth, 2775);
    EXPECT_EQ(s.frameRight, 5760);
}

// The limits are exclusive: a client width of 9255 is still too small and 9256 passes, likewise
// 5745 and 5746 for the height. Only the failing dimension is replaced, so 9255 x 5746 gives 9375
// wide but keeps the current outer height of 7000.
TEST(FileSelectLayout, TooSmallSpringsBackEachDimensionOnItsOwn)
{
    const struct {
        int clientWidth, clientHeight;
        std::optional<OuterSize> expected;
    } cases[] = {
        {9256, 5746, std::nullopt},
        {9255, 5746, OuterSize{9375, 7000}},
        {9256, 5745, OuterSize{10000, 6435}},
        {4000, 100, OuterSize{9375, 6435}},
    };
    for (const auto& c : cases) {
        const auto r = MinimumSizeCorrection(c.clientWidth, c.clientHeight, 10000, 7000);
        ASSERT_EQ(r.has_value(), c.expected.has_value()) << c.clientWidth << "x" << c.clientHeight;
        if (r) {
            EXPECT_EQ(r->width, c.expected->width);
            EXPECT_EQ(r->height, c.expected->height);
        }
    }
}

TEST(FileSelectLayout, ResizingMovesOnlyTheSelectionListAndTheButtons)
{
    State s = laidOut();
    // Copies, because Arrange changes the State in place. Only the left edge of selectLeft is
    // filled in and compared.
    const Rect tree = s.r[tvwDTree], list = s.r[LstView], selectLeft{s.r[lstSelect].left};
    Arrange(s, W + 300, H + 600, T, S);
    EXPECT_EQ(s.r[tvwDTree].width, tree.width);
    EXPECT_EQ(s.r[LstView].left, list.left);
    EXPECT_EQ(s.r[LstView].width, list.width);
    EXPECT_EQ(s.r[lstSelect].left, selectLeft.left);
    EXPECT_EQ(s.r[lstSelect].right(), W + 300);
    EXPECT_EQ(s.r[tvwDTree].height, tree.height + 600);
    EXPECT_EQ(s.r[picLine].height, tree.height + 600);
    EXPECT_EQ(s.r[Command4].right(), W + 300);
    EXPECT_EQ(s.frameRight, 5760);
}

TEST(FileSelectLayout, RoomTestAndNegativeSpace)
{
    // A wide tree leaves no room: the file list is 485 wide and the tree takes the rest of the frame.
    State narrow = laidOut(W, H, 5500, 7000);
    const int F = narrow.r[picLeftFrame].width;
    EXPECT_EQ(narrow.r[LstView].width, 485);
    // Tree, gap and list fill the frame exactly: frameWidth + 100 + 485 = F. The stored frameWidth
    // is corrected too, not just the tree's rectangle.
    EXPECT_EQ(narrow.frameWidth, F - 485 - 100);
    EXPECT_EQ(narrow.r[tvwDTree].width, narrow.frameWidth);
    EXPECT_EQ(narrow.r[LstView].left, 120 + narrow.frameWidth + 100);

    // A FrameRight beyond the window leaves no space right of the buttons: the selection list is 120.
    State beyond = laidOut(W, H, 2775, 12000);
    EXPECT_EQ(beyond.r[lstSelect].width, 120);
    expectNoNegativeWidth(beyond, "FrameRight beyond");
}

TEST(FileSelectLayout, LeftBarLimitsAndTwoReleasesAtTheRight)
{
    // At the far left: a tree 330 wide.
    State s = laidOut();
    // A cursor of 100000 pixels either way lies far outside the range, so the drag ends at the
    // limit itself.
    dragLeftBarTo(s, -100000);
    EXPECT_EQ(s.r[tvwDTree].width, 330);
    EXPECT_EQ(s.frameWidth, 330);

    // The window laid out twice at load measures its frame with the selection list of the first layout;
    // two releases at the rightmost position then leave file lists of 590 and 620.
    State twice = laidOut();
    Arrange(twice, W, H, T, S);
    dragLeftBarTo(twice, 100000);
    EXPECT_EQ(twice.r[LstView].width, 590);
    EXPECT_EQ(twice.r[picLeftFrame].right(), twice.r[picRightLine].left) << "the frame ends at the right bar";
    // The same cursor gives 30 twips more this time, because the second drag starts from the frame
    // that the first release left.
    dragLeftBarTo(twice, 100000);
    EXPECT_EQ(twice.r[LstView].width, 620);
    EXPECT_EQ(twice.frameWidth, twice.r[tvwDTree].width);
}

TEST(FileSelectLayout, RightBarLimitsAndTwoReleases)
{
    State s = laidOut();
    const int treeRight = s.r[tvwDTree].right();
    dragRightBarTo(s, -100000);
    // The tree ends at 2895, so the bar stops at 2895 + 450 = 3345.
    EXPECT_EQ(s.r[picRightLine].left, treeRight + 450);
    EXPECT_EQ(s.frameRight, treeRight + 450);
    EXPECT_EQ(s.r[LstView].right(), s.r[picRightLine].left);
    EXPECT_EQ(s.r[cmdAllRight].right(), s.r[lstSelect].left - 60);

    // At the far right twice: the bar stops about 1135 short of the client's right edge.
    dragRightBarTo(s, 100000);
    const int first = W - s.r[picRightLine].left;
    dragRightBarTo(s, 100000);
    const int second = W - s.r[picRightLine].left;
    // The bar stops near 9255 - 1135 = 8120. Adding 60 for the bar, 30, 375 for the button and 60
    // puts the selection list at 8645, which leaves it about 610. The tolerance of 20 is a little
    // over one pixel, as positions come from whole pixels.
    EXPECT_NEAR(first, 1135, 20);
    EXPECT_EQ(second, first) << "the range follows the frame the first release left";
    EXPECT_NEAR(s.r[lstSelect].width, 610, 20);
    EXPECT_EQ(s.frameRight, s.r[picRightLine].left);
    EXPECT_EQ(s.r[lstSelect].right(), W);
}

TEST(FileSelectLayout, RangesKeepTheCursorAndStayOrdered)
{
    const State s = laidOut();
    const PixelRange left = LeftBarRange(s, screen());
    // 391 - 64 - 6 = 321 pixels of travel.
    EXPECT_EQ(left.right - left.left, 5865 / 15 - 64 - 6);
    EXPECT_EQ(left.bottom - left.top, s.r[picLeftFrame].height / 15);
    EXPECT_EQ(LeftBarPosition(s, screen(), left.left - 50), LeftBarPosition(s, screen(), left.left));
    EXPECT_EQ(LeftBarPosition(s, screen(), left.right + 50), LeftBarPosition(s, screen(), left.right));
    const PixelRange right = RightBarRange(s, screen());
    EXPECT_GE(right.right, right.left);
}

TEST(FileSelectLayout, NoWidthBelowZeroOverSizesAndStoredFrameRight)
{
    // Covers stored values that no longer suit the window, such as a negative FrameRight or one
    // beyond the client's right edge.
    for (int frameRight : {-5000, 0, 500, 2895, 5760, 9000, 20000})
        for (int frameWidth : {0, 330, 2775, 8000})
            for (int width = MinClientWidth + 1; width <= 24000; width += 1371) {
                State s = laidOut(width, H, frameWidth, frameRight);
                // A big step down at once, then the bars dragged to both ends.
                Arrange(s, MinClientWidth + 1, H, T, S);
                expectNoNegativeWidth(s, "layout");
                for (int x : {-100000, 100000}) {
                    dragLeftBarTo(s, x);
                    expectNoNegativeWidth(s, "left bar");
                    dragRightBarTo(s, x, MinClientWidth + 1);
                    expectNoNegativeWidth(s, "right bar");
                }
                // FAIL returns from the test, so the first bad combination is named once instead
                // of flooding the log with the rest.
                if (HasFailure())
                    FAIL() << "FrameRight " << frameRight << ", FrameWidth " << frameWidth << ", width "
                           << width;
            }
}
