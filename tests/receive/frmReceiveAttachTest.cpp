// The attachments of a received message: open, move, delete and the Delete keys in the pane, the popup,
// and the received-files command with the window it opens from here and from the main window.
#include "ReceiveFixture.h"

#include "archive/PackFileView.h"
#include "archive/frmFileOverWrite.h"
#include "archive/frmPackFileView.h"
#include "core/PathHelpers.h"
#include "core/ShellFileOps.h"
#include "platform/Twips.h"
#include "support/FakeShell.h"
#include "support/MainControls.h"
#include "support/ScopedDesktop.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace TalveskB;

namespace {

// Adds to the receive fixture a fake desktop, a recorded shell and a drop folder with three files
// and one subfolder. Tests drive the real window and then compare its rows with the disk, the
// launches and the message boxes.
class ReceiveAttachTest : public ReceiveTest {
protected:
    void SetUp() override
    {
        ReceiveTest::SetUp();
        // Files and folders get different programs, so a test can tell from the launched program
        // which kind of item was opened.
        desktop.addApplication("editor.desktop", "fake-editor %F");
        desktop.addApplication("fm.desktop", "fake-fm %U");
        desktop.setDefault("text/plain", "editor.desktop");
        desktop.setDefault("inode/directory", "fm.desktop");
        // Each file holds its own name as content. A test can then see from the bytes in the
        // target whether a file was moved there or an older one was left alone.
        for (const char* f : {"a.txt", "b.txt", "c.txt"})
            ASSERT_TRUE(writeFileBytes(dropFolder + QLatin1String(f), f));
        ASSERT_TRUE(QDir().mkpath(dropFolder + "photos"));
        // The drop folder's path ends with its separator and this one does not, which is why later
        // lines add a slash here only.
        target = folder.dataHome() + "/target";
        ASSERT_TRUE(QDir().mkpath(target));
    }
    void TearDown() override
    {
        // The received-files window has to go before the base fixture takes down what it set up; a
        // test that fails early may have left it open.
        UnloadPackFileView();
        ReceiveTest::TearDown();
    }
    // The rows show full paths when a drop folder is set and bare names when it is blank, so the
    // expected lists differ between tests.
    static QStringList rows(const frmReceive* w)
    {
        QStringList texts;
        for (int i = 0; i < w->lvwAddFile->topLevelItemCount(); ++i)
            texts.append(w->lvwAddFile->topLevelItem(i)->text(0));
        return texts;
    }
    static void select(frmReceive* w, const QStringList& names)
    {
        w->lvwAddFile->clearSelection();
        for (int i = 0; i < w->lvwAddFile->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = w->lvwAddFile->topLevelItem(i);
            // Compares only the last part of the path, so tests can name files the same way
            // whether or not the rows carry a folder.
            row->setSelected(names.contains(GetFileName(row->text(0))));
        }
    }
    frmReceive* withAttachments(const QString& field = "a.txt,b.txt,c.txt")
    {
        frmReceive* w = arrive(display(), field);
        // ASSERT cannot be used in a function that returns a value. The failure is recorded here,
        // and callers must still check the pointer before using it.
        EXPECT_NE(w, nullptr);
        return w;
    }

    ScopedDesktop desktop;
    FakeShell shell;
    QString target;
};

} // namespace

TEST_F(ReceiveAttachTest, OpenAFileAFolderAndNothingElse)
{
    ASSERT_TRUE(writeFileBytes(folder.dataHome() + "/outside/secret.txt", "s"));
    // The link itself lies in the drop folder, so comparing the path of the row would not be
    // enough to refuse it; its destination has to be looked at.
    ASSERT_TRUE(QFile::link(folder.dataHome() + "/outside/secret.txt", dropFolder + "link.txt"));
    // gone.txt is listed in the message but was not written to the drop folder, which gives a row
    // without a file behind it.
    frmReceive* w = withAttachments("a.txt,photos,gone.txt,link.txt");
    ASSERT_NE(w, nullptr);
    select(w, {"a.txt"});
    w->mnuFileOpen->trigger();
    ASSERT_EQ(shell.launches().size(), 1);
    EXPECT_EQ(shell.launches()[0].program, "fake-editor");
    EXPECT_EQ(shell.launches()[0].arguments, QStringList{dropFolder + "a.txt"});
    select(w, {"photos"});
    // The signal is sent by hand with the selected row, which avoids depending on where the row is
    // drawn.
    emit w->lvwAddFile->itemDoubleClicked(w->lvwAddFile->selectedItems()[0], 0);
    ASSERT_EQ(shell.launches().size(), 2);
    EXPECT_EQ(shell.launches()[1].program, "fake-fm");
    select(w, {"gone.txt"});
    w->mnuPopUpOpen->trigger();
    EXPECT_EQ(shell.launches().size(), 2) << "a vanished file opens nothing";
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "and says nothing";
    select(w, {"link.txt"});
    w->mnuFileOpen_Click();
    EXPECT_EQ(shell.launches().size(), 2);
    // A link out of the folder is refused with a message, unlike the vanished file, which was
    // passed over in silence.
    EXPECT_EQ(boxes.lastText(), "ﾌｫﾙﾀﾞの外を指すﾘﾝｸは開けません\r\nﾌｧｲﾙ名 = " + dropFolder + "link.txt");
    // Nothing selected: nothing at all.
    w->lvwAddFile->clearSelection();
    w->mnuFileOpen_Click();
    EXPECT_EQ(shell.launches().size(), 2);
    EXPECT_EQ(boxes.boxes().size(), 1);
}

