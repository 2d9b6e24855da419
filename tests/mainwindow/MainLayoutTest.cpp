#include "mainwindow/MainLayout.h"

#include <gtest/gtest.h>

using namespace MainLayout;

namespace {

// Control sizes as the window has them: 375-twip buttons, 225-twip labels.
Input input(int sw, int sh, int aw)
{
    // The rectangles in current are what the controls have before the layout. Arrange keeps the
    // button and label sizes and replaces their positions, so 0, 0 will do. Controls left out,
    // such as Label3 and lblLocalPort, count as zero in size.
    Input in;
    in.clientWidth = sw;
    in.clientHeight = sh;
    in.outerWidth = sw + 120;
    in.toolbarHeight = 420;
    in.statusBarHeight = 315;
    in.addFileWidth = aw;
    for (Control c : {cmdSend, cmdSendClear, cmdAddFile, cmdRecv, cmdRecvClear})
        in.current[c] = Rect{0, 0, 1095, 375};
    for (Control c : {cmdLogRead, cmdKakoLog, cmdLogDelete, cmdEnd})
        in.current[c] = Rect{0, 0, 1215, 375};
    in.current[chkDoho] = Rect{0, 0, 1095, 375};
    in.current[Label2_0] = Rect{0, 0, 990, 225};
    in.current[Label2_1] = Rect{0, 0, 990, 225};
    in.current[lblMyComputer] = Rect{0, 0, 2100, 225};
    in.current[lblMyIPAddress] = Rect{0, 0, 1380, 225};
    // This size shows up in a result when the new send text rectangle is refused; otherwise it is
    // replaced.
    in.current[txtSendData] = Rect{0, 0, 4000, 3000};
    return in;
}

} // namespace

