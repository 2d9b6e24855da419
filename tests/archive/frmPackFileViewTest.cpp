// The received-files window: controls, layout and placement, the folder it keeps, its commands and keys,
// deletion into the trash, and the screenshots.
#include "ArchiveFixture.h"
#include "ReceivedFilesFixture.h"

#include "archive/ShowArchiveViews.h"
#include "archive/frmArchiveView.h"
#include "core/ImageList.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "platform/WindowPlacement.h"
#include "platform/Yield.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

using namespace TalveskB;
using WindowPlacement::State;

namespace {

// Flattens a menu to "name=text" entries with "-" for a separator, so that one comparison checks
// order, object names and captions together.
QStringList items(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out.append(a->isSeparator() ? QStringLiteral("-") : a->objectName() + u'=' + a->text());
    return out;
}

// Adds three files and a folder to the drop folder before any window opens. Lists show the folder
// first, so the untouched rows are sub, a.txt, b.txt and c.txt.
class PackFileViewTest : public ReceivedFilesTest {
protected:
    void SetUp() override
    {
        // The base set-up creates the drop folder and the path in drop, which the lines below
        // need.
        ReceivedFilesTest::SetUp();
        for (const char* f : {"a.txt", "b.txt", "c.txt"})
            file("drop", f);
        ASSERT_TRUE(QDir().mkpath(drop + "sub"));
    }
};

} // namespace

