/*
 * Checks CommonDlg, which keeps dialog settings as properties, turns them into a request when a
 * Show method runs and copies the answer back, and FileOpenDialog, which wraps one file choice in
 * a single call. Tests queue an outcome in FakeDialogs, run the dialog, then look at the recorded
 * request and the changed properties. Failures are left in ErrNumber until the next operation,
 * while FileOpenDialog reports them in a message box. The help tests work on one shared window and
 * must remove it afterwards.
 */
#include "core/CommonDlg.h"
#include "core/HelpWindow.h"
#include "core/TalveskB.h"
#include "support/FakeDialogs.h"
#include "support/FakeMsgBox.h"

#include "platform/MsgBox.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace TalveskB;

namespace {

const QChar Nul(u'\0');

// Lets a test write "|" where the string needs a NUL. A real NUL in the literal would end the text
// early, as fromUtf8 reads a char pointer only up to the first one.
QString nuls(const char* text)
{
    QString s = QString::fromUtf8(text);
    s.replace(u'|', Nul);
    return s;
}

class CommonDlgTest : public ::testing::Test {
protected:
    // Takes the dialog calls while it exists. A test may create another one on top, which then
    // gets the calls until it goes out of scope.
    FakeDialogs dialogs;
    FakeMsgBox boxes;
};

} // namespace

// ---- File dialogs ----

TEST(CommonDlgFilter, WrittenFilterIsStoredNulSeparatedAndEndsInOneNul)
{
    // Each "|" becomes a NUL and one closing NUL is added unless the text already ends in one.
    // "A|*.a" is stored as A, NUL, *.a, NUL, and an empty filter becomes a single NUL.
    struct Case {
        QString written;
        QString stored;
    };
    const QList<Case> cases = {
        {QStringLiteral("Log Files (*.log)|*.log"), nuls("Log Files (*.log)|*.log|")},
        {QStringLiteral("Text (*.txt)|*.txt|All (*.*)|*.*"), nuls("Text (*.txt)|*.txt|All (*.*)|*.*|")},
        {nuls("A|*.a|"), nuls("A|*.a|")}, // already ends in a NUL: no second one
        {QStringLiteral("A|*.a|"), nuls("A|*.a|")},
        {QString(), nuls("|")},
    };
    for (const Case& c : cases) {
        CommonDlg dlg;
        dlg.setFilter(c.written);
        EXPECT_EQ(dlg.Filter(), c.stored) << c.written.toStdString();
    }
}

TEST(CommonDlgFilter, StoredFilterBecomesQtNameFilters)
{
    // The stored text is read in pairs of description and patterns. Semicolons and stray blanks
    // turn into single spaces, so "*.bmp;*.jpg; *.png" gives "(*.bmp *.jpg *.png)". "*.*" becomes
    // "*", since Qt's own wildcard matching would want a dot in the name. The description keeps
    // its own brackets, and the group added at the end is the one Qt reads.
    struct Case {
        QString stored;
        QStringList nameFilters;
    };
    const QList<Case> cases = {
        {nuls("Text (*.txt)|*.txt|All (*.*)|*.*|"),
         {QStringLiteral("Text (*.txt) (*.txt)"), QStringLiteral("All (*.*) (*)")}},
        {nuls("Pictures|*.bmp;*.jpg; *.png|"), {QStringLiteral("Pictures (*.bmp *.jpg *.png)")}},
        {nuls("添付ﾌｧｲﾙ (*.*)|*.*|"), {QStringLiteral("添付ﾌｧｲﾙ (*.*) (*)")}},
        {nuls("A|*.a||B|*.b|"), {QStringLiteral("A (*.a)")}}, // the list ends at an empty entry
        {nuls("A|*.a|B|"), {QStringLiteral("A (*.a)")}},      // a description without pattern
        {nuls("|"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommonDlg::NameFilters(c.stored), c.nameFilters) << c.stored.toStdString();
}

TEST_F(CommonDlgTest, NewInstanceAsksForEveryFileWithNoNameAndNoExtension)
{
    CommonDlg dlg;
    // Nothing is queued, yet the request is still recorded, so a test that looks only at requests
    // needs no outcome.
    dlg.ShowOpen();
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    const Dialogs::FileRequest& r = dialogs.fileRequests.first();
    EXPECT_EQ(r.nameFilters, QStringList{QStringLiteral("All Files (*.*) (*)")});
    EXPECT_EQ(r.fileName, QString());
    EXPECT_EQ(r.defaultSuffix, QString());
    EXPECT_EQ(r.fileMode, QFileDialog::AnyFile);
    EXPECT_FALSE(r.save);
}

TEST_F(CommonDlgTest, RequestCarriesTheFileDialogProperties)
{
    QWidget owner;
    CommonDlg dlg;
    dlg.setForm(&owner);
    dlg.setDialogTitle(QStringLiteral("ﾛｸﾞﾌｧｲﾙの参照"));
    dlg.setInitDir(QStringLiteral("/home/u/Log"));
    dlg.setFileName(QStringLiteral("a.txt  "));
    dlg.setDefaultExt(QStringLiteral("txt"));
    // Three filters, which makes 1 to 3 the valid range for the index below.
    dlg.setFilter(QStringLiteral("A|*.a|B|*.b|C|*.c"));
    dlg.setFlags(0x80000);

    // FilterIndex counts from 1 and the request from 0, so 3 becomes 2. Values outside the range,
    // here 0, 4 and -1, select the first filter.
    struct Case {
        qint16 filterIndex;
        int shownFirst;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{3, 2}, Case{4, 0}, Case{-1, 0}}) {
        dlg.setFilterIndex(c.filterIndex);
        dlg.ShowSave();
        // Taken anew after each dialog: a reference into the list may not survive the next request
        // being appended.
        const Dialogs::FileRequest& r = dialogs.fileRequests.last();
        EXPECT_EQ(r.filterIndex, c.shownFirst) << c.filterIndex;
        EXPECT_EQ(r.owner, &owner);
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.title, QStringLiteral("ﾛｸﾞﾌｧｲﾙの参照"));
        EXPECT_EQ(r.initialFolder, QStringLiteral("/home/u/Log"));
        EXPECT_EQ(r.fileName, QStringLiteral("a.txt")); // trailing blanks go on writing
        EXPECT_EQ(r.defaultSuffix, QStringLiteral("txt"));
        EXPECT_EQ(r.flags, 0x80000u); // kept as given
        EXPECT_EQ(dlg.Action(), CommonDlg::SaveAction);
    }
}

