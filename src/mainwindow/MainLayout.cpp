#include "mainwindow/MainLayout.h"

#include <algorithm>
#include <cmath>

namespace MainLayout {

std::optional<OuterSize> MinimumSizeCorrection(int clientWidth, int clientHeight, int outerWidth,
                                               int outerHeight, bool maximized)
{
    if (maximized)
        return std::nullopt;
    // The limit itself is still too small: a client height of 2805 is corrected, 2806 is not.
    const bool tooLow = clientHeight <= MinClientHeight;
    const bool tooNarrow = clientWidth <= MinClientWidth;
    if (!tooLow && !tooNarrow)
        return std::nullopt;
    // Only the offending side changes: client 8000 x 5000 in an outer 8120 x 5690 gives 8520 x
    // 5690.
    return OuterSize{tooNarrow ? MinOuterWidth : outerWidth, tooLow ? MinOuterHeight : outerHeight};
}

namespace {

struct Placer {
    Rects r;
    // Moves and sizes; refused (the control stays) for a negative width or height.
    void place(Control c, int left, int top, int width, int height)
    {
        if (width < 0 || height < 0)
            return;
        r[c] = Rect{left, top, width, height};
    }
    void move(Control c, int left, int top)
    {
        r[c].left = left;
        r[c].top = top;
    }
    const Rect& operator[](Control c) const { return r[c]; }
};

} // namespace

Rects Arrange(const Input& in)
{
    Placer p{in.current};
    const int SW = in.clientWidth;
    const int SH = in.clientHeight;
    const int W = in.outerWidth;
    // The strip's top at 480 lies 60 twips below a toolbar of the design's 420: a lower toolbar (its
    // icons keep their pixels at a high DPI) counts as 420, so the column still ends above the status bar.
    const int TB = std::max(in.toolbarHeight, 420);
    const int SB = in.statusBarHeight;
    const int AW = in.addFileWidth;
    // A row of the own-identity labels is as high as the tallest label in it.
    const int L = std::max({p[Label2_0].height, p[lblMyComputer].height, p[Label2_1].height,
                            p[lblMyIPAddress].height, p[lblLocalPort].height});
    const int inset = PageTopInset(in.tabBarHeight);

    p.place(tabStrip, 120, 480, SW - UserListWidth - 360, SH - TB - SB - 120);
    for (Control f : {fraFrame0, fraFrame1, fraFrame2})
        p.place(f, 240, 480 + inset, p[tabStrip].width - 240, p[tabStrip].height - inset - 120);

    // Send page. The send text has the height the design gives it, below the tallest of the buttons
    // above it: its frame begins 60 twips below them, not at 540, where the buttons would cover it.
    p.place(cmdSend, 120, 240, p[cmdSend].width, p[cmdSend].height);
    const int buttons = std::max({p[cmdSend].height, p[cmdSendClear].height, p[chkDoho].height,
                                  p[cmdAddFile].height});
    const int textTop = std::max(540, p[cmdSend].top + buttons + SplitterGap);
    p.place(txtSendData, 0, 0, p[fraFrame0].width - AW - 270,
            p[fraFrame0].height - p[cmdSend].top - buttons - 120);
    p.place(lvwAddFile, p[txtSendData].width + SplitterGap, 0, AW, p[txtSendData].height);
    p.place(picFrame, 120, textTop, p[lvwAddFile].width + p[txtSendData].width + 80, p[txtSendData].height);
    p.place(picLine, 0, 0, p[picFrame].width - SplitterGap, p[picFrame].height);
    p.move(cmdAddFile, p[picFrame].width - p[cmdAddFile].width + 60, p[cmdSend].top);
    p.move(cmdSendClear, p[cmdSend].left + p[cmdSend].width, p[cmdSend].top);
    p.move(chkDoho, p[cmdSendClear].left + p[cmdSendClear].width + 120, p[cmdSendClear].top);

    // Receive page.
    p.move(cmdRecv, 120, 240);
    p.move(cmdRecvClear, p[cmdRecv].left + p[cmdRecv].width, p[cmdRecv].top);
    p.place(txtOutPut, p[cmdRecv].left, p[cmdRecv].top + p[cmdRecv].height + 40, p[fraFrame1].width - 240,
            p[fraFrame1].height - p[cmdRecv].top - p[cmdRecv].height - 120);

    // Log page.
    p.move(cmdLogRead, 120, 240);
    p.move(cmdKakoLog, p[cmdLogRead].left + p[cmdLogRead].width, p[cmdLogRead].top);
    p.move(cmdLogDelete, p[cmdLogRead].left + p[cmdLogRead].width + p[cmdKakoLog].width, p[cmdLogRead].top);
    p.move(lblLogFileName,
           p[cmdLogRead].left + p[cmdLogRead].width + p[cmdKakoLog].width + p[cmdLogDelete].width + 60,
           p[cmdLogRead].top + 40);
    // Sized to its text, but no wider than the page leaves it.
    p.r[lblLogFileName].width =
        std::max(0, std::min(p[lblLogFileName].width, p[fraFrame2].width - p[lblLogFileName].left - 120));
    p.place(rtxLog, p[cmdLogRead].left - 20, p[cmdLogRead].top + p[cmdLogRead].height + 30,
            p[fraFrame2].width - 240, p[fraFrame2].height - p[cmdLogRead].top - p[cmdLogRead].height - 120);

    // Right-hand column.
    const int column = p[tabStrip].width + p[tabStrip].left + 120;
    p.move(Label3, column, 480);
    p.place(LstView, column, 720, UserListWidth, SH - TB - 2 * L - p[cmdEnd].height - SB - 360);
    p.move(Label2_0, p[LstView].left, p[LstView].top + p[LstView].height);
    p.move(lblMyComputer, p[LstView].left + p[Label2_0].width, p[Label2_0].top);
    p.move(Label2_1, p[LstView].left, p[LstView].top + p[LstView].height + L);
    p.move(lblMyIPAddress, p[lblMyComputer].left, p[Label2_1].top);
    p.move(lblLocalPort, p[lblMyIPAddress].left + p[lblMyIPAddress].width, p[lblMyIPAddress].top);
    p.move(cmdEnd, W - p[cmdEnd].width - 240, p[LstView].top + p[LstView].height + 2 * L);
    return p.r;
}

int PageTopInset(int tabBarHeight) { return std::max(360, tabBarHeight + 30); }

std::optional<SplitterResult> DragSplitter(double x, int splitterWidth)
{
    // The accepted range is 1030 < x < splitterWidth - 150. Written as a negated condition, it
    // also refuses a NaN, for which both comparisons are false.
    if (!(x - 30 > MinSendTextWidth && splitterWidth - CollapsedPaneWidth > x + 30))
        return std::nullopt;
    const double sendText = x - 30;
    // For x = 3000 and a splitter 6000 wide, the text gets 2970, the list starts at 3030 and is
    // 2970 wide.
    const double listWidth = splitterWidth - sendText - SplitterGap;
    return SplitterResult{int(std::lround(sendText)), int(std::lround(x + 30)), int(std::lround(listWidth))};
}

} // namespace MainLayout