TEST_F(PackFileViewTest, ControlsMenusAndToolbar)
{
    frmPackFileView* w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "受信ﾌｧｲﾙ一覧");
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(items(w->MenuEndMnu),
              QStringList({"MenuOpen=開く(&O)", "MenuAllRecv=全ﾌｧｲﾙを移動(&A)", "MenuRecv=移動(&R)",
                           "MenuTrash=削除(&D)", "-", "MenuSelect=全選択・解除(&A)", "-",
                           "MenuDeComp=解凍(&C)", "-", "MenuEnd=閉じる(&E)"}));
    EXPECT_EQ(items(w->mnuPopUpMenu),
              QStringList({"mnuPopUpOpen=開く(&O)", "mnuPopUpAllRecv=全ﾌｧｲﾙを移動(&A)",
                           "mnuPopUpRecv=移動(&R)", "-", "mnuPopUpDeComp=解凍(&C)", "mnuPopUpTrash=削除(&D)",
                           "-", "mnuPopUpEnd=閉じる(&E)"}));
    QStringList bar;
    for (const QAction* a : w->menuBar()->actions())
        if (a->isVisible())
            bar.append(a->text());
    EXPECT_EQ(bar, QStringList{"ﾌｧｲﾙ(&F)"});
    QStringList tools;
    for (const QAction* a : w->Toolbar1->actions()) {
        tools.append(a->isSeparator() ? QStringLiteral("-") : a->objectName() + u'=' + a->toolTip());
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        }
    }
    EXPECT_EQ(tools, QStringList({"-", "Exit=閉じる", "-", "Open=開く", "AllRecv=全ﾌｧｲﾙ移動", "Recv=ﾌｧｲﾙ移動",
                                  "-", "DeComp=解凍", "-", "Trash=削除"}));
    EXPECT_TRUE(w->Toolbar1->property("flat").toBool());
    // The list also names pictures that no toolbar button above uses, such as Leaf and Closed.
    for (const char* key : {"Recv", "Trash", "DeComp", "Exit", "AllRecv", "Archive", "Closed", "Leaf",
                            "LhaDown", "Open", "Move", "AllMove"})
        EXPECT_FALSE(w->ImageList2->icon(QLatin1String(key)).isNull()) << key;
    const QTreeWidgetItem* header = w->LstView->headerItem();
    EXPECT_EQ(header->text(0), "ﾌｧｲﾙ名");
    EXPECT_EQ(header->text(1), "更新日時");
    EXPECT_EQ(header->text(2), "属性");
    EXPECT_EQ(header->textAlignment(2) & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(w->LstView->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(w->CmdSelect->toolTip(), "全選択/解除");
    // At 96 dpi the 135 twips are 9 pixels, since 15 twips make one pixel.
    EXPECT_EQ(w->CmdSelect->width(), Twips::toPixelsX(135));
    // The columns were fitted to their contents by the opening sequence.
    EXPECT_NE(w->LstView->columnWidth(0), Twips::toPixelsX(1800));
}

TEST_F(PackFileViewTest, PlacementLayoutAndTheLeastSize)
{
    // The opening reads these texts, so they must be set before openWindow.
    PackFileViewLeft = "1500";
    PackFileViewTop = "1200";
    PackFileViewWidth = "7500";
    PackFileViewHeight = "5250";
    frmPackFileView* w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WindowPlacement::OuterRectTwips(w), QRect(1500, 1200, 7500, 5250));
    const QWidget* client = w->centralWidget();
    EXPECT_EQ(w->CmdSelect->geometry(), QRect(0, 0, w->CmdSelect->width(), client->height()));
    // The list takes the whole client area to the right of the narrow select button, with no gap
    // or overlap.
    EXPECT_EQ(w->LstView->geometry(),
              QRect(w->CmdSelect->width(), 0, client->width() - w->CmdSelect->width(), client->height()));
    EXPECT_EQ(w->Toolbar1->height(), Twips::toPixelsY(420));

    // Made narrower and lower than 4000 twips inside: both snap back (to whole pixels).
    const QSize least(Twips::toPixelsX(4000), Twips::toPixelsY(4000));
    // Both sides are too small here. The next call asks for 6000 by 3500, where just the height is
    // raised, and the one after that for 6000 by 4500, which stays as it is.
    WindowPlacement::SetOuterSizeTwips(w, 3000, 2500);
    // The events must run before the size is read, so that a correction made in answer to the
    // resize has taken effect.
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowPlacement::OuterRect(w).size(), least);
    WindowPlacement::SetOuterSizeTwips(w, 6000, 3500);
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowPlacement::OuterRect(w).size(), QSize(Twips::toPixelsX(6000), least.height()));
    WindowPlacement::SetOuterSizeTwips(w, 6000, 4500);
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowPlacement::OuterRect(w).size(), QSize(Twips::toPixelsX(6000), Twips::toPixelsY(4500)));

    // Closing stores the placement; closing while minimized keeps what was stored before.
    const QRect stored = WindowPlacement::OuterRectTwips(w);
    w->MenuEnd_Click();
    EXPECT_EQ(Existing<frmPackFileView>(), nullptr);
    EXPECT_EQ(QStringList({PackFileViewLeft, PackFileViewTop, PackFileViewWidth, PackFileViewHeight}),
              QStringList({"1500", "1200", "6000", QString::number(stored.height())}));
    // The closed window is already out of reach of Existing but may still wait for its deletion.
    // Running that now makes the next opening build a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WindowPlacement::OuterRectTwips(w), stored) << "loaded afresh";
    // A position and size unlike the stored ones: had the minimized close written them, left would
    // read 300 and width 8000.
    WindowPlacement::SetOuterRectTwips(w, QRect(300, 300, 8000, 6000));
    WindowPlacement::SetState(w, State::Minimized);
    w->close();
    EXPECT_EQ(PackFileViewLeft, "1500");
    EXPECT_EQ(PackFileViewWidth, "6000");
    // A placement that is no number is not taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PackFileViewLeft = "x";
    w = openWindow();
    // Only the left value is broken. The check asks no more than that the window does not open at
    // the old corner.
    EXPECT_NE(WindowPlacement::OuterRectTwips(w).topLeft(), stored.topLeft());
}

