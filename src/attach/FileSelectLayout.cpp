/*
 * Computes the selection window's rectangles in twips, with no access to widgets. Design gives the
 * starting State, Arrange recomputes it for a client size, and the Release functions rework the
 * panes around a moved bar. Calls build on each other: Arrange reads the selection list's previous
 * width, and the bar ranges need the frame rectangles that Arrange or a release has set. The
 * frameWidth and frameRight values carry the bars' places from one layout to the next.
 */
#include "attach/FileSelectLayout.h"

#include <algorithm>
#include <cmath>

namespace FileSelectLayout {

namespace {

constexpr int MoveButtonTops[] = {1440, 1920, 2640, 3120};

// Whole-number division of two values each first rounded to a whole number (a half to the even one).
int wholeDivide(double a, double b)
{
    const long divisor = std::lround(std::nearbyint(b));
    return divisor == 0 ? 0 : int(long(std::nearbyint(a)) / divisor);
}

int pixels(int twips, double perPixel) { return perPixel > 0 ? int(std::lround(twips / perPixel)) : 0; }

int nonNegative(int value) { return std::max(0, value); }

// The buttons hang on the selection list's left edge, so this must run after lstSelect is placed.
// A list at 6285 puts them at 6285 - 375 - 60 = 5850.
void placeMoveButtons(State& s)
{
    const Control buttons[] = {cmdAllRight, cmdRight, cmdLeft, cmdAllLeft};
    for (int i = 0; i < 4; ++i)
        s.r[buttons[i]] = {s.r[lstSelect].left - MoveButtonSize - 60, MoveButtonTops[i], MoveButtonSize,
                           MoveButtonSize};
}

int rightFrameWidth(const State& s)
{
    return s.r[lstSelect].width + s.r[LstView].width + RightBarWidth + 120 + MoveButtonSize + 120;
}

// std::clamp needs left <= right, which barRange guarantees.
int clampCursor(int x, const PixelRange& range) { return std::clamp(x, range.left, range.right); }

} // namespace

// The fixed numbers fit the default settings: with frameWidth 2775 the file list starts at 2995
// and ends at 2995 + 2765 = 5760, the default frameRight. The drag frames and separator lines stay
// empty until Arrange sets them.
State Design(int frameWidth, int frameRight)
{
    State s;
    s.frameWidth = frameWidth;
    s.frameRight = frameRight;
    s.r[tvwDTree] = {TreeLeft, PaneTop, frameWidth, 4695};
    s.r[picLine] = {TreeLeft + frameWidth, PaneTop, LeftBarWidth, 4695};
    s.r[LstView] = {TreeLeft + frameWidth + LeftBarWidth, PaneTop, 2765, 4695};
    s.r[picRightLine] = {frameRight, PaneTop, RightBarWidth, 4695};
    s.r[lstSelect] = {6285, PaneTop, DesignSelectWidth, 4695};
    s.r[Command4] = {7920, 5895, ButtonWidth, ButtonHeight};
    s.r[Command2] = {6585, 5895, ButtonWidth, ButtonHeight};
    s.r[anmWait] = {840, 1920, AnimationWidth, AnimationHeight};
    placeMoveButtons(s);
    return s;
}

std::optional<OuterSize> MinimumSizeCorrection(int clientWidth, int clientHeight, int outerWidth,
                                               int outerHeight)
{
    // The limits themselves count as too small: a client exactly 9255 wide is corrected to the
    // outer width 9375, and its height is kept if that fits.
    const bool tooLow = clientHeight <= MinClientHeight;
    const bool tooNarrow = clientWidth <= MinClientWidth;
    if (!tooLow && !tooNarrow)
        return std::nullopt;
    return OuterSize{tooNarrow ? MinOuterWidth : outerWidth, tooLow ? MinOuterHeight : outerHeight};
}

void Arrange(State& s, int W, int H, int T, int S)
{
    Rects& r = s.r;
    const int L = MoveButtonSize;
    const int P = nonNegative(H - T - S - ButtonHeight - 240);
    // Saved before lstSelect is overwritten below; both frame widths are measured with this old
    // value.
    const int selectBefore = r[lstSelect].width;
    const int F = nonNegative(W - selectBefore - 120 - L - 120);
    r[picLeftFrame] = {0, PaneTop, F, P};

    int tree = nonNegative(s.frameWidth);
    int listWidth;
    // The file list normally ends at frameRight, so a wider window gives its extra room to the
    // selection list. With W 9260 and the default widths, F is 5870 and 2995 remains beside the
    // tree, which passes; the list gets 5760 - 120 - 2775 - 100 = 2765.
    if (F - tree - LeftBarWidth >= 480) {
        listWidth = s.frameRight - TreeLeft - tree - LeftBarWidth;
    } else {
        // The frame is measured with the selection list's width from before; after a big step it can
        // be far too small, and the tree keeps the width the left bar can give it at least.
        listWidth = 485;
        // With F 3000 and a tree of 2775 only 125 is left, so the tree shrinks to 3000 - 485 - 100
        // = 2415. Storing it in frameWidth makes the narrower tree last after the window grows
        // again.
        tree = std::max(MinTreeWidth, F - 485 - LeftBarWidth);
        s.frameWidth = tree;
    }
    // A frameRight left of the tree's end would make the width negative.
    listWidth = nonNegative(listWidth);
    const int listLeft = TreeLeft + tree + LeftBarWidth;
    r[tvwDTree] = {TreeLeft, PaneTop, tree, P};
    r[LstView] = {listLeft, PaneTop, listWidth, P};
    r[picLine] = {TreeLeft + tree, PaneTop, LeftBarWidth, P};
    r[anmWait] = {(tree - AnimationWidth) / 2, (P - AnimationHeight) / 2, AnimationWidth, AnimationHeight};
    r[picRightLine] = {listLeft + listWidth, PaneTop, RightBarWidth, P};
    r[picRightFrame] = {listLeft, PaneTop, selectBefore + listWidth + RightBarWidth + 120 + L + 120, P};

    const int space = W - (listLeft + listWidth) - RightBarWidth - 90 - L;
    r[lstSelect] = {listLeft + listWidth + RightBarWidth + 90 + L, PaneTop, space >= 0 ? space : 120, P};
    placeMoveButtons(s);

    const int separator = T + P + 105;
    r[Line1_1] = {60, separator, nonNegative(W - 120), 15};
    r[Line1_0] = {60, T + P + 120, nonNegative(W - 120), 30};
    // Unless P was held at 0, the buttons end 40 twips above the status bar, as P leaves out their
    // height plus 240.
    r[Command4] = {W - ButtonWidth, T + P + 200, ButtonWidth, ButtonHeight};
    r[Command2] = {W - 2 * ButtonWidth - 120, T + P + 200, ButtonWidth, ButtonHeight};
}

namespace {

// A bar's range over its frame g: frameLeft is what the left edge adds to the window's left (the left
// frame counts from the window's edge), margin what the right end keeps free.
PixelRange barRange(const Rect& g, int frameLeft, int margin, int barWidth, const Screen& screen)
{
    const double X = screen.twipsPerPixelX, Y = screen.twipsPerPixelY;
    PixelRange range;
    range.top = wholeDivide(screen.windowTop + screen.windowHeight, Y) - wholeDivide(g.height, Y) -
                wholeDivide(screen.toolbarHeight, Y) - 30;
    range.bottom = range.top + pixels(g.height, Y);
    // The frame's width cancels out apart from rounding, leaving the frame's screen position plus
    // 32 pixels. For the left frame, windowLeft 1500 and width 5870 at 15 twips per pixel give 491
    // + 32 - 391 = 132, and the right end is 132 + 391 - 64 - 6 = 453.
    range.left = wholeDivide(frameLeft + screen.windowLeft + g.width, X) + 32 - wholeDivide(g.width, X);
    range.right = std::max(range.left, range.left + pixels(g.width, X) - margin - wholeDivide(barWidth, X));
    return range;
}

} // namespace

PixelRange LeftBarRange(const State& s, const Screen& screen)
{
    return barRange(s.r[picLeftFrame], 0, 64, LeftBarWidth, screen);
}

PixelRange RightBarRange(const State& s, const Screen& screen)
{
    return barRange(s.r[picRightFrame], s.r[picRightFrame].left, 105, RightBarWidth, screen);
}

int LeftBarPosition(const State& s, const Screen& screen, int cursorX)
{
    // The range's left end maps to 450. With a range starting at 132, a cursor at 232 gives 15 *
    // 100 + 450 = 1950.
    const PixelRange range = LeftBarRange(s, screen);
    return int(std::lround(screen.twipsPerPixelX * (clampCursor(cursorX, range) - range.left))) +
           BarRangeOffset;
}

int RightBarPosition(const State& s, const Screen& screen, int cursorX)
{
    const PixelRange range = RightBarRange(s, screen);
    // Counted from the tree's right edge, since the right frame begins behind the left bar.
    return s.r[tvwDTree].left + s.r[tvwDTree].width +
           int(std::lround(screen.twipsPerPixelX * (clampCursor(cursorX, range) - range.left))) +
           BarRangeOffset;
}

// The caller sets picLine.left first. The right bar stays put and the file list takes up the
// difference: a bar released at 1950 with the right bar at 5760 gives a tree of 1830 and a list of
// 3710. The selection list and frameRight are untouched.
void ReleaseLeftBar(State& s)
{
    Rects& r = s.r;
    const int barLeft = std::max(r[picLine].left, r[tvwDTree].left);
    r[picLine].left = barLeft;
    const int tree = barLeft - r[tvwDTree].left;
    r[tvwDTree].width = tree;
    s.frameWidth = tree;
    const int listWidth = nonNegative(r[picRightLine].left - (r[tvwDTree].left + tree) - LeftBarWidth);
    r[LstView].left = r[tvwDTree].left + tree + LeftBarWidth;
    r[LstView].width = listWidth;
    r[picLeftFrame].left = r[tvwDTree].left;
    r[picLeftFrame].width = tree + LeftBarWidth + listWidth;
    r[picRightFrame].left = barLeft + LeftBarWidth;
    r[picRightFrame].width = rightFrameWidth(s);
}

void ReleaseRightBar(State& s, int W)
{
    Rects& r = s.r;
    const int treeRight = r[tvwDTree].left + r[tvwDTree].width;
    // The bar cannot pass the left one; at this limit the file list has width 0.
    const int barLeft = std::max(r[picRightLine].left, treeRight + LeftBarWidth);
    r[picRightLine].left = barLeft;
    r[picLeftFrame].left = r[tvwDTree].left;
    r[picLeftFrame].width = barLeft - r[tvwDTree].left;
    r[LstView].left = treeRight + LeftBarWidth;
    r[LstView].width = nonNegative(r[picLeftFrame].width - r[tvwDTree].width - LeftBarWidth);
    const int listRight = r[LstView].left + r[LstView].width;
    r[lstSelect].left = listRight + RightBarWidth + 90 + MoveButtonSize;
    // The selection list takes the rest of the client width. A bar released at 5000 with W 9260
    // puts it at 5525, 3735 wide.
    r[lstSelect].width = nonNegative(W - listRight - RightBarWidth - 90 - MoveButtonSize);
    r[picRightFrame].left = r[picLine].left + LeftBarWidth;
    // Both list widths must be final here, because the frame's width is summed from them.
    r[picRightFrame].width = rightFrameWidth(s);
    placeMoveButtons(s);
    // The next Arrange ends the file list here, so the bar keeps its place when the window is
    // resized.
    s.frameRight = barLeft;
}

} // namespace FileSelectLayout
