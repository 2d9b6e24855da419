/*
 * Opens received-message windows through the fixture's arrive(), works their buttons, menus and
 * mouse handlers, and checks the window, the main window and the shared TalveskB state such as
 * ReceiveSlots and LastSender. A window takes its lock and its font when it is filled, so
 * PasswordUsed and the Font settings are set before arrive(). Message boxes are answered by values
 * queued before the command that asks, and the font dialog by a queued font. Closed windows are
 * deleted later, so a test calls flushDeletes() before it expects a QPointer to be null.
 */
#include "ReceiveFixture.h"

#include "core/ImageList.h"
#include "mainwindow/ReceivedPane.h"
#include "mainwindow/TabStrip.h"
#include "messaging/UserListColumns.h"
#include "messaging/UserRows.h"
#include "platform/MsgBox.h"
#include "platform/Timer.h"
#include "platform/Twips.h"
#include "platform/WindowPlacement.h"
#include "support/UserListView.h"
#include "support/MainControls.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace TalveskB;

namespace {

// Writes each entry as object name and text, with "-" for a separator, so one comparison covers
// order, names and captions. A submenu shows as a single entry, and its own items need a second
// call.
QStringList menuItems(const QMenu* menu)
{
    QStringList items;
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QStringLiteral("=") + a->text());
    return items;
}

// The key must be the object name of an action in the toolbar; findChild gives null for any other.
QAction* button(const frmReceive* w, const char* key)
{
    return w->tolBar->findChild<QAction*>(QLatin1String(key));
}

// A row of the main window's user list.
void addUserRow(frmServer* main, const QString& name, bool ticked)
{
    UserRow row;
    row.ComputerName = name;
    main->Users().Append(row);
    // Append puts the row last, so its index is known only after the append.
    main->Users().SetTicked(main->Users().Count() - 1, ticked);
}

} // namespace

TEST_F(ReceiveTest, ControlsMenusAndToolbar)
{
    frmReceive* w = arrive(display());
    ASSERT_NE(w, nullptr);
    for (const char* name : {"tolBar", "StatusBar1", "picFrame", "txtReceive", "lvwAddFile", "PicLine",
                             "cmdSend", "cmdEnd", "PicDummy", "picLargeDummy"})
        EXPECT_NE(w->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    // Looked up as QObject because the search is not limited to widgets, unlike the list above.
    for (const char* name : {"CommonDialog1", "ImgList", "imgToolBar", "ImgListDummy", "ImgListLargeDummy"})
        EXPECT_NE(w->findChild<QObject*>(QLatin1String(name)), nullptr) << name;
    for (const char* key : {"Closed", "Leaf", "Archive"})
        EXPECT_TRUE(w->ImgList->contains(QLatin1String(key))) << key;
    EXPECT_EQ(w->cmdSend->text(), QStringLiteral("返信(&S)"));
    EXPECT_EQ(w->cmdEnd->text(), QStringLiteral("閉じる(&E)"));
    // Enter closes the window through this default button; EnterClicksTheDefaultButton relies on
    // it.
    EXPECT_TRUE(w->cmdEnd->isDefault());
    EXPECT_TRUE(w->txtReceive->isReadOnly());
    EXPECT_TRUE(w->windowFlags() & Qt::Tool);
    // The title bar offers no close button, yet the desktop can still send a close, which
    // AWindowClosedByTheDesktopRunsTheCloseCommand covers.
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);

    EXPECT_EQ(
        menuItems(w->mnuFileMenu),
        (QStringList{"mnuFileOpen=開く(&O)", "mnuFileMove=移動(&M)", "mnuFileDelete=削除(&D)", "-",
                     "mnuFileSend=返信(&S)...", "mnuFileClear=受信ﾒｯｾｰｼﾞｸﾘｱ(&L)",
                     "mnuFileAllRecv=受信ﾌｧｲﾙ一覧(&I)...", "mnuFileCopy=受信ﾒｯｾｰｼﾞをｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ(&C)",
                     "-", "mnuFilePrint=印刷(&P)", "-", "mnuFileEnd=閉じる(&E)"}));
    EXPECT_EQ(menuItems(w->mnuOptionMenu), (QStringList{"mnuOptionFont=ﾌｫﾝﾄ(&F)..."}));
    EXPECT_EQ(menuItems(w->mnuToolMenu),
              (QStringList{"mnuToolBack=元に戻す(&M)", "mnuToolConvert=解読(&K)..."}));
    EXPECT_EQ(menuItems(w->mnuToolConvert),
              (QStringList{"mnuToolJisToSJis=JISからShiftJISに(&J)", "mnuToolJisToEuc=JISからEUCに(&C)", "-",
                           "mnuToolSJisToJis=ShiftJISからJISに(&H)", "mnuToolSJisToEuc=ShiftJISからEUCに(&I)",
                           "-", "mnuToolEucToJis=EUCからJISに(&S)", "mnuToolEucToSJis=EUCからShiftJISに(&U)",
                           "-", "mnuToolBase64ToSJis=BASE64からShiftJISに(&B)"}));
    EXPECT_EQ(menuItems(w->mnuPopUpMenu),
              (QStringList{"mnuPopUpOpen=開く(&O)", "mnuPopUpMove=移動(&M)", "mnuPopUpDelete=削除(&D)"}));
    // Only visible titles are collected: mnuPopUpMenu has its items but no title in the bar.
    QStringList bar;
    for (QAction* a : w->menuBar()->actions())
        if (a->isVisible())
            bar << a->text();
    EXPECT_EQ(bar, (QStringList{"ﾌｧｲﾙ(&F)", "ｵﾌﾟｼｮﾝ(&O)", "ﾂｰﾙ(&T)"}));

    QStringList tools;
    for (QAction* a : w->tolBar->actions())
        tools << (a->isSeparator() ? QStringLiteral("-")
                                   : a->objectName() + QStringLiteral("=") + a->toolTip());
    EXPECT_EQ(tools, (QStringList{"-", "Exit=閉じる", "-", "Clear=受信ﾒｯｾｰｼﾞをｸﾘｱする", "Reverce=返信",
                                  "Copy=ｺﾋﾟｰ", "-", "Print=印刷", "-", "Font=ﾌｫﾝﾄ", "-", "File=添付ﾌｧｲﾙ一覧",
                                  "Password=ﾊﾟｽﾜｰﾄﾞ"}));
    for (QAction* a : w->tolBar->actions()) {
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << qPrintable(a->objectName());
        }
    }
    EXPECT_TRUE(w->tolBar->property("flat").toBool());
}