TEST_F(PackFileViewTest, SelectAllOrNone)
{
    frmPackFileView* w = openWindow();
    ASSERT_NE(w, nullptr);
    // The opening sequence leaves one row selected, so the button starts from a partial selection.
    EXPECT_EQ(w->LstView->selectedItems().size(), 1);
    QTest::mouseClick(w->CmdSelect, Qt::LeftButton);
    EXPECT_EQ(w->LstView->selectedItems().size(), 4) << "some selected: all";
    // A widget can have the focus only in an active window, and a test display may not activate
    // windows, so an inactive window is accepted too.
    EXPECT_TRUE(w->LstView->hasFocus() || !w->isActiveWindow());
    w->MenuSelect->trigger();
    EXPECT_TRUE(w->LstView->selectedItems().isEmpty()) << "all selected: none";
    w->MenuSelect->trigger();
    EXPECT_EQ(w->LstView->selectedItems().size(), 4);
    // An empty list stays empty; Open, Decompress and the moves do nothing and ask nothing.
    for (const char* f : {"a.txt", "b.txt", "c.txt"})
        QFile::remove(drop + f);
    QDir(drop + "sub").removeRecursively();
    // The files were removed behind the window's back, and the list keeps its old rows until it is
    // read again.
    w->RefreshList();
    w->MenuSelect_Click();
    w->MenuOpen_Click();
    w->MenuDeComp_Click();
    w->MenuRecv_Click();
    // Moving everything from an empty list must return before the folder picker is opened; the
    // request count below checks that.
    w->MenuAllRecv_Click();
    EXPECT_EQ(w->LstView->topLevelItemCount(), 0);
    EXPECT_TRUE(dialogs.folderRequests.isEmpty());
    EXPECT_TRUE(shell.launches().isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Only the opening sequence reads the setting: the window's re-reads and commands stay in its folder.
TEST_F(PackFileViewTest, TheWindowKeepsTheFolderItListed)
{
    frmPackFileView* w = openWindow();
    ASSERT_NE(w, nullptr);
    const QString other = work.path() + "/other/";
    QDir().mkpath(other);
    writeFileBytes(other + "z.txt", "z");
    // Changed after the opening, so a command that read the setting again would work in the wrong
    // folder.
    UserEntries[0].AddFolderName = other;
    file("drop", "d.txt");
    // The file was made after the list was read, so no row matches and the selection ends up
    // empty.
    select(w->LstView, {"d.txt"});
    w->MenuTrash_Click(); // nothing selected matches yet: the list is read again all the same
    EXPECT_EQ(column(w->LstView), QStringList({"sub", "a.txt", "b.txt", "c.txt", "d.txt"}));
    select(w->LstView, {"a.txt"});
    // The picker is asked inside the command, so its answer has to be queued first.
    dialogs.queueFolder(target);
    w->MenuRecv_Click();
    EXPECT_EQ(readFileBytes(target + "/a.txt"), "x");
    EXPECT_EQ(column(w->LstView), QStringList({"sub", "b.txt", "c.txt", "d.txt"}));
    // Even a setting emptied meanwhile changes nothing for the open window.
    UserEntries[0].AddFolderName.clear();
    select(w->LstView, {"b.txt"});
    // The key deletes from the folder the window keeps, although the setting is empty now.
    QTest::keyClick(w->LstView, Qt::Key_Delete);
    EXPECT_FALSE(QFileInfo::exists(drop + "b.txt"));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.lastText().toStdString();
    // The next opening takes the setting anew.
    UserEntries[0].AddFolderName = other;
    // The open window is reused: w stays valid and lists the other folder afterwards.
    openWindow();
    EXPECT_EQ(column(w->LstView), QStringList{"z.txt"});
    EXPECT_EQ(w->ListedFolder(), other);
}

TEST_F(PackFileViewTest, ToolbarMovesSelectRowOneWhateverTheyDid)
{
    frmPackFileView* w = openWindow();
    ASSERT_NE(w, nullptr);
    select(w->LstView, {"c.txt"});
    // With no folder queued the picker is cancelled, so c.txt stays, but the selection still moves
    // from it to the first row.
    w->Toolbar1_ButtonClick("Recv"); // the folder choice is cancelled
    ASSERT_EQ(dialogs.folderRequests.size(), 1);
    EXPECT_EQ(w->LstView->currentItem(), w->LstView->topLevelItem(0));
    EXPECT_TRUE(w->LstView->topLevelItem(0)->isSelected());
    EXPECT_TRUE(QFileInfo::exists(drop + "c.txt"));

    // A blank folder refuses with the warning, and row 1 is selected all the same.
    w->SetListedFolder("  ");
    select(w->LstView, {"c.txt"});
    w->Toolbar1_ButtonClick("Recv");
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.lastText(), "添付ﾌｧｲﾙ受信用ﾌｫﾙﾀﾞが指定されていません");
    EXPECT_EQ(boxes.boxes()[0].style, MsgBox::vbOKOnly + MsgBox::vbExclamation);
    EXPECT_TRUE(w->LstView->topLevelItem(0)->isSelected());
    for (const char* key : {"AllRecv", "Trash"}) {
        w->Toolbar1_ButtonClick(QLatin1String(key));
        EXPECT_EQ(boxes.lastText(), "添付ﾌｧｲﾙ受信用ﾌｫﾙﾀﾞが指定されていません") << key;
    }
    // One warning each for Recv, AllRecv and Trash, and no folder picker for the blank folder.
    EXPECT_EQ(boxes.boxes().size(), 3);
    // Open never changes the selection.
    w->SetListedFolder(drop);
    select(w->LstView, {"c.txt"});
    w->Toolbar1_ButtonClick("Open");
    EXPECT_EQ(w->LstView->selectedItems().size(), 1);
    EXPECT_EQ(w->LstView->selectedItems()[0]->text(0), "c.txt");
    ASSERT_EQ(shell.launches().size(), 1);
    EXPECT_EQ(shell.launches()[0].arguments, QStringList{drop + "c.txt"});

    // Move all offers every row.
    dialogs.queueFolder(target);
    // Just c.txt is selected at this point, yet all four entries are moved: this command does not
    // go by the selection.
    w->Toolbar1_ButtonClick("AllRecv");
    EXPECT_EQ(w->LstView->topLevelItemCount(), 0);
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"a.txt", "b.txt", "c.txt", "sub"}));
    w->Toolbar1_ButtonClick("Exit");
    EXPECT_EQ(Existing<frmPackFileView>(), nullptr);
}

