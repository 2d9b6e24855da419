#pragma once
// The main window's arrangement as arithmetic in twips: the smallest size it accepts, the rectangles of
// its controls for a given client size, and the splitter between the send text and the attachment list.
// The window measures its controls, calls these and applies the result.
#include "platform/Twips.h"

#include <array>
#include <optional>

namespace MainLayout {

// Controls placed by the layout, in the order of its rows.
enum Control {
    tabStrip,
    fraFrame0,
    fraFrame1,
    fraFrame2,
    cmdSend,
    txtSendData,
    lvwAddFile,
    picFrame,
    picLine,
    cmdAddFile,
    cmdSendClear,
    chkDoho,
    cmdRecv,
    cmdRecvClear,
    txtOutPut,
    cmdLogRead,
    cmdKakoLog,
    cmdLogDelete,
    lblLogFileName,
    rtxLog,
    Label3,
    LstView,
    Label2_0,
    lblMyComputer,
    Label2_1,
    lblMyIPAddress,
    lblLocalPort,
    cmdEnd,
    ControlCount
};

using Rect = Twips::Rect;
using Rects = std::array<Rect, ControlCount>;

constexpr int UserListWidth = 3135;
constexpr int MinClientHeight = 2805; // the client height must exceed this
constexpr int MinOuterHeight = 3495;
constexpr int MinClientWidth = 8400; // the client width must exceed this
constexpr int MinOuterWidth = 8520;
constexpr int CollapsedPaneWidth = 120;
constexpr int AttachedPaneWidth = 1215;
constexpr int SplitterGap = 60;
constexpr int MinSendTextWidth = 1000;

struct Input {
    int clientWidth = 0;                   // SW
    int clientHeight = 0;                  // SH
    int outerWidth = 0;                    // W
    int toolbarHeight = 0;                 // TB
    int statusBarHeight = 0;               // SB
    int addFileWidth = CollapsedPaneWidth; // AW
    int tabBarHeight = 0;                  // the tab strip's row of tabs, as the style draws it
    Rects current;                         // where the controls are now, with the sizes the layout keeps
};

// The outer size the window must be given (width, height) when its client area is too small; nothing
// when it fits. A maximized window is never resized.
struct OuterSize {
    int width;
    int height;
};
std::optional<OuterSize> MinimumSizeCorrection(int clientWidth, int clientHeight, int outerWidth,
                                               int outerHeight, bool maximized);

// The rectangles of every control. A row whose width or height comes out negative is not applied: that
// control keeps its current rectangle, and later rows read that.
// The rows are fitted to the controls as the desktop draws them, where its metrics are larger than the
// design's: the pages begin below the row of tabs, the send text's frame 60 twips below the tallest of
// the buttons above it (not at 540, under the buttons), a row of own-identity labels is as high as its
// tallest label, and the log file's label ends at the page's edge.
Rects Arrange(const Input& in);

// The top inset of the pages in the tab strip: 360 twips, more when the tabs are taller.
int PageTopInset(int tabBarHeight);

// Splitter drag with the pointer at x twips from the splitter's left edge: the new widths of the send
// text and the list and the list's left, or nothing when the position is refused.
struct SplitterResult {
    int sendTextWidth;
    int listLeft;
    int listWidth;
};
std::optional<SplitterResult> DragSplitter(double x, int splitterWidth);

} // namespace MainLayout