TEST_F(CommonDlgTest, FlagsMapToFileModesAndOptions)
{
    // The bit 0x1000 asks for an existing file, but 0x200 beside it (0x1200) wins and allows
    // several. For saving, Qt confirms an overwrite by default, so the option that turns this off
    // is set unless 0x2 is present. Opening with flags 0 does not get that option.
    struct Case {
        bool save;
        quint32 flags;
        QFileDialog::FileMode mode;
        QFileDialog::Options options;
        bool showHidden;
    };
    const QList<Case> cases = {
        {false, 0x201804, QFileDialog::ExistingFile, {}, false}, // long names, must exist, no read-only box
        {false, 0x0, QFileDialog::AnyFile, {}, false},
        {false, 0x1200, QFileDialog::ExistingFiles, {}, false}, // multi-select
        {false, 0x100000, QFileDialog::AnyFile, QFileDialog::DontResolveSymlinks, false},
        {false, 0x10000000, QFileDialog::AnyFile, {}, true},
        {true, 0x0, QFileDialog::AnyFile, QFileDialog::DontConfirmOverwrite, false},
        {true, 0x2, QFileDialog::AnyFile, {}, false}, // ask before overwriting
        {true, 0x1002, QFileDialog::ExistingFile, {}, false},
    };
    for (const Case& c : cases) {
        CommonDlg dlg;
        dlg.setFlags(c.flags);
        // The same flags can give different options for the two operations: 0x0 sets nothing for
        // opening but DontConfirmOverwrite for saving.
        c.save ? dlg.ShowSave() : dlg.ShowOpen();
        const Dialogs::FileRequest& r = dialogs.fileRequests.last();
        EXPECT_EQ(r.fileMode, c.mode) << std::hex << c.flags;
        EXPECT_EQ(r.options, c.options) << std::hex << c.flags;
        EXPECT_EQ(r.showHidden, c.showHidden) << std::hex << c.flags;
        EXPECT_EQ(r.flags, c.flags);
    }
}

TEST_F(CommonDlgTest, ChosenFilesComeBackInFileNameAndFileTitle)
{
    CommonDlg dlg;
    dlg.setFileName(QStringLiteral("*.*"));
    const QString longPath = QStringLiteral("/home/u/ずっと長いフォルダの名前/その中のファイル.txt");
    dialogs.queueFile(longPath);
    dlg.ShowOpen();
    EXPECT_EQ(dlg.FileName(), longPath);
    // The title is the last part of the path, without the folder.
    EXPECT_EQ(dlg.FileTitle(), QStringLiteral("その中のファイル.txt"));
    EXPECT_EQ(dlg.ErrNumber(), 0);
    EXPECT_EQ(dlg.Action(), CommonDlg::OpenAction);

    // Several files come back as the folder followed by the bare names, separated by NULs. Code
    // that reads FileName after a multiple choice has to split it.
    dialogs.queueFiles({QStringLiteral("/d/a.txt"), QStringLiteral("/d/b.txt")});
    dlg.ShowOpen();
    EXPECT_EQ(dlg.FileName(), nuls("/d|a.txt|b.txt"));
}

TEST_F(CommonDlgTest, NameBufferTooSmallIsAnErrorAndKeepsTheProposedName)
{
    const QString path = QStringLiteral("/tmp/abc.txt"); // 12 characters and a NUL
    // The closing NUL counts towards the size, so a path of 12 characters fits in 13 but not in
    // 12. The failure comes after the dialog was shown, while a size of zero or less stops before
    // it and sets no error.
    struct Case {
        qint32 maxFileSize;
        qint32 errNumber;
        QString fileName;
        int asked;
    };
    const QList<Case> cases = {
        {13, 0, path, 1},
        {12, 20476, QStringLiteral("x"), 1},
        {0, 0, QStringLiteral("x"), 0}, // no buffer: no dialog at all
        {-5, 0, QStringLiteral("x"), 0},
    };
    for (const Case& c : cases) {
        // A new fake for each case, because the sizes 0 and -5 leave their queued file unused and
        // it would otherwise answer the next case.
        FakeDialogs fake;
        CommonDlg dlg;
        dlg.setMaxFileSize(c.maxFileSize);
        dlg.setFileName(QStringLiteral("x"));
        fake.queueFile(path);
        dlg.ShowOpen();
        EXPECT_EQ(dlg.ErrNumber(), c.errNumber) << c.maxFileSize;
        EXPECT_EQ(dlg.FileName(), c.fileName) << c.maxFileSize;
        EXPECT_EQ(fake.fileRequests.size(), c.asked) << c.maxFileSize;
    }
}