// The menu Delete asks through the shell and reads the folder again, whatever came of it; the keys
// delete into the trash or for good and take the rows away without a re-read; Ctrl+Delete does nothing.
TEST_F(PackFileViewTest, DeleteThroughTheMenuAndTheKeys)
{
    frmPackFileView* w = openWindow();
    ASSERT_NE(w, nullptr);
    const QString trash = program.dataHome() + "/Trash/files/";
    select(w->LstView, {"a.txt"});
    file("drop", "new.txt"); // appears at the next reading
    // Answers the next question with No. The second deletion finds the queue empty, and the fake
    // then agrees.
    shell.queueAnswer(false);
    w->MenuTrash_Click();
    EXPECT_TRUE(QFileInfo::exists(drop + "a.txt"));
    // The new file appears although the deletion was refused, which proves that the list is read
    // again either way.
    EXPECT_EQ(column(w->LstView), QStringList({"sub", "a.txt", "b.txt", "c.txt", "new.txt"}));
    select(w->LstView, {"a.txt"});
    w->mnuPopUpTrash->trigger();
    ASSERT_EQ(shell.questions().size(), 2);
    EXPECT_EQ(shell.questions()[1].question, FileOperations::Question::Trash);
    EXPECT_TRUE(QFileInfo::exists(trash + "a.txt"));
    EXPECT_EQ(column(w->LstView), QStringList({"sub", "b.txt", "c.txt", "new.txt"}));

    file("drop", "later.txt"); // not read by the keys
    select(w->LstView, {"b.txt"});
    QTest::keyClick(w->LstView, Qt::Key_Delete);
    EXPECT_TRUE(QFileInfo::exists(trash + "b.txt"));
    // The file later.txt is on disk but not in the list: the key took the row of b.txt away
    // without reading the folder.
    EXPECT_EQ(column(w->LstView), QStringList({"sub", "c.txt", "new.txt"}));
    EXPECT_EQ(w->LstView->currentItem(), w->LstView->topLevelItem(0)) << "row 1 after the key";
    select(w->LstView, {"c.txt"});
    shell.queueAnswer(false);
    QTest::keyClick(w->LstView, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(shell.questions().back().question, FileOperations::Question::DeleteForGood);
    EXPECT_TRUE(QFileInfo::exists(drop + "c.txt")) << "No at the question";
    EXPECT_EQ(column(w->LstView), QStringList({"sub", "c.txt", "new.txt"}));
    // No new selection is made: after the refusal c.txt is still selected, so the same key press
    // now deletes it.
    QTest::keyClick(w->LstView, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_FALSE(QFileInfo::exists(drop + "c.txt"));
    EXPECT_FALSE(QFileInfo::exists(trash + "c.txt")) << "for good";
    // The count is taken here so that the three key presses below can be shown to ask nothing.
    const qsizetype asked = shell.questions().size();
    select(w->LstView, {"new.txt"});
    // The first two values are converted explicitly because a loop over a braced list needs one
    // type, and the combined value already has it. Only plain Delete and Shift+Delete act; even
    // Shift with Ctrl does nothing.
    for (const Qt::KeyboardModifiers m :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::AltModifier),
          Qt::ShiftModifier | Qt::ControlModifier})
        QTest::keyClick(w->LstView, Qt::Key_Delete, m);
    EXPECT_EQ(shell.questions().size(), asked);
    EXPECT_TRUE(QFileInfo::exists(drop + "new.txt"));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.lastText().toStdString();
}

