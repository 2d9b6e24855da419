#include "ArchiveFixture.h"

#include "archive/ShowArchiveViews.h"
#include "archive/frmArchiveDown.h"
#include "archive/frmArchiveView.h"
#include "core/ImageList.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/Progress.h"
#include "platform/Yield.h"
#include "platform/Twips.h"
#include "platform/WindowPlacement.h"
#include "support/FakeDialogs.h"
#include "support/FakeShell.h"
#include "support/ScopedDesktop.h"
#include "support/ScopedHook.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace OrleLhaB;
using namespace TalveskB;

namespace {

// The hooks are static and outlive a test, while their lambdas capture the test's locals by
// reference. Emptying them here keeps a later test from calling into locals that are gone.
struct HookGuard {
    ~HookGuard()
    {
        frmArchiveView::shownHook() = {};
        frmArchiveDown::shownHook() = {};
    }
};

// A window that stands in for the received-files window: a list "LstView" of names.
struct ListWindow {
    // The window must be declared before the list, whose initializer takes its address. As the
    // parent it also deletes the list.
    QWidget window;
    QTreeWidget* list = new QTreeWidget(&window);
    ListWindow() { list->setObjectName(QStringLiteral("LstView")); }
    void rows(const QStringList& names, const QList<int>& selected)
    {
        list->clear();
        for (const QString& n : names)
            list->addTopLevelItem(new QTreeWidgetItem(QStringList{n}));
        // The tree keeps its default single selection, which limits the user's clicks but not
        // setSelected, so several rows can be selected here.
        for (int i : selected)
            list->topLevelItem(i)->setSelected(true);
    }
};

class ArchiveViewTest : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        drop = folder() + QStringLiteral("/drop/");
        QDir().mkpath(drop);
        // A fresh list with one entry makes index 0 valid and drops whatever an earlier test left
        // in the global.
        UserEntries = {UserEntry()};
        UserEntries[0].AddFolderName = drop;
    }
    void TearDown() override
    {
        // The window goes first and its deferred deletion is run at once, so that it is destroyed
        // before the base class takes its own set-up down.
        UnloadArchiveView();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ArchiveTest::TearDown();
    }
    // The archive of a kind in the drop folder under a name; its name.
    QString archiveInDrop(const QString& kind, const QString& name)
    {
        // The fixture is made outside the drop folder and renamed into it, so the drop folder
        // holds it under the wanted name alone.
        const QString made = makeFixture(kind, folder());
        QFile::rename(made, drop + name);
        return name;
    }
    QString drop;
    HookGuard hooks;
};

QStringList rowTexts(const frmArchiveView* view)
{
    QStringList out;
    for (int i = 0; i < view->lstView->topLevelItemCount(); ++i)
        out.append(view->lstView->topLevelItem(i)->text(0));
    return out;
}

} // namespace