TEST_F(CommonDlgTest, ProposedNameIsCutToTheBuffer)
{
    CommonDlg dlg;
    // One of the five places is kept for the NUL, which leaves four characters for the name.
    dlg.setMaxFileSize(5);
    dlg.setFileName(QStringLiteral("abcdefgh"));
    dlg.ShowOpen();
    EXPECT_EQ(dialogs.fileRequests.last().fileName, QStringLiteral("abcd"));
}

// ---- Errors ----

TEST_F(CommonDlgTest, CancelIsAnErrorOnlyWhileCancelErrorIsOn)
{
    for (const bool cancelError : {false, true}) {
        // A cancel leaves the proposed name in place in both rounds. CancelButton follows the
        // error and stays false when CancelError is off, so it cannot be used alone to detect a
        // cancel.
        CommonDlg dlg;
        dlg.setCancelError(cancelError);
        dlg.setFileName(QStringLiteral("a.txt"));
        dialogs.queueFileOutcome(FakeDialogs::Cancelled());
        dlg.ShowOpen();
        EXPECT_EQ(dlg.ErrNumber(), cancelError ? 32755 : 0);
        EXPECT_EQ(dlg.CancelButton(), cancelError);
        EXPECT_EQ(dlg.ErrDescription(),
                  cancelError ? QStringLiteral("[ｷｬﾝｾﾙ] ボタンが選択されました。") : QString());
        EXPECT_EQ(dlg.FileName(), QStringLiteral("a.txt"));
    }
}

TEST(CommonDlgErrors, ExtendedCodesGiveTheirErrorNumbers)
{
    // The mapped codes give 32767 minus the code, for example 32767 - 4104 = 28663. Code 5 is the
    // exception and shares 32760 with code 7. Codes outside the mapped set, such as 3, 4 and 4108,
    // end at -32768.
    struct Case {
        quint32 code;
        qint32 number;
    };
    const QList<Case> cases = {
        {2, 32765},      {5, 32760},      {7, 32760},      {6, 32761},     {8, 32759},     {9, 32758},
        {10, 32757},     {4096, 28671},   {4097, 28670},   {4098, 28669},  {4099, 28668},  {4100, 28667},
        {4101, 28666},   {4102, 28665},   {4103, 28664},   {4104, 28663},  {4105, 28662},  {4106, 28661},
        {4107, 28660},   {8193, 24574},   {12289, 20478},  {12290, 20477}, {12291, 20476}, {1, -32768},
        {3, -32768},     {4, -32768},     {11, -32768},    {12, -32768},   {4108, -32768}, {8194, -32768},
        {16385, -32768}, {65535, -32768}, {99999, -32768},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommonDlg::ErrorNumberFor(c.code), c.number) << c.code;
}

TEST(CommonDlgErrors, ErrorNumbersHaveTheirTexts)
{
    EXPECT_EQ(CommonDlg::ErrorText(0), QString());
    EXPECT_EQ(CommonDlg::ErrorText(20477), QStringLiteral("ﾌｧｲﾙ名が無効です。"));
    EXPECT_EQ(CommonDlg::ErrorText(-32768), QStringLiteral("関数がﾀﾞｲｱﾛｸﾞ ﾎﾞｯｸｽをﾛｰﾄﾞできません。"));
    EXPECT_EQ(CommonDlg::ErrorText(32751), QStringLiteral("Microsoft Windows のﾍﾙﾌﾟを呼び出せません。"));
    EXPECT_EQ(CommonDlg::ErrorText(32760), QStringLiteral("関数が指定したﾘｿｰｽをﾛｰﾄﾞできません。"));
    // Several numbers may share one text, so the text cannot be turned back into a number.
    EXPECT_EQ(CommonDlg::ErrorText(32761), CommonDlg::ErrorText(32760));
    EXPECT_EQ(CommonDlg::ErrorText(28668), CommonDlg::ErrorText(28671));
    EXPECT_NE(CommonDlg::ErrorText(28669), CommonDlg::ErrorText(28671));
    // Subtracting the codes 5, 4 and 3 from 32767 would give 32762 to 32764, but those codes map
    // elsewhere. Their numbers therefore have no text of their own, and like other unknown numbers
    // they get the general one.
    for (const qint32 unknown : {32762, 32763, 32764, 1, -1, 20479})
        EXPECT_EQ(CommonDlg::ErrorText(unknown), QStringLiteral("未知のｴﾗｰです。")) << unknown;
}