// Once from the window into a trash of the test's own: the entry and its trash info; a trashed link leaves
// its target.
TEST_F(PackFileViewTest, TheTrashOfTheDesktop)
{
    ASSERT_TRUE(QDir().mkpath(work.path() + "/outside"));
    file("outside", "target.txt", "kept");
    // The link points out of the drop folder, so a deletion that followed it would take the file
    // in "outside".
    ASSERT_EQ(::symlink(bytes("outside/target.txt").constData(), (bytes("drop") + "/link.txt").constData()),
              0);
    frmPackFileView* w = openWindow();
    ASSERT_NE(w, nullptr);
    select(w->LstView, {"a.txt", "link.txt", "sub"});
    // The deletion date holds whole seconds, so the time is widened by two seconds on either side.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    w->MenuTrash_Click();
    const QString trash = program.dataHome() + "/Trash/";
    EXPECT_EQ(QDir(trash + "files").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"a.txt", "link.txt", "sub"}));
    // The link itself must lie in the trash, not a copy of what it points to.
    EXPECT_TRUE(QFileInfo(trash + "files/link.txt").isSymLink());
    EXPECT_EQ(read("outside", "target.txt"), "kept");
    const QByteArray info = readFileBytes(trash + "info/link.txt.trashinfo");
    // The info file records where the link was, not its target, percent-encoded but with the
    // slashes kept.
    EXPECT_TRUE(
        info.startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(drop + "link.txt", "/") + "\n"))
        << info.constData();
    const qsizetype at = info.indexOf("DeletionDate=");
    ASSERT_GE(at, 0);
    // Skips the 13 characters of "DeletionDate=" and takes the 19 of a date and time such as
    // 2024-04-01T09:30:15.
    const QDateTime deleted = QDateTime::fromString(QString::fromLatin1(info.mid(at + 13, 19)), Qt::ISODate);
    EXPECT_TRUE(deleted.isValid() && deleted >= before && deleted <= QDateTime::currentDateTime().addSecs(2));
    EXPECT_TRUE(QFileInfo::exists(trash + "info/a.txt.trashinfo"));
    EXPECT_TRUE(QFileInfo::exists(trash + "info/sub.trashinfo"));
    EXPECT_EQ(column(w->LstView), QStringList({"b.txt", "c.txt"}));
}

