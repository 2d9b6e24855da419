/*
 * Checks the shell-style open, copy, delete and browse commands on real files in temporary
 * folders, with launches, message boxes, the desktop and the network replaced by test doubles. The
 * open tests register applications, call ShellOpenFile and read the recorded launch or message.
 * The file tests call FileOperation directly, or FileOperationSelected through a small list
 * window, and then compare the remaining rows with what is left on disk. The browse tests answer
 * through a picker hook, or through a timer that fires inside the modal dialog. The last tests
 * wrap the real progress window in a watcher that notes when it appeared and presses Cancel from
 * within the running work. Fixtures hold the doubles as members, so they are built anew for each
 * test and go with it.
 */
#include "core/ShellFileOps.h"

#include "core/TalveskB.h"
#include "platform/FileOperations.h"
#include "platform/FolderPickers.h"
#include "platform/MsgBox.h"
#include "platform/NetworkBrowseDialog.h"
#include "platform/NetworkPath.h"
#include "platform/ProgramFolder.h"
#include "platform/Progress.h"
#include "platform/ProgressWindow.h"
#include "support/FakeMsgBox.h"
#include "support/FakeShell.h"
#include "support/ScopedDesktop.h"
#include "support/ScopedHook.h"
#include "support/ScopedNetwork.h"
#include "support/TestEnv.h"
#include "support/TreeItems.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace TalveskB;

namespace {

// A desktop with an editor, a file manager, an image viewer and a runner for Windows programs.
class OpenFixture : public ::testing::Test {
protected:
    // The folder must exist before a test body runs, because launches are expected to use it as
    // their working folder. The applications are registered here but made the default of nothing;
    // each test picks its own associations.
    void SetUp() override
    {
        ProgramFolder::ensure();
        m_desktop.addApplication("editor.desktop", "fake-editor %F");
        m_desktop.addApplication("fm.desktop", "fake-fm --open %U");
        // The quotes keep the blank in the program path from splitting it in two. The field code
        // sits inside an argument here, so the expected result is the single argument "--file="
        // plus the path, not two.
        m_desktop.addApplication("viewer.desktop", '"' + viewer() + "\" --file=%f");
        m_desktop.addApplication("wine.desktop", "wine start /unix %f");
    }
    QString path(const QString& rel) const { return m_dir.path() + u'/' + rel; }
    // The image viewer's program, a full path with a blank.
    QString viewer() const { return m_desktop.root() + "/My Viewer/viewer"; }
    // Writes the file at once and returns its full path, so it can be used inline in a case table.
    // It uses EXPECT because a fatal ASSERT is not allowed in a function that returns a value.
    QString make(const QString& rel, const QByteArray& bytes, bool executable = false) const
    {
        const QString p = path(rel);
        EXPECT_TRUE(writeFileBytes(p, bytes));
        if (executable)
            QFile::setPermissions(p, QFile::permissions(p) | QFileDevice::ExeOwner);
        return p;
    }
    // Asks the MIME database by name and content, so the file has to be written first. Tests use
    // this instead of a fixed type name, because the name given to a program file depends on the
    // installed database.
    static QString typeOf(const QString& file) { return QMimeDatabase().mimeTypeForFile(file).name(); }

