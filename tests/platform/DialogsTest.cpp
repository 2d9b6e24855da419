/*
 * Drives the Qt dialogs without a user and compares their answers with the requests. A pick call
 * blocks until its dialog closes, so onModalDialog has to be called before it: that leaves a timer
 * which fires inside the dialog's event loop, finds the dialog and runs the test's action on it.
 * Once the action has closed the dialog, the pick call returns and the test checks the answer
 * along with what the action noted.
 */
#include "platform/Dialogs.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the action on the first modal dialog that opens; the action must close it.
void onModalDialog(std::function<void(QDialog*)> action)
{
    // The timer has no parent and outlives this call, because the dialog opens later. It ticks
    // every 10 ms until a modal dialog is up, so a tick that comes too early does no harm.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the action runs: an action may spin the event loop itself, as the file
        // picker test does while it waits, and a further tick would start the action a second
        // time.
        timer->stop();
        // The timer is still emitting its signal here, so it must not be deleted on the spot.
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}

// The call is queued, so the dialog accepts after the action has returned and control is back in
// the event loop.
void accept(QDialog* dialog) { QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection); }

// Reads the names from the child widget "listView" of Qt's own file dialog and gives an empty list
// if there is none. Rows are counted below the view's root index, which is the folder on show.
// Sorting makes the result independent of the order in the view.
QStringList listedNames(QFileDialog* dialog)
{
    QStringList names;
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (!view)
        return names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    names.sort();
    return names;
}

} // namespace

TEST(QtDialogsTest, FilePickerShowsDescriptionsAndMatchesPatternsWithoutRegardToCase)
{
    QTemporaryDir dir;
    for (const char* name : {"20240101.LOG", "a.log", "b.txt"})
        ASSERT_TRUE(writeFileBytes(dir.filePath(QString::fromLatin1(name)), "x"));

    Dialogs::FileRequest request;
    request.title = QStringLiteral("ﾛｸﾞﾌｧｲﾙの参照");
    // Each filter carries its pattern twice: the last parentheses hold what is matched, and the
    // text before them is what the user should see. "Log Files (*.log) (*.log)" is therefore
    // expected in the box as "Log Files (*.log)".
    request.nameFilters = {QStringLiteral("Log Files (*.log) (*.log)"), QStringLiteral("All (*.*) (*)")};
    request.initialFolder = dir.path();
    request.fileMode = QFileDialog::ExistingFile;

    QStringList shownFilters;
    QStringList listed;
    QString title;
    onModalDialog([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        // Another kind of dialog is closed at once, as pickFile would otherwise not return and the
        // test would hang.
        if (!dialog) {
            d->reject();
            return;
        }
        title = dialog->windowTitle();
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; types && i < types->count(); ++i)
            shownFilters << types->itemText(i);
        (void)QTest::qWaitFor([&] { return listedNames(dialog).size() >= 2; }, 5000);
        // Qt's file model fills a folder in the background, hence the wait for two names before
        // this reading. b.txt must be missing, while 20240101.LOG must be there although the
        // pattern is in lower case.
        listed = listedNames(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("20240101.LOG"));
        accept(dialog);
    });
    const Dialogs::FileAnswer answer = QtDialogs().pickFile(request);
    EXPECT_EQ(title, QStringLiteral("ﾛｸﾞﾌｧｲﾙの参照"));
    EXPECT_EQ(shownFilters, (QStringList{QStringLiteral("Log Files (*.log)"), QStringLiteral("All (*.*)")}));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("20240101.LOG"), QStringLiteral("a.log")}));
    ASSERT_TRUE(answer.accepted);
    EXPECT_EQ(answer.files, QStringList{dir.filePath(QStringLiteral("20240101.LOG"))});
}

TEST(QtDialogsTest, FilePickerCancelledOrLostWithItsOwner)
{
    onModalDialog([](QDialog* dialog) { dialog->reject(); });
    Dialogs::FileAnswer answer = QtDialogs().pickFile({});
    EXPECT_FALSE(answer.accepted);
    // Cancelling is no error: accepted is false, but errorCode and notShown stay clear, so a
    // caller can tell it from a dialog that failed to open.
    EXPECT_EQ(answer.errorCode, Dialogs::NoError);
    EXPECT_FALSE(answer.notShown);

    QPointer<QWidget> owner = new QWidget;
    Dialogs::FileRequest request;
    request.owner = owner;
    // Deleting the owner takes the dialog with it while pickFile is still waiting. The call has to
    // come back with a refusal; owner is a QPointer, which turns null when the widget goes.
    onModalDialog([&](QDialog*) { delete owner.data(); });
    answer = QtDialogs().pickFile(request);
    EXPECT_TRUE(owner.isNull());
    EXPECT_FALSE(answer.accepted);
}

TEST(QtDialogsTest, FontAndColourPickersStartFromTheGivenValues)
{
    Dialogs::FontRequest fontRequest;
    fontRequest.font = QFont(QStringLiteral("IPAGothic"), 12);
    // The dialog is accepted untouched, so the answer must equal the starting value.
    onModalDialog(accept);
    const Dialogs::FontAnswer font = QtDialogs().pickFont(fontRequest);
    ASSERT_TRUE(font.accepted);
    EXPECT_EQ(font.font.pointSize(), 12);

    Dialogs::ColorRequest colorRequest;
    colorRequest.color = QColor(0x99, 0x66, 0x33);
    // The sixteen colours fill the slots 0 to 15, and the check of slot 15 below shows that the
    // last one got through.
    colorRequest.customColors = QList<QColor>(16, QColor(Qt::white));
    onModalDialog(accept);
    const Dialogs::ColorAnswer color = QtDialogs().pickColor(colorRequest);
    ASSERT_TRUE(color.accepted);
    EXPECT_EQ(color.color, QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(QColorDialog::customColor(15), QColor(Qt::white));
}

TEST(QtDialogsTest, PrintPickerGivesThePagesBack)
{
    Dialogs::PrintRequest request;
    request.options = QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile;
    request.printRange = QAbstractPrintDialog::PageRange;
    request.minPage = 1;
    request.maxPage = 9;
    // The range 2 to 3 differs from the limits 1 to 9 at both ends, so an answer that mixed up
    // range and limits would show.
    request.fromPage = 2;
    request.toPage = 3;
    request.copies = 2;
    onModalDialog(accept);
    const Dialogs::PrintAnswer answer = QtDialogs().pickPrint(request);
    ASSERT_TRUE(answer.accepted);
    EXPECT_EQ(answer.fromPage, 2);
    EXPECT_EQ(answer.toPage, 3);
    EXPECT_EQ(answer.minPage, 1);
    EXPECT_EQ(answer.maxPage, 9);
    EXPECT_EQ(answer.copies, 2);
}

TEST(QtDialogsTest, FolderPickerGivesTheChosenFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Inner")));
    Dialogs::FolderRequest request;
    request.title = QStringLiteral("ﾌｫﾙﾀﾞの参照");
    request.initialFolder = dir.path();
    QString title;
    onModalDialog([&](QDialog* dialog) {
        title = dialog->windowTitle();
        // A bare name is typed, so the full path in the answer shows that it was joined to the
        // initial folder.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QStringLiteral("Inner"));
        accept(dialog);
    });
    const Dialogs::FolderAnswer answer = QtDialogs().pickFolder(request);
    EXPECT_EQ(title, QStringLiteral("ﾌｫﾙﾀﾞの参照"));
    ASSERT_TRUE(answer.accepted);
    EXPECT_EQ(answer.folder, dir.filePath(QStringLiteral("Inner")));
}
