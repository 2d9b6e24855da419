/*
 * Checks the log part of the main window: showing today's log, picking an earlier one and deleting
 * a log, together with ReadTextFile on its own. The window tests press the buttons and read back
 * the text view, the file name label, the files on disk, and the recorded message boxes and file
 * dialogs. The label is state as well as display, since deletion takes its file name from there;
 * setView uses this to hand it chosen names. The clock stands at 5 March 2024, so today's log is
 * 20240305.LOG in the Log folder.
 */
#include "MainWindowFixture.h"

#include "core/TextHelpers.h"
#include "mainwindow/LogViewer.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/ProgramFolder.h"
#include "support/FakeDialogs.h"
#include "support/FakeMsgBox.h"
#include "support/FixedClock.h"
#include "support/MainControls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include <sys/stat.h>

using namespace TalveskB;

namespace {

// A log of two entries as the program writes them: CP932, CR LF. The second holds a backslash (0x5C),
// a wave dash (0x8160) and markup that must stay text.
const QByteArray LogBytes = QByteArray("=====================================\r\n"
                                       " From: \x91\xbe\x98\x59 (PC1)\r\n"
                                       "  at Tue Mar 5 10:00:00 2024\r\n"
                                       "-------------------------------------\r\n"
                                       "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\r\n"
                                       "=====================================\r\n"
                                       " To: \x91\xbe\x98\x59 (PC2)\r\n"
                                       "  at Tue Mar 5 10:01:00 2024\r\n"
                                       "-------------------------------------\r\n"
                                       "C:\\Temp \x81\x60 <b>x</b>\r\n");
// The same entries decoded, still with CR LF. The bytes 0x98 0x59 form one character although 0x59
// alone is the letter Y, and 0x81 0x60 must give the fullwidth tilde of CP932, not the wave dash
// that other Shift_JIS tables use.
const QString LogText = QStringLiteral("=====================================\r\n"
                                       " From: 太郎 (PC1)\r\n"
                                       "  at Tue Mar 5 10:00:00 2024\r\n"
                                       "-------------------------------------\r\n"
                                       "こんにちは\r\n"
                                       "=====================================\r\n"
                                       " To: 太郎 (PC2)\r\n"
                                       "  at Tue Mar 5 10:01:00 2024\r\n"
                                       "-------------------------------------\r\n"
                                       "C:\\Temp ～ <b>x</b>\r\n");

// Permission bits of a path, or -1 if it can't be examined, which equals no real mode. lstat looks
// at a link itself and not at its target. The mask drops the file type: a regular file with
// st_mode 0100600 gives 0600.
int modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

class LogViewerTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ProgramFolder::ensure();
    }

    // A member, so the time is already fixed when SetUp runs and before a test opens a window.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};

    QString logFolder() const { return folder.programFolder() + QStringLiteral("/Log"); }
    QString todayPath() const { return logFolder() + QStringLiteral("/20240305.LOG"); }
    // The view hands out lines ending in LF; FromWidgetText brings back CR LF, so the result can
    // be compared with LogText directly.
    static QString viewText(frmServer* w)
    {
        return FromWidgetText(Control<QTextEdit>(w, "rtxLog")->toPlainText());
    }
    // Sets the view and the label without reading a file, so a test can tell contents left alone
    // from contents emptied.
    static void setView(frmServer* w, const QString& text, const QString& name)
    {
        Control<QTextEdit>(w, "rtxLog")->setPlainText(text);
        Control<QLabel>(w, "lblLogFileName")->setText(name);
    }

    FakeMsgBox boxes;
    FakeDialogs dialogs;
};

} // namespace