// Qt's pixmap cache keeps the name of every picture it has held, made from the cache keys of the icon
// or palette it was drawn with. A window that draws its own pictures or carries a palette of its own
// leaves memory behind each time it is shown and closed; every window must share them instead.
TEST_F(ReceiveTest, WindowsShareTheirPicturesAndTextBoxPalette)
{
    frmReceive* first = arrive(display());
    ASSERT_NE(first, nullptr);
    const QPalette white = first->txtReceive->palette();
    // Both groups are checked, since the text must stay black on white when the window loses the
    // focus as well.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(white.color(group, QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(white.color(group, QPalette::Text), QColor(Qt::black));
    }
    // Copies of one QIcon or QPalette share a cache key, while one built anew gets its own even if
    // it looks the same. Equal keys therefore prove sharing and not just equal looks. The scroll
    // bars are listed because they take their palette from the text box.
    const auto keysOf = [](const frmReceive* w) {
        QStringList keys;
        for (QAction* a : w->tolBar->actions())
            if (!a->isSeparator())
                keys << a->objectName() + u'=' + QString::number(a->icon().cacheKey());
        for (const char* key : {"Closed", "Leaf", "Archive"}) {
            const QIcon icon = w->ImgList->icon(QLatin1String(key));
            keys << QLatin1String(key) + u'=' + QString::number(icon.cacheKey());
        }
        const QList<const QWidget*> parts{w->txtReceive, w->txtReceive->verticalScrollBar(),
                                          w->txtReceive->horizontalScrollBar()};
        for (const QWidget* part : parts)
            keys << part->metaObject()->className() + u'=' + QString::number(part->palette().cacheKey());
        return keys.join(u' ').toStdString();
    };
    // Kept as text, so a mismatch prints which picture or palette differs.
    const std::string firstKeys = keysOf(first);

    // A second window while the first is open, and a third after the first has gone.
    frmReceive* second = arrive(display());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(keysOf(second), firstKeys);
    // Closing a window with text asks about the pane, so an answer must be queued first.
    boxes.queue(MsgBox::vbCancel);
    first->cmdEnd_Click();
    // The first window must really be gone before the third opens; otherwise the third could share
    // with a living window and prove nothing about what outlives one.
    flushDeletes();
    frmReceive* third = arrive(display());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(keysOf(third), firstKeys);
}

