// The received-message window's text commands (clear, copy, print) and its Tools menu.
#include "ConvertSupport.h"
#include "ReceiveFixture.h"

#include "core/TextHelpers.h"
#include "mainwindow/ReceivedPane.h"
#include "mainwindow/TrayIcon.h"
#include "platform/Fonts.h"
#include "platform/Timer.h"
#include "platform/Twips.h"
#include "support/MainControls.h"
#include "support/PrintedPdf.h"
#include "support/ScopedHook.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QToolBar>
#include <QTreeWidget>

#include <cmath>

using namespace TalveskB;

namespace {

// The default printer is a PDF file while the object lives.
class PdfPrinter {
public:
    explicit PdfPrinter(const QString& path) : m_path(path)
    {
        // Each request makes a new printer on the same path, so a later print replaces the file
        // and pdf() reads the latest one. The lambda keeps this object's address and must be taken
        // out before the object goes.
        receivedPaneHooks().printer = [this]() -> std::unique_ptr<QPrinter> {
            ++printers;
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(m_path);
            return p;
        };
    }
    // The installed hook points at this very object, so a copy would not receive the prints.
    // Declaring these also rules out moving.
    PdfPrinter(const PdfPrinter&) = delete;
    PdfPrinter& operator=(const PdfPrinter&) = delete;

    QByteArray pdf() const { return readFileBytes(m_path); }
    // Complements the counter: a printer can be requested without a file ever being written.
    bool printed() const { return QFileInfo::exists(m_path); }
    int printers = 0;

private:
    // Puts the default hooks back when the object is destroyed, so that later tests do not call
    // into a dead printer.
    ScopedHook m_hooks{[] { receivedPaneHooks() = {}; }};
    QString m_path;
};

class ReceiveTextTest : public ReceiveTest {
protected:
    void SetUp() override
    {
        // The base goes first because the path of the PDF comes from its folder. TearDown works in
        // reverse: the printer and its hook go before the base cleans up.
        ReceiveTest::SetUp();
        InstallFontSubstitutions();
        printer = std::make_unique<PdfPrinter>(folder.dataHome() + QStringLiteral("/printed.pdf"));
    }
    void TearDown() override
    {
        printer.reset();
        ReceiveTest::TearDown();
    }

    static QAction* button(const frmReceive* w, const char* key)
    {
        return w->tolBar->findChild<QAction*>(QLatin1String(key));
    }

    // Held by pointer so that it can be built during SetUp and destroyed at a chosen moment in
    // TearDown.
    std::unique_ptr<PdfPrinter> printer;
};

// Leading runs of the first glyph of the first line: the blanks of each printed line's margin.
QList<int> marginBlanks(const QList<PdfTextLine>& lines)
{
    QList<int> counts;
    // Glyphs are compared as the PDF gives them, so the blank is learnt from the first glyph of
    // the first line. That holds only if the margin has at least one blank. A line of glyphs x, x,
    // a, b then counts 2. With no lines the result is empty.
    const QString blank = lines.isEmpty() || lines[0].glyphs.isEmpty() ? QString() : lines[0].glyphs[0];
    for (const PdfTextLine& line : lines) {
        int n = 0;
        while (n < line.glyphs.size() && line.glyphs[n] == blank)
            ++n;
        counts << (n < line.glyphs.size() ? n : -1); // -1: nothing after the blanks
    }
    return counts;
}

} // namespace

// ---------------------------------------------------------------- clear