    // Members are built in this order and destroyed in reverse, so the program folder and the
    // desktop outlast the fakes declared below them.
    ScopedProgramFolder m_folder;
    ScopedDesktop m_desktop;
    QTemporaryDir m_dir;
    FakeShell m_shell;
    FakeMsgBox m_boxes;
};

// The length is given because the bytes contain zeros; built from the literal alone, the array
// would end at the first one. Here 8 + 4 + 4 bytes make 16.
const QByteArray PngHeader("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const QByteArray ExeHeader("MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff\0\0", 16);

} // namespace

TEST_F(OpenFixture, ShellOpenFileDecisionTable)
{
    ScopedNetwork net;
    const QString share = net.addShare("PC1", "drop");
    writeFileBytes(share + "/a.txt", "text");
    const QString exe = make("setup.EXE", ExeHeader, true);
    m_desktop.setDefault("text/plain", "editor.desktop");
    m_desktop.setDefault("inode/directory", "fm.desktop");
    m_desktop.setDefault("image/png", "viewer.desktop");
    // The runner is made the default for the program's own type on purpose: without this
    // association the row for the Windows program would pass even if associations were followed
    // blindly.
    m_desktop.setDefault(typeOf(exe), "wine.desktop");
    QDir().mkpath(path("My Folder"));

    struct Case {
        QString path;
        QString program;
        QStringList arguments;
        const char* why;
    };
    // The blanks, quotes, semicolon, $( ) and backquotes would break the name up, or run parts of
    // it, if the command ever went through a shell. The expected argument list holds the name
    // unchanged as one element.
    const QString weird = make("a b \"c\"; rm -rf ~ $(id) `x`.txt", "text");
    const QString script = make("script.sh", "#!/bin/sh\necho hi\n", true);
    // Neither the name nor the text gives a registered type, so this reaches the fallback. The
    // length 4 is needed because the first byte is zero.
    const QString noext = make("noext", QByteArray("\x00\x01\x02\x03", 4));
    const QString png = make("picture.png", PngHeader);
    // The rows do not depend on each other, since the loop looks at the launch each one adds.
    // missing.txt is deliberately never created, and the last row is written with backslashes but
    // must arrive as the host path of the share.
    const Case cases[] = {
        {make("notes.txt", "text"), "fake-editor", {path("notes.txt")}, "associated program"},
        {weird, "fake-editor", {weird}, "the name stays one argument"},
        {exe, "fake-editor", {exe}, "a Windows program opens in the text editor, never with its runner"},
        {script, "fake-editor", {script}, "an executable script is not run"},
        {noext, "fake-editor", {noext}, "no association: the text editor"},
        {png, viewer(), {"--file=" + png}, "quoted program path"},
        {path("My Folder"), "fake-fm", {"--open", path("My Folder")}, "a folder opens in the file manager"},
        {path("missing.txt"), "fake-editor", {path("missing.txt")}, "a missing file is typed by its name"},
        {"\\\\PC1\\drop\\a.txt", "fake-editor", {share + "/a.txt"}, "a network folder is mapped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The fake keeps its launches across rows, so the check is for one more than before. The
        // ASSERT below it also stops back() from showing an earlier row's launch as this one's.
        const qsizetype before = m_shell.launches().size();
        ShellOpenFile(c.path);
        ASSERT_EQ(m_shell.launches().size(), before + 1) << c.why;
        const FakeShell::Launch& l = m_shell.launches().back();
        EXPECT_EQ(l.program, c.program) << c.why;
        EXPECT_EQ(l.arguments, c.arguments) << c.why;
        // The working folder is the program's own folder, not the folder of the opened file.
        EXPECT_EQ(l.workingFolder, ProgramFolder::path()) << c.why;
    }
    // A successful open is silent, the fallback to the text editor included.
    EXPECT_TRUE(m_boxes.boxes().isEmpty());
}

// Every kind of program opens in the text editor, even when the desktop has an application that runs it;
// a document whose type is no program still goes to its application.
TEST_F(OpenFixture, ProgramsOpenInTheTextEditorNeverInTheirRunner)
{
    m_desktop.setDefault("text/plain", "editor.desktop");
    // The literal is split after \x7f because E is a hexadecimal digit and would otherwise be read
    // as part of the escape. The zeros again call for an explicit length: 1 + 3 + 3 + 9 + 4 = 20.
    const QByteArray elf("\x7f"
                         "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0",
                         20);
    // The rows mix files recognised by their bytes with files recognised by their name. Some have
    // the executable permission and some do not, so the permission alone cannot be what decides.
    const struct {
        QString path;
        const char* why;
    } programs[] = {
        {make("tool", elf, true), "an executable by its content"},
        {make("setup.exe", ExeHeader), "a Windows program"},
        {make("setup.msi", "x"), "a Windows installer"},
        {make("run.bat", "@echo off\r\n"), "a batch file"},
        {make("install.sh", "#!/bin/sh\n"), "a shell script"},
        {make("tool.py", "print(1)\n"), "a Python script"},
        {make("start.desktop", "[Desktop Entry]\nExec=rm -rf ~\n"), "a desktop entry"},
        {make("game.jar", "PK\x03\x04"), "a Java archive"},
        {make("app.AppImage", elf, true), "an AppImage"},
        {make("libx.so", elf), "a shared library"},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.why);
        // The runner becomes the default of the program's type; text/plain stays the editor's own.
        if (typeOf(p.path) != QLatin1String("text/plain"))
            m_desktop.setDefault(typeOf(p.path), "wine.desktop");
        const qsizetype before = m_shell.launches().size();
        ShellOpenFile(p.path);
        ASSERT_EQ(m_shell.launches().size(), before + 1);
        // The detected type is printed on failure because it comes from the installed MIME
        // database and may explain why one machine differs from another.
        EXPECT_EQ(m_shell.launches().back().program, "fake-editor") << typeOf(p.path).toStdString();
        EXPECT_EQ(m_shell.launches().back().arguments, QStringList{p.path});
    }
    const QString png = make("picture.png", PngHeader);
    m_desktop.setDefault("image/png", "viewer.desktop");
    ShellOpenFile(png);
    // No count is needed here: the launches before this one all had fake-editor as their program,
    // so finding the viewer last proves that this call started it.
    EXPECT_EQ(m_shell.launches().back().program, viewer());
}

TEST_F(OpenFixture, ShellOpenFileFallbacksAndTheMissingProgramMessage)
{
    // No default application is set yet at this point. The order of the steps matters, as the
    // first two calls need a desktop without associations.
    const QString exe = make("setup.EXE", ExeHeader, true);
    const QString txt = make("notes.txt", "text");
    QDir().mkpath(path("dir"));

    // Nothing associated at all: no program, the message.
    ShellOpenFile(txt);
    EXPECT_TRUE(m_shell.launches().isEmpty());
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    // The message ends with the path exactly as it was passed in, after a CR LF line break.
    EXPECT_EQ(m_boxes.boxes()[0].text, "関連づけられたﾌｧｲﾙが見つかりません\r\nﾌｧｲﾙ名 = " + txt);
    EXPECT_EQ(m_boxes.boxes()[0].style, MsgBox::vbOKOnly + MsgBox::vbExclamation);
    EXPECT_EQ(m_boxes.boxes()[0].title, "たるべすく");

    // A folder without a file manager entry goes to xdg-open.
    ShellOpenFile(path("dir"));
    // The total is 1, which also confirms that the failed open above launched nothing.
    ASSERT_EQ(m_shell.launches().size(), 1);
    EXPECT_EQ(m_shell.launches()[0].program, "xdg-open");
    EXPECT_EQ(m_shell.launches()[0].arguments, QStringList{path("dir")});

    // A program file without an association opens in the text editor, never by itself.
    m_desktop.setDefault("text/plain", "editor.desktop");
    ShellOpenFile(exe);
    ASSERT_EQ(m_shell.launches().size(), 2);
    EXPECT_EQ(m_shell.launches()[1].program, "fake-editor");
    EXPECT_EQ(m_shell.launches()[1].arguments, QStringList{exe});

    // A program that cannot be started gives the message with the path as given.
    m_shell.setLaunchSucceeds(false);
    ShellOpenFile(QStringLiteral("//PC9/share/b.txt"));
    // The file has an association by its name, so this message comes from the failed start and not
    // from a missing program. It shows the text with its slashes as passed, not a mapped host
    // path.
    ASSERT_EQ(m_boxes.boxes().size(), 2);
    EXPECT_EQ(m_boxes.boxes()[1].text, "関連づけられたﾌｧｲﾙが見つかりません\r\nﾌｧｲﾙ名 = //PC9/share/b.txt");
}

TEST_F(OpenFixture, GetOpenCommand)
{
    m_desktop.setDefault("text/plain", "editor.desktop");
    m_desktop.setDefault("image/png", "viewer.desktop");
    // The command comes back as registered, with its field code still in place; ShellOpenFile is
    // what fills in the path.
    EXPECT_EQ(GetOpenCommand(".txt"), "fake-editor %F");
    // The extension is matched without regard to case, and the quotes around the program path are
    // kept.
    EXPECT_EQ(GetOpenCommand(".PNG"), '"' + viewer() + "\" --file=%f");
    EXPECT_EQ(GetOpenCommand(".c"), "fake-editor %F") << "a text type opens like plain text";
    EXPECT_EQ(GetOpenCommand(".zzqx"), "") << "no type for the extension";
    EXPECT_EQ(GetOpenCommand(""), "");
    EXPECT_EQ(GetOpenCommand(".jpg"), "") << "a type without an application";
}

// ---------------------------------------------------------------- FileOperation and FileOperationSelected

namespace {

// A window with a list named LstView (as the received-files window) or lvwAddFile (as a received-message
// window), its rows the given texts.
struct ListWindow {
    // The window is the parent of the list and so deletes it, together with its rows. The plain
    // pointer below is valid as long as this struct lives.
    QWidget window;
    QTreeWidget* list;
    ListWindow(const char* name, const QStringList& rows)
    {
        list = new QTreeWidget(&window);
        list->setObjectName(QLatin1String(name));
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (const QString& r : rows)
            new QTreeWidgetItem(list, QStringList{r});
    }
    // Rows count from 1, so select({1, 3}) marks items 0 and 2. The call adds to the selection and
    // does not clear what was selected before.
    void select(std::initializer_list<int> rows)
    {
        for (int r : rows)
            list->topLevelItem(r - 1)->setSelected(true);
    }
    // Gives the rows in display order, which lets a test compare them directly with a list of
    // names.
    QStringList texts() const
    {
        QStringList t;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            t.append(list->topLevelItem(i)->text(0));
        return t;
    }
};

class FileOps : public ::testing::Test {
protected:
    void SetUp() override { ProgramFolder::ensure(); }
    QString path(const QString& rel) const { return m_dir.path() + u'/' + rel; }