TEST_F(ReceiveTest, CloseAsksWhetherToClearTheReceivedPane)
{
    // Either answer closes the window. OK also empties the main window's received pane, Cancel
    // leaves "old" in it.
    const struct {
        int answer;
        QString pane;
    } cases[] = {{MsgBox::vbOK, QString()}, {MsgBox::vbCancel, QStringLiteral("old")}};
    for (const auto& c : cases) {
        Control<QPlainTextEdit>(main, "txtOutPut")->setPlainText(QStringLiteral("old"));
        main->setWindowTitle(QStringLiteral("ﾒｯｾｰｼﾞを受信しています"));
        Control<TabStrip>(main, "tabStrip")->Select(2);
        // Everything that announces an arrival is switched on, so each check below sees a change
        // made by closing.
        MessageWaiting = BlinkOn = true;
        ReceiveOpening = true;
        frmReceive* w = arrive(display());
        ASSERT_NE(w, nullptr);
        QPointer<frmReceive> alive(w);
        // The boxes of both rounds pile up in one list, so the count is taken relative to this.
        const int before = int(boxes.boxes().size());
        boxes.queue(c.answer);
        w->cmdEnd->click();
        ASSERT_EQ(boxes.boxes().size(), before + 1);
        EXPECT_EQ(boxes.boxes().last().text, QStringLiteral("受信ﾒｯｾｰｼﾞをｸﾘｱしますか"));
        EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbOKCancel + MsgBox::vbInformation);
        EXPECT_EQ(boxes.boxes().last().title, QStringLiteral("たるべすく"));
        EXPECT_EQ(Control<QPlainTextEdit>(main, "txtOutPut")->toPlainText(), c.pane);
        // The slot is free, the arrival notice ends and the send page comes to the front.
        EXPECT_EQ(ReceiveSlots[0], QString());
        EXPECT_TRUE(ReceiveForms[0].isNull());
        EXPECT_FALSE(MessageWaiting);
        EXPECT_FALSE(BlinkOn);
        EXPECT_FALSE(ReceiveOpening);
        EXPECT_EQ(main->windowTitle(), QStringLiteral("たるべすく"));
        EXPECT_EQ(Control<TabStrip>(main, "tabStrip")->SelectedIndex(), 1);
        EXPECT_TRUE(Control<QFrame>(main, "fraFrame0")->isVisible());
        // The slot is freed at once, but the window object lives on until deferred deletions run.
        flushDeletes();
        EXPECT_TRUE(alive.isNull());
    }
}

// A text of blanks counts as empty: no question, and the pane keeps its text as it would after
// Cancel.
TEST_F(ReceiveTest, CloseAsksNothingForABlankText)
{
    Control<QPlainTextEdit>(main, "txtOutPut")->setPlainText(QStringLiteral("old"));
    frmReceive* w = arrive(QStringLiteral("   "));
    ASSERT_NE(w, nullptr);
    w->mnuFileEnd->trigger();
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(Control<QPlainTextEdit>(main, "txtOutPut")->toPlainText(), QStringLiteral("old"));
    EXPECT_EQ(ReceiveSlots[0], QString());
}

TEST_F(ReceiveTest, OnlySlotZeroStoresItsPlacement)
{
    frmReceive* w0 = arrive(display());
    frmReceive* w1 = arrive(display());
    ASSERT_TRUE(w0 && w1);
    // Twips, 1440 to the inch. The numbers are multiples of 15, the twips in one pixel at 96 dots
    // per inch, so at that resolution whole pixels lose nothing: 3000 is 200 pixels.
    WindowPlacement::SetOuterRectTwips(w1, QRect(3000, 3000, 8100, 5100));
    boxes.queue(MsgBox::vbCancel);
    w1->cmdEnd_Click();
    // Still the values from SetUp: closing the window in slot 1 stores nothing.
    EXPECT_EQ(QStringList({DialogLeft, DialogTop, DialogWidth, DialogHeight}),
              (QStringList{"1500", "1200", "7500", "4500"}));

    WindowPlacement::SetOuterRectTwips(w0, QRect(600, 450, 7800, 4800));
    w0->cmdSend_Click(); // answering stores it as closing does
    EXPECT_EQ(QStringList({DialogLeft, DialogTop, DialogWidth, DialogHeight}),
              (QStringList{"600", "450", "7800", "4800"}));
}