TEST_F(ReceiveTextTest, ClearEmptiesTheWindowAndTheMainPaneAndEndsTheNotice)
{
    // Only a.txt exists on disk, but both names get a row, so the list has two entries to lose.
    ASSERT_TRUE(writeFileBytes(dropFolder + QStringLiteral("a.txt"), "a"));
    frmReceive* w = arrive(display(), QStringLiteral("a.txt,b.txt"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->lvwAddFile->topLevelItemCount(), 2);
    // The pane holds the message twice, which shows that clearing empties all of it and does not
    // just remove this window's text.
    SetReceivedText(main, display() + QStringLiteral("\r\n") + display());
    main->setWindowTitle(QStringLiteral("ﾒｯｾｰｼﾞを受信しています"));
    Control<Timer>(main, "timBlink")->setInterval(500);
    Control<Timer>(main, "timBlink")->setEnabled(true);
    // The icon and tip are set to other values first, so the return to the idle ones can be seen.
    SetTrayIcon(main, 7, NIM_MODIFY, QStringLiteral("RecvIcon"), QStringLiteral("tip"));
    MessageWaiting = BlinkOn = true;
    const QString first = w->RestoreText;

    button(w, "Clear")->trigger();
    // Unlike closing, clearing asks no question.
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(w->Text(), QString());
    EXPECT_EQ(w->txtReceive->toPlainText(), QString());
    EXPECT_EQ(w->lvwAddFile->topLevelItemCount(), 0);
    EXPECT_EQ(ReceivedText(main), QString());
    EXPECT_EQ(RecvAddFileWidth, 120);
    // RecvAddFileWidth is kept in twips and the widget measures in pixels, hence the conversion.
    EXPECT_EQ(w->lvwAddFile->width(), Twips::toPixelsX(120));
    EXPECT_FALSE(Control<Timer>(main, "timBlink")->Enabled());
    EXPECT_EQ(Control<Timer>(main, "timBlink")->Interval(), 0);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("たるべすく"));
    EXPECT_EQ(tray.shownKey, QStringLiteral("NormalIcon"));
    EXPECT_EQ(tray.shownTip, IdleTrayTip());
    EXPECT_FALSE(MessageWaiting);
    EXPECT_FALSE(BlinkOn);
    // The window stays open in its slot, its attachment items as they were, its first text kept.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ReceiveSlots[0], QStringLiteral("0"));
    EXPECT_TRUE(w->mnuFileOpen->isEnabled());
    EXPECT_EQ(w->RestoreText, first);
    w->mnuToolBack->trigger();
    EXPECT_EQ(w->Text(), first);

    // The menu item runs the same command.
    w->mnuFileClear->trigger();
    EXPECT_EQ(w->Text(), QString());
}

TEST_F(ReceiveTextTest, ClearIsRefusedWhileLocked)
{
    PasswordUsed = QStringLiteral("1");
    frmReceive* w = arrive(display(), QStringLiteral("a.txt"));
    ASSERT_NE(w, nullptr);
    SetReceivedText(main, display());
    // Different from the 120 that a clear leaves behind, so an unwanted clear would show.
    RecvAddFileWidth = 1500;
    MessageWaiting = true;
    w->mnuFileClear->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますのでｸﾘｱできません"));
    EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbCritical);
    EXPECT_EQ(w->Text(), display());
    EXPECT_EQ(ReceivedText(main), display());
    EXPECT_EQ(w->lvwAddFile->topLevelItemCount(), 1);
    EXPECT_EQ(RecvAddFileWidth, 1500);
    EXPECT_TRUE(MessageWaiting);
}

// ---------------------------------------------------------------- copy