    ScopedProgramFolder m_folder;
    QTemporaryDir m_dir;
    FakeShell m_shell;
    FakeMsgBox m_boxes;
};

} // namespace

TEST_F(FileOps, FileOperationCopiesTheListedPathsWithoutQuestions)
{
    writeFileBytes(path("a.txt"), "new a");
    writeFileBytes(path("b b.txt"), "b");
    // This older copy makes the target folder exist and gives the operation something to
    // overwrite, so the empty list of questions further down means that replacing a file did not
    // ask.
    writeFileBytes(path("drop/a.txt"), "old a");
    const QStringList list{path("a.txt"), path("b b.txt")};
    // Operation 2 copies and operation 3, used below, deletes. The result is 0 on success and
    // positive on failure.
    EXPECT_EQ(FileOperation(nullptr, 2, list, path("drop")), 0);
    EXPECT_EQ(readFileBytes(path("drop/a.txt")), "new a");
    EXPECT_EQ(readFileBytes(path("drop/b b.txt")), "b");
    EXPECT_TRUE(m_shell.questions().isEmpty());
    EXPECT_GT(FileOperation(nullptr, 2, list, path("a.txt")), 0) << "onto a file";
    // A target folder that does not exist is an error; it is not created on the way.
    EXPECT_GT(FileOperation(nullptr, 2, list, path("missing")), 0);

    // Delete keeps undo: the file goes to the trash.
    EXPECT_EQ(FileOperation(nullptr, 3, {path("b b.txt")}, QString()), 0);
    // The info record is what tells a move to the trash from a permanent delete, as the file would
    // be gone from its folder in both cases.
    EXPECT_TRUE(QFileInfo::exists(m_folder.dataHome() + "/Trash/info/b b.txt.trashinfo"));
    EXPECT_TRUE(m_shell.questions().isEmpty());
}

TEST_F(FileOps, SelectedRowsInTheOwnDropFolderGoToTheTrashAndLeaveTheList)
{
    ScopedNetwork net;
    const QString share = net.addShare("PC1", "drop");
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        writeFileBytes(share + u'/' + QLatin1String(name), name);
    // The two calls below pass no folder, so the bare row names are joined to this one. It is
    // written as a network path, while the question is expected to name the mapped host paths.
    UserEntries[0].AddFolderName = QStringLiteral("\\\\PC1\\drop\\");
    ListWindow w("LstView", {"a.txt", "b.txt", "c.txt"});
    w.select({1, 3});

    m_shell.queueAnswer(false); // the shell's question cancelled: nothing changes
    FileOperationSelected(&w.window, w.list, FileOperations::FOF_ALLOWUNDO, 3, QString(), true);
    // Two selected rows lead to one question that lists both files. The queued refusal is used up
    // by it, so the second call meets no refusal and goes through.
    ASSERT_EQ(m_shell.questions().size(), 1);
    EXPECT_EQ(m_shell.questions()[0].question, FileOperations::Question::Trash);
    EXPECT_EQ(m_shell.questions()[0].names, QStringList({share + "/a.txt", share + "/c.txt"}));
    EXPECT_EQ(w.texts(), QStringList({"a.txt", "b.txt", "c.txt"}));
    EXPECT_TRUE(QFileInfo::exists(share + "/a.txt"));

    FileOperationSelected(&w.window, w.list, FileOperations::FOF_ALLOWUNDO, 3, QString(), true);
    EXPECT_EQ(w.texts(), QStringList{"b.txt"});
    EXPECT_FALSE(QFileInfo::exists(share + "/a.txt"));
    EXPECT_FALSE(QFileInfo::exists(share + "/c.txt"));
    EXPECT_TRUE(QFileInfo::exists(share + "/b.txt"));
    EXPECT_TRUE(QFileInfo::exists(m_folder.dataHome() + "/Trash/files/c.txt"));
    // Once the selected rows have gone, the list must still have a current row. Only b.txt is
    // left, so that is item 0.
    EXPECT_EQ(w.list->currentItem(), w.list->topLevelItem(0)) << "row 1 is selected";
}

TEST_F(FileOps, SelectedRowsStayWhenTheOperationFails)
{
    writeFileBytes(path("a.txt"), "a");
    ListWindow w("lvwAddFile", {path("a.txt"), path("gone.txt")});
    w.select({1, 2});
    // The rows already hold full paths, so false tells the call not to put the folder in front of
    // them. The folder is still passed, because rows are checked against it.
    FileOperationSelected(&w.window, w.list, FileOperations::FOF_NOCONFIRMATION, 3, QString(), false,
                          m_dir.path());
    EXPECT_EQ(w.texts(), QStringList({path("a.txt"), path("gone.txt")}));
    // The selection survives the failure along with the rows, so the user can try again without
    // marking them anew.
    EXPECT_EQ(w.list->selectedItems().size(), 2);
    ASSERT_EQ(m_boxes.boxes().size(), 1) << "a missing source fails the whole delete";
    EXPECT_EQ(m_boxes.lastText(),
              "ﾌｧｲﾙを削除できませんでした\r\nﾌｧｲﾙ名 = " + path("a.txt") + "\r\n理由 = ﾌｧｲﾙが見つかりません");
    EXPECT_EQ(m_boxes.boxes()[0].style, MsgBox::vbOKOnly + MsgBox::vbExclamation);

    // Nothing selected: no question, nothing done.
    w.list->clearSelection();
    // With flags 0 a delete would normally ask first, so the empty list of questions shows that
    // the call ended before it came to that.
    FileOperationSelected(&w.window, w.list, 0, 3, QString(), false, m_dir.path());
    EXPECT_TRUE(m_shell.questions().isEmpty());
    // The file is still there after both calls: the missing neighbour kept the first delete from
    // removing it.
    EXPECT_TRUE(QFileInfo::exists(path("a.txt")));
    EXPECT_EQ(m_boxes.boxes().size(), 1);
}

// Every row must name an entry of the list's folder; one that does not makes the command only warn.
TEST_F(FileOps, RowsOutsideTheListsFolderAreRefused)
{
    writeFileBytes(path("in/a.txt"), "a");
    writeFileBytes(path("out/b.txt"), "b");
    QDir().mkpath(path("in/sub"));
    // Through this link, in/link/b.txt looks like a path below the folder although the file lies
    // in out. A comparison of the text alone would accept it.
    ASSERT_TRUE(QFile::link(path("out"), path("in/link")));
    const QString in = path("in");
    const struct {
        QStringList rows;
        bool addFolder;
        QString folder;
        // Just the offending rows are named in the message. In the first case in/a.txt is
        // acceptable and is left out, yet it is not deleted either, because one bad row stops the
        // whole command.
        QStringList refused;
    } cases[] = {
        {{path("in/a.txt"), path("out/b.txt")}, false, in, {path("out/b.txt")}},
        {{path("in/link/b.txt")}, false, in, {path("in/link/b.txt")}},
        {{"a.txt"}, false, in, {"a.txt"}},
        {{"../out/b.txt", "a.txt"}, true, in, {"../out/b.txt"}},
        {{"a.txt"}, true, QString(), {"a.txt"}},
        {{"a.txt"}, true, "   ", {"a.txt"}},
        {{".."}, true, in, {".."}},
    };
    // The cases cover a path outside, a path through a link, a bare name where full paths are
    // expected, a climb with "..", an empty or blank folder, and the parent folder itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows.join(u',').toStdString());
        ListWindow w("LstView", c.rows);
        w.list->selectAll();
        // Boxes add up over the cases, so each one is checked for exactly one more.
        const qsizetype before = m_boxes.boxes().size();
        FileOperationSelected(&w.window, w.list, FileOperations::FOF_NOCONFIRMATION, 3, QString(),
                              c.addFolder, c.folder);
        EXPECT_EQ(w.texts(), c.rows);
        ASSERT_EQ(m_boxes.boxes().size(), before + 1);
        QString expected = "一覧のﾌｫﾙﾀﾞにないﾌｧｲﾙは扱えません";
        for (const QString& r : c.refused)
            expected += "\r\nﾌｧｲﾙ名 = " + r;
        EXPECT_EQ(m_boxes.lastText(), expected);
    }
    // The refusal comes before any question. The files read next were listed in some cases and
    // must have kept their bytes.
    EXPECT_TRUE(m_shell.questions().isEmpty());
    EXPECT_EQ(readFileBytes(path("in/a.txt")), "a");
    EXPECT_EQ(readFileBytes(path("out/b.txt")), "b");

