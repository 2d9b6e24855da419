#pragma once
// The selection window's arrangement as arithmetic in twips: its minimum size, the rectangles of its
// panes, bars and buttons for a client size, and the two splitter bars (their drag ranges in screen
// pixels, their position while dragged, what their release does to the panes). The window measures
// its toolbar and status bar, calls these and applies the result. Every width stays at 0 or more.
#include "platform/Twips.h"

#include <array>
#include <optional>

namespace FileSelectLayout {

enum Control {
    tvwDTree,
    picLine, // the left bar
    LstView,
    picRightLine, // the right bar
    lstSelect,
    cmdAllRight,
    cmdRight,
    cmdLeft,
    cmdAllLeft,
    Command4, // OK
    Command2, // Cancel
    anmWait,
    picLeftFrame,  // the left bar's drag frame: tree, left bar and file list
    picRightFrame, // the right bar's drag frame: file list, right bar, buttons and selection list
    Line1_0,       // the white separator line
    Line1_1,       // the grey separator line
    ControlCount
};

using Rect = Twips::Rect;
using Rects = std::array<Rect, ControlCount>;

constexpr int PaneTop = 480;
constexpr int TreeLeft = 120;
constexpr int LeftBarWidth = 100;
constexpr int RightBarWidth = 60;
constexpr int MoveButtonSize = 375;
constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 375;
constexpr int AnimationWidth = 1095;
constexpr int AnimationHeight = 855;
constexpr int DesignSelectWidth = 2775;
constexpr int MinClientWidth = 9255; // a client this wide or narrower springs back
constexpr int MinOuterWidth = 9375;
constexpr int MinClientHeight = 5745;
constexpr int MinOuterHeight = 6435;
// Where the layout puts the left bar at the far left of its range (a tree 330 wide).
constexpr int BarRangeOffset = 450;
// The narrowest tree: the left bar at the far left; the room test never makes the tree narrower.
constexpr int MinTreeWidth = BarRangeOffset - TreeLeft;

// The window's state: the rectangles and the two settings FrameWidth and FrameRight.
struct State {
    Rects r;
    int frameWidth = 2775;
    int frameRight = 5760;
};
// The rectangles at design; the first layout of a window starts from them.
State Design(int frameWidth, int frameRight);

struct OuterSize {
    int width;
    int height;
};
// The outer size the window must be given when its client area is too small, each dimension on its
// own; nothing when it fits.
std::optional<OuterSize> MinimumSizeCorrection(int clientWidth, int clientHeight, int outerWidth,
                                               int outerHeight);

// Lays out for a client area (W, H) under a toolbar T high above a status bar S high. Only the room
// test changes frameWidth; frameRight never changes here.
void Arrange(State& s, int clientWidth, int clientHeight, int toolbarHeight, int statusBarHeight);

// Where the window stands on the screen, for the drag ranges.
struct Screen {
    int windowLeft = 0; // outer rectangle in twips
    int windowTop = 0;
    int windowHeight = 0;
    int toolbarHeight = 0; // twips
    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;
};
// A drag range in screen pixels; right >= left and bottom >= top.
struct PixelRange {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
PixelRange LeftBarRange(const State& s, const Screen& screen);
PixelRange RightBarRange(const State& s, const Screen& screen);

// The bar's left edge (twips, client coordinates) for a cursor at screen x, the cursor held inside the
// bar's range.
int LeftBarPosition(const State& s, const Screen& screen, int cursorX);
int RightBarPosition(const State& s, const Screen& screen, int cursorX);

// The panes follow a bar that was released at its current left edge (s.r[picLine] or s.r[picRightLine]);
// frameWidth or frameRight takes the new place.
void ReleaseLeftBar(State& s);
void ReleaseRightBar(State& s, int clientWidth);

} // namespace FileSelectLayout