TEST_F(ReceiveTextTest, CopyPutsTheTextWithLfLineEndsAndABlankTextNothing)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    frmReceive* blank = arrive(QStringLiteral("   "));
    ASSERT_NE(blank, nullptr);
    button(blank, "Copy")->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

    frmReceive* w = arrive(display(QStringLiteral("一行目\r\n二行目")));
    ASSERT_NE(w, nullptr);
    w->mnuFileCopy->trigger();
    // The stored text has CR LF, the clipboard gets LF: "一行目\r\n二行目" arrives as "一行目\n二行目".
    EXPECT_EQ(clipboard->text(), ToWidgetText(display(QStringLiteral("一行目\r\n二行目"))));
    EXPECT_FALSE(clipboard->text().contains(u'\r'));

    // A locked window offers no copy, and a call that comes in all the same copies nothing.
    clipboard->setText(QStringLiteral("before"));
    PasswordUsed = QStringLiteral("1");
    frmReceive* locked = arrive(display(QStringLiteral("secret")));
    ASSERT_NE(locked, nullptr);
    EXPECT_FALSE(locked->mnuFileCopy->isEnabled());
    EXPECT_FALSE(button(locked, "Copy")->isEnabled());
    // trigger() does nothing on a disabled action, so the handler is called directly to reach the
    // command's own check.
    locked->tolBar_ButtonClick(QStringLiteral("Copy"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
}

// ---------------------------------------------------------------- print

TEST_F(ReceiveTextTest, PrintAsksThenPrintsEachLineAfterTheWindowFontsMargin)
{
    // The text box's font is far larger than the window's: the margin must come from the window's font.
    FontSize = QStringLiteral("20");
    frmReceive* w = arrive(display());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(w->font().pointSize(), 9);
    // The line end after the third line must not print a fourth one; three margins are expected
    // below.
    w->SetText(QStringLiteral("一行目\r\n二行目\r\n三行目\r\n"));

    // No answer is queued and the fake lets the print go ahead; a refusal has to be queued as
    // vbCancel, as in the next test.
    button(w, "Print")->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("受信ﾒｯｾｰｼﾞを印刷します よろしいですか"));
    EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbOKCancel + MsgBox::vbQuestion);
    ASSERT_EQ(printer->printers, 1);
    const QByteArray pdf = printer->pdf();
    EXPECT_EQ(PdfPages(pdf), 1);
    const QList<PdfTextLine> lines = PdfTextLines(pdf);
    const double blank = QFontMetricsF(w->font()).horizontalAdvance(u' ') * Twips::perPixelX();
    // The margin is as many whole blanks as fit into 567 twips. A blank of 4 pixels at 15 twips
    // each is 60 twips, and 567 / 60 gives 9. The width is rounded before the integer division, so
    // both steps must match the printing code.
    const int expected = 567 / int(std::nearbyint(blank));
    // With a margin of 0, marginBlanks would take the first letter of the text for the blank and
    // the comparison would mean nothing.
    ASSERT_GT(expected, 0);
    EXPECT_EQ(marginBlanks(lines), (QList<int>{expected, expected, expected}));
}

TEST_F(ReceiveTextTest, PrintIsRefusedCancelledOrBlank)
{
    frmReceive* blank = arrive(QStringLiteral("  "));
    ASSERT_NE(blank, nullptr);
    blank->mnuFilePrint->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("印刷する受信ﾒｯｾｰｼﾞはありません"));
    EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbOKOnly + MsgBox::vbExclamation);

    frmReceive* w = arrive(display());
    ASSERT_NE(w, nullptr);
    boxes.queue(MsgBox::vbCancel);
    w->mnuFilePrint->trigger();
    // The second box is the question itself; after Cancel no further message follows.
    EXPECT_EQ(boxes.boxes().size(), 2);

    PasswordUsed = QStringLiteral("1");
    frmReceive* locked = arrive(display());
    ASSERT_NE(locked, nullptr);
    // Print stays enabled in a locked window, unlike Copy, so the user gets a message instead of a
    // dead button.
    button(locked, "Print")->trigger();
    ASSERT_EQ(boxes.boxes().size(), 3);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますので印刷できません"));
    EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbOKOnly + MsgBox::vbCritical);

    // A window unloaded while the question is open prints nothing.
    PasswordUsed = QStringLiteral("0");
    frmReceive* closing = arrive(display());
    ASSERT_NE(closing, nullptr);
    QPointer<frmReceive> alive(closing);
    // Runs while the question is on screen and deletes the window that asked it. The print command
    // must notice this when the box returns.
    boxes.setOnShow([&](const FakeMsgBox::Box&) {
        main->Shutdown();
        flushDeletes();
    });
    closing->mnuFilePrint->trigger();
    EXPECT_TRUE(alive.isNull());

    // The counter is not reset in between, so these two checks cover all four attempts above.
    EXPECT_EQ(printer->printers, 0);
    EXPECT_FALSE(printer->printed());
}