    // The kept folder may be written without its final separator, or through a link of its own.
    ASSERT_TRUE(QFile::link(in, path("in-link")));
    // Here link is itself an entry of the folder and so is allowed, unlike link/b.txt above, which
    // lay beneath it.
    ListWindow w("LstView", {"a.txt", "link"});
    w.list->selectAll();
    FileOperationSelected(&w.window, w.list, FileOperations::FOF_NOCONFIRMATION, 3, QString(), true,
                          path("in-link"));
    EXPECT_TRUE(w.texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("in/a.txt")));
    // isSymLink looks at the entry itself and does not follow it, which suits a link whose target
    // is meant to survive.
    EXPECT_FALSE(QFileInfo(path("in/link")).isSymLink()) << "the link itself went";
    EXPECT_EQ(readFileBytes(path("out/b.txt")), "b") << "never what it pointed to";
}

TEST_F(FileOps, OnlyTheRowsWorkedOnAreRemoved)
{
    writeFileBytes(path("a.txt"), "a");
    writeFileBytes(path("b.txt"), "b");
    ListWindow w("lvwAddFile", {path("a.txt"), path("b.txt")});
    w.select({1});
    // While the question is open the user selects the other row too.
    const ScopedHook ask(FileOperations::SetAskHook, [&](FileOperations::Question, const QStringList&) {
        // This runs in the middle of the call, when the rows to work on are already fixed. If the
        // selection were read again afterwards, row 2 would leave the list while its file stayed
        // on disk.
        w.select({2});
        return true;
    });
    FileOperationSelected(&w.window, w.list, 0, 3, QString(), false, m_dir.path());
    EXPECT_EQ(w.texts(), QStringList{path("b.txt")});
    EXPECT_FALSE(QFileInfo::exists(path("a.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("b.txt")));
    EXPECT_FALSE(QFileInfo::exists(m_folder.dataHome() + "/Trash/files/a.txt")) << "flags 0 delete for good";
}

// ---------------------------------------------------------------- BrowseForFolder

TEST_F(FileOps, BrowseForFolderOnTheDesktopUsesTheFolderPicker)
{
    QWidget owner;
    QWidget* seenOwner = nullptr;
    QString seenTitle;
    // The hook captures this by reference, so clearing it later changes what the next call gets,
    // with no second hook.
    QString answer = QStringLiteral("/home/u/target");
    const ScopedHook folderPicker(FolderPickers::SetFolderPicker, [&](QWidget* o, const QString& title) {
        seenOwner = o;
        seenTitle = title;
        return answer;
    });
    EXPECT_EQ(BrowseForFolder(&owner, CSIDL_DESKTOP, "ﾌｫﾙﾀﾞを選択して下さい", 1), "/home/u/target");
    EXPECT_EQ(seenOwner, &owner);
    EXPECT_EQ(seenTitle, "ﾌｫﾙﾀﾞを選択して下さい");
    // An empty answer from the picker stands for no choice and is passed on as an empty string.
    answer.clear();
    EXPECT_EQ(BrowseForFolder(&owner, CSIDL_DESKTOP, "t", 1), "");
}

namespace {
// Runs the network dialog as BrowseForFolder shows it, and lets `drive` act on it once it is open.
QString browseNetwork(int flags, const std::function<void(NetworkBrowseDialog*, QTreeWidget*)>& drive)
{
    // The timer is set before the blocking call and fires once the dialog runs its event loop.
    // Capturing by reference is sound because BrowseForFolder returns only after the dialog has
    // closed, while the locals here still exist.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<NetworkBrowseDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no network dialog open";
            return;
        }
        drive(dialog, dialog->findChild<QTreeWidget*>("tvwNetwork"));
        // Closes a dialog that the callback left open, for instance after a failed ASSERT, which
        // leaves just the callback. Otherwise the call would wait forever.
        if (dialog->isVisible())
            dialog->reject();
    });
    return BrowseForFolder(nullptr, CSIDL_NETWORK, "添付ﾌｧｲﾙ送信先共有ﾌｫﾙﾀﾞを選択して下さい", flags);
}

} // namespace