// Rows made without a drop folder are bare names: Open and the Delete key refuse them with a word; Move,
// Delete and Received files refuse the blank folder itself.
TEST_F(ReceiveAttachTest, ABlankDropFolderRefusesEveryCommand)
{
    // Two blanks rather than an empty string: a folder name made of spaces has to count as not
    // set.
    UserEntries[0].AddFolderName = "  ";
    frmReceive* w = withAttachments("a.txt");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rows(w), QStringList{"a.txt"});
    w->lvwAddFile->selectAll();
    w->mnuFileOpen_Click();
    EXPECT_EQ(boxes.lastText(), "一覧のﾌｫﾙﾀﾞにないﾌｧｲﾙは扱えません\r\nﾌｧｲﾙ名 = a.txt");
    QTest::keyClick(w->lvwAddFile, Qt::Key_Delete);
    EXPECT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.lastText(), "一覧のﾌｫﾙﾀﾞにないﾌｧｲﾙは扱えません\r\nﾌｧｲﾙ名 = a.txt");
    // These three commands work on the folder as a whole, so they give the same message and do not
    // mention the selected row.
    for (QAction* a : {w->mnuFileMove, w->mnuFileDelete, w->mnuFileAllRecv}) {
        a->trigger();
        EXPECT_EQ(boxes.lastText(), "添付ﾌｧｲﾙ受信用ﾌｫﾙﾀﾞが指定されていません")
            << a->objectName().toStdString();
        EXPECT_EQ(boxes.boxes().back().style, MsgBox::vbExclamation);
    }
    // Each refusal must come before any effect: no program started, no question asked, no folder
    // requested and the file still in place.
    EXPECT_TRUE(shell.launches().isEmpty());
    EXPECT_TRUE(shell.questions().isEmpty());
    EXPECT_TRUE(dialogs.folderRequests.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dropFolder + "a.txt"));
    EXPECT_EQ(Existing<frmPackFileView>(), nullptr);
}

