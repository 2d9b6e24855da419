// Moving the selected rows of a list with the overwrite question, rows as bare names in the kept folder
// and as full paths, and the question itself.
#include "ReceivedFilesFixture.h"

#include "archive/MoveSelectedFiles.h"
#include "archive/clsPrivate.h"
#include "platform/MsgBox.h"

#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace TalveskB;

namespace {

// "name:contents", "name/" for a folder, "name->target" for a link, of everything under a folder, sorted.
QStringList tree(const QString& folder)
{
    QStringList out;
    // System is included because Qt otherwise leaves out links whose target is missing. Without
    // FollowSymlinks the iterator does not descend into linked folders.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Drops the folder and one slash, so the folder must be passed without a trailing slash:
        // "/w/drop/dir/x" under "/w/drop" becomes "dir/x".
        const QString relative = path.mid(folder.size() + 1);
        // Links are tested first because isDir() follows them, and a link to a folder would be
        // listed as a folder.
        if (info.isSymLink())
            out.append(relative + "->" + info.symLinkTarget());
        else if (info.isDir())
            out.append(relative + u'/');
        else
            out.append(relative + u':' + QString::fromUtf8(readFileBytes(path)));
    }
    // The iterator promises no order, so expected lists must be written in sorted order, a folder
    // before what it holds: "dir/", then "dir/x:X1".
    out.sort();
    return out;
}

// Makes the entries of a tree() description under a folder ("->" targets are taken as they are).
void make(const QString& folder, const QStringList& entries)
{
    QDir().mkpath(folder);
    for (const QString& e : entries) {
        // Entries are handled in the order given, so a folder is listed before its contents, as
        // tree() lists it. The trailing slash is tested before the arrow and the colon.
        if (e.endsWith(u'/')) {
            QDir().mkpath(folder + u'/' + e);
        } else if (const qsizetype arrow = e.indexOf(QStringLiteral("->")); arrow > 0) {
            // For "l->/w/o.txt" the arrow is at 1, so the link is named "l" and its target starts
            // at index 3.
            QFile::link(e.mid(arrow + 2), folder + u'/' + e.left(arrow));
        } else {
            // The first colon splits the entry, so contents may hold further colons but a name may
            // not.
            const qsizetype colon = e.indexOf(u':');
            writeFileBytes(folder + u'/' + e.left(colon), e.mid(colon + 1).toUtf8());
        }
    }
}

// Fixture for moves that may raise the overwrite question. A test scripts its answers with
// answerWith() before the move and afterwards reads from asked which files were in question.
class MoveTest : public ReceivedFilesTest {
protected:
    // Answers each question with the next button (by object name) and records what it asked about.
    void answerWith(const QStringList& buttons)
    {
        m_answers = buttons;
        // The hook reads m_answers through this, so one answer is used up per question, across all
        // the dialogs of a move.
        frmFileOverWrite::shownHook() = [this](frmFileOverWrite* q) {
            asked.append(q->Label2->toolTip());
            // When the answers run out the question is skipped, so an unexpected one does not
            // leave the test waiting; it still shows up in the size of asked.
            const QString button = m_answers.isEmpty() ? QStringLiteral("Command3") : m_answers.takeFirst();
            q->findChild<QPushButton*>(button)->click();
        };
    }
    // Grows with each question and is not cleared by answerWith(), so a test with several moves
    // has to clear it in between.
    QStringList asked;

private:
    QStringList m_answers;
};

// A window with a list of rows, as the received-files window (names) or a received-message window
// (full paths) has them.
struct RowsWindow {
    // Must stay declared before list, whose initializer takes it as parent; as the parent it also
    // deletes the list.
    QWidget window;
    QTreeWidget* list = new QTreeWidget(&window);
    RowsWindow(const QStringList& rows)
    {
        // Needed for selectAll() below, which selects nothing in the single selection mode a tree
        // widget starts with.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (const QString& r : rows)
            new QTreeWidgetItem(list, QStringList{r});
        list->selectAll();
    }
};

// These are object names of the dialog's buttons, since answerWith() finds them with findChild().
constexpr const char* Overwrite = "Command1";
constexpr const char* OverwriteAll = "Command2";
constexpr const char* Skip = "Command3";
constexpr const char* Cancel = "Command4";

} // namespace