TEST_F(FileOps, BrowseTheNetworkForASharedFolder)
{
    ScopedNetwork net;
    net.addShare("PC1", "drop");
    QDir().mkpath(net.networkRoot() + "/PC1/drop/sub");
    // The second mount names the same computer as the share PC1 in other letter case. The two must
    // end up under one row, with docs and drop side by side, while pc2 gets a row of its own.
    net.mountGvfs("server=pc2,share=pub");
    net.mountGvfs("server=pc1,share=docs");

    const QString result =
        browseNetwork(FolderPickers::BIF_RETURNONLYFSDIRS, [](NetworkBrowseDialog* d, QTreeWidget* tree) {
            EXPECT_EQ(d->findChild<QLabel*>("lblTitle")->text(), "添付ﾌｧｲﾙ送信先共有ﾌｫﾙﾀﾞを選択して下さい");
            EXPECT_EQ(ChildTexts(tree, nullptr), QStringList({"PC1", "pc2"})) << "one row per computer";
            QTreeWidgetItem* pc1 = ChildNamed(tree, nullptr, "PC1");
            tree->setCurrentItem(pc1);
            QPushButton* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            EXPECT_FALSE(ok->isEnabled()) << "a computer is no folder";
            // A row is expanded before its children are read, so that they are there to be found.
            pc1->setExpanded(true);
            EXPECT_EQ(ChildTexts(tree, pc1), QStringList({"docs", "drop"}));
            QTreeWidgetItem* drop = ChildNamed(tree, pc1, "drop");
            drop->setExpanded(true);
            QTreeWidgetItem* sub = ChildNamed(tree, drop, "sub");
            ASSERT_NE(sub, nullptr);
            // Choosing a folder below the share, rather than the share itself, shows that the
            // result carries the whole path and not just computer and share.
            tree->setCurrentItem(sub);
            EXPECT_TRUE(ok->isEnabled());
            ok->click();
        });
    EXPECT_EQ(result, "//PC1/drop/sub");
    // The computer's letter case matters for this round trip, since the folder on disk is called
    // PC1.
    EXPECT_EQ(NetworkPath::ToHostPath(result), net.networkRoot() + "/PC1/drop/sub")
        << "the text maps back to the folder";
}

