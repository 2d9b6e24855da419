/*
 * Exercises the list of files attached to a message: opening a row, removing rows, and the popup
 * menu. Each test makes real files in a temporary folder, adds them as rows through the window,
 * then acts by key, mouse, menu action or direct handler call. Launched programs and message boxes
 * are recorded by fakes, so the checks read the launches, the boxes, the row texts and
 * AddFileWidth. That width is a global which Form_Resize lays the pane out by: 1215 stands for the
 * opened pane in these tests and 120 for the collapsed one.
 */
#include "mainwindow/AttachPane.h"

#include "MainWindowFixture.h"
#include "core/AttachIcons.h"
#include "core/ImageList.h"
#include "core/PathHelpers.h"
#include "platform/ProgramFolder.h"
#include "support/FakeMsgBox.h"
#include "support/FakeShell.h"
#include "support/MainControls.h"
#include "support/ScopedDesktop.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace TalveskB;

namespace {

// A placed main window on a desktop with an editor and a file manager, programs recorded.
class AttachPaneTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Folders are expected to open with the program folder as working folder, so it has to
        // exist.
        ProgramFolder::ensure();
        // The two entries take different field codes, %F for files and %U for URLs, and a fixed
        // option, so the recorded arguments show how a command line was put together.
        desktop.addApplication("editor.desktop", "fake-editor %F");
        desktop.addApplication("fm.desktop", "fake-fm --open %U");
        desktop.setDefault("text/plain", "editor.desktop");
        desktop.setDefault("inode/directory", "fm.desktop");
        w = openPlaced();
        // A widget has focus only in the active window, and the Delete tests check hasFocus.
        w->activateWindow();
        Yield();
    }

    // Creates a one-byte file in the temporary folder and returns its full path, which is also the
    // text its row shows.
    QString make(const QString& rel)
    {
        const QString p = dir.path() + u'/' + rel;
        EXPECT_TRUE(writeFileBytes(p, "x"));
        return p;
    }
    // Rows as the attach command adds them, and the pane widened.
    void attach(const QStringList& paths)
    {
        // The icon key is fetched for each path as its row is added, which is how the small icon
        // list grows beyond its fixed entries.
        for (const QString& p : paths)
            w->AddFileRow(p, GetIconKey(w, 6, p, GetExtension(p)));
        // Setting the global alone moves nothing; Form_Resize applies it.
        AddFileWidth = 1215;
        w->Form_Resize();
    }
    QTreeWidget* list() const { return Control<QTreeWidget>(w, "lvwAddFile"); }
    QStringList rowTexts() const
    {
        QStringList t;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            t << list()->topLevelItem(i)->text(0);
        return t;
    }
    // Row numbers here and in rowPoint start at 1, while the tree's items start at 0. The rows are
    // selected in the order given.
    void select(const QList<int>& rows)
    {
        list()->clearSelection();
        for (int n : rows)
            list()->topLevelItem(n - 1)->setSelected(true);
    }
    // In viewport coordinates, so mouse events have to go to list()->viewport() and not to the
    // list.
    QPoint rowPoint(int n) const { return list()->visualItemRect(list()->topLevelItem(n - 1)).center(); }
    QStringList cacheKeys() const
    {
        QStringList keys;
        // A list that has no icon list yet gives no keys. The icon list counts from 1.
        if (const ImageList* small = SmallIconList(list()))
            for (int i = 1; i <= small->count(); ++i)
                keys << small->keyAt(i);
        return keys;
    }

    ScopedDesktop desktop;
    QTemporaryDir dir;
    FakeShell shell;
    FakeMsgBox boxes;
    frmServer* w = nullptr;
};

} // namespace