TEST_F(ReceiveTextTest, PrintTakesTheStoredStyleEachTime)
{
    frmReceive* w = arrive(display());
    ASSERT_NE(w, nullptr);
    w->SetText(QStringLiteral("bold\r\n"));
    const struct {
        const char* style;
        bool bold;
    } prints[] = {{"1", true}, {"0", false}};
    // The window stays the same while FontStyle changes, which shows that the style is read at
    // each print and not kept from the arrival. Bold appears in the PDF as overprinted text.
    for (const auto& p : prints) {
        FontStyle = QLatin1String(p.style);
        w->mnuFilePrint_Click();
        const QList<PdfTextLine> lines = PdfTextLines(printer->pdf());
        ASSERT_EQ(lines.size(), 1) << p.style;
        EXPECT_EQ(lines[0].overprinted, p.bold) << p.style;
    }
    EXPECT_EQ(printer->printers, 2);
}

// ---------------------------------------------------------------- Tools

TEST_F(ReceiveTextTest, EachToolsItemConvertsTheWholeTextInItsMode)
{
    frmReceive* w = arrive(display());
    ASSERT_NE(w, nullptr);
    // A text that each mode turns into something else.
    const QString sample = AnsiCodec::decode(hex("1B2442 3021 1B2842 B1 B0A1 0D0A")) +
                           QStringLiteral("Content-Transfer-Encoding: base64\r\n\r\nQUJD");
    // The number is the mode that the menu item must hand to KanjiConv; the expected text is
    // computed with it directly.
    const std::pair<QAction*, int> items[] = {
        {w->mnuToolJisToSJis, 1},    {w->mnuToolJisToEuc, 2}, {w->mnuToolSJisToJis, 4},
        {w->mnuToolSJisToEuc, 5},    {w->mnuToolEucToJis, 7}, {w->mnuToolEucToSJis, 8},
        {w->mnuToolBase64ToSJis, 9},
    };
    QStringList results;
    for (const auto& [item, mode] : items) {
        // Set again for each item, so that a mode works on the sample and not on the result of the
        // mode before.
        w->SetText(sample);
        item->trigger();
        EXPECT_EQ(w->Text(), clsConvert().KanjiConv(sample, mode, 0)) << mode;
        EXPECT_EQ(w->txtReceive->toPlainText(), ToWidgetText(w->Text())) << mode;
        results << w->Text();
    }
    // Seven different results are what give the comparisons above their force: if two modes agreed
    // on the sample, an item wired to the wrong one could go unnoticed.
    results.removeDuplicates();
    EXPECT_EQ(results.size(), 7) << "the sample tells every mode apart";
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(ReceiveTextTest, ALockedWindowIsConvertedAndStaysHidden)
{
    PasswordUsed = QStringLiteral("1");
    const QString jisBody = AnsiCodec::decode(hex("1B2442 467C 4B5C 386C 1B2842"));
    frmReceive* w = arrive(display(jisBody));
    ASSERT_NE(w, nullptr);
    w->mnuToolJisToSJis->trigger();
    // The body is converted while the header lines around it come through unchanged.
    EXPECT_EQ(w->Text(), display(QStringLiteral("日本語")));
    EXPECT_TRUE(w->Locked());
    EXPECT_TRUE(w->txtReceive->isHidden());
    EXPECT_FALSE(w->mnuFileCopy->isEnabled());
    // The Tools menu stays usable under the lock because converting reveals nothing: the text box
    // remains hidden and copying disabled.
    EXPECT_TRUE(w->mnuToolMenu->isEnabled());
}

TEST_F(ReceiveTextTest, RestoreBringsBackTheFirstText)
{
    frmReceive* w = arrive(display(QStringLiteral("ｶﾞｲﾄﾞ 案内")));
    ASSERT_NE(w, nullptr);
    const QString first = w->Text();
    ASSERT_EQ(w->RestoreText, first);
    // The conversions build on each other's results, so going back has to skip all three steps and
    // not just undo the last.
    w->mnuToolSJisToJis->trigger();
    w->mnuToolJisToEuc->trigger();
    w->mnuToolBase64ToSJis->trigger();
    // Makes sure there is a change to take back; otherwise the restore would prove nothing.
    ASSERT_NE(w->Text(), first);
    w->mnuToolBack->trigger();
    EXPECT_EQ(w->Text(), first);

    // RestoreText survives a clear, so the first text returns from an empty window too.
    w->mnuFileClear_Click();
    w->mnuToolBack->trigger();
    EXPECT_EQ(w->Text(), first);

    // A blank first text leaves the text as it is.
    w->RestoreText = QStringLiteral("   ");
    w->mnuToolEucToJis->trigger();
    const QString converted = w->Text();
    w->mnuToolBack->trigger();
    EXPECT_EQ(w->Text(), converted);
}

// ---------------------------------------------------------------- screenshots

// The window with its Tools menu and the 解読 submenu open, composed from the three top-level windows
// (the offscreen desktop grabs one window at a time).
TEST_F(ReceiveTextTest, ScreenshotOfTheToolsMenu)
{
    frmReceive* w = arrive(display(QStringLiteral("会議の資料を送ります。")));
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    w->menuBar()->setActiveAction(w->mnuToolMenu->menuAction());
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->mnuToolMenu->isVisible());
    // The rectangle is in the menu's own coordinates. Mapping its top right corner to the screen
    // makes the submenu open beside its item.
    const QRect item = w->mnuToolMenu->actionGeometry(w->mnuToolConvert->menuAction());
    w->mnuToolMenu->setActiveAction(w->mnuToolConvert->menuAction());
    w->mnuToolConvert->popup(w->mnuToolMenu->mapToGlobal(item.topRight()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->mnuToolConvert->isVisible());

    const QList<QWidget*> parts{w, w->mnuToolMenu, w->mnuToolConvert};
    QRect area;
    // Starts from an empty rectangle, so after the loop the area just encloses the three windows.
    for (QWidget* part : parts)
        area |= part->frameGeometry();
    QImage shot(area.size(), QImage::Format_RGB32);
    shot.fill(Qt::darkGray);
    QPainter painter(&shot);
    // Positions are shifted by the area's corner: with the area at (100, 50), a menu at (140, 90)
    // is drawn at (40, 40). The order matters where windows overlap, as the submenu must lie on
    // top.
    for (QWidget* part : parts)
        painter.drawPixmap(part->frameGeometry().topLeft() - area.topLeft(), part->grab());
    // Painting has to end before the image is saved.
    painter.end();
    EXPECT_TRUE(shot.save(artifactsFolder() + QStringLiteral("/receive-tools-menu.png")));
    w->mnuToolConvert->close();
    w->mnuToolMenu->close();
}

TEST_F(ReceiveTextTest, ScreenshotAfterJisToShiftJis)
{
    const QString body = QStringLiteral("会議の資料を送ります。");
    // Builds the bytes of a JIS message from readable text. Decoding them with the ANSI codec
    // below gives the unreadable text that the window shows before conversion.
    const std::optional<QByteArray> jis = iconvBytes("UTF-8", "ISO-2022-JP", body.toUtf8());
    ASSERT_TRUE(jis);
    frmReceive* w = arrive(display(AnsiCodec::decode(*jis)));
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(artifactsFolder() + QStringLiteral("/receive-before-jis.png")));
    w->mnuToolJisToSJis->trigger();
    // A full round trip: the text written in UTF-8 comes back unchanged after passing through JIS.
    EXPECT_EQ(w->Text(), display(body));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(artifactsFolder() + QStringLiteral("/receive-jis-to-shiftjis.png")));
}