// The close event itself is refused and the close command runs later from the event loop. Straight
// after close() the window is alive and still holds its slot; the question comes with
// processEvents().
TEST_F(ReceiveTest, AWindowClosedByTheDesktopRunsTheCloseCommand)
{
    frmReceive* w = arrive(display());
    ASSERT_NE(w, nullptr);
    QPointer<frmReceive> alive(w);
    boxes.queue(MsgBox::vbCancel);
    w->close();
    EXPECT_FALSE(alive.isNull());
    EXPECT_EQ(ReceiveSlots[0], QStringLiteral("0"));
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("受信ﾒｯｾｰｼﾞをｸﾘｱしますか"));
    EXPECT_EQ(ReceiveSlots[0], QString());
    flushDeletes();
    EXPECT_TRUE(alive.isNull());

    // A locked window offers no close: the desktop's close is refused.
    PasswordUsed = QStringLiteral("1");
    frmReceive* locked = arrive(display());
    ASSERT_NE(locked, nullptr);
    locked->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(locked->isVisible());
    EXPECT_EQ(ReceiveSlots[0], QStringLiteral("0"));
    // Still the one box from the first window: a locked window neither closes nor asks.
    EXPECT_EQ(boxes.boxes().size(), 1);
}

TEST_F(ReceiveTest, EnterClicksTheDefaultButton)
{
    frmReceive* w = arrive(display());
    ASSERT_NE(w, nullptr);
    boxes.queue(MsgBox::vbCancel);
    // The key goes to the text box, not to the button, so the window has to hand it on to cmdEnd.
    QTest::keyClick(w->txtReceive, Qt::Key_Return);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("受信ﾒｯｾｰｼﾞをｸﾘｱしますか"));
    EXPECT_EQ(ReceiveSlots[0], QString());
}

TEST_F(ReceiveTest, ShutDownUnloadsWithoutFreeingStoringOrAsking)
{
    frmReceive* w0 = arrive(display());
    frmReceive* w1 = arrive(display());
    ASSERT_TRUE(w0 && w1);
    QPointer<frmReceive> a0(w0), a1(w1);
    // Moved away from the stored placement, so that storing it would show up as 600 in DialogLeft.
    WindowPlacement::SetOuterRectTwips(w0, QRect(600, 450, 7800, 4800));
    MessageWaiting = true;
    Control<TabStrip>(main, "tabStrip")->Select(2);
    // Shutting down takes a different path from the close command: both windows go without a
    // question, while the slots stay marked as taken, MessageWaiting stays on and the placement is
    // not stored. The send page still comes to the front.
    main->Shutdown();
    flushDeletes();
    EXPECT_TRUE(a0.isNull());
    EXPECT_TRUE(a1.isNull());
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(DialogLeft, QStringLiteral("1500"));
    EXPECT_EQ(ReceiveSlots, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QString()}));
    EXPECT_TRUE(MessageWaiting);
    EXPECT_EQ(Control<TabStrip>(main, "tabStrip")->SelectedIndex(), 1);
}