TEST_F(CommonDlgTest, EveryDialogReportsItsFailureAndTheNextOperationClearsIt)
{
    // One instance runs through all the steps, so each result has to replace the error left by the
    // step before.
    CommonDlg dlg;
    dialogs.queueFileOutcome(FakeDialogs::Failed(1));
    dlg.ShowOpen();
    EXPECT_EQ(dlg.ErrNumber(), -32768);

    dialogs.queueColorOutcome(FakeDialogs::Failed(2));
    dlg.ShowColor();
    EXPECT_EQ(dlg.ErrNumber(), 32765);

    dialogs.queueFontOutcome(FakeDialogs::Failed(8193));
    dlg.ShowFont();
    EXPECT_EQ(dlg.ErrNumber(), 24574);

    // The print answer carries its error code itself: 4104 becomes 32767 - 4104 = 28663.
    Dialogs::PrintAnswer noPrinter;
    noPrinter.errorCode = 4104;
    dialogs.queuePrint(noPrinter);
    dlg.ShowPrinter();
    EXPECT_EQ(dlg.ErrNumber(), 28663);
    EXPECT_EQ(dlg.ErrDescription(), QStringLiteral("通常使うﾌﾟﾘﾝﾀが設定されていません。"));

    // The cancel sets both the error and CancelButton, which gives the successful dialog after it
    // two things to clear.
    dlg.setCancelError(true);
    dialogs.queueFileOutcome(FakeDialogs::Cancelled());
    dlg.ShowOpen();
    EXPECT_TRUE(dlg.CancelButton());
    dialogs.queueFile(QStringLiteral("/a"));
    dlg.ShowOpen();
    EXPECT_EQ(dlg.ErrNumber(), 0);
    EXPECT_FALSE(dlg.CancelButton());
}

TEST_F(CommonDlgTest, DialogThatCannotBeShownEndsSilently)
{
    CommonDlg dlg;
    // CancelError is on to show that a dialog that could not be shown does not count as a cancel.
    dlg.setCancelError(true);
    dlg.setFileName(QStringLiteral("*.*"));
    dialogs.queueFileOutcome(FakeDialogs::NotShown());
    dlg.ShowOpen();
    EXPECT_EQ(dlg.ErrNumber(), 0);
    EXPECT_FALSE(dlg.CancelButton());
    EXPECT_EQ(dlg.FileName(), QStringLiteral("*.*"));
}

// ---- FileOpenDialog ----

TEST_F(CommonDlgTest, FileOpenDialogAsksForAnExistingFileAndReturnsIt)
{
    QWidget owner;
    dialogs.queueFile(QStringLiteral("/home/u/Log/20240101.LOG"));
    // The filter index is given from 1, as in CommonDlg, and reaches the request as 0.
    const QString result =
        FileOpenDialog(&owner, QStringLiteral("ﾛｸﾞﾌｧｲﾙの参照"), QStringLiteral("Log Files (*.log)|*.log"),
                       QString(), 1, QStringLiteral("/home/u/Log"));
    EXPECT_EQ(result, QStringLiteral("/home/u/Log/20240101.LOG"));
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    const Dialogs::FileRequest& r = dialogs.fileRequests.first();
    EXPECT_EQ(r.owner, &owner);
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.title, QStringLiteral("ﾛｸﾞﾌｧｲﾙの参照"));
    EXPECT_EQ(r.nameFilters, QStringList{QStringLiteral("Log Files (*.log) (*.log)")});
    EXPECT_EQ(r.filterIndex, 0);
    EXPECT_EQ(r.initialFolder, QStringLiteral("/home/u/Log"));
    // These flags contain 0x1000, which is what turns the file mode into ExistingFile.
    EXPECT_EQ(r.flags, 0x201804u);
    EXPECT_EQ(r.fileMode, QFileDialog::ExistingFile);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(CommonDlgTest, FileOpenDialogTakesTheDefaultExtensionFromTheProposedName)
{
    // The suffix is what follows the dot in the proposed name: "memo.txt" gives "txt" and "*.*"
    // gives "*". A name that is empty gives no suffix.
    struct Case {
        QString fileName;
        QString defaultSuffix;
    };
    for (const Case& c : {Case{QStringLiteral("*.*"), QStringLiteral("*")}, Case{QString(), QString()},
                          Case{QStringLiteral("memo.txt"), QStringLiteral("txt")}}) {
        FileOpenDialog(nullptr, QStringLiteral("添付ﾌｧｲﾙを開く"), QStringLiteral("添付ﾌｧｲﾙ (*.*)|*.*"),
                       c.fileName, 1, QStringLiteral("/tmp"));
        EXPECT_EQ(dialogs.fileRequests.last().defaultSuffix, c.defaultSuffix) << c.fileName.toStdString();
        EXPECT_EQ(dialogs.fileRequests.last().fileName, c.fileName);
    }
}