TEST(MainLayout, NormalWindow)
{
    const Rects r = Arrange(input(9600, 6000, 120));
    struct Row {
        Control c;
        Rect expected;
    };
    const Row rows[] = {
        {tabStrip, {120, 480, 6105, 5145}},   {fraFrame0, {240, 840, 5865, 4665}},
        {fraFrame2, {240, 840, 5865, 4665}},  {cmdSend, {120, 240, 1095, 375}},
        {txtSendData, {0, 0, 5475, 3930}},    {lvwAddFile, {5535, 0, 120, 3930}},
        {picFrame, {120, 675, 5675, 3930}},   {picLine, {0, 0, 5615, 3930}},
        {cmdAddFile, {4640, 240, 1095, 375}}, {cmdSendClear, {1215, 240, 1095, 375}},
        {chkDoho, {2430, 240, 1095, 375}},    {cmdRecvClear, {1215, 240, 1095, 375}},
        {txtOutPut, {120, 655, 5625, 3930}},  {cmdLogDelete, {2550, 240, 1215, 375}},
        {lblLogFileName, {3825, 280, 0, 0}},  {rtxLog, {100, 645, 5625, 3930}},
        {Label3, {6345, 480, 0, 0}},          {LstView, {6345, 720, 3135, 4080}},
        {Label2_0, {6345, 4800, 990, 225}},   {lblMyComputer, {7335, 4800, 2100, 225}},
        {Label2_1, {6345, 5025, 990, 225}},   {lblMyIPAddress, {7335, 5025, 1380, 225}},
        {lblLocalPort, {8715, 5025, 0, 0}},   {cmdEnd, {8265, 5250, 1215, 375}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(r[row.c], row.expected) << "control " << int(row.c);
    // The send text's frame begins 60 twips below the buttons and ends 60 above the page's bottom.
    EXPECT_EQ(r[picFrame].top + r[picFrame].height, r[fraFrame0].height - 60);
    // The close button ends 60 twips above the status bar, as the right column is laid out to do.
    EXPECT_EQ(r[cmdEnd].top + r[cmdEnd].height, 6000 - 315 - 60);
}

TEST(MainLayout, PaneWiderThanThePageKeepsTheSendTextAsItWas)
{
    // The frame is 5865 wide: a 6000-twip pane leaves the send text a negative width.
    const Rects r = Arrange(input(9600, 6000, 6000));
    // The row is refused as a whole, so the height stays 3000 too instead of becoming 3930. The
    // list follows from it: it starts at 4000 + 60 and takes over the height of 3000.
    EXPECT_EQ(r[txtSendData], (Rect{0, 0, 4000, 3000})) << "refused row leaves the control";
    EXPECT_EQ(r[lvwAddFile], (Rect{4060, 0, 6000, 3000})) << "later rows read the unchanged send text";
    EXPECT_EQ(r[picFrame].width, 6000 + 4000 + 80);
    EXPECT_EQ(r[LstView].left, 6345) << "the right column is laid out as usual";
}

TEST(MainLayout, MinimumSize)
{
    struct Case {
        int sw, sh;
        bool maximized;
        std::optional<OuterSize> expected;
    };
    // A client width up to 8400 or a height up to 2805 is too small; one twip more is enough. The
    // dimension at fault gets its minimum outer size, 8520 or 3495, and the other keeps the 9000
    // or 4000 passed in. A maximized window is left alone even at 7215 x 1000.
    const Case cases[] = {
        {8401, 2806, false, std::nullopt},          {8400, 2806, false, OuterSize{8520, 4000}},
        {8401, 2805, false, OuterSize{9000, 3495}}, {7215, 1000, false, OuterSize{8520, 3495}},
        {7215, 1000, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = MinimumSizeCorrection(c.sw, c.sh, 9000, 4000, c.maximized);
        // Stops the test on a mismatch, as the lines below read both optionals and an empty one
        // must not be dereferenced.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.sw << "x" << c.sh;
        if (got) {
            EXPECT_EQ(got->width, c.expected->width);
            EXPECT_EQ(got->height, c.expected->height);
        }
    }
}

TEST(MainLayout, SplitterStopsAtBothEnds)
{
    struct Case {
        double x;
        int width;
        bool accepted;
        int text, left, list;
    };
    // The splitter takes 30 twips on either side of x: at 1031 the send text gets 1001, the list
    // starts at 1061 and keeps 5615 - 1061 = 4554. Both limits are exclusive, so 1030 and 5465,
    // which would give exactly 1000 and 120, are refused. A fractional position ends in whole
    // twips: 3000.4 gives 2970.
    const Case cases[] = {
        {1030, 5615, false, 0, 0, 0}, // send text would be exactly 1000
        {1031, 5615, true, 1001, 1061, 4554},   {5464, 5615, true, 5434, 5494, 121},
        {5465, 5615, false, 0, 0, 0}, // list would be exactly 120
        {3000.4, 5615, true, 2970, 3030, 2585},
    };
    for (const Case& c : cases) {
        const auto r = DragSplitter(c.x, c.width);
        ASSERT_EQ(r.has_value(), c.accepted) << c.x;
        if (r) {
            EXPECT_EQ(r->sendTextWidth, c.text) << c.x;
            EXPECT_EQ(r->listLeft, c.left) << c.x;
            EXPECT_EQ(r->listWidth, c.list) << c.x;
        }
    }
}

TEST(MainLayout, RowsFitTallerControls)
{
    // The desktop's tabs, buttons and labels as a 144 DPI desktop draws them, in twips.
    Input in = input(9600, 6000, 120);
    in.tabBarHeight = 420;
    for (Control c : {cmdSend, cmdSendClear, cmdAddFile})
        in.current[c].height = 450;
    in.current[chkDoho].height = 480;
    in.current[Label2_0].height = 270;
    in.current[lblMyComputer].height = 300;
    in.current[lblLogFileName] = Rect{0, 0, 9000, 240}; // a long path
    const Rects r = Arrange(in);
    EXPECT_EQ(r[fraFrame0].top, 480 + 450) << "the pages begin below the tabs";
    EXPECT_EQ(r[fraFrame0].top + r[fraFrame0].height, r[tabStrip].top + r[tabStrip].height - 120);
    EXPECT_EQ(r[picFrame].top, 240 + 480 + 60) << "below the tallest control of the button row";
    EXPECT_EQ(r[picFrame].top + r[picFrame].height, r[fraFrame0].height - 60);
    EXPECT_EQ(r[Label2_1].top, r[Label2_0].top + 300) << "a row is as high as its tallest label";
    EXPECT_EQ(r[lblMyIPAddress].top, r[lblMyComputer].top + 300);
    EXPECT_EQ(r[cmdEnd].top, r[LstView].top + r[LstView].height + 600);
    EXPECT_EQ(r[lblLogFileName].left + r[lblLogFileName].width, r[fraFrame2].width - 120);
    // A toolbar lower than the design's: the strip and the close button still end above the status bar.
    in.toolbarHeight = 350;
    const Rects low = Arrange(in);
    EXPECT_EQ(low[tabStrip].top + low[tabStrip].height, 6000 - 315 - 60);
    EXPECT_EQ(low[cmdEnd].top + low[cmdEnd].height, 6000 - 315 - 60);
    // Tabs no taller than the design's leave the pages where the design has them.
    EXPECT_EQ(PageTopInset(0), 360);
    EXPECT_EQ(PageTopInset(330), 360);
    EXPECT_EQ(PageTopInset(390), 420);
}