// Runs each case twice, with rows as bare names and as full paths, and compares the rows returned,
// both folder trees, the questions and the message boxes.
TEST_F(MoveTest, MoveTable)
{
    const QString outside = work.path() + QStringLiteral("/outside");
    // One line of the refusal box, printed as the row's text followed by the reason in brackets.
    struct Refused {
        QString row, reason;
    };
    struct Case {
        const char* why;
        // The state before the move: drop and there are tree() lists for the source and the target
        // folder, rows the selected entries, answers the buttons pressed in turn.
        QStringList drop, there, rows, answers;
        // The expected result: the rows returned as moved, then tree() of both folders.
        QStringList moved, dropAfter, thereAfter;
        int questions = 0;
        // The defaults from here on let a case end early when it expects no box and uses the usual
        // target.
        QList<Refused> refused = {};
        QString failedRow = {};  // the row the failure warning names
        QString into = "target"; // the picked folder, below the work folder
    };
    // Answers build a queue that is moved afterwards. In the later-cancel case "a" is answered
    // with overwrite and still moves, while "n" stays although it has no clash, because the cancel
    // at "b" ends the queue. A file meeting a folder at row level is refused without a question
    // and the other rows go on. The same conflict deeper down stops the move: "tree/one" has
    // already gone over when "tree/clash" fails, so "tree" is not returned as moved and "z" is not
    // tried.
    const Case cases[] = {
        {"no clash",
         {"a.txt:A", "b.txt:B"},
         {},
         {"a.txt", "b.txt"},
         {},
         {"a.txt", "b.txt"},
         {},
         {"a.txt:A", "b.txt:B"}},
        {"overwrite at the first clash, the next asks again",
         {"a:A1", "b:B1", "c:C1"},
         {"a:A0", "b:B0", "c:C0"},
         {"a", "b", "c"},
         {Overwrite, Skip, Overwrite},
         {"a", "c"},
         {"b:B1"},
         {"a:A1", "b:B0", "c:C1"},
         3},
        {"overwrite all at the first clash",
         {"a:A1", "b:B1", "c:C1"},
         {"a:A0", "b:B0", "c:C0"},
         {"a", "b", "c"},
         {OverwriteAll},
         {"a", "b", "c"},
         {},
         {"a:A1", "b:B1", "c:C1"},
         1},
        {"overwrite all at a later clash",
         {"a:A1", "b:B1", "c:C1"},
         {"a:A0", "b:B0", "c:C0"},
         {"a", "b", "c"},
         {Skip, OverwriteAll},
         {"b", "c"},
         {"a:A1"},
         {"a:A0", "b:B1", "c:C1"},
         2},
        {"skip at every clash",
         {"a:A1", "b:B1"},
         {"a:A0", "b:B0"},
         {"a", "b"},
         {Skip, Skip},
         {},
         {"a:A1", "b:B1"},
         {"a:A0", "b:B0"},
         2},
        {"skip at the first clash, overwrite at a later one",
         {"a:A1", "b:B1"},
         {"a:A0", "b:B0"},
         {"a", "b"},
         {Skip, Overwrite},
         {"b"},
         {"a:A1"},
         {"a:A0", "b:B1"},
         2},
        {"cancel at the first clash",
         {"a:A1", "b:B1"},
         {"a:A0"},
         {"a", "b"},
         {Cancel},
         {},
         {"a:A1", "b:B1"},
         {"a:A0"},
         1},
        {"cancel at a later clash: what was queued before still moves",
         {"a:A1", "b:B1", "n:N"},
         {"a:A0", "b:B0"},
         {"a", "b", "n"},
         {Overwrite, Cancel},
         {"a"},
         {"b:B1", "n:N"},
         {"a:A1", "b:B0"},
         2},
        {"a hidden file of the name is a clash",
         {".h:NEW"},
         {".h:OLD"},
         {".h"},
         {Overwrite},
         {".h"},
         {},
         {".h:NEW"},
         1},
        {"a folder answered with overwrite merges",
         {"dir/", "dir/x:X1", "dir/y:Y"},
         {"dir/", "dir/x:X0", "dir/z:Z"},
         {"dir"},
         {Overwrite},
         {"dir"},
         {},
         {"dir/", "dir/x:X1", "dir/y:Y", "dir/z:Z"},
         1},
        {"a link goes as a link and its target stays",
         {"l->" + outside + "/o.txt", "m.txt:M"},
         {"m.txt:old"},
         {"l", "m.txt"},
         {Skip},
         {"l"},
         {"m.txt:M"},
         {"l->" + outside + "/o.txt", "m.txt:old"},
         1},
        {"a link replaces a file of its name",
         {"l->" + outside + "/o.txt"},
         {"l:file"},
         {"l"},
         {Overwrite},
         {"l"},
         {},
         {"l->" + outside + "/o.txt"},
         1},
        {"file onto a folder and folder onto a file are refused, the rest go on",
         {"a:A", "d/", "d/x:X", "ok:OK"},
         {"a/", "d:file"},
         {"a", "d", "ok"},
         {},
         {"ok"},
         {"a:A", "d/", "d/x:X"},
         {"a/", "d:file", "ok:OK"},
         0,
         {{"a", "移動先に同じ名前のﾌｫﾙﾀﾞがあります"}, {"d", "移動先に同じ名前のﾌｧｲﾙがあります"}}},
        {"the target is the rows' own folder",
         {"a:A"},
         {},
         {"a"},
         {},
         {},
         {"a:A"},
         {"a:A"},
         0,
         {{"a", "移動先が元のﾌｫﾙﾀﾞです"}},
         {},
         "drop"},
        {"a folder into itself or below it",
         {"b:B", "dir/", "dir/sub/"},
         {},
         {"b", "dir"},
         {},
         {"b"},
         {"dir/", "dir/sub/", "dir/sub/b:B"},
         {"b:B"},
         0,
         {{"dir", "ﾌｫﾙﾀﾞをその中へは移動できません"}},
         {},
         "drop/dir/sub"},
        {"a failure midway: nothing lost, only the moved rows go",
         {"a:A", "tree/", "tree/one:1", "tree/clash/", "tree/clash/inner:I", "z:Z"},
         {"tree/", "tree/clash:FILE"},
         {"a", "tree", "z"},
         {Overwrite},
         {"a"},
         {"tree/", "tree/clash/", "tree/clash/inner:I", "z:Z"},
         {"a:A", "tree/", "tree/clash:FILE", "tree/one:1"},
         1,
         {},
         "tree"},
    };
    for (const bool names : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.why) + (names ? " (names)" : " (full paths)"));
            // Both folders are rebuilt from nothing, since leftovers of the case before would show
            // up in the trees or cause clashes.
            for (const QString& f : {QStringLiteral("/drop"), QStringLiteral("/target")})
                QDir(work.path() + f).removeRecursively();
            make(outside, {"o.txt:O"});
            make(work.path() + "/drop", c.drop);
            make(target, c.there);
            asked.clear();
            answerWith(c.answers);
            // drop ends in a slash, so the name can be appended directly. Expected rows and box
            // texts go through here too, because messages repeat a row as the list shows it.
            const auto rowText = [&](const QString& name) { return names ? name : drop + name; };
            QStringList rows;
            for (const QString& r : c.rows)
                rows.append(rowText(r));
            RowsWindow w(rows);
            // The recorder keeps boxes from earlier cases, so only those from this index on belong
            // to the current one.
            const qsizetype boxesBefore = boxes.boxes().size();
            // The picked folder can lie inside the source, as "drop/dir/sub" does; the two trees
            // compared below then overlap.
            const QString into = work.path() + u'/' + c.into;
            // The folder choice has to be queued before the move, which otherwise sees a cancelled
            // dialog.
            dialogs.queueFolder(into);

            const QList<QTreeWidgetItem*> moved = MoveSelectedFiles(&w.window, w.list, names, drop);
            QStringList movedTexts, expectedMoved;
            // The returned items are still in the list here, so their texts can be read; taking
            // the rows out is left to the caller.
            for (const QTreeWidgetItem* item : moved)
                movedTexts.append(item->text(0));
            for (const QString& m : c.moved)
                expectedMoved.append(rowText(m));
            EXPECT_EQ(movedTexts, expectedMoved);
            EXPECT_EQ(tree(work.path() + "/drop"), c.dropAfter);
            EXPECT_EQ(tree(into), c.thereAfter);
            EXPECT_EQ(asked.size(), c.questions);
            for (const QString& a : asked)
                EXPECT_TRUE(a.startsWith(into + u'/')) << a.toStdString();
            QStringList shown, expectedBoxes;
            for (qsizetype i = boxesBefore; i < boxes.boxes().size(); ++i)
                shown.append(boxes.boxes()[i].text);
            // Refused rows share one box with a line for each, while a failure during the move
            // gets a box of its own naming a single row.
            if (!c.refused.isEmpty()) {
                QString text = "次のﾌｧｲﾙは移動できません";
                for (const Refused& r : c.refused)
                    text += "\r\n" + rowText(r.row) + " (" + r.reason + ")";
                expectedBoxes.append(text);
            }
            if (!c.failedRow.isEmpty())
                expectedBoxes.append("ﾌｧｲﾙを移動できませんでした\r\nﾌｧｲﾙ名 = " + rowText(c.failedRow) +
                                     "\r\n理由 = 同じ名前のﾌｫﾙﾀﾞとﾌｧｲﾙがあります");
            EXPECT_EQ(shown, expectedBoxes);
        }
    }
}