TEST_F(AttachPaneTest, OpenTakesTheFirstSelectedRow)
{
    const QString a = make("a.txt"), b = make("b.txt");
    QDir().mkpath(dir.path() + "/folder");
    attach({a, dir.path() + "/folder", b});

    // Several selected: the first in list order, whatever was selected first.
    select({3, 1});
    // Row 3 was selected before row 1, yet a.txt is opened, and one launch is recorded for the two
    // selected rows.
    mnuPopUpTempOpen_Click(w);
    ASSERT_EQ(shell.launches().size(), 1);
    EXPECT_EQ(shell.launches()[0].program, "fake-editor");
    EXPECT_EQ(shell.launches()[0].arguments, QStringList{a});

    // A folder opens in the file manager, from the program folder.
    select({2});
    Control<QAction>(w, "mnuPopUpTempOpen")->trigger();
    ASSERT_EQ(shell.launches().size(), 2);
    EXPECT_EQ(shell.launches()[1].program, "fake-fm");
    // The %U entry gets the plain path of the folder, after its fixed option.
    EXPECT_EQ(shell.launches()[1].arguments, (QStringList{"--open", dir.path() + "/folder"}));
    EXPECT_EQ(shell.launches()[1].workingFolder, ProgramFolder::path());

    // A double click opens the row under the pointer.
    list()->clearSelection();
    // A single click comes first, as it does with a real pointer. The total then rises from 2 to
    // 3, so the click by itself opened nothing.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(3));
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(3));
    ASSERT_EQ(shell.launches().size(), 3);
    EXPECT_EQ(shell.launches()[2].arguments, QStringList{b});

    // No selection: nothing.
    list()->clearSelection();
    mnuPopUpTempOpen_Click(w);
    EXPECT_EQ(shell.launches().size(), 3);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(AttachPaneTest, OpenOfAVanishedFileDoesNothingSilently)
{
    const QString gone = make("gone.txt");
    const QString folder = dir.path() + "/gone-folder";
    QDir().mkpath(folder);
    attach({gone, folder});
    // The paths vanish after the rows were added, so the rows stay and point at nothing.
    QFile::remove(gone);
    QDir().rmdir(folder);
    // Even a folder that can no longer be started in the file manager reports nothing.
    shell.setLaunchSucceeds(false);

    for (int n : {1, 2}) {
        select({n});
        mnuPopUpTempOpen_Click(w);
    }
    EXPECT_TRUE(shell.launches().isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(AttachPaneTest, DeleteKeyRemovesTheSelectedRows)
{
    const QString a = make("a.txt"), b = make("b.dat"), c = make("c.txt");
    attach({a, b, c});
    // Taken with the pane open; once the pane collapses the send text must be wider than this.
    const int sendTextWidth = Control<QPlainTextEdit>(w, "txtSendData")->width();

    select({1, 3});
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Delete);
    // Rows 1 and 3 go in one key press. Removing by position from the front would shift row 3 to
    // 2, so the surviving b.dat shows that the right two went.
    EXPECT_EQ(rowTexts(), QStringList{b});
    EXPECT_TRUE(list()->topLevelItem(0)->isSelected());
    EXPECT_EQ(list()->currentItem(), list()->topLevelItem(0));
    EXPECT_TRUE(list()->hasFocus());
    EXPECT_EQ(AddFileWidth, 1215) << "the pane keeps its width";

    // Other keys remove nothing.
    QTest::keyClick(list(), Qt::Key_Backspace);
    EXPECT_EQ(rowTexts(), QStringList{b});

    // No row selected: nothing goes, row 1 is selected and focused.
    list()->clearSelection();
    Control<QPlainTextEdit>(w, "txtSendData")->setFocus();
    // Called directly because the focus is in the send text. The handler itself must bring the
    // focus back to the list.
    lvwAddFile_KeyDown(w, vbKeyDelete);
    EXPECT_EQ(rowTexts(), QStringList{b});
    EXPECT_TRUE(list()->topLevelItem(0)->isSelected());
    EXPECT_TRUE(list()->hasFocus());

    // The last row: the list and its caches are reset and the pane collapses, widening the send text.
    EXPECT_GT(cacheKeys().size(), 3);
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_TRUE(rowTexts().isEmpty());
    // These three keys are the fixed entries; those added for the attached files are gone.
    EXPECT_EQ(cacheKeys(), (QStringList{"Closed", "Leaf", "Archive"}));
    EXPECT_EQ(AddFileWidth, 120);
    EXPECT_GT(Control<QPlainTextEdit>(w, "txtSendData")->width(), sendTextWidth);

    // Delete in an empty list does the same.
    AddFileWidth = 1215;
    // The pane is opened again by hand, since the list is already empty and collapsed at this
    // point.
    w->Form_Resize();
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(AddFileWidth, 120);
    EXPECT_EQ(cacheKeys(), (QStringList{"Closed", "Leaf", "Archive"}));
}

TEST_F(AttachPaneTest, PopupRemoveIsTheDeleteKeyAndTwinRowsStandAlone)
{
    const QString a = make("a.txt");
    // Both rows have the same path, so a removal that looked rows up by text would not tell them
    // apart.
    attach({a, a});
    select({2});
    Control<QAction>(w, "mnuPopUpTempDelete")->trigger();
    EXPECT_EQ(rowTexts(), QStringList{a}) << "removing one of two rows of the same file leaves the other";
    EXPECT_TRUE(list()->topLevelItem(0)->isSelected());
    select({1});
    mnuPopUpTempDelete_Click(w);
    EXPECT_TRUE(rowTexts().isEmpty());
    EXPECT_EQ(AddFileWidth, 120);
}

TEST_F(AttachPaneTest, RightButtonOpensThePopupLeftDoesNot)
{
    attach({make("a.txt")});
    int shown = 0;
    // The menu is closed from a zero timer as soon as it opens; a popup that runs its own event
    // loop would otherwise hold the test here.
    QObject::connect(Control<QMenu>(w, "mnuPopUpTempMenu"), &QMenu::aboutToShow, w, [&] {
        ++shown;
        QTimer::singleShot(0, Control<QMenu>(w, "mnuPopUpTempMenu"), &QMenu::close);
    });

    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(1));
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(w->Attach().AddFileRightClick);

    QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, rowPoint(1));
    EXPECT_EQ(shown, 1);
    // The flag outlives the closed menu and is cleared by the next left press, not by the menu.
    EXPECT_TRUE(w->Attach().AddFileRightClick);

    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(1));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(w->Attach().AddFileRightClick) << "every press sets the flag anew";
    EXPECT_TRUE(shell.launches().isEmpty());
}