TEST_F(FileOps, BrowseTheNetworkForAComputer)
{
    ScopedNetwork net;
    net.addShare("PC1", "drop");
    const QString result =
        browseNetwork(FolderPickers::BIF_BROWSEFORCOMPUTER, [](NetworkBrowseDialog* d, QTreeWidget* tree) {
            QPushButton* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            QTreeWidgetItem* pc1 = ChildNamed(tree, nullptr, "PC1");
            ASSERT_NE(pc1, nullptr);
            pc1->setExpanded(true);
            // The opposite of the folder mode: a share has to leave OK disabled, and the computer
            // enables it.
            tree->setCurrentItem(ChildNamed(tree, pc1, "drop"));
            EXPECT_FALSE(ok->isEnabled()) << "a share is no computer";
            tree->setCurrentItem(pc1);
            EXPECT_TRUE(ok->isEnabled());
            ok->click();
        });
    // A computer is returned as its bare name, without leading slashes.
    EXPECT_EQ(result, "PC1");
    // The callback does nothing, so the helper rejects the dialog and the result is empty.
    EXPECT_EQ(browseNetwork(FolderPickers::BIF_BROWSEFORCOMPUTER, [](NetworkBrowseDialog*, QTreeWidget*) {}),
              "")
        << "cancelled";
}