// Across file systems the clash is answered as anywhere and the target replaced by the whole file.
TEST_F(MoveTest, AcrossFileSystems)
{
    // /dev/shm is normally a memory file system on Linux. A plain rename cannot cross file
    // systems, so the contents have to be copied and the sources removed.
    QTemporaryDir other(QStringLiteral("/dev/shm/talvesk-test-XXXXXX"));
    struct stat here, there;
    // Differing device numbers prove that two file systems are involved. Where they are equal the
    // test is skipped, as it would only repeat an ordinary move.
    if (!other.isValid() || ::stat(QFile::encodeName(drop).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no tmpfs on a file system of its own at /dev/shm";
    make(work.path() + "/drop", {"a:A1", "b:B", "dir/", "dir/x:X"});
    make(other.path(), {"a:A0"});
    answerWith({Overwrite});
    RowsWindow w({"a", "b", "dir"});
    dialogs.queueFolder(other.path());
    // The three rows cover a file with a clash, a file without one and a folder with contents.
    EXPECT_EQ(MoveSelectedFiles(&w.window, w.list, true, drop).size(), 3);
    EXPECT_EQ(tree(other.path()), QStringList({"a:A1", "b:B", "dir/", "dir/x:X"}));
    EXPECT_EQ(tree(work.path() + "/drop"), QStringList());
    EXPECT_EQ(asked, QStringList{other.path() + "/a"});
}

// What is refused before anything is asked: nothing selected, rows outside the folder, a cancelled folder
// choice, a folder that does not answer.
TEST_F(MoveTest, NothingIsAskedOrMovedWithoutRowsOfTheFolder)
{
    make(work.path() + "/drop", {"a:A"});
    RowsWindow none({"a"});
    // RowsWindow selects its rows on construction, so the selection has to be undone for this
    // case.
    none.list->clearSelection();
    EXPECT_TRUE(MoveSelectedFiles(&none.window, none.list, true, drop).isEmpty());
    EXPECT_TRUE(dialogs.folderRequests.isEmpty());

    // The second row does belong to the folder, yet one row from elsewhere refuses the whole move
    // before a target is asked for.
    RowsWindow outside({work.path() + "/elsewhere/a", drop + "a"});
    EXPECT_TRUE(MoveSelectedFiles(&outside.window, outside.list, false, drop).isEmpty());
    EXPECT_TRUE(dialogs.folderRequests.isEmpty());
    EXPECT_EQ(boxes.lastText(),
              "一覧のﾌｫﾙﾀﾞにないﾌｧｲﾙは扱えません\r\nﾌｧｲﾙ名 = " + work.path() + "/elsewhere/a");

    RowsWindow w({"a"});
    EXPECT_TRUE(MoveSelectedFiles(&w.window, w.list, true, drop).isEmpty()) << "the folder choice cancelled";
    // Exactly one request shows that the two calls above stopped before the folder dialog; the
    // assertion also guards the index below.
    ASSERT_EQ(dialogs.folderRequests.size(), 1);
    EXPECT_EQ(dialogs.folderRequests[0].title, MoveFolderTitle);
    EXPECT_EQ(dialogs.folderRequests[0].owner, &w.window);
    // The choice itself succeeds here, but the folder does not exist, so the warning names the
    // folder and not a row.
    dialogs.queueFolder(work.path() + "/missing");
    EXPECT_TRUE(MoveSelectedFiles(&w.window, w.list, true, drop).isEmpty());
    EXPECT_EQ(boxes.lastText(), "ﾌｧｲﾙを移動できませんでした\r\nﾌｧｲﾙ名 = " + work.path() +
                                    "/missing/\r\n理由 = 移動先のﾌｫﾙﾀﾞを使えません");
    EXPECT_EQ(readFileBytes(drop + "a"), "A");
}

// The question: its texts and buttons; Enter skips, Esc answers nothing, a close by the window manager
// cancels.
TEST_F(MoveTest, TheOverwriteQuestion)
{
    // The dialog takes its file name from this global, so it must be set before Ask().
    OverWriteFileName = target + QStringLiteral("/報告書.txt");
    const struct {
        std::function<void(frmFileOverWrite*)> answer;
        short mode;
        const char* why;
    } cases[] = {
        {[](frmFileOverWrite* q) { q->Command1->click(); }, clsPrivate::MoveOverwrite, "上書き"},
        {[](frmFileOverWrite* q) { q->Command2->click(); }, clsPrivate::MoveOverwriteAll, "全て上書き"},
        {[](frmFileOverWrite* q) { q->Command3->click(); }, clsPrivate::MoveSkip, "ｽｷｯﾌﾟ"},
        {[](frmFileOverWrite* q) { q->Command4->click(); }, clsPrivate::MoveCancel, "ｷｬﾝｾﾙ"},
        {[](frmFileOverWrite* q) { QTest::keyClick(q, Qt::Key_Return); }, clsPrivate::MoveSkip, "Enter"},
        {[](frmFileOverWrite* q) {
             // Esc must leave the question open without a result, so the click that follows is
             // what ends it and sets the mode.
             QTest::keyClick(q, Qt::Key_Escape);
             EXPECT_TRUE(q->isVisible()) << "Esc answers nothing";
             q->Command1->click();
         },
         clsPrivate::MoveOverwrite, "Esc, then 上書き"},
        {[](frmFileOverWrite* q) { q->close(); }, clsPrivate::MoveCancel, "closed by the window manager"},
    };
    QWidget owner;
    // A shown owner of known position and size is needed to measure the centring of the dialog.
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Overwrites the result of the case before, so a question that sets no mode cannot pass
        // with an old one.
        MoveState().SetMoveMode(99);
        frmFileOverWrite::shownHook() = [&](frmFileOverWrite* q) {
            EXPECT_EQ(q->windowTitle(), "警告");
            EXPECT_EQ(q->Label1->text(), "指定ﾌｧｲﾙは既に存在します　処理を継続しますか");
            EXPECT_EQ(q->Label2->text(), OverWriteFileName);
            // While the question is open it is found as the existing instance; after Ask() none
            // may be left.
            EXPECT_EQ(Existing<frmFileOverWrite>(), q);
            EXPECT_FALSE(q->windowFlags() & Qt::WindowCloseButtonHint);
            // The default button is what Enter presses, which is why the Enter case expects a
            // skip.
            EXPECT_TRUE(q->Command3->isDefault());
            // The distance adds the horizontal and vertical offsets; up to 2 pixels are allowed
            // because centres are rounded to whole pixels.
            EXPECT_LE((q->geometry().center() - owner.geometry().center()).manhattanLength(), 2) << "centred";
            c.answer(q);
        };
        // Returns after the question has been answered, so the mode can be read straight away and
        // the hook's references to locals stay valid meanwhile.
        frmFileOverWrite::Ask(&owner);
        EXPECT_EQ(MoveState().MoveMode(), c.mode);
        EXPECT_EQ(Existing<frmFileOverWrite>(), nullptr);
    }
    // Built without being shown, just to read the captions; the ampersands mark the shortcut
    // letters.
    frmFileOverWrite q;
    const QStringList texts{q.Command1->text(), q.Command2->text(), q.Command3->text(), q.Command4->text()};
    EXPECT_EQ(texts, QStringList({"上書き(&O)", "全て上書き(&A)", "ｽｷｯﾌﾟ(&S)", "ｷｬﾝｾﾙ(&C)"}));
}