// Open: a folder in the file manager, a file with its program, an archive (first among the selected
// rows) in the archive window; Decompress only hands archives over; a right press pops the menu up.
TEST_F(PackFileViewTest, OpenDecompressAndThePopup)
{
    // Without a version text for ZIP, pack.zip would not count as an archive that can be opened.
    UnZipVersion = QStringLiteral("3.06");
    const QString zip = makeFixture(QStringLiteral("zip"), work.path());
    ASSERT_TRUE(QFile::rename(zip, drop + "pack.zip"));
    file("drop", "z.txt");
    QStringList shown;
    // Declared after the list that the hook's lambda captures, so the hook is emptied before that
    // list is destroyed.
    const ScopedHook hook([] { frmArchiveView::shownHook() = {}; });
    frmArchiveView::shownHook() = [&](frmArchiveView* v) {
        shown.append(v->windowTitle());
        v->close();
    };
    frmPackFileView* w = openWindow();
    ASSERT_NE(w, nullptr);
    select(w->LstView, {"sub"});
    w->MenuOpen_Click();
    ASSERT_EQ(shell.launches().size(), 1);
    EXPECT_EQ(shell.launches()[0].program, "fake-fm");
    // The row a.txt stands above pack.zip, so the first selected row is no archive. That file
    // alone goes to its program, and the archive window stays away.
    select(w->LstView, {"a.txt", "pack.zip"});
    w->MenuOpen_Click();
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_EQ(shell.launches().size(), 2);
    EXPECT_EQ(shell.launches()[1].arguments, QStringList{drop + "a.txt"});
    select(w->LstView, {"pack.zip", "z.txt"});
    // Sends the signal directly, since a real double click would first reduce the selection to the
    // clicked row. With pack.zip first, the archive window opens and z.txt is not launched, so the
    // count stays at two.
    emit w->LstView->itemDoubleClicked(w->LstView->findItems("pack.zip", Qt::MatchExactly)[0], 0);
    EXPECT_EQ(shown, QStringList{drop + "pack.zip"});
    EXPECT_EQ(shell.launches().size(), 2);
    select(w->LstView, {"a.txt", "b.txt"});
    // Decompress does not fall back to launching: without an archive nothing opens and no message
    // appears.
    w->MenuDeComp_Click();
    EXPECT_EQ(shown.size(), 1) << "no archive among them";
    select(w->LstView, {"pack.zip"});
    w->mnuPopUpDeComp->trigger();
    EXPECT_EQ(shown.size(), 2);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.lastText().toStdString();

    // No release is sent; in this window the press alone opens the menu.
    QTest::mousePress(w->LstView->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(w->mnuPopUpMenu->isVisible());
    w->mnuPopUpMenu->hide();
}

// Events that run in the yields of the opening sequence: the window closed meanwhile ends it quietly, and
// a second opening inside the first lists once more without harm.
TEST_F(PackFileViewTest, EventsDuringTheOpeningSequence)
{
    int yields = 0;
    {
        // The hook runs at each yield of the opening sequence. The first one unloads the window
        // while ShowReceivedFiles is still at work on it.
        const ScopedHook closing(SetYieldHook, [&] {
            if (++yields == 1)
                UnloadPackFileView();
        });
        ShowReceivedFiles();
    }
    // A single yield shows that the sequence ended right there and did not go on with the closed
    // window.
    EXPECT_EQ(yields, 1);
    EXPECT_EQ(Existing<frmPackFileView>(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    yields = 0;
    {
        const ScopedHook again(SetYieldHook, [&] {
            // The test for exactly 2 lets the second opening start once. Its own yields count on
            // from 3, so they do not nest a further opening.
            if (++yields == 2)
                ShowReceivedFiles();
        });
        ShowReceivedFiles();
    }
    frmPackFileView* w = Existing<frmPackFileView>();
    ASSERT_NE(w, nullptr);
    // Each entry is there once: the nested listing replaced the rows and did not add to them.
    EXPECT_EQ(column(w->LstView), QStringList({"sub", "a.txt", "b.txt", "c.txt"}));
}

TEST_F(PackFileViewTest, Screenshots)
{
    file("drop", "会議資料.doc");
    // The read-only mode and the hidden file below give the attribute column something to show.
    file("drop", "readonly.txt", "r", 0444);
    file("drop", "写真.zip");
    file("drop", ".hidden");
    ASSERT_TRUE(QDir().mkpath(drop + "受信フォルダ"));
    // Fixed times keep the picture the same from run to run. They are set after the last entry is
    // made and before the window reads them, and Hidden is needed to reach .hidden.
    for (const QString& name : QDir(drop).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        touch("drop", QFile::encodeName(name), QDateTime(QDate(2024, 4, 1), QTime(9, 30, 15)));
    frmPackFileView* w = openWindow();
    ASSERT_NE(w, nullptr);
    WindowPlacement::SetOuterRectTwips(w, QRect(600, 600, 7200, 4500));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->grab().save(artifactsFolder() + "/received-files.png"));

    // The question takes the name it shows from this global, so it is set before Ask.
    OverWriteFileName = "/home/user/受信/会議資料.doc";
    // Runs inside Ask: it saves the picture and then presses a button, which answers the question.
    // It captures nothing, and the fixture's questionHook empties it afterwards.
    frmFileOverWrite::shownHook() = [](frmFileOverWrite* q) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(q->grab().save(artifactsFolder() + "/overwrite-question.png"));
        q->Command3->click();
    };
    frmFileOverWrite::Ask(w);
}