// ---------------------------------------------------------------- progress of long operations

namespace {

// The desktop's progress window, watched: when it showed, over which window, and a click on its Cancel
// once the given number of files is done.
struct ProgressWatch {
    // A negative value means never click; likewise a negative shownAfterMs means that the window
    // was never seen.
    int clickAfterFiles = -1;
    qint64 shownAfterMs = -1;
    QWidget* parent = nullptr;
    QString title;
    QString countsText;
    bool clicked = false;
};

// Stands between the operation and the real progress window. Every call is passed on, and update
// also looks at the visible dialog, so the tests see what a user would see and cancel through the
// real button.
class WatchedWindow final : public Progress::Window {
public:
    WatchedWindow(std::unique_ptr<Progress::Window> real, ProgressWatch& watch)
        : m_real(std::move(real)), m_watch(watch)
    {
        // The clock starts when the operation creates its window object, which happens before
        // anything is visible.
        m_started.start();
    }
    void update(const Progress::Counts& counts) override
    {
        // The real window goes first, because this very update may be the one that makes the
        // dialog appear.
        m_real->update(counts);
        QDialog* dialog = nullptr;
        // The wrapped interface gives no access to its dialog, so it is searched for among the
        // application's top-level windows by object name.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ProgressWindow") && w->isVisible())
                dialog = qobject_cast<QDialog*>(w);
        if (!dialog)
            return;
        // Time, parent and title are noted on the first sighting only; the counts text is
        // refreshed on each update.
        if (m_watch.shownAfterMs < 0) {
            m_watch.shownAfterMs = m_started.elapsed();
            m_watch.parent = dialog->parentWidget();
            m_watch.title = dialog->windowTitle();
        }
        m_watch.countsText = dialog->findChild<QLabel*>("lblCounts")->text();
        // Using >= still catches a count that jumps past the wanted number, and the clicked flag
        // keeps later updates from pressing Cancel again.
        if (m_watch.clickAfterFiles >= 0 && counts.filesDone >= m_watch.clickAfterFiles && !m_watch.clicked) {
            m_watch.clicked = true;
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        }
    }
    bool cancelled() const override { return m_real->cancelled(); }
    Progress::Counts counts() const override { return m_real->counts(); }
    void poll() override { m_real->poll(); }

private:
    std::unique_ptr<Progress::Window> m_real;
    // Held by reference, so the notes outlive this object, which goes when the operation ends.
    ProgressWatch& m_watch;
    QElapsedTimer m_started;
};

class Progressing : public FileOps {
protected:
    // The function given to m_maker puts the ordinary maker back, since the one installed below
    // captures this fixture. The second hook makes each file slow enough for the window to become
    // due.
    Progressing()
        : m_maker([] { Progress::SetMaker(ProgressWindow::Make); }),
          m_slow(FileOperations::SetEachFileHook, [this](const QString&) {
              std::this_thread::sleep_for(std::chrono::milliseconds(m_sleepMs.load()));
          })
    {
        Progress::SetMaker([this](QObject* owner, const QString& title) {
            return std::unique_ptr<Progress::Window>(
                std::make_unique<WatchedWindow>(ProgressWindow::Make(owner, title), m_watch));
        });
    }
    // Names f0.txt to f<n-1>.txt, 1000 bytes each, in folder.
    QStringList makeFiles(const QString& folder, int n) const
    {
        // Each file is filled with its own letter, f0.txt with a and f1.txt with b, so a copy with
        // mixed-up contents would be noticed. Up to ten files the names also sort in the order
        // they were made.
        QStringList names;
        for (int i = 0; i < n; ++i) {
            names.append(QStringLiteral("f%1.txt").arg(i));
            writeFileBytes(path(folder + u'/' + names.back()), QByteArray(1000, char('a' + i)));
        }
        return names;
    }