TEST_F(ArchiveViewTest, ShowArchiveViewsWalksTheSelectedRows)
{
    archiveInDrop(QStringLiteral("zip"), QStringLiteral("pack.zip"));
    archiveInDrop(QStringLiteral("lzh1"), QStringLiteral("two.lzh"));
    writeFileBytes(drop + QStringLiteral("readme.txt"), "text");
    writeFileBytes(drop + QStringLiteral("notes.lzh.txt"), "text");
    QDir().mkpath(drop + QStringLiteral("folder.zip"));
    QStringList shown;
    // The title is the full path of the archive, so the expected texts are the drop folder plus
    // the row's name. Closing inside the hook ends each window as soon as it is recorded.
    frmArchiveView::shownHook() = [&](frmArchiveView* v) {
        shown.append(v->windowTitle());
        v->close();
    };
    // The selected rows are walked from the top up to the first that is no usable archive. With
    // pack.zip, readme.txt and two.lzh all selected, one window opens and the walk ends at
    // readme.txt; with readme.txt unselected, both archives open. The result is true once a window
    // has opened. A folder named like an archive, a name with a path in it and a missing file are
    // refused too.
    const struct {
        QStringList rows;
        QList<int> selected;
        bool result;
        QStringList windows;
        // Left out in the rows above the last one, so they get false. In the last row pack.zip
        // cannot be opened, and two.lzh behind it is not reached either.
        bool zipMissing = false;
    } cases[] = {
        {{"pack.zip"}, {0}, true, {"pack.zip"}},
        {{"readme.txt", "pack.zip"}, {0, 1}, false, {}},
        {{"pack.zip", "two.lzh"}, {0, 1}, true, {"pack.zip", "two.lzh"}},
        {{"pack.zip", "readme.txt", "two.lzh"}, {0, 1, 2}, true, {"pack.zip"}},
        {{"pack.zip", "readme.txt", "two.lzh"}, {0, 2}, true, {"pack.zip", "two.lzh"}},
        {{"notes.lzh.txt"}, {0}, false, {}},
        {{"folder.zip"}, {0}, false, {}},
        {{"../drop/pack.zip"}, {0}, false, {}},
        {{"missing.zip"}, {0}, false, {}},
        {{"pack.zip"}, {}, false, {}},
        {{"pack.zip", "two.lzh"}, {0, 1}, false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows.join(u',').toStdString());
        // An empty version text counts as no unpacker for ZIP, so a ZIP row is then treated as
        // unusable.
        UnZipVersion = c.zipMissing ? QString() : QStringLiteral("3.06");
        ListWindow w;
        w.rows(c.rows, c.selected);
        shown.clear();
        EXPECT_EQ(ShowArchiveViews(&w.window), c.result);
        QStringList expected;
        for (const QString& n : c.windows)
            expected.append(drop + n);
        EXPECT_EQ(shown, expected);
    }
    // The last case left the version empty; without this line the final check on pack.zip would
    // fail.
    UnZipVersion = QStringLiteral("3.06");
    // A window without a list shows nothing; readme.txt in a drop folder named x.zip is no archive.
    QWidget bare;
    EXPECT_FALSE(ShowArchiveViews(&bare));
    const QString xzip = folder() + QStringLiteral("/x.zip/");
    writeFileBytes(xzip + QStringLiteral("readme.txt"), "text");
    UserEntries[0].AddFolderName = xzip;
    ListWindow w;
    w.rows({QStringLiteral("readme.txt")}, {0});
    EXPECT_FALSE(ShowArchiveViews(&w.window));
    // The window's own folder, when it names one, wins over the drop folder.
    w.window.setProperty(ListedFolderProperty, drop);
    // The setting still names the x.zip folder, which has no pack.zip, so a window can open only
    // if the property was used.
    w.rows({QStringLiteral("pack.zip")}, {0});
    EXPECT_TRUE(ShowArchiveViews(&w.window));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Archive in a drop folder -> window -> select all -> extract through the folder picker -> files land;
// open a member through the launcher; close leaves a foreign file in Temp.
TEST_F(ArchiveViewTest, RealPathFromDropFolderToExtractedFiles)
{
    archiveInDrop(QStringLiteral("zipcp932"), QStringLiteral("受信 pack.zip"));
    ScopedDesktop desktop;
    desktop.addApplication(QStringLiteral("viewer.desktop"), QStringLiteral("viewer %f"),
                           QStringLiteral("MimeType=text/plain;\n"));
    // The launcher chooses the program by file type, so the .txt member opened below must reach
    // this viewer.
    desktop.setDefault(QStringLiteral("text/plain"), QStringLiteral("viewer.desktop"));
    FakeShell shell;
    FakeDialogs dialogs;
    // The blank in the name tests the quoting in the command line. The folder is not made here;
    // extraction has to make it.
    const QString target = folder() + QStringLiteral("/chosen folder");
    dialogs.queueFolder(target);
    // A file in the same Temp folder that the window did not make shows whether closing removes
    // more than its own files.
    writeFileBytes(TempFolder() + QStringLiteral("foreign.txt"), "not the window's");

    QString viewFolder;
    frmArchiveView::shownHook() = [&](frmArchiveView* v) {
        // The rows show bare names without folders: a.bmp is stored as docs/img/a.bmp, as the
        // extracted files below prove.
        EXPECT_EQ(rowTexts(v), QStringList({"a.bmp", "readme.txt", "ﾃｽﾄ 表.txt"}));
        v->mnuSelect_Click();
        EXPECT_EQ(v->SelectedMembers().size(), 3);
        // Set before mnuUnPack_Click because the dialog is shown inside that call; the outer hook
        // is still running meanwhile.
        frmArchiveDown::shownHook() = [&](frmArchiveDown* d) {
            EXPECT_FALSE(d->ChkNewFile->isChecked());
            EXPECT_TRUE(d->ChkFolder->isChecked());
            d->CmdFolderSearch_Click();
            // The picker gave the folder without a final slash, and the dialog adds it.
            EXPECT_EQ(d->TxtLhaDown->text(), target + u'/');
            d->CmdOk_Click();
        };
        v->mnuUnPack_Click();
        EXPECT_EQ(ArcSwitches, QStringLiteral("-x -o"));
        // Archive and destination are quoted, the list file is not. The three-argument form of arg
        // fills the places in one pass, so a percent sign in a path is not taken for a place.
        EXPECT_EQ(ArcCommandLine,
                  QStringLiteral("-x -o \"%1\" \"%2/\" %3").arg(ArchiveFileName, target, ArcListFile));
        // Open the member in the Japanese folder: only the first selected row.
        v->lstView->clearSelection();
        v->lstView->topLevelItem(2)->setSelected(true);
        v->mnuOpen_Click();
        // Read before Exit, since the window is gone once ShowArchiveViews has returned.
        viewFolder = v->ViewFolder();
        v->Toolbar_ButtonClick(QStringLiteral("Exit"));
    };
    ListWindow w;
    w.rows({QStringLiteral("受信 pack.zip")}, {0});
    ASSERT_TRUE(ShowArchiveViews(&w.window));
    EXPECT_EQ(readFileBytes(target + QStringLiteral("/readme.txt")), QByteArray("hello\n"));
    EXPECT_EQ(readFileBytes(target + QStringLiteral("/docs/img/a.bmp")), QByteArray("BM picture bytes"));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/日本語/ﾃｽﾄ 表.txt")));
    ASSERT_EQ(shell.launches().size(), 1);
    EXPECT_EQ(shell.launches()[0].program, QStringLiteral("viewer"));
    EXPECT_TRUE(shell.launches()[0].arguments.last().endsWith(QStringLiteral("/ﾃｽﾄ 表.txt")));
    // The member was unpacked below the Temp folder before the launch; the program gets that copy,
    // not a path into the archive.
    EXPECT_TRUE(shell.launches()[0].arguments.last().startsWith(TempFolder()));
    // Closing took the view folder and the list file, and left the foreign file.
    EXPECT_FALSE(viewFolder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(viewFolder));
    EXPECT_FALSE(QFileInfo::exists(ListFilePath()));
    EXPECT_EQ(readFileBytes(TempFolder() + QStringLiteral("foreign.txt")), QByteArray("not the window's"));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(Existing<frmArchiveView>(), nullptr);
}

TEST_F(ArchiveViewTest, LzhDeleteThroughMenuAndKey)
{
    const QString name = archiveInDrop(QStringLiteral("lzh2"), QStringLiteral("del.lzh"));
    // Form_Load fills the list from this global, so it must be set first.
    ArchiveFileName = drop + name;
    frmArchiveView view;
    view.Form_Load();
    ASSERT_EQ(rowTexts(&view).size(), 3);
    // The menu form: no question without a selected row; Cancel keeps the archive.
    view.lstView->clearSelection();
    view.mnuDelete_Click();
    EXPECT_TRUE(boxes.boxes().isEmpty());
    view.lstView->topLevelItem(0)->setSelected(true); // a.bmp
    // The queue holds one answer, for the next box. At the second click it is empty, and the
    // fake's own answer lets the deletion go on.
    boxes.queue(MsgBox::vbCancel);
    view.mnuDelete_Click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.lastText(), frmArchiveView::DeleteQuestion);
    EXPECT_EQ(boxes.boxes()[0].style, MsgBox::vbOKCancel + MsgBox::vbExclamation);
    EXPECT_EQ(rowTexts(&view).size(), 3);
    view.mnuDelete_Click();
    EXPECT_EQ(ArcCommandLine, QStringLiteral("d %1 %2 %3").arg(ArchiveFileName, drop, ArcListFile));
    // The list was read again from the changed archive, and its first row became current and
    // selected.
    EXPECT_EQ(rowTexts(&view), QStringList({"readme.txt", "ﾃｽﾄ 表.txt"}));
    ASSERT_NE(view.lstView->currentItem(), nullptr);
    EXPECT_TRUE(view.lstView->topLevelItem(0)->isSelected());

    // The Delete key asks first, even with nothing selected; then every member goes.
    view.lstView->clearSelection();
    // Two boxes have been shown by now, the cancelled question and the confirmed one. Each key
    // press below adds one, which makes four.
    const int before = int(boxes.boxes().size());
    QTest::keyClick(view.lstView, Qt::Key_Delete);
    EXPECT_EQ(boxes.boxes().size(), before + 1);
    // Nothing is selected after the clearing above, so this selects the two members that are left.
    view.mnuSelect_Click();
    QTest::keyClick(view.lstView, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(rowTexts(&view).isEmpty());
    EXPECT_EQ(boxes.boxes().size(), before + 2) << "no open failure for the emptied archive";

    // Any other type: nothing, no question.
    archiveInDrop(QStringLiteral("zip"), QStringLiteral("z.zip"));
    // The global now names the ZIP although the LZH window still exists. Only the new window is
    // used from here on.
    ArchiveFileName = drop + QStringLiteral("z.zip");
    frmArchiveView zip;
    zip.Form_Load();
    zip.mnuSelect_Click();
    zip.mnuDelete_Click();
    // Calls the key's handler directly, so that both ways to delete are shown to be closed for a
    // ZIP.
    zip.DeleteKey();
    EXPECT_EQ(boxes.boxes().size(), before + 2);
    EXPECT_EQ(rowTexts(&zip).size(), 3);
}

TEST_F(ArchiveViewTest, LoadLayoutSelectionAndClosing)
{
    archiveInDrop(QStringLiteral("tgz"), QStringLiteral("t.tgz"));
    ArchiveFileName = drop + QStringLiteral("t.tgz");
    // Placements are kept as texts in twips. Left and top come from these settings; the size
    // expected below is the window's own 6600 by 4845.
    ArchiveViewLeft = QStringLiteral("1500");
    ArchiveViewTop = QStringLiteral("750");
    frmArchiveView* view = Instance<frmArchiveView>();
    view->Form_Load();
    view->show();
    EXPECT_EQ(view->windowTitle(), ArchiveFileName);
    EXPECT_EQ(WindowPlacement::OuterRectTwips(view), QRect(1500, 750, 6600, 4845));
    ASSERT_EQ(view->lstView->topLevelItemCount(), 3);
    EXPECT_TRUE(view->lstView->topLevelItem(0)->isSelected());
    EXPECT_EQ(view->lstView->headerItem()->text(5), QStringLiteral("場所"));
    for (const char* key : {"Exit", "Open", "UnPack", "Trash"})
        EXPECT_NE(view->Toolbar->findChild<QAction*>(QLatin1String(key)), nullptr) << key;

    // Select all or none.
    view->mnuSelect_Click();
    EXPECT_EQ(view->SelectedMembers().size(), 3);
    view->mnuSelect_Click();
    EXPECT_TRUE(view->SelectedMembers().isEmpty());
    // Selecting when every row was selected has cleared the selection, so both commands return
    // without a warning or a dialog.
    view->mnuOpen_Click(); // nothing selected: nothing happens
    view->mnuUnPack_Click();
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // Lower than toolbar + status bar + 2000 twips of client height: the outer height snaps to that.
    const int toolbar = Twips::fromPixelsY(view->Toolbar->height());
    const int status = Twips::fromPixelsY(view->StsBar->height());
    WindowPlacement::SetOuterSizeTwips(view, 6600, 1000);
    // The tolerance of 15 twips is one pixel at 96 dpi, since sizes pass through whole pixels.
    EXPECT_NEAR(WindowPlacement::OuterRectTwips(view).height(), toolbar + status + 2000, 15);
    EXPECT_EQ(view->lstView->x(), view->CmdSelect->width());

    // The right button opens the popup at the click that follows the press.
    QPointer<QMenu> popup = view->mnuPopUpMenu;
    // The press alone just sets the flag; the popup becomes visible with the release.
    QTest::mousePress(view->lstView->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(view->RightButtonDown);
    QTest::mouseRelease(view->lstView->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(popup->isVisible());
    popup->hide();

    // Closing while minimized keeps the stored placement.
    ArchiveViewLeft = QStringLiteral("777");
    WindowPlacement::SetState(view, WindowPlacement::State::Minimized);
    QPointer<frmArchiveView> guard(view);
    view->close();
    EXPECT_EQ(ArchiveViewLeft, QStringLiteral("777"));
    // Closing merely schedules the deletion. No event loop runs here, so the deferred event is
    // sent by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(ArchiveViewTest, OpenAndExtractFailuresWarn)
{
    archiveInDrop(QStringLiteral("zip"), QStringLiteral("p.zip"));
    ArchiveFileName = drop + QStringLiteral("p.zip");
    FakeShell shell;
    frmArchiveView view;
    view.Form_Load();
    // The archive goes away under the window: open warns and starts nothing.
    QFile::remove(ArchiveFileName);
    view.mnuOpen_Click();
    EXPECT_TRUE(shell.launches().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("書庫ﾌｧｲﾙからﾌｧｲﾙを取り出せませんでした Err:")));
    // A destination that cannot be made: the dialog warns, naming the members, and closes.
    makeFixture(QStringLiteral("zip"), folder());
    // The first fixture was renamed into the drop folder, so a second one is made and put where
    // the window still expects its archive.
    QFile::copy(folder() + QStringLiteral("/pack.zip"), ArchiveFileName);
    // A plain file cannot hold a subfolder, so the destination blocker/sub cannot be created.
    writeFileBytes(folder() + QStringLiteral("/blocker"), "a file");
    frmArchiveDown::shownHook() = [&](frmArchiveDown* d) {
        d->TxtLhaDown->setText(folder() + QStringLiteral("/blocker/sub"));
        d->CmdOk_Click();
    };
    view.mnuSelect_Click();
    view.mnuUnPack_Click();
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_TRUE(boxes.lastText().startsWith(
        QStringLiteral("書庫ﾌｧｲﾙを解凍できませんでした\r\n\r\n書き込めなかったﾌｧｲﾙ:")));
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("\r\n  readme.txt")))
        << boxes.lastText().toStdString();
}

TEST_F(ArchiveViewTest, ExtractionDialogBoxesAndDestination)
{
    // The dialog takes the archive's kind from the name alone; a.lzh does not exist on disk.
    ArchiveFileName = drop + QStringLiteral("a.lzh");
    FakeDialogs dialogs;
    {
        frmArchiveDown d({QStringLiteral("x")});
        EXPECT_EQ(d.windowTitle(), frmArchiveDown::Caption);
        EXPECT_TRUE(d.ChkFolder->isChecked());
        EXPECT_TRUE(d.ChkFolder->isEnabled());
        EXPECT_FALSE(d.ChkNewFile->isChecked());
        EXPECT_TRUE(d.TxtLhaDown->text().isEmpty());
        EXPECT_TRUE(d.CmdOk->isDefault());
        // Cancelling the folder picker empties the box.
        d.TxtLhaDown->setText(QStringLiteral("/somewhere/"));
        // No folder is queued, so the fake picker answers as if cancelled.
        d.CmdFolderSearch_Click();
        EXPECT_TRUE(d.TxtLhaDown->text().isEmpty());
        ASSERT_EQ(dialogs.folderRequests.size(), 1);
        EXPECT_EQ(dialogs.folderRequests[0].title, frmArchiveDown::FolderTitle);
        dialogs.queueFolder(QStringLiteral("/picked"));
        d.CmdFolderSearch_Click();
        EXPECT_EQ(d.TxtLhaDown->text(), QStringLiteral("/picked/"));
        // Esc presses nothing; the dialog stays.
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        d.hide();
    }
    // For these endings the folder box stays ticked and cannot be changed. Upper case counts the
    // same.
    for (const char* name : {"a.arj", "B.ARJ", "c.ish"}) {
        ArchiveFileName = drop + QLatin1String(name);
        frmArchiveDown d({});
        EXPECT_FALSE(d.ChkFolder->isEnabled()) << name;
        EXPECT_TRUE(d.ChkFolder->isChecked()) << name;
    }
    // The last ending decides, so x.arj.zip is treated as a ZIP.
    ArchiveFileName = drop + QStringLiteral("x.arj.zip");
    EXPECT_TRUE(frmArchiveDown({}).ChkFolder->isEnabled());

    // Outer blanks are trimmed, an empty or relative path is taken from the home folder, and one
    // final slash is ensured. " /My Files " becomes "/My Files/", with the inner blank kept, and
    // "rel" becomes the home folder plus "/rel/".
    const struct {
        const char* box;
        QString destination;
    } destinations[] = {
        {"", QDir::homePath() + u'/'},
        {"   ", QDir::homePath() + u'/'},
        {"/out", QStringLiteral("/out/")},
        {"/out/", QStringLiteral("/out/")},
        {" /My Files ", QStringLiteral("/My Files/")},
        {"rel", QDir::homePath() + QStringLiteral("/rel/")},
    };
    for (const auto& d : destinations)
        EXPECT_EQ(frmArchiveDown::Destination(QLatin1String(d.box)), d.destination) << d.box;

    // OK with an LZH archive and both boxes ticked: the switches and the command line.
    const QString archive = drop + QStringLiteral("my pack.lzh");
    writeFileBytes(archive, MakeLzh(0, fixtureMembers(true)));
    ArchiveFileName = archive;
    // The dialog is built without the archive window here, so the list file that its command line
    // names must be written first.
    ASSERT_TRUE(MakeResponseFile({QStringLiteral("readme.txt")}));
    frmArchiveDown ok({QStringLiteral("readme.txt")});
    ok.ChkNewFile->setChecked(true);
    ok.TxtLhaDown->setText(folder() + QStringLiteral("/lzh out"));
    ok.CmdOk_Click();
    EXPECT_EQ(ArcSwitches, QStringLiteral("x -s0 -gn1 -x1"));
    EXPECT_EQ(ArcCommandLine,
              QStringLiteral("x -s0 -gn1 -x1 \"%1\" \"%2/lzh out/\" %3").arg(archive, folder(), ArcListFile));
    EXPECT_EQ(readFileBytes(folder() + QStringLiteral("/lzh out/readme.txt")), QByteArray("hello\n"));
    EXPECT_EQ(ok.result(), QDialog::Accepted);

    // Enter in the box presses OK; with Cancel focused it presses Cancel, and nothing is extracted.
    for (const bool cancelFocused : {false, true}) {
        frmArchiveDown enter({QStringLiteral("readme.txt")});
        enter.TxtLhaDown->setText(
            folder() + (cancelFocused ? QStringLiteral("/by cancel") : QStringLiteral("/by enter")));
        enter.show();
        // The two controls are of different classes, so one needs the cast to give the expression
        // a common pointer type.
        QWidget* target = cancelFocused ? static_cast<QWidget*>(enter.CmdCancel) : enter.TxtLhaDown;
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_FALSE(enter.isVisible());
        EXPECT_EQ(enter.result(), cancelFocused ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(QFileInfo::exists(folder() + QStringLiteral("/by enter/readme.txt")), true);
        EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/by cancel")));
    }
}

// Pictures of the archive window (CP932 names) and of the extraction dialog, for a reviewer.
TEST_F(ArchiveViewTest, Screenshots)
{
    InstallFontSubstitutions();
    archiveInDrop(QStringLiteral("lzh2"), QStringLiteral("受信したﾌｧｲﾙ.lzh"));
    ArchiveFileName = drop + QStringLiteral("受信したﾌｧｲﾙ.lzh");
    frmArchiveView view;
    view.Form_Load();
    view.show();
    // Lets the pending layout and paint events run, so that the picture shows the finished window.
    QCoreApplication::processEvents();
    ASSERT_EQ(view.lstView->topLevelItemCount(), 3);
    EXPECT_TRUE(view.grab().save(artifactsFolder() + QStringLiteral("/archive-view.png")));

    frmArchiveDown down({QStringLiteral("readme.txt")}, &view);
    down.TxtLhaDown->setText(QStringLiteral("/home/user/受信/"));
    down.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(down.grab().save(artifactsFolder() + QStringLiteral("/archive-down.png")));
}

namespace {

// A progress window that records what it was told and asks to stop once told of `stopAfter` updates.
class FakeProgress : public Progress::Window {
public:
    struct Log {
        QStringList titles;
        int updates = 0;
        int stopAfter = -1;
        QStringList currents;
    };
    FakeProgress(Log* log) : m_log(log) {}
    void update(const Progress::Counts& counts) override
    {
        ++m_log->updates;
        m_counts = counts;
        if (!counts.current.isEmpty() && !m_log->currents.contains(counts.current))
            m_log->currents.append(counts.current);
    }
    bool cancelled() const override { return m_log->stopAfter >= 0 && m_log->updates >= m_log->stopAfter; }
    Progress::Counts counts() const override { return m_counts; }

private:
    Log* m_log;
    Progress::Counts m_counts;
};

} // namespace

// The list has the keyboard when the window opens: Delete acts on the first row without a click.
TEST_F(ArchiveViewTest, ListTakesTheFocusWhenTheWindowOpens)
{
    archiveInDrop(QStringLiteral("lzh1"), QStringLiteral("focus.lzh"));
    ArchiveFileName = drop + QStringLiteral("focus.lzh");
    bool focused = false;
    frmArchiveView::shownHook() = [&](frmArchiveView* v) {
        focused = v->focusWidget() == v->lstView;
        v->close();
    };
    frmArchiveView* view = Instance<frmArchiveView>();
    view->Form_Load();
    view->ShowModal();
    EXPECT_TRUE(focused);
}

// Two members of one path: the selected one goes, the other stays; a member gone meanwhile warns that
// nothing was deleted.
TEST_F(ArchiveViewTest, DeleteTakesOnlyTheSelectedOfTwoSamePathsAndWarnsWhenNothingMatched)
{
    TestMember first, second, other;
    first.name = second.name = "dup.txt";
    first.data = "first";
    second.data = "second";
    other.name = "other.txt";
    ArchiveFileName = drop + QStringLiteral("dup.lzh");
    ASSERT_TRUE(writeFileBytes(ArchiveFileName, MakeLzh(1, {first, other, second})));
    frmArchiveView view;
    view.Form_Load();
    ASSERT_EQ(rowTexts(&view), QStringList({"dup.txt", "dup.txt", "other.txt"}));
    // The row of the second member (the sort keeps archive order for equal names).
    view.lstView->clearSelection();
    view.lstView->topLevelItem(1)->setSelected(true);
    view.mnuDelete_Click(); // the question, answered OK
    EXPECT_EQ(rowTexts(&view), QStringList({"dup.txt", "other.txt"}));
    const QString out = folder() + QStringLiteral("/out");
    ArcRequest request;
    request.verb = Verb::Extract;
    request.archive = ArchiveFileName;
    request.baseFolder = out;
    request.members = {QStringLiteral("dup.txt")};
    ASSERT_EQ(ExecUnlha(request), 0);
    EXPECT_EQ(readFileBytes(out + QStringLiteral("/dup.txt")), QByteArray("first"));

    // other.txt goes away under the window: the delete warns and the list is read again.
    ASSERT_TRUE(writeFileBytes(ArchiveFileName, MakeLzh(1, {first})));
    view.lstView->clearSelection();
    view.lstView->topLevelItem(1)->setSelected(true);
    const qsizetype before = boxes.boxes().size();
    view.mnuDelete_Click();
    ASSERT_EQ(boxes.boxes().size(), before + 2);
    EXPECT_EQ(boxes.lastText(), DeleteNothingText);
    EXPECT_EQ(rowTexts(&view), QStringList({"dup.txt"}));
}

// A damaged member is not handed to a program: open warns, naming it, and the launcher is not called.
TEST_F(ArchiveViewTest, OpenWarnsInsteadOfHandingOverADamagedMember)
{
    TestMember m;
    m.name = "notes.txt";
    m.data = "text that the archive's CRC no longer matches\n";
    QByteArray bytes = MakeLzh(0, {m});
    bytes[bytes.indexOf("text") + 1] = 'X';
    ArchiveFileName = drop + QStringLiteral("bad.lzh");
    ASSERT_TRUE(writeFileBytes(ArchiveFileName, bytes));
    FakeShell shell;
    frmArchiveView view;
    view.Form_Load();
    ASSERT_EQ(rowTexts(&view), QStringList{"notes.txt"});
    view.mnuOpen_Click();
    EXPECT_TRUE(shell.launches().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("書庫が壊れているため解凍しなかったﾌｧｲﾙ")));
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("\r\n  notes.txt"))) << boxes.lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(view.ViewFolder() + QStringLiteral("notes.txt")));
}

