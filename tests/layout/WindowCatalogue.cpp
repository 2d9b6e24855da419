/*
 * Supplies named entries whose functions open the program's windows and Qt's dialogs one at a
 * time. Building a list opens nothing: an entry does its work when its open function is called, so
 * the fixture has to be set up and still alive by then, as many entries capture it. SetUp puts one
 * text file and one folder into the drop folder and fixes the mount table, which gives the windows
 * that list files known content. The shown helpers show a widget and let events run before handing
 * it back, so the caller gets a window it can measure or grab.
 */
#include "layout/WindowCatalogue.h"

#include "archive/PackFileView.h"
#include "archive/frmArchiveDown.h"
#include "archive/frmArchiveView.h"
#include "archive/frmFileOverWrite.h"
#include "archive/frmPackFileView.h"
#include "attach/frmFileSelect.h"
#include "attach/frmFolderGet.h"
#include "core/HelpWindow.h"
#include "core/Openning.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmAppend.h"
#include "mainwindow/frmNoStay.h"
#include "mainwindow/frmOption.h"
#include "mainwindow/TabStrip.h"
#include "mainwindow/frmPassword.h"
#include "platform/Mounts.h"
#include "support/ArchiveWriters.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

void WindowCatalogueTest::SetUp()
{
    // The base set-up comes first: dropFolder and the main window used below belong to it.
    ReceiveTest::SetUp();
    // One line in the form of Linux's mountinfo: mount 22 under 1, device 8:1, mounted at / as
    // ext4. The real mounts of the machine stay out of the test.
    Mounts::SetSource([] { return QByteArray("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"); });
    TalveskB::DefaultFolder = dropFolder;
    writeFileBytes(dropFolder + QStringLiteral("報告書.txt"), "x");
    QDir().mkpath(dropFolder + QStringLiteral("写真"));
}

void WindowCatalogueTest::TearDown()
{
    // Undone in the reverse of the set-up: the received-files window goes while the mount source
    // and the base fixture it was opened under are still there.
    TalveskB::UnloadPackFileView();
    Mounts::SetSource({});
    ReceiveTest::TearDown();
}

namespace {
// The window with another tab of its strip selected.
QWidget* page(QWidget* window, const char* strip, int index)
{
    // A window without a strip of that name comes back on the page it already shows.
    if (auto* tabs = window->findChild<TabStrip*>(QLatin1String(strip)))
        tabs->Select(index);
    Yield();
    return window;
}
} // namespace

std::vector<CatalogueWindow> WindowCatalogueTest::windows()
{
    using namespace TalveskB;
    // Shows the widget without entering a modal loop, so open returns while the dialog is still
    // up.
    auto shown = [](QWidget* w) {
        w->show();
        Yield();
        return w;
    };
    // The names also serve as picture file names, where blanks and ", " become hyphens, so two
    // entries must not share one. The entries marked false are the ones not to be resized.
    return {
        {"main window", [this] { return static_cast<QWidget*>(main); }},
        {"main window, log page", [this] { return page(main, "tabStrip", 3); }},
        {"received-message window",
         [this] {
             // The second text names the two items SetUp made in the drop folder, a file and a
             // folder, parted by blanks.
             return static_cast<QWidget*>(arrive(display(QStringLiteral("会議は 3 時からです。")),
                                                 QStringLiteral(" 報告書.txt 写真")));
         }},
        {"received-files window",
         [] {
             // The command returns no window, so the one it opened is looked up afterwards.
             ShowReceivedFiles();
             return static_cast<QWidget*>(Existing<frmPackFileView>());
         }},
        {"archive window",
         [this, shown] {
             // The archive is written before the view is created, and Form_Load runs before the
             // window is shown, so the first picture already has its two members, one of them
             // inside a folder.
             ArchiveFileName = dropFolder + QStringLiteral("資料.zip");
             TestMember minutes, photo;
             minutes.name = "議事録.txt";
             minutes.data = "minutes";
             photo.name = "写真/会場.jpg";
             photo.data = "jpeg";
             WriteTestArchive(ArchiveFileName, QStringLiteral("zip"), {minutes, photo});
             auto* view = new frmArchiveView;
             view->Form_Load();
             return shown(view);
         }},
        {"selection window", [this, shown] { return shown(new frmFileSelect(main)); }},
        {"options dialog", [this, shown] { return shown(new frmOption(main)); }, false},
        {"options dialog, page 2", [this, shown] { return page(shown(new frmOption(main)), "TabStrip1", 2); }, false},
        {"options dialog, page 3", [this, shown] { return page(shown(new frmOption(main)), "TabStrip1", 3); }, false},
        {"version dialog", [this, shown] { return shown(new frmAbout(main)); }, false},
        {"user entry dialog", [this, shown] { return shown(new frmAppend(main)); }, false},
        {"absence text dialog", [this, shown] { return shown(new frmNoStay(main)); }, false},
        {"password prompt", [this, shown] { return shown(new frmPassword(main)); }, false},
        {"computer name dialog", [this, shown] { return shown(new frmFolderGet(main)); }, false},
        {"extraction dialog",
         [this, shown] { return shown(new frmArchiveDown({QStringLiteral("a.txt")}, main)); }, false},
        {"overwrite question", [this, shown] { return shown(new frmFileOverWrite(main)); }, false},
        {"splash window", [shown] { return shown(new Openning); }, false},
        {"help window", [shown] { return shown(new HelpWindow); }},
    };
}

std::vector<CatalogueWindow> QtDialogs(QWidget* owner)
{
    auto shown = [](QDialog* d) {
        // Closing must not delete the dialog: the caller still holds the pointer and deletes it
        // itself.
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        d->show();
        Yield();
        return static_cast<QWidget*>(d);
    };
    return {
        {"file dialog",
         [=] {
             auto* d = new QFileDialog(owner, QStringLiteral("ﾌｧｲﾙを開く"));
             d->setOption(QFileDialog::DontUseNativeDialog);
             return shown(d);
         }},
        {"folder dialog",
         [=] {
             auto* d = new QFileDialog(owner, QStringLiteral("ﾌｫﾙﾀﾞの参照"));
             d->setOption(QFileDialog::DontUseNativeDialog);
             d->setFileMode(QFileDialog::Directory);
             d->setOption(QFileDialog::ShowDirsOnly);
             return shown(d);
         }},
        {"font dialog",
         [=] {
             auto* d = new QFontDialog(owner);
             d->setOption(QFontDialog::DontUseNativeDialog);
             return shown(d);
         }},
        {"colour dialog",
         [=] {
             auto* d = new QColorDialog(owner);
             d->setOption(QColorDialog::DontUseNativeDialog);
             return shown(d);
         }},
        {"print dialog",
         [=] {
             // The dialog keeps a pointer to the printer and outlives this function, so the
             // printer is static rather than local to the call.
             static QPrinter printer;
             return shown(new QPrintDialog(&printer, owner));
         }},
        {"message box",
         [=] {
             auto* d = new QMessageBox(QMessageBox::Question, QStringLiteral("たるべすく"),
                                       QStringLiteral("受信ﾒｯｾｰｼﾞを印刷します よろしいですか"),
                                       QMessageBox::Ok | QMessageBox::Cancel, owner);
             return shown(d);
         }},
    };
}