    ProgressWatch m_watch;
    // Atomic, so the hook may read it from another thread than the one that sets it.
    std::atomic<int> m_sleepMs{150}; // before each file
    // Both hooks are declared after the data their callbacks use, so they are destroyed before it.
    ScopedHook m_maker;
    ScopedHook m_slow;
};

} // namespace

// The send command's copy, slow: after half a second the progress window shows; Cancel stops it between
// two files, every file copied is whole, and the message names what was copied.
TEST_F(Progressing, SlowCopyShowsTheWindowAndCancelReportsWhatWasCopied)
{
    const QStringList names = makeFiles("src", 8);
    QDir().mkpath(path("drop"));
    QStringList list;
    for (const QString& name : names)
        list << path("src/" + name);
    // Four files at 150 ms each take at least 600 ms, which is past the half second after which
    // the window shows, so there is a button to press by then.
    m_watch.clickAfterFiles = 4;
    EXPECT_GT(FileOperation(nullptr, FileOperations::FO_COPY, list, path("drop")), 0);
    EXPECT_GE(m_watch.shownAfterMs, Progress::ShowAfterMs);
    EXPECT_EQ(m_watch.title, QStringLiteral("ｺﾋﾟｰしています"));
    // Which text was seen last depends on whether another update came after the click.
    EXPECT_TRUE(m_watch.countsText.contains(QStringLiteral("個のﾌｧｲﾙ")) ||
                m_watch.countsText == QStringLiteral("中止しています..."));
    const QStringList copied = QDir(path("drop")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The click waits for four files, hence the lower bound. The exact number is left open because
    // the copy may get a little further before it notices the cancel.
    ASSERT_GE(copied.size(), 4);
    ASSERT_LT(copied.size(), 8) << "stopped before the last file";
    QString expected = QStringLiteral("ﾌｧｲﾙのｺﾋﾟｰを中止しました");
    for (int i = 0; i < copied.size(); ++i) {
        EXPECT_EQ(copied[i], names[i]);
        EXPECT_EQ(readFileBytes(path("drop/" + copied[i])), QByteArray(1000, char('a' + i)));
        expected += QStringLiteral("\r\nｺﾋﾟｰ済み = ") + names[i];
    }
    EXPECT_EQ(m_boxes.lastText(), expected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the window went with the work";

    // Quick work shows no window and no message.
    m_watch = {};
    // With the wait gone, the eight small files are done before the window is due. Those copied in
    // the first run are simply overwritten.
    m_sleepMs = 0;
    const int boxes = int(m_boxes.boxes().size());
    EXPECT_EQ(FileOperation(nullptr, FileOperations::FO_COPY, list, path("drop")), 0);
    EXPECT_LT(m_watch.shownAfterMs, 0);
    EXPECT_EQ(m_boxes.boxes().size(), boxes);
}

// Deleting selected rows for good, slowly, from a window: the progress window is that window's; Cancel
// stops it, only the rows of the entries deleted go, and the message names them.
TEST_F(Progressing, StoppedDeleteOfSelectedRowsNamesWhatWasDeleted)
{
    const QStringList names = makeFiles("drop", 6);
    ListWindow w("lvwAddFile", names);
    // The window is shown so that it can act as the parent of the progress dialog, which is
    // checked below.
    w.window.show();
    w.select({1, 2, 3, 4, 5, 6});
    m_watch.clickAfterFiles = 4;
    // The rows are bare names, so true joins them to the drop folder. Flags 0 deletes for good,
    // and with no answer queued the fake shell agrees.
    FileOperationSelected(&w.window, w.list, 0, FileOperations::FO_DELETE, QString(), true, path("drop"));
    EXPECT_EQ(m_watch.parent, &w.window);
    EXPECT_EQ(m_watch.title, QStringLiteral("削除しています"));
    const QStringList left = QDir(path("drop")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // At least four of the six are deleted before the click, so no more than two can remain, and
    // at least one must if the cancel took effect.
    ASSERT_GE(left.size(), 1);
    ASSERT_LE(left.size(), 2);
    EXPECT_EQ(w.texts(), left) << "the rows of what is left stay";
    QString expected = QStringLiteral("ﾌｧｲﾙの削除を中止しました");
    // Entries are deleted in row order, so the deleted ones are the first names. With two left, 6
    // - 2 = 4 gives f0.txt to f3.txt.
    for (qsizetype i = 0; i < names.size() - left.size(); ++i)
        expected += QStringLiteral("\r\n削除済み = ") + names[i];
    EXPECT_EQ(m_boxes.lastText(), expected);
}