TEST_F(CommonDlgTest, FileOpenDialogCancelReturnsEmptyAndShowsNothing)
{
    dialogs.queueFileOutcome(FakeDialogs::Cancelled());
    // The proposed "*.*" is not returned after a cancel, so an empty result tells the caller that
    // nothing was chosen.
    EXPECT_EQ(FileOpenDialog(nullptr, QStringLiteral("t"), QStringLiteral("A|*.a"), QStringLiteral("*.*"), 1,
                             QString()),
              QString());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(CommonDlgTest, FileOpenDialogReportsAFailureInACriticalBox)
{
    // The box takes the title of the dialog. An empty title falls back to the program's title.
    struct Case {
        QString title;
        QString boxTitle;
    };
    for (const Case& c : {Case{QStringLiteral("WAVEﾌｧｲﾙの参照"), QStringLiteral("WAVEﾌｧｲﾙの参照")},
                          Case{QString(), MsgBox::programTitle()}}) {
        // The boxes add up over the loop, so the check counts from the number already there.
        const qsizetype shown = boxes.boxes().size();
        dialogs.queueFileOutcome(FakeDialogs::Failed(2));
        EXPECT_EQ(FileOpenDialog(nullptr, c.title, QStringLiteral("Wave Files (*.wav)|*.wav"), QString(), 1,
                                 QString()),
                  QString());
        // Stops the test before last() could be called on an empty list.
        ASSERT_EQ(boxes.boxes().size(), shown + 1);
        const FakeMsgBox::Box& box = boxes.boxes().last();
        EXPECT_EQ(box.text, QStringLiteral("関数を初期化できません。"));
        EXPECT_EQ(box.style, MsgBox::vbCritical + MsgBox::vbOKOnly);
        EXPECT_EQ(box.title, c.boxTitle);
    }
}

TEST_F(CommonDlgTest, FileOpenDialogRetriesOnceAfterAnInvalidFileName)
{
    for (const bool saveFlag : {false, true}) {
        // Answers for one round and is then gone, so the fixture's own list is still empty when
        // two requests are counted at the end.
        FakeDialogs fake;
        // Code 12290 becomes error 20477, the invalid file name, which is the failure that leads
        // to a second try.
        fake.queueFileOutcome(FakeDialogs::Failed(12290));
        fake.queueFile(QStringLiteral("/tmp/b.txt"));
        EXPECT_EQ(FileOpenDialog(nullptr, QStringLiteral("t"), QStringLiteral("A|*.*"),
                                 QStringLiteral("<a>.txt"), 1, QString(), saveFlag),
                  QStringLiteral("/tmp/b.txt"));
        ASSERT_EQ(fake.fileRequests.size(), 2);
        EXPECT_FALSE(fake.fileRequests.at(0).save); // the first one always opens
        // The save flag affects the second dialog but not the first. The rejected name is proposed
        // again unchanged.
        EXPECT_EQ(fake.fileRequests.at(1).save, saveFlag);
        EXPECT_EQ(fake.fileRequests.at(1).fileName, QStringLiteral("<a>.txt"));
    }

    // A second invalid name is reported; there is no third dialog.
    dialogs.queueFileOutcome(FakeDialogs::Failed(12290));
    dialogs.queueFileOutcome(FakeDialogs::Failed(12290));
    EXPECT_EQ(FileOpenDialog(nullptr, QStringLiteral("t"), QStringLiteral("A|*.*"), QString(), 1, QString()),
              QString());
    // Exactly two requests show that the retry happens once and does not loop on a name that stays
    // invalid.
    EXPECT_EQ(dialogs.fileRequests.size(), 2);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("ﾌｧｲﾙ名が無効です。"));
}