// The window acts in the folder its rows were made from, whatever the setting says afterwards.
TEST_F(ReceiveAttachTest, MoveTakesAwayOnlyTheRowsMoved)
{
    // Only b.txt exists in the target already, so the overwrite question arises for one of the two
    // selected files.
    ASSERT_TRUE(writeFileBytes(target + "/b.txt", "old b"));
    frmReceive* w = withAttachments();
    ASSERT_NE(w, nullptr);
    // Changed after the rows were made. If the move read the setting again, it would look for the
    // files in a folder where they are not.
    UserEntries[0].AddFolderName = folder.dataHome() + "/elsewhere/";
    select(w, {"a.txt", "b.txt"});
    dialogs.queueFolder(target);
    // Clears the static hook when the test ends, also when an ASSERT returns early; otherwise it
    // would answer questions in later tests.
    const ScopedHook question([] { frmFileOverWrite::shownHook() = {}; });
    frmFileOverWrite::shownHook() = [](frmFileOverWrite* q) { q->Command3->click(); }; // skip b.txt
    w->mnuPopUpMove->trigger();
    EXPECT_EQ(rows(w), QStringList({dropFolder + "b.txt", dropFolder + "c.txt"})) << "the skipped row stays";
    EXPECT_EQ(readFileBytes(target + "/a.txt"), "a.txt");
    EXPECT_EQ(readFileBytes(target + "/b.txt"), "old b");
    // After the moved row is gone the first remaining row becomes current, so the keyboard still
    // has a place to act from.
    EXPECT_EQ(w->lvwAddFile->currentItem(), w->lvwAddFile->topLevelItem(0));
    EXPECT_EQ(RecvAddFileWidth, frmReceive::AttachedPaneWidth);

    // A cancelled folder choice changes nothing; moving the rest empties and collapses the pane.
    w->lvwAddFile->selectAll();
    // No folder is queued this time, which the fake dialog reports as a cancelled choice.
    w->mnuFileMove_Click();
    EXPECT_EQ(rows(w).size(), 2);
    dialogs.queueFolder(target);
    // The other button overwrites: b.txt in the target changes from "old b" to the dropped file's
    // content.
    frmFileOverWrite::shownHook() = [](frmFileOverWrite* q) { q->Command1->click(); };
    w->mnuFileMove_Click();
    EXPECT_TRUE(rows(w).isEmpty());
    EXPECT_EQ(readFileBytes(target + "/b.txt"), "b.txt");
    EXPECT_EQ(RecvAddFileWidth, frmReceive::CollapsedPaneWidth);
    // The stored width is in twips and the widget's in pixels, so the constant has to be converted
    // before the two can be compared.
    EXPECT_EQ(w->lvwAddFile->width(), Twips::toPixelsX(frmReceive::CollapsedPaneWidth));
    EXPECT_TRUE(w->mnuFileMove->isEnabled()) << "the items stay enabled";
}

TEST_F(ReceiveAttachTest, DeleteCollapsesThePaneOnlyThroughTheMenu)
{
    const QString trash = folder.dataHome() + "/Trash/files/";
    frmReceive* w = withAttachments();
    ASSERT_NE(w, nullptr);
    // No at the shell's question: every row stays, row 1 selected.
    select(w, {"b.txt"});
    // Only this one answer is No. The deletions further down queue nothing and go through.
    shell.queueAnswer(false);
    w->mnuFileDelete->trigger();
    EXPECT_EQ(rows(w).size(), 3);
    EXPECT_TRUE(w->lvwAddFile->topLevelItem(0)->isSelected());
    select(w, {"a.txt", "b.txt"});
    w->mnuPopUpDelete->trigger();
    EXPECT_EQ(rows(w), QStringList{dropFolder + "c.txt"});
    // The menu moves files to the trash, so they must turn up there and not merely vanish from the
    // pane.
    EXPECT_TRUE(QFileInfo::exists(trash + "a.txt"));
    EXPECT_TRUE(QFileInfo::exists(trash + "b.txt"));
    // The key empties the pane and leaves its width; Shift deletes for good; Ctrl and Alt do nothing.
    select(w, {"c.txt"});
    for (const Qt::KeyboardModifier m : {Qt::ControlModifier, Qt::AltModifier})
        QTest::keyClick(w->lvwAddFile, Qt::Key_Delete, m);
    EXPECT_EQ(rows(w).size(), 1);
    // Shift skips the trash, hence the checks that the file is in neither place and that the
    // question was the one for deleting for good.
    QTest::keyClick(w->lvwAddFile, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(rows(w).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dropFolder + "c.txt"));
    EXPECT_FALSE(QFileInfo::exists(trash + "c.txt"));
    EXPECT_EQ(shell.questions().back().question, FileOperations::Question::DeleteForGood);
    EXPECT_EQ(RecvAddFileWidth, frmReceive::AttachedPaneWidth);
    // The menu on the empty pane deletes nothing and collapses it.
    w->mnuFileDelete_Click();
    EXPECT_EQ(RecvAddFileWidth, frmReceive::CollapsedPaneWidth);
    // The three questions are the refused one, one for a.txt and b.txt together, and one for
    // c.txt. The menu on the empty pane added none.
    EXPECT_EQ(shell.questions().size(), 3);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.lastText().toStdString();
}