TEST_F(ReceiveTest, ReplyQuotesIntoTheSendTextAndTicksTheWindowsOwnSender)
{
    // With Quote on, the reply text carries "> " before the quoted lines.
    Quote = QStringLiteral("1");
    addUserRow(main, QStringLiteral("PC1"), false);
    addUserRow(main, QStringLiteral("PC2"), true);
    // Blanks and letter case around a name must not matter, so this row counts as PC1 too.
    addUserRow(main, QStringLiteral(" pc1 "), false);
    // The row that must lose its tick is also the selected one, so the test sees that the reply
    // moves both tick and selection.
    UserListRow(main, 1)->setSelected(true);
    frmReceive* older = arrive(display(), QStringLiteral(" "), QStringLiteral("PC1"));
    frmReceive* newer =
        arrive(display(QStringLiteral("from two")), QStringLiteral(" "), QStringLiteral("PC2"));
    ASSERT_TRUE(older && newer);
    // Points to the other window's sender: had the reply used LastSender, row 1 would be ticked
    // instead of rows 0 and 2.
    LastSender = QStringLiteral("PC2");
    MessageWaiting = BlinkOn = true;
    main->SetSendText(QStringLiteral("draft"));
    WindowPlacement::SetState(main, WindowPlacement::State::Minimized);

    older->cmdSend->click();
    // The draft is replaced, not extended. The next line pins the shape of the quote, which this
    // comparison alone would take from QuoteText itself.
    EXPECT_EQ(main->SendText(), QuoteText(display()));
    EXPECT_TRUE(main->SendText().startsWith(QStringLiteral("> 送信者　：")));
    EXPECT_EQ(WindowPlacement::GetState(main), WindowPlacement::State::Normal);
    const bool expected[] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        const ShownUserRow row = UserListRow(main, i);
        EXPECT_EQ(row->checkState(LstCol::ComputerName) == Qt::Checked, expected[i]) << i;
        EXPECT_EQ(row->isSelected(), expected[i]) << i;
    }
    EXPECT_EQ(ReceiveSlots[0], QString());
    EXPECT_EQ(ReceiveSlots[1], QStringLiteral("1"));
    EXPECT_FALSE(MessageWaiting);
    EXPECT_FALSE(BlinkOn);
    EXPECT_EQ(main->focusWidget(), Control<QPlainTextEdit>(main, "txtSendData"));
    EXPECT_EQ(Control<TabStrip>(main, "tabStrip")->SelectedIndex(), 1);
    // Replying closes the window without the question that closing asks.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(ReceiveTest, AWindowWithoutASenderTicksTheLastSender)
{
    addUserRow(main, QStringLiteral("PC1"), true);
    addUserRow(main, QStringLiteral("PC9"), false);
    frmReceive* w = arrive(display(), QStringLiteral(" "), QString());
    ASSERT_NE(w, nullptr);
    // Set after the window was filled: the name is read when the reply is made, not when the
    // message arrives.
    LastSender = QStringLiteral("pc9");
    w->mnuFileSend->trigger();
    EXPECT_EQ(UserListRow(main, 0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(UserListRow(main, 1)->checkState(0), Qt::Checked);

    // A sender given after the fill counts as well.
    frmReceive* later = arrive(display(), QStringLiteral(" "), QString());
    ASSERT_NE(later, nullptr);
    // LastSender still says pc9, so a tick on row 0 shows that the window's own sender goes first.
    SetReceivedMessageSender(later, QStringLiteral("PC1"));
    later->cmdSend_Click();
    EXPECT_EQ(UserListRow(main, 0)->checkState(0), Qt::Checked);
    EXPECT_EQ(UserListRow(main, 1)->checkState(0), Qt::Unchecked);
}

// The refusal comes before anything changes: the draft, the slot and the window all stay.
TEST_F(ReceiveTest, ReplyIsRefusedWhileLocked)
{
    PasswordUsed = QStringLiteral("1");
    main->SetSendText(QStringLiteral("draft"));
    frmReceive* w = arrive(display());
    ASSERT_NE(w, nullptr);
    w->mnuFileSend->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますので返信できません"));
    EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbCritical);
    EXPECT_EQ(main->SendText(), QStringLiteral("draft"));
    EXPECT_EQ(ReceiveSlots[0], QStringLiteral("0"));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ReceiveTest, ToolbarReplyNeedsTheOwnDropFolder)
{
    // A folder name of blanks counts as none.
    UserEntries[0].AddFolderName = QStringLiteral("  ");
    frmReceive* w = arrive(display());
    ASSERT_NE(w, nullptr);
    button(w, "Reverce")->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("添付ﾌｧｲﾙ受信用ﾌｫﾙﾀﾞが指定されていません"));
    EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbExclamation);
    EXPECT_EQ(ReceiveSlots[0], QStringLiteral("0"));
    // The reply button does not ask for the folder.
    w->cmdSend->click();
    EXPECT_EQ(ReceiveSlots[0], QString());
    // The count stays at 1: this reply added no box, neither about the folder nor about clearing
    // the pane.
    EXPECT_EQ(boxes.boxes().size(), 1);

    UserEntries[0].AddFolderName = dropFolder;
    frmReceive* again = arrive(display());
    ASSERT_NE(again, nullptr);
    button(again, "Reverce")->trigger();
    EXPECT_EQ(ReceiveSlots[0], QString());
}