TEST_F(LogViewerTest, TodaysLogWithoutFolderMakesTheFolderAndShowsNothing)
{
    frmServer* w = open();
    // Neither value can come from today's log, so finding both after the first press shows that
    // making the folder was all it did.
    setView(w, QStringLiteral("before"), QStringLiteral("19991231.LOG"));
    Control<QPushButton>(w, "cmdLogRead")->click();
    EXPECT_TRUE(QFileInfo(logFolder()).isDir());
    EXPECT_EQ(modeOf(logFolder()), 0700);
    EXPECT_TRUE(QDir(logFolder()).isEmpty());
    EXPECT_EQ(viewText(w), QStringLiteral("before"));
    EXPECT_EQ(Control<QLabel>(w, "lblLogFileName")->text(), QStringLiteral("19991231.LOG"));

    // Pressed again on a day without entries: an empty file of today's name, private to the user.
    Control<QPushButton>(w, "cmdLogRead")->click();
    EXPECT_TRUE(QFileInfo(todayPath()).isFile());
    EXPECT_EQ(modeOf(todayPath()), 0600);
    EXPECT_EQ(QFileInfo(todayPath()).size(), 0);
    EXPECT_EQ(viewText(w), QString());
    EXPECT_EQ(Control<QLabel>(w, "lblLogFileName")->text(), QStringLiteral("20240305.LOG"));
    // The label must have grown with its new text; narrower than its size hint it would cut the
    // name off.
    EXPECT_GE(Control<QLabel>(w, "lblLogFileName")->width(),
              Control<QLabel>(w, "lblLogFileName")->sizeHint().width());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(LogViewerTest, TodaysLogIsShownExactlyAsPlainTextAndLeftUntouched)
{
    ASSERT_TRUE(writeFileBytes(todayPath(), LogBytes));
    QFile::setPermissions(todayPath(), QFile::ReadOwner | QFile::WriteOwner);
    // Taken before the window exists, so a file added to the log folder by opening the window or
    // by showing the log would make the later comparison fail.
    const QStringList before = folderListing(logFolder());
    frmServer* w = open();
    Control<QPushButton>(w, "cmdLogRead")->click();
    EXPECT_EQ(viewText(w), LogText);
    // Markup stays text; the view keeps its own font for the new text.
    EXPECT_TRUE(Control<QTextEdit>(w, "rtxLog")->toPlainText().contains(QStringLiteral("<b>x</b>")));
    EXPECT_EQ(Control<QTextEdit>(w, "rtxLog")->document()->defaultFont().family(),
              Control<QTextEdit>(w, "rtxLog")->font().family());
    EXPECT_EQ(Control<QLabel>(w, "lblLogFileName")->text(), QStringLiteral("20240305.LOG"));
    EXPECT_EQ(readFileBytes(todayPath()), LogBytes);
    EXPECT_EQ(folderListing(logFolder()), before);
}

TEST(ReadTextFile, PlainTextEndsAtItsFirstNulAndOtherFilesComeWhole)
{
    QTemporaryDir dir;
    // Joined in as a character because a NUL inside a plain string literal would end the text
    // there.
    const QString nul(QChar(0));
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    // Padding that puts the next byte at position 101, the last one that still decides how a file
    // is read.
    const QByteArray at100 = QByteArray(100, 'a');
    // Byte 1, 12 or escape among the first 101 bytes makes a file come back whole, NULs included;
    // CR, LF and NUL do not. Otherwise the text ends at its first NUL. With 100 letters before it,
    // byte 12 is the 101st and all 103 characters return; one more letter makes it the 102nd, and
    // the text stops after 102. Arrays holding a NUL are given their length, as the constructor
    // would otherwise stop at the NUL.
    const QList<Case> cases = {
        {"plain", QByteArray("ab\tc\x08\r\n\x82\xa0"), QStringLiteral("ab\tc\x08\r\nあ")},
        {"NULs after the text", QByteArray("log\r\n\0\0\0", 8), QStringLiteral("log\r\n")},
        {"byte 1 among the first bytes", QByteArray("a\0b\x01z", 5), "a" + nul + "b\x01z"},
        {"escape among the first bytes", QByteArray("\x1b$B\0", 4), "\x1b$B" + nul},
        {"byte 12 as the 101st byte", at100 + QByteArray("\x0c\0x", 3), QString(at100) + "\x0c" + nul + "x"},
        {"byte 12 as the 102nd byte", at100 + QByteArray("a\x0c\0x", 4), QString(at100) + "a\x0c"},
        {"empty", QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        // The rounds share one path, so a round reads what it has just written. Comparing the
        // bytes afterwards shows that reading did not alter the file.
        const QString path = dir.path() + QStringLiteral("/case.log");
        ASSERT_TRUE(writeFileBytes(path, c.bytes));
        EXPECT_EQ(ReadTextFile(path), c.text) << c.what;
        EXPECT_EQ(readFileBytes(path), c.bytes) << c.what;
    }

    // Nothing to read: empty, and nothing is made.
    const QString missing = dir.path() + QStringLiteral("/missing.log");
    EXPECT_EQ(ReadTextFile(missing), QString());
    EXPECT_FALSE(QFileInfo::exists(missing));
    // A folder can't be read as text and gives an empty string like a missing file.
    EXPECT_EQ(ReadTextFile(dir.path()), QString());
    const QString fifo = dir.path() + QStringLiteral("/pipe.log");
    // A plain open for reading waits until a pipe has a writer, and this one has none. The call
    // below can return only if ReadTextFile avoids that wait.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(ReadTextFile(fifo), QString());
}

TEST_F(LogViewerTest, EarlierLogIsPickedStartingInTheLogFolder)
{
    // The picked file lies outside the log folder: that folder is where the dialog starts, not a
    // limit on what may be shown.
    QTemporaryDir elsewhere;
    const QString picked = elsewhere.path() + QStringLiteral("/old.log");
    ASSERT_TRUE(writeFileBytes(picked, LogBytes));
    frmServer* w = open();
    setView(w, QStringLiteral("before"), QStringLiteral("20240304.LOG"));

    // Cancelled: nothing changes. The missing log folder is made first.
    Control<QPushButton>(w, "cmdKakoLog")->click();
    EXPECT_TRUE(QFileInfo(logFolder()).isDir());
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    // Refers into the recorded list, so it is used before the second press, which adds a request
    // and may move the elements.
    const Dialogs::FileRequest& request = dialogs.fileRequests[0];
    EXPECT_EQ(request.owner, w);
    EXPECT_EQ(request.title, QStringLiteral("ﾛｸﾞﾌｧｲﾙの参照"));
    EXPECT_EQ(request.initialFolder, logFolder());
    EXPECT_EQ(request.fileName, QString());
    EXPECT_EQ(request.filterIndex, 0);
    EXPECT_EQ(request.nameFilters.size(), 1);
    EXPECT_FALSE(request.save);
    EXPECT_EQ(viewText(w), QStringLiteral("before"));
    EXPECT_EQ(Control<QLabel>(w, "lblLogFileName")->text(), QStringLiteral("20240304.LOG"));

    dialogs.queueFile(picked);
    Control<QPushButton>(w, "cmdKakoLog")->click();
    EXPECT_EQ(viewText(w), LogText);
    // The label gets the bare file name without its folder, so it no longer tells where the shown
    // text came from.
    EXPECT_EQ(Control<QLabel>(w, "lblLogFileName")->text(), QStringLiteral("old.log"));
    EXPECT_EQ(readFileBytes(picked), LogBytes);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(LogViewerTest, DeleteAsksThenDeletesTheFileOfThatNameInTheLogFolder)
{
    QTemporaryDir elsewhere;
    // Two files share one name but differ in content and place. Deletion looks the name up in the
    // log folder, so the shown file must survive and its namesake must go.
    const QString picked = elsewhere.path() + QStringLiteral("/20240301.LOG");
    const QString inLog = logFolder() + QStringLiteral("/20240301.LOG");
    ASSERT_TRUE(writeFileBytes(picked, LogBytes));
    ASSERT_TRUE(writeFileBytes(inLog, "in the log folder"));
    frmServer* w = open();

    // Nothing shown: nothing asked.
    Control<QPushButton>(w, "cmdLogDelete")->click();
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // A name made of blanks counts as no name, so this press must not ask either.
    setView(w, QString(), QStringLiteral("   "));
    Control<QPushButton>(w, "cmdLogDelete")->click();
    EXPECT_TRUE(boxes.boxes().isEmpty());

    dialogs.queueFile(picked);
    Control<QPushButton>(w, "cmdKakoLog")->click();
    ASSERT_EQ(Control<QLabel>(w, "lblLogFileName")->text(), QStringLiteral("20240301.LOG"));

    // The answer is queued before the press, because the box is answered while click() is still
    // running.
    boxes.queue(MsgBox::vbCancel);
    Control<QPushButton>(w, "cmdLogDelete")->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("\"20240301.LOG\" を削除します　よろしいですか"));
    EXPECT_EQ(boxes.boxes()[0].style, MsgBox::vbOKCancel + MsgBox::vbExclamation);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("たるべすく"));
    // Cancel leaves the file, the view and the label as they were, so the next press can ask about
    // the same name again.
    EXPECT_TRUE(QFileInfo::exists(inLog));
    EXPECT_EQ(viewText(w), LogText);

    boxes.queue(MsgBox::vbOK);
    Control<QPushButton>(w, "cmdLogDelete")->click();
    EXPECT_EQ(boxes.boxes().size(), 2);
    // OK removes the namesake in the log folder and empties both the view and the label. The
    // picked file, whose text was on display, keeps its bytes.
    EXPECT_FALSE(QFileInfo::exists(inLog));
    EXPECT_EQ(readFileBytes(picked), LogBytes);
    EXPECT_EQ(viewText(w), QString());
    EXPECT_EQ(Control<QLabel>(w, "lblLogFileName")->text(), QString());

    // Shown again, with no such file left in the log folder: asked, nothing deleted, the view emptied.
    dialogs.queueFile(picked);
    Control<QPushButton>(w, "cmdKakoLog")->click();
    boxes.queue(MsgBox::vbOK);
    Control<QPushButton>(w, "cmdLogDelete")->click();
    EXPECT_EQ(boxes.boxes().size(), 3);
    EXPECT_EQ(readFileBytes(picked), LogBytes);
    EXPECT_EQ(viewText(w), QString());
}

TEST_F(LogViewerTest, DeleteTouchesNothingOutsideTheLogFolder)
{
    ASSERT_TRUE(QDir().mkpath(logFolder() + QStringLiteral("/sub")));
    const QString settings = folder.programFolder() + QStringLiteral("/Talvesk.INI");
    ASSERT_TRUE(writeFileBytes(settings, "[Option]\r\n"));
    ASSERT_TRUE(writeFileBytes(logFolder() + QStringLiteral("/sub/x.LOG"), "x"));
    frmServer* w = open();
    // Taken after the window is open, so files written on opening are not counted as changes made
    // by the delete button.
    const QStringList before = folderListing(folder.programFolder());

    // Names that are no plain file name of the log folder: nothing asked, nothing deleted.
    for (const QString& name : {QStringLiteral("../Talvesk.INI"), QStringLiteral(".."), QStringLiteral("."),
                                QStringLiteral("sub/x.LOG"), QStringLiteral("..\\Talvesk.INI"), settings,
                                QStringLiteral("a\tb.LOG")}) {
        // These names climb out of the folder, stand for a folder, contain a separator, are
        // absolute or hold a control character. "../Talvesk.INI" would reach the settings file
        // made above. The backslash form is refused as well, although Linux allows that character
        // in a file name.
        setView(w, QStringLiteral("shown"), name);
        Control<QPushButton>(w, "cmdLogDelete")->click();
        EXPECT_TRUE(boxes.boxes().isEmpty()) << name.toStdString();
        EXPECT_EQ(viewText(w), QStringLiteral("shown")) << name.toStdString();
    }
    EXPECT_EQ(folderListing(folder.programFolder()), before);

    // A folder of the log folder stays; a link there is removed, never what it points at.
    const QString link = logFolder() + QStringLiteral("/linked.LOG");
    // The link lies in the log folder and points at the settings file outside it, so following it
    // when deleting would destroy the settings.
    ASSERT_TRUE(QFile::link(settings, link));
    for (const QString& name : {QStringLiteral("sub"), QStringLiteral(" linked.LOG ")}) {
        // "sub" is a plain name, so it is asked about, yet the folder stays. " linked.LOG " is
        // shown in the box with its blanks but deleted without them. The view is emptied in both
        // cases, whether or not something was removed.
        setView(w, QStringLiteral("shown"), name);
        boxes.queue(MsgBox::vbOK);
        Control<QPushButton>(w, "cmdLogDelete")->click();
        EXPECT_EQ(viewText(w), QString());
    }
    EXPECT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("\" linked.LOG \" を削除します　よろしいですか"));
    EXPECT_TRUE(QFileInfo(logFolder() + QStringLiteral("/sub/x.LOG")).isFile());
    // isSymLink examines the link itself; exists() would follow it and report on the settings file
    // instead.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFileBytes(settings), QByteArray("[Option]\r\n"));
}