TEST_F(ReceiveAttachTest, TheRightButtonPopsUpTheMenu)
{
    frmReceive* w = withAttachments();
    ASSERT_NE(w, nullptr);
    // The left button comes first, to show that neither the flag nor the menu reacts to an
    // ordinary click.
    QTest::mouseClick(w->lvwAddFile->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(w->RightButtonDown);
    EXPECT_FALSE(w->mnuPopUpMenu->isVisible());
    QTest::mousePress(w->lvwAddFile->viewport(), Qt::RightButton, {}, QPoint(4, 4));
    // The press only sets the flag; the menu appears on the release. Both halves are therefore
    // sent separately.
    EXPECT_TRUE(w->RightButtonDown);
    QTest::mouseRelease(w->lvwAddFile->viewport(), Qt::RightButton, {}, QPoint(4, 4));
    EXPECT_TRUE(w->mnuPopUpMenu->isVisible());
    w->mnuPopUpMenu->hide();
}

// The received-files command refuses while this window's text is locked (the attachment commands work
// on), and opens the window from here and from the main window, where a shut-down closes it.
TEST_F(ReceiveAttachTest, ReceivedFilesFromBothOpenersAndTheShutDown)
{
    // Has to be set before the message arrives, because the window is to come up with its text
    // locked.
    PasswordUsed = "1";
    frmReceive* locked = withAttachments();
    ASSERT_NE(locked, nullptr);
    locked->tolBar->findChild<QAction*>("File")->trigger();
    EXPECT_EQ(boxes.lastText(), "ﾊﾟｽﾜｰﾄﾞにより保護されていますので受信一覧を参照できません");
    EXPECT_EQ(boxes.boxes().back().style, MsgBox::vbCritical);
    EXPECT_EQ(Existing<frmPackFileView>(), nullptr);
    select(locked, {"a.txt"});
    locked->mnuFileOpen_Click();
    EXPECT_EQ(shell.launches().size(), 1) << "Open works while locked";

    PasswordUsed = "0";
    frmReceive* w = withAttachments();
    ASSERT_NE(w, nullptr);
    w->mnuFileAllRecv->trigger();
    frmPackFileView* files = Existing<frmPackFileView>();
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(files->isVisible());
    EXPECT_EQ(files->LstView->topLevelItemCount(), 4);
    EXPECT_EQ(files->LstView->topLevelItem(0)->text(0), "photos");
    files->close();
    // Delivers the pending deletion of the closed window. Without it the next lookup could find
    // the old window instead of the one opened from the main window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    main->show();
    Control<QAction>(main, "mnuFileAllRecv")->trigger();
    files = Existing<frmPackFileView>();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->LstView->topLevelItemCount(), 4);
    WindowPlacement::SetOuterRectTwips(files, QRect(900, 600, 7000, 5000));
    // Read back because a size in twips need not be a whole number of pixels: at 15 twips a pixel,
    // 900 and 600 divide evenly but 7000 and 5000 do not. The saved size is compared with what the
    // window really has.
    const QRect placed = WindowPlacement::OuterRectTwips(files);
    main->Shutdown();
    EXPECT_EQ(Existing<frmPackFileView>(), nullptr);
    EXPECT_EQ(QStringList({PackFileViewLeft, PackFileViewTop, PackFileViewWidth, PackFileViewHeight}),
              QStringList({"900", "600", QString::number(placed.width()), QString::number(placed.height())}));
}

// Messages that arrive while the opening sequence lets events run take their windows as usual.
TEST_F(ReceiveAttachTest, AMessageArrivingDuringTheOpeningYields)
{
    frmReceive* w = withAttachments();
    ASSERT_NE(w, nullptr);
    // Guarded pointers turn null when a window is destroyed, so the checks below cannot touch a
    // message window that went away during the opening.
    QList<QPointer<frmReceive>> arrived;
    int yields = 0;
    {
        const ScopedHook during(SetYieldHook, [&] {
            // The count goes up before the message is made, so yields that happen while it arrives
            // count too and the nesting ends after three messages.
            if (++yields <= 3) // each of the sequence's first yields brings a message
                arrived.append(arrive(display("during the opening"), "c.txt"));
        });
        w->mnuFileAllRecv_Click();
    }
    // Confirms that the opening did let events run at least three times; otherwise the test would
    // pass without having tried anything.
    EXPECT_GE(yields, 3);
    ASSERT_EQ(arrived.size(), 3);
    for (const QPointer<frmReceive>& a : arrived) {
        ASSERT_FALSE(a.isNull());
        EXPECT_EQ(rows(a), QStringList{dropFolder + "c.txt"});
    }
    frmPackFileView* files = Existing<frmPackFileView>();
    ASSERT_NE(files, nullptr);
    // The files window must still list the whole drop folder, three files and one subfolder,
    // despite the messages that came in between.
    EXPECT_EQ(files->LstView->topLevelItemCount(), 4);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}