TEST_F(ReceiveTest, UnlockShowsThisWindowAndTheMainPaneOnly)
{
    PasswordUsed = QStringLiteral("1");
    frmReceive* w0 = arrive(display());
    frmReceive* w1 = arrive(display());
    ASSERT_TRUE(w0 && w1);
    // The main window's pane has a lock of its own beside those of the two windows, and unlocking
    // one window is expected to open the pane too.
    LockReceivedPane();
    ASSERT_TRUE(ReceivedPaneLocked());

    int asked = 0;
    bool answer = false;
    frmReceive::hooks().askPassword = [&](QWidget* parent) {
        ++asked;
        EXPECT_EQ(parent, w0);
        EXPECT_TRUE(DialogOk);
        DialogOk = answer;
        return answer;
    };
    button(w0, "Password")->trigger();
    EXPECT_EQ(asked, 1);
    // A refused prompt changes nothing, neither this window nor the pane.
    EXPECT_TRUE(w0->Locked());
    EXPECT_TRUE(ReceivedPaneLocked());

    // PasswordUsed switched off meanwhile: the hidden text can still be unlocked.
    PasswordUsed = QStringLiteral("0");
    answer = true;
    button(w0, "Password")->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(w0->Locked());
    EXPECT_FALSE(button(w0, "Password")->isEnabled());
    for (const char* key : {"Copy", "Exit"})
        EXPECT_TRUE(button(w0, key)->isEnabled()) << key;
    EXPECT_TRUE(w0->mnuFileCopy->isEnabled());
    EXPECT_TRUE(w0->mnuFileEnd->isEnabled());
    EXPECT_TRUE(w0->cmdSend->isEnabled());
    EXPECT_TRUE(w0->cmdEnd->isEnabled());
    EXPECT_FALSE(ReceivedPaneLocked());
    // The other window keeps its lock and must be unlocked on its own.
    EXPECT_TRUE(w1->Locked());
    EXPECT_FALSE(w1->cmdEnd->isEnabled());

    // An unlocked window asks nothing.
    w0->Unlock();
    EXPECT_EQ(asked, 2);
}

TEST_F(ReceiveTest, AWindowUnloadedWhileThePromptIsOpenIsLeftAlone)
{
    PasswordUsed = QStringLiteral("1");
    frmReceive* w = arrive(display());
    ASSERT_NE(w, nullptr);
    QPointer<frmReceive> alive(w);
    frmReceive::hooks().askPassword = [&](QWidget*) {
        // Deletes the window while its own Unlock() is still running. The hook then reports
        // success, the answer that would go on to show the text, so Unlock() has to find out that
        // its window is gone before it touches a member.
        main->Shutdown();
        flushDeletes();
        return true;
    };
    w->Unlock();
    EXPECT_TRUE(alive.isNull());
}

TEST_F(ReceiveTest, FontCommandStoresTheDialogsFontWithOneStyle)
{
    // Style 3 is underline and 2 is italic, as the checks below show. The fraction in the size
    // matters: the preset handed to the dialog is cut to whole points.
    FontSize = QStringLiteral("10.5");
    FontStyle = QStringLiteral("3");
    FontName = QStringLiteral("ＭＳ ゴシック");
    frmReceive* w = arrive(display());
    frmReceive* other = arrive(display());
    ASSERT_TRUE(w && other);
    QFont chosen(QStringLiteral("ＭＳ Ｐ明朝"));
    chosen.setPointSizeF(10.5);
    // Bold and italic together cannot be stored, since FontStyle holds one style: italic wins here
    // and bold is lost.
    chosen.setBold(true);
    chosen.setItalic(true);
    dialogs.queueFont(chosen);
    button(w, "Font")->trigger();
    ASSERT_EQ(dialogs.fontRequests.size(), 1);
    const QFont preset = dialogs.fontRequests[0].font;
    // 10.5 is cut to 10 for the dialog, while the stored size becomes what the dialog gives back,
    // here 10.5 again.
    EXPECT_EQ(preset.pointSize(), 10);
    EXPECT_EQ(preset.family(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_TRUE(preset.underline());
    EXPECT_FALSE(preset.bold());
    EXPECT_EQ(FontSize, QStringLiteral("10.5"));
    EXPECT_EQ(FontName, QStringLiteral("ＭＳ Ｐ明朝"));
    EXPECT_EQ(FontStyle, QStringLiteral("2"));
    const QFont f = w->txtReceive->font();
    EXPECT_EQ(f.family(), QStringLiteral("ＭＳ Ｐ明朝"));
    EXPECT_DOUBLE_EQ(f.pointSizeF(), 10.5);
    EXPECT_TRUE(f.italic());
    EXPECT_FALSE(f.bold());
    EXPECT_FALSE(f.underline());
    // Other open windows keep their font; the next one takes the new font.
    EXPECT_TRUE(other->txtReceive->font().underline());
    frmReceive* next = arrive(display());
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->txtReceive->font().italic());

    // Cancel hands the preset back: the fraction is gone.
    w->mnuOptionFont->trigger(); // nothing queued: the fake cancels
    EXPECT_EQ(FontSize, QStringLiteral("10"));
    // The preset was built with the stored italic, so cancelling keeps the style.
    EXPECT_EQ(FontStyle, QStringLiteral("2"));
}

TEST_F(ReceiveTest, FontCommandIsRefusedWhileLocked)
{
    PasswordUsed = QStringLiteral("1");
    frmReceive* w = arrive(display());
    ASSERT_NE(w, nullptr);
    w->mnuOptionFont->trigger();
    // The refusal comes before the dialog, which is never opened.
    EXPECT_TRUE(dialogs.fontRequests.isEmpty());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますのでﾌｫﾝﾄの変更はできません"));
    EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbCritical);
    EXPECT_EQ(FontStyle, QStringLiteral("0"));
}