TEST_F(CommonDlgTest, FileOpenDialogThatCannotBeShownReturnsTheProposedName)
{
    dialogs.queueFileOutcome(FakeDialogs::NotShown());
    // No error is set in this case, so the proposed name comes back as the result. That differs
    // from a cancel, which gives an empty string.
    EXPECT_EQ(FileOpenDialog(nullptr, QStringLiteral("添付ﾌｧｲﾙを開く"), QStringLiteral("添付ﾌｧｲﾙ (*.*)|*.*"),
                             QStringLiteral("*.*"), 1, QStringLiteral("/tmp")),
              QStringLiteral("*.*"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(CommonDlgTest, OwnerClosedWhileTheDialogIsOpen)
{
    auto* owner = new QWidget;
    // The variable is captured by reference, so this one handler also deletes the second widget
    // assigned to it below. The test needs no delete of its own.
    dialogs.onShow = [&] { delete owner; };
    dialogs.queueFile(QStringLiteral("/tmp/a"));
    EXPECT_EQ(FileOpenDialog(owner, QStringLiteral("t"), QStringLiteral("A|*.*"), QString(), 1, QString()),
              QStringLiteral("/tmp/a"));

    owner = new QWidget;
    CommonDlg dlg;
    dlg.setForm(owner);
    QFont chosen(QStringLiteral("Serif"));
    chosen.setPointSize(12);
    dialogs.queueFont(chosen);
    dlg.ShowFont();
    // The form reads as null once the widget is gone, so no dangling pointer remains, and the
    // chosen font is still stored.
    EXPECT_EQ(dlg.Form(), nullptr);
    EXPECT_EQ(dlg.FontSize(), 12);
}

// ---- Font, colour and print dialogs ----

TEST_F(CommonDlgTest, FormCopiesItsFontIntoTheFontProperties)
{
    QWidget owner;
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    // The size is rounded to a whole number of points, so 10.6 is read back as 11.
    font.setPointSizeF(10.6);
    font.setBold(true);
    font.setItalic(true);
    font.setStrikeOut(true);
    font.setUnderline(false);
    // The font must be set on the widget before setForm, because the properties are copied during
    // that call.
    owner.setFont(font);
    CommonDlg dlg;
    dlg.setForm(&owner);
    EXPECT_EQ(dlg.Form(), &owner);
    EXPECT_EQ(dlg.FontName(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(dlg.FontSize(), 11);
    EXPECT_TRUE(dlg.FontBold());
    EXPECT_TRUE(dlg.FontItalic());
    EXPECT_TRUE(dlg.FontStrikethru());
    EXPECT_FALSE(dlg.FontUnderline());
}

TEST_F(CommonDlgTest, FontDialogStartsFromTheFontProperties)
{
    CommonDlg dlg;
    dlg.setFontName(QStringLiteral("ＭＳ ゴシック"));
    dlg.setFontSize(9);
    dlg.setFontBold(true);
    dlg.setFontUnderline(true);
    // Min and Max serve as size limits for the font dialog. The print dialog uses the same two
    // properties as page limits.
    dlg.setMin(8);
    dlg.setMax(72);
    struct Case {
        // 0x4000 beside 0x1 limits the choice to monospaced fonts. 0x20000 and 0x40000 both lead
        // to the same option for scalable fonts.
        quint32 flags;
        QFontDialog::FontDialogOptions options;
    };
    for (const Case& c :
         {Case{0x1, {}}, Case{0x4001, QFontDialog::MonospacedFonts},
          Case{0x20000, QFontDialog::ScalableFonts}, Case{0x40000, QFontDialog::ScalableFonts}}) {
        dlg.setFlags(c.flags);
        dlg.ShowFont();
        const Dialogs::FontRequest& r = dialogs.fontRequests.last();
        EXPECT_EQ(r.options, c.options) << std::hex << c.flags;
        // ShowFont adds 0x40 to the flags it sends, whatever the caller has set.
        EXPECT_EQ(r.flags, c.flags | 0x40);
        EXPECT_EQ(r.font.family(), QStringLiteral("ＭＳ ゴシック"));
        EXPECT_EQ(r.font.pointSize(), 9);
        EXPECT_EQ(r.font.weight(), QFont::Bold);
        EXPECT_FALSE(r.font.italic());
        EXPECT_TRUE(r.font.underline());
        EXPECT_EQ(r.minSize, 8);
        EXPECT_EQ(r.maxSize, 72);
        EXPECT_EQ(dlg.Action(), CommonDlg::FontAction);
    }
}

TEST_F(CommonDlgTest, ConfirmedFontDialogSetsTheFontAndSelProperties)
{
    // Bold is decided by weight with the limit at 500, so 499 is still normal. A medium font
    // therefore comes back as bold.
    struct Case {
        int weight;
        bool bold;
    };
    for (const Case c : {Case{400, false}, Case{499, false}, Case{500, true}, Case{700, true}}) {
        CommonDlg dlg;
        dlg.setFlags(0x101); // effects shown
        dlg.setColor(0x123456);
        QFont chosen(QStringLiteral("IPAGothic"));
        // Rounded to 14 when it is read back.
        chosen.setPointSizeF(13.6);
        chosen.setWeight(QFont::Weight(c.weight));
        chosen.setItalic(true);
        chosen.setStrikeOut(true);
        chosen.setUnderline(true);
        dialogs.queueFont(chosen);
        dlg.ShowFont();
        EXPECT_EQ(dlg.FontBold(), c.bold) << c.weight;
        EXPECT_EQ(dlg.SelBold(), c.bold) << c.weight;
        EXPECT_EQ(dlg.FontName(), QStringLiteral("IPAGothic"));
        EXPECT_EQ(dlg.FontSize(), 14);
        EXPECT_TRUE(dlg.FontItalic() && dlg.SelItalic());
        EXPECT_TRUE(dlg.FontStrikethru() && dlg.SelStrikethru());
        EXPECT_TRUE(dlg.FontUnderline() && dlg.SelUnderline());
        // The font answer brings no colour, so the value set before must survive the dialog.
        EXPECT_EQ(dlg.Color(), 0x123456u);
        EXPECT_EQ(dlg.ErrNumber(), 0);
    }
}

TEST_F(CommonDlgTest, FontEffectsComeBackUnchangedWhenTheDialogDoesNotShowThem)
{
    CommonDlg dlg;
    // 0x100 is missing here, so strikeout and underline from the answer are ignored. The underline
    // set beforehand stays, and the strikeout chosen in the dialog is not taken over.
    dlg.setFlags(0x1);
    dlg.setFontUnderline(true);
    QFont chosen(QStringLiteral("IPAGothic"));
    chosen.setPointSize(10);
    chosen.setStrikeOut(true);
    dialogs.queueFont(chosen);
    dlg.ShowFont();
    EXPECT_TRUE(dlg.FontUnderline() && dlg.SelUnderline());
    EXPECT_FALSE(dlg.FontStrikethru() || dlg.SelStrikethru());
}

TEST_F(CommonDlgTest, CancelledFontDialogKeepsTheFont)
{
    CommonDlg dlg;
    dlg.setFontName(QStringLiteral("A"));
    dlg.setFontSize(9);
    // CancelError was not switched on, so the cancel leaves ErrNumber at 0. The font properties
    // keep their values and the Sel properties are not filled.
    dialogs.queueFontOutcome(FakeDialogs::Cancelled());
    dlg.ShowFont();
    EXPECT_EQ(dlg.FontName(), QStringLiteral("A"));
    EXPECT_EQ(dlg.FontSize(), 9);
    EXPECT_FALSE(dlg.SelBold());
    EXPECT_EQ(dlg.ErrNumber(), 0);
}

TEST_F(CommonDlgTest, ColourDialogTakesAndGivesRgbValues)
{
    CommonDlg dlg;
    // Red sits in the lowest byte: 0x336699 means red 0x99, green 0x66 and blue 0x33. On the way
    // back QColor(1, 2, 3) becomes 0x030201.
    dlg.setColor(0x00336699);
    dlg.setFlags(0x1); // start from Color
    dialogs.queueColor(QColor(1, 2, 3));
    dlg.ShowColor();
    ASSERT_EQ(dialogs.colorRequests.size(), 1);
    EXPECT_EQ(dialogs.colorRequests.first().color, QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(dialogs.colorRequests.first().customColors, QList<QColor>(16, QColor(Qt::white)));
    EXPECT_EQ(dlg.Color(), 0x030201u);
    EXPECT_EQ(dlg.Action(), CommonDlg::ColorAction);

    // Without the 0x1 bit the dialog starts from black although Color holds another value. The
    // cancel then leaves that value alone.
    dlg.setFlags(0x0);
    dialogs.queueColorOutcome(FakeDialogs::Cancelled());
    dlg.ShowColor();
    EXPECT_EQ(dialogs.colorRequests.last().color, QColor(Qt::black));
    EXPECT_EQ(dlg.Color(), 0x030201u);
}

TEST_F(CommonDlgTest, PrintDialogFlagsAndPagesGoInAndComeBack)
{
    struct Case {
        quint32 flags;
        QAbstractPrintDialog::PrintDialogOptions options;
        QAbstractPrintDialog::PrintRange range;
        bool collate;
        bool returnDefault;
    };
    using D = QAbstractPrintDialog;
    // These two options appear in all five cases, whatever the flags are.
    const D::PrintDialogOptions base = D::PrintShowPageSize | D::PrintCollateCopies;
    // The other options are on by default and flags take them away. 0x1 | 0x8 loses the page
    // range, and 0x4 | 0x80000 loses the selection and printing to a file. 0x2 | 0x10 removes
    // nothing but starts on the page range with collating on.
    const QList<Case> cases = {
        {0x0, base | D::PrintToFile | D::PrintSelection | D::PrintPageRange, D::AllPages, false, false},
        {0x2 | 0x10, base | D::PrintToFile | D::PrintSelection | D::PrintPageRange, D::PageRange, true,
         false},
        {0x1 | 0x8, base | D::PrintToFile | D::PrintSelection, D::Selection, false, false},
        {0x4 | 0x80000, base | D::PrintPageRange, D::AllPages, false, false},
        {0x100000 | 0x400, base | D::PrintSelection | D::PrintPageRange, D::AllPages, false, true},
    };
    for (const Case& c : cases) {
        CommonDlg dlg;
        dlg.setFlags(c.flags);
        // The page numbers and limits all differ, so a mix-up between those fields would show.
        dlg.setFromPage(2);
        dlg.setToPage(3);
        dlg.setMin(1);
        dlg.setMax(9);
        dlg.setCopies(2);
        dlg.ShowPrinter();
        const Dialogs::PrintRequest& r = dialogs.printRequests.last();
        EXPECT_EQ(r.options, c.options) << std::hex << c.flags;
        EXPECT_EQ(r.printRange, c.range) << std::hex << c.flags;
        EXPECT_EQ(r.collate, c.collate) << std::hex << c.flags;
        EXPECT_EQ(r.returnDefault, c.returnDefault) << std::hex << c.flags;
        EXPECT_EQ(r.flags, c.flags);
        EXPECT_EQ(r.fromPage, 2);
        EXPECT_EQ(r.toPage, 3);
        EXPECT_EQ(r.minPage, 1);
        EXPECT_EQ(r.maxPage, 9);
        EXPECT_EQ(r.copies, 2);
    }

    CommonDlg dlg;
    Dialogs::PrintAnswer chosen;
    // The answer replaces the pages, the limits and the copies together, not just the fields a
    // user would normally change.
    chosen.accepted = true;
    chosen.fromPage = 4;
    chosen.toPage = 40000; // read back as a 16-bit number
    chosen.minPage = 1;
    chosen.maxPage = 50;
    chosen.copies = 3;
    dialogs.queuePrint(chosen);
    dlg.ShowPrinter();
    EXPECT_EQ(dlg.FromPage(), 4);
    // 40000 does not fit in a signed 16-bit number and wraps: 40000 - 65536 = -25536.
    EXPECT_EQ(dlg.ToPage(), -25536);
    EXPECT_EQ(dlg.Min(), 1);
    EXPECT_EQ(dlg.Max(), 50);
    EXPECT_EQ(dlg.Copies(), 3);
    EXPECT_EQ(dlg.Action(), CommonDlg::PrintAction);
}

TEST_F(CommonDlgTest, PrintDialogWithAPageBeyondSixteenBitsEndsWithoutADialog)
{
    CommonDlg dlg;
    // One more than 32767, the largest signed 16-bit number. The operation ends before a request
    // is made, sets no error and leaves the property as it was.
    dlg.setToPage(32768);
    dlg.ShowPrinter();
    EXPECT_TRUE(dialogs.printRequests.isEmpty());
    EXPECT_EQ(dlg.ErrNumber(), 0);
    EXPECT_EQ(dlg.ToPage(), 32768);
}

// ---- Other properties ----

TEST_F(CommonDlgTest, ActionRunsTheOperationWithItsNumber)
{
    CommonDlg dlg;
    // A number without an operation is stored and starts nothing.
    dlg.setAction(7);
    EXPECT_EQ(dlg.Action(), 7);
    EXPECT_TRUE(dialogs.fileRequests.isEmpty() && dialogs.colorRequests.isEmpty() &&
                dialogs.fontRequests.isEmpty() && dialogs.printRequests.isEmpty());

    dlg.setAction(CommonDlg::OpenAction);
    dlg.setAction(CommonDlg::SaveAction);
    dlg.setAction(CommonDlg::ColorAction);
    dlg.setAction(CommonDlg::FontAction);
    dlg.setAction(CommonDlg::PrintAction);
    // Open and save requests share one list, so the order of the calls above decides which entry
    // is which.
    ASSERT_EQ(dialogs.fileRequests.size(), 2);
    EXPECT_FALSE(dialogs.fileRequests.at(0).save);
    EXPECT_TRUE(dialogs.fileRequests.at(1).save);
    EXPECT_EQ(dialogs.colorRequests.size(), 1);
    EXPECT_EQ(dialogs.fontRequests.size(), 1);
    EXPECT_EQ(dialogs.printRequests.size(), 1);
    dlg.setAction(CommonDlg::HelpAction);
    EXPECT_EQ(dlg.Action(), CommonDlg::HelpAction);
}

TEST(CommonDlgProperties, HelpKeyIsANumberGivenAsText)
{
    // Text is accepted if it is a number that fits: blanks around it are ignored, "&H10" is read
    // as hexadecimal 16 and "2.5" ends as 2. 3000000000 is beyond a signed 32-bit number and is
    // refused, as is a number followed by letters.
    struct Case {
        QString written;
        bool accepted;
        QString read;
    };
    const QList<Case> cases = {
        {QStringLiteral("12"), true, QStringLiteral("12")},
        {QStringLiteral(" -5 "), true, QStringLiteral("-5")},
        {QStringLiteral("2.5"), true, QStringLiteral("2")},
        {QStringLiteral("&H10"), true, QStringLiteral("16")},
        {QStringLiteral("abc"), false, QStringLiteral("7")},
        {QString(), false, QStringLiteral("7")},
        {QStringLiteral("3000000000"), false, QStringLiteral("7")},
        {QStringLiteral("12x"), false, QStringLiteral("7")},
    };
    for (const Case& c : cases) {
        CommonDlg dlg;
        // Stores a known key first, so a refused text can be seen to leave the old value in place.
        ASSERT_TRUE(dlg.setHelpKey(QStringLiteral("7")));
        EXPECT_EQ(dlg.setHelpKey(c.written), c.accepted) << c.written.toStdString();
        EXPECT_EQ(dlg.HelpKey(), c.read) << c.written.toStdString();
    }
}

TEST(CommonDlgProperties, WrittenFileNameAndFileTitleLoseTrailingBlanksOnly)
{
    CommonDlg dlg;
    // A new instance starts with a title made of blanks, so comparing it with an empty string does
    // not tell whether a title was set.
    EXPECT_EQ(dlg.FileTitle(), QString(49999, u' '));
    dlg.setFileName(QStringLiteral(" a b.txt  "));
    dlg.setFileTitle(QStringLiteral(" t  "));
    EXPECT_EQ(dlg.FileName(), QStringLiteral(" a b.txt"));
    EXPECT_EQ(dlg.FileTitle(), QStringLiteral(" t"));
}

// ---- Help ----

class CommonDlgHelpTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The help window is shared between instances and would otherwise still be there for the
        // next test, whose check for null would fail. If none was opened, the pointer is null and
        // delete does nothing.
        delete Existing<HelpWindow>();
        Release<HelpWindow>();
    }
};

TEST_F(CommonDlgHelpTest, ShowHelpNeedsAFileAndACommand)
{
    struct Case {
        QString file;
        quint32 command;
    };
    // One condition fails in each case: no file, command 0, and a file with another name. Action
    // is set all the same, so it does not tell whether a window appeared.
    for (const Case& c : {Case{QString(), 11}, Case{QStringLiteral("/p/TALVESK.HLP"), 0},
                          Case{QStringLiteral("/p/OTHER.HLP"), 11}}) {
        CommonDlg dlg;
        dlg.setHelpFile(c.file);
        dlg.setHelpCommand(c.command);
        dlg.ShowHelp();
        EXPECT_EQ(dlg.Action(), CommonDlg::HelpAction);
        EXPECT_EQ(Existing<HelpWindow>(), nullptr) << c.file.toStdString() << " " << c.command;
    }
}

TEST_F(CommonDlgHelpTest, HelpFinderOpensTheHelpWindowAndQuitClosesIt)
{
    QWidget owner;
    CommonDlg dlg;
    dlg.setForm(&owner);
    // The folder differs from the other tests and the name is in lower case, while the closing
    // call below uses upper case. Neither keeps the file from being recognised.
    dlg.setHelpFile(QStringLiteral("/home/u/.local/share/Talvesk/talvesk.hlp"));
    dlg.setHelpCommand(11);
    dlg.ShowHelp();
    HelpWindow* window = Existing<HelpWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("たるべすく ヘルプ"));

    // A separate instance closes the window, which shows that it does not belong to the CommonDlg
    // that opened it.
    CommonDlg quit;
    quit.setHelpFile(QStringLiteral("/home/u/.local/share/Talvesk/TALVESK.HLP"));
    quit.setHelpCommand(2);
    quit.ShowHelp();
    // A deferred delete waits for the event loop, which does not run in this test, so the pending
    // event is delivered by hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Existing<HelpWindow>(), nullptr);
}