// Listing and extraction run while the window's thread yields, through a progress window; its Cancel
// stops the extraction, nothing half-written is left, and the warning says where it stopped.
TEST_F(ArchiveViewTest, WorkYieldsReportsProgressAndStopsOnCancel)
{
    TestMember small, big;
    small.name = "a-small.txt";
    small.data = "small";
    big.name = "big.bin";
    big.data = QByteArray(8 * 1024 * 1024, 'z');
    ArchiveFileName = drop + QStringLiteral("big.tgz");
    ASSERT_TRUE(WriteTestArchive(ArchiveFileName, QStringLiteral("tgz"), {small, big}));
    FakeProgress::Log log;
    const ScopedHook maker(Progress::SetMaker, [&](QObject*, const QString& title) {
        log.titles.append(title);
        return std::make_unique<FakeProgress>(&log);
    });
    int yields = 0;
    const ScopedHook yielding(SetYieldHook, [&] { ++yields; });
    frmArchiveView view;
    view.Form_Load();
    EXPECT_EQ(rowTexts(&view), QStringList({"a-small.txt", "big.bin"}));
    ASSERT_EQ(log.titles.size(), 1);
    EXPECT_GT(yields, 0);

    const QString target = folder() + QStringLiteral("/target");
    // Cancel at the first look: the work, under way on its thread, stops at its next safe point.
    log.stopAfter = log.updates + 1;
    frmArchiveDown::shownHook() = [&](frmArchiveDown* d) {
        d->TxtLhaDown->setText(target);
        d->CmdOk_Click();
    };
    yields = 0;
    view.mnuSelect_Click();
    view.mnuUnPack_Click();
    EXPECT_GT(yields, 0);
    ASSERT_EQ(log.titles.size(), 2);
    EXPECT_EQ(log.titles.back(), QStringLiteral("書庫ﾌｧｲﾙを解凍しています"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("中止したため、")) &&
                boxes.lastText().contains(QStringLiteral(" から先は解凍していません")))
        << boxes.lastText().toStdString();
    // Nothing half-written: at most the small member, whole.
    const QStringList left = QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.isEmpty() || left == QStringList{"a-small.txt"}) << left.join(u',').toStdString();
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/big.bin")));
}