TEST_F(ReceiveTest, LayoutKeepsAMinimumSizeAndTheSplitterMovesThePane)
{
    frmReceive* w = arrive(display(), QStringLiteral("a.txt"));
    ASSERT_NE(w, nullptr);
    // Smaller than the window allows: the outer size comes back as 6570 by 1935 twips.
    WindowPlacement::SetOuterSizeTwips(w, 3000, 900);
    // The layout follows the resize through events, so they must run before the sizes are read.
    QCoreApplication::processEvents();
    const QRect r = WindowPlacement::OuterRectTwips(w);
    EXPECT_EQ(r.width(), 6570);
    EXPECT_EQ(r.height(), 1935);

    WindowPlacement::SetOuterSizeTwips(w, 9000, 6000);
    QCoreApplication::processEvents();
    const int lineWidth = Twips::fromPixelsX(w->PicLine->width());
    const int textWidth = w->txtReceive->width();
    // The position is in twips, and the text width comes out 30 less than it: 1030 asks for 1000,
    // which is refused, and 3030 for 3000, which is taken.
    w->PicLine_MouseMove(Qt::LeftButton, 1030); // the text would get 1000 twips: nothing moves
    EXPECT_EQ(w->txtReceive->width(), textWidth);
    EXPECT_EQ(RecvAddFileWidth, 1215);
    // The same position moves nothing unless the left button is held.
    w->PicLine_MouseMove(Qt::NoButton, 3030);
    EXPECT_EQ(w->txtReceive->width(), textWidth);
    w->PicLine_MouseMove(Qt::LeftButton, 3030);
    EXPECT_EQ(w->txtReceive->width(), Twips::toPixelsX(3000));
    // The line's width is shared by the text, 60 twips for the splitter and the attachment pane.
    // With a line of 8880 twips, for example, the pane would get 8880 - 3000 - 60 = 5820.
    EXPECT_EQ(RecvAddFileWidth, lineWidth - 3000 - 60);
    // A later window takes the width the splitter left, as does this one at its next layout.
    WindowPlacement::SetOuterSizeTwips(w, 9300, 6000);
    QCoreApplication::processEvents();
    // The pane keeps its stored width when the window grows, so the text takes up the difference.
    EXPECT_EQ(w->lvwAddFile->width(), Twips::toPixelsX(RecvAddFileWidth));
}

TEST_F(ReceiveTest, Screenshot)
{
    // Three kinds of attachment go into the picture: a file, a folder, and plan.lzh, a name for
    // which nothing is created in the drop folder.
    ASSERT_TRUE(writeFileBytes(dropFolder + QStringLiteral("report.txt"), "r"));
    ASSERT_TRUE(QDir().mkpath(dropFolder + QStringLiteral("photos")));
    frmReceive* w = arrive(display(QStringLiteral("会議の資料を送ります。\r\nよろしくお願いします。")),
                           QStringLiteral("report.txt,photos,plan.lzh"));
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    const QString path = artifactsFolder() + QStringLiteral("/receive.png");
    // The picture is only written for someone to look at; the test fails if it cannot be saved and
    // compares no pixels.
    ASSERT_TRUE(w->grab().save(path));
}
