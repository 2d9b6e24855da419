/*
 * Lists the members of one archive as rows and runs open, extract and delete on the selected ones.
 * Each row carries its member's stored path, folder flag and archive position as item data, and
 * the commands turn these into an ArcRequest or a list file. Listing, opening and deleting go
 * through ArchiveWork::Run, during which events may still be handled; m_busy therefore holds back
 * commands, and a QPointer to the window is tested afterwards. A close that arrives during work is
 * only remembered, and closeIfAsked carries it out later. ShowModal waits in a local event loop
 * that closeEvent ends.
 */
#include "archive/frmArchiveView.h"

#include "archive/ArchiveWork.h"
#include "archive/OrleLhaB.h"
#include "archive/LzhHeaders.h"
#include "archive/frmArchiveDown.h"
#include "core/AttachIcons.h"
#include "core/ImageList.h"
#include "core/ListHelpers.h"
#include "core/NamedControls.h"
#include "core/NumberText.h"
#include "core/PathHelpers.h"
#include "core/Pictures.h"
#include "core/ShellFileOps.h"
#include "core/TalveskB.h"
#include "core/WaitCursor.h"
#include "platform/ChildFolders.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/NetworkPath.h"
#include "platform/Twips.h"
#include "platform/WindowPlacement.h"
#include "platform/Yield.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <optional>
#include <unistd.h>

using namespace TalveskB;
using namespace OrleLhaB;
using WindowPlacement::State;

namespace {

// These roles are filled on column 0 only, so readers must ask that column whichever cell was
// clicked.
constexpr int StoredPathRole = Qt::UserRole;
constexpr int FolderRole = Qt::UserRole + 1;
// The member's position in the archive, which sorting the rows does not change; -1 marks a row
// whose position is unknown.
constexpr int IndexRole = Qt::UserRole + 2;

const QString ListingTitle = QStringLiteral("書庫ﾌｧｲﾙを読んでいます");
const QString OpeningTitle = QStringLiteral("書庫ﾌｧｲﾙからﾌｧｲﾙを取り出しています");
const QString DeletingTitle = QStringLiteral("書庫ﾌｧｲﾙからﾌｧｲﾙを削除しています");
const QString SameNameQuestion =
    QStringLiteral("選択されたﾌｧｲﾙと同じ名前のﾌｧｲﾙが書庫の中にほかにもあり、選択されたものだけを削除することが"
                   "できません。同じ名前のﾌｧｲﾙをすべて削除します");

const QString OpenFailedText = QStringLiteral("書庫ﾌｧｲﾙからﾌｧｲﾙを取り出せませんでした");
const QString DeleteFailedText = QStringLiteral("書庫ﾌｧｲﾙからﾌｧｲﾙを削除できませんでした");

// Numbers the view folders of the windows of one run.
int g_viewFolders = 0;

// The loop ShowModal is waiting in, or null. The QPointer clears itself when the loop on
// ShowModal's stack is destroyed, so closeEvent can test it before calling quit.
QPointer<QEventLoop>& modalLoop()
{
    static QPointer<QEventLoop> loop;
    return loop;
}

} // namespace

std::function<void(frmArchiveView*)>& frmArchiveView::shownHook()
{
    static std::function<void(frmArchiveView*)> hook;
    return hook;
}

// The image list is filled before buildToolbar, which hands it to the toolbar, and the menus and
// controls exist before anything is listed. The size set last stays in force unless Form_Load
// finds a stored placement.
frmArchiveView::frmArchiveView()
{
    setObjectName(QStringLiteral("frmArchiveView"));
    setFont(MakeFont(WindowFontName, 9));

    ImgList = new ImageList(QStringLiteral("ImgList"), this);
    for (const char* key : {"Exit", "Open", "UnPack", "Trash"})
        ImgList->add(QLatin1String(key), Pictures::ToolbarImage(QLatin1String(key)));
    for (const char* key : {"Closed", "Leaf", "Archive"})
        ImgList->add(QLatin1String(key), BasePicture(QLatin1String(key)));
    // ListArchive looks up a row's icon here first and falls back to ImgList when the key is
    // absent.
    ImgListDummy = new ImageList(QStringLiteral("ImgListDummy"), this, QSize(16, 16));
    ImgListLargeDummy = new ImageList(QStringLiteral("ImgListLargeDummy"), this, QSize(32, 32));

    buildMenus();
    buildToolbar();
    buildControls();
    resize(Twips::toPixelsX(7710), Twips::toPixelsY(4815));
}

frmArchiveView::~frmArchiveView() = default;

// ---------------------------------------------------------------- construction

void frmArchiveView::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MenuBar"));
    // Builds the same eight entries for the menu bar and the popup, so both stay alike and run the
    // same slots. The prefix keeps the object names apart: "Open" becomes "mnuOpen" in one and
    // "mnuPopUpOpen" in the other.
    auto fill = [this](QMenu* menu, const char* prefix, QAction** open, QAction** unpack, QAction** sep1,
                       QAction** select, QAction** sep2, QAction** del, QAction** sep3, QAction** end) {
        // The returned QByteArray is a temporary; its constData() lasts until the end of the full
        // statement, which covers the call it is passed to but would not cover a stored pointer.
        auto name = [prefix](const char* item) { return QByteArray(prefix) + item; };
        *open = NamedItem(menu, name("Open").constData(), QStringLiteral("開く(&O)..."));
        *unpack = NamedItem(menu, name("UnPack").constData(), QStringLiteral("解凍(&U)..."));
        *sep1 = NamedSeparator(menu, name("Sep1").constData());
        *select = NamedItem(menu, name("Select").constData(), QStringLiteral("全選択・解除(&A)"));
        *sep2 = NamedSeparator(menu, name("Sep2").constData());
        *del = NamedItem(menu, name("Delete").constData(), QStringLiteral("削除(&D)"));
        *sep3 = NamedSeparator(menu, name("Sep3").constData());
        *end = NamedItem(menu, name("End").constData(), QStringLiteral("閉じる(&C)"));
        connect(*open, &QAction::triggered, this, &frmArchiveView::mnuOpen_Click);
        connect(*unpack, &QAction::triggered, this, &frmArchiveView::mnuUnPack_Click);
        connect(*select, &QAction::triggered, this, &frmArchiveView::mnuSelect_Click);
        connect(*del, &QAction::triggered, this, &frmArchiveView::mnuDelete_Click);
        connect(*end, &QAction::triggered, this, &frmArchiveView::mnuEnd_Click);
    };
    mnuFileMenu = NamedMenu(menuBar(), "mnuFileMenu", QStringLiteral("ﾌｧｲﾙ(&F)"));
    fill(mnuFileMenu, "mnu", &mnuOpen, &mnuUnPack, &mnuSep1, &mnuSelect, &mnuSep2, &mnuDelete, &mnuSep3,
         &mnuEnd);
    mnuPopUpMenu = NamedMenu(menuBar(), "mnuPopUpMenu", QStringLiteral("ﾎﾟｯﾌﾟｱｯﾌﾟ"));
    fill(mnuPopUpMenu, "mnuPopUp", &mnuPopUpOpen, &mnuPopUpUnPack, &mnuPopUpSep1, &mnuPopUpSelect,
         &mnuPopUpSep2, &mnuPopUpDelete, &mnuPopUpSep3, &mnuPopUpEnd);
    // Hides only the entry in the menu bar; eventFilter can still pop the menu up at the mouse.
    mnuPopUpMenu->menuAction()->setVisible(false);
}

void frmArchiveView::buildToolbar()
{
    Toolbar = AddButtonToolbar(
        this, "Toolbar", ImgList,
        {{"Exit", "閉じる"}, {nullptr, nullptr}, {"Open", "開く"}, {"UnPack", "解凍"}, {"Trash", "削除"}},
        [this](const QString& key) { Toolbar_ButtonClick(key); });
    // Without this a right click on the toolbar would bring up QMainWindow's own menu for showing
    // and hiding toolbars.
    setContextMenuPolicy(Qt::NoContextMenu);

    StsBar = new QStatusBar(this);
    StsBar->setObjectName(QStringLiteral("StsBar"));
    setStatusBar(StsBar);
}

void frmArchiveView::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client);

    CmdSelect = new QPushButton(client);
    CmdSelect->setObjectName(QStringLiteral("CmdSelect"));
    CmdSelect->setToolTip(QStringLiteral("全選択/解除"));
    // Tab reaches the button, but a click on it does not take the keyboard focus away from the
    // list.
    CmdSelect->setFocusPolicy(Qt::TabFocus);
    CmdSelect->setGeometry(0, 0, Twips::toPixelsX(135), Twips::toPixelsY(3000));
    connect(CmdSelect, &QPushButton::clicked, this, &frmArchiveView::mnuSelect_Click);

    lstView = new QTreeWidget(client);
    lstView->setObjectName(QStringLiteral("lstView"));
    setPanes(CmdSelect, lstView);
    lstView->setRootIsDecorated(false);
    lstView->setUniformRowHeights(true);
    lstView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstView->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstView->setIconSize(QSize(16, 16));
    struct Column {
        const char* caption;
        Qt::Alignment alignment;
        int width;
    };
    // Widths are in twips and converted below. The order here fixes the column numbers used
    // elsewhere: 0 is the name that mnuOpen_Click reads, and 1 and 2 are the right-aligned figures
    // in ListArchive.
    static const Column Columns[] = {
        {"名前", Qt::AlignLeft, 1440}, {"ｻｲｽﾞ", Qt::AlignRight, 500}, {"ﾚｰﾄ", Qt::AlignRight, 400},
        {"日時", Qt::AlignLeft, 1300}, {"ﾀｲﾌﾟ", Qt::AlignLeft, 400},  {"場所", Qt::AlignLeft, 1000},
    };
    lstView->setColumnCount(6);
    auto* header = new QTreeWidgetItem;
    for (int c = 0; c < 6; ++c) {
        header->setText(c, QString::fromUtf8(Columns[c].caption));
        header->setTextAlignment(c, Columns[c].alignment | Qt::AlignVCenter);
    }
    lstView->setHeaderItem(header);
    for (int c = 0; c < 6; ++c)
        lstView->setColumnWidth(c, Twips::toPixelsX(Columns[c].width));
    lstView->setSortingEnabled(true);
    lstView->sortByColumn(0, Qt::AscendingOrder);
    // The rows stay ordered by name, since a click on a header cannot choose another sort column.
    lstView->header()->setSectionsClickable(false);
    // Two filters are needed because Qt delivers mouse events to the viewport and key events to
    // the tree itself.
    lstView->viewport()->installEventFilter(this);
    lstView->installEventFilter(this);
    // The double-clicked item is not passed on: mnuOpen_Click looks for the first selected row by
    // itself.
    connect(lstView, &QTreeWidget::itemDoubleClicked, this, [this] { mnuOpen_Click(); });

    PicDummy = new QLabel(client);
    PicDummy->setObjectName(QStringLiteral("PicDummy"));
    PicDummy->resize(16, 16);
    PicDummy->hide();
    picLargeDummy = new QLabel(client);
    picLargeDummy->setObjectName(QStringLiteral("picLargeDummy"));
    picLargeDummy->resize(32, 32);
    picLargeDummy->hide();
}

// ---------------------------------------------------------------- load, layout, closing

void frmArchiveView::Form_Load()
{
    // With no stored rectangle the size from the constructor is kept.
    if (const std::optional<QRect> r =
            StoredRectTwips(ArchiveViewLeft, ArchiveViewTop, ArchiveViewWidth, ArchiveViewHeight))
        WindowPlacement::SetOuterRectTwips(this, *r);
    setWindowTitle(ArchiveFileName);
    // Must be set before ListArchive, which copies it into its work, and it later decides whether
    // deleting is possible.
    m_type = ArchiveType(ArchiveFileName);
    ListArchive();
    // An empty list keeps the column widths given in buildControls.
    if (lstView->topLevelItemCount() > 0)
        AutoSizeColumns(lstView, 5);
    ToggleFlatToolbar(Toolbar);
    selectFirstRow();
}

// Rebuilds the rows from the archive, at load and again after a delete. The window may be
// destroyed while the work runs or at a Yield, so after each of these points self is tested before
// a member is touched. m_busy stays set until the last batch is in, so a command arriving at a
// Yield returns at once.
void frmArchiveView::ListArchive()
{
    // Held in an optional so that it can be ended before the error message, ahead of the end of
    // the function.
    std::optional<WaitCursor> wait(std::in_place);
    InitAttachList(this);
    m_busy = true;
    QPointer<frmArchiveView> self(this);
    // The work gets its own copies of the archive name and type and reads nothing from the window.
    const Listing listing = ArchiveWork::Run<Listing>(
        this, ListingTitle, [archive = ArchiveFileName, type = m_type](ArchiveWork::Control& control) {
            qint64 members = 0;
            // This callback returns true to stop, the opposite sense of the progress callback in
            // mnuOpen_Click.
            return OrleLhaB::ListArchive(archive, type, [&] {
                control.setCounts(++members, 0);
                return control.stopRequested();
            });
        });
    if (!self)
        return;
    m_positionsKnown = listing.positionsKnown;
    lstView->clear();
    // Sorting is off while rows go in, so that the list is not put in order again for each batch;
    // it is sorted once at the end.
    lstView->setSortingEnabled(false);
    // The rows go in by batches, the window's thread yielding between them (a long archive takes seconds).
    constexpr int Batch = 4096;
    QList<QTreeWidgetItem*> batch;
    batch.reserve(Batch);
    for (const Row& row : listing.rows) {
        // The batch is flushed when the next row arrives, not when it fills. For 10000 rows, 4096
        // go in at row 4097, another 4096 at row 8193, and the last 1808 after the loop. Adding
        // and clearing come before the Yield, so the items already belong to the list if the
        // window goes away there.
        if (batch.size() == Batch) {
            lstView->addTopLevelItems(batch);
            batch.clear();
            Yield();
            if (!self)
                return;
        }
        const bool folder = row.storedPath.endsWith(u'/');
        QString name = row.name;
        QString place = row.folder;
        // For a stored path "a/b/" the trailing slash is cut and "a/b" is split, so the row is
        // named "b" and its place is what comes before it.
        if (folder && name.isEmpty()) // a folder entry: named by its last folder
            SplitMemberPath(row.storedPath.chopped(1), place, name);
        const QString key = GetIconKey(this, folder ? 16 : 6, name, GetExtension(name));
        auto* item =
            new QTreeWidgetItem(QStringList{name, row.size, row.ratio, row.dateTime, row.method, place});
        item->setIcon(0, ImgListDummy->contains(key) ? ImgListDummy->icon(key) : ImgList->icon(key));
        item->setData(0, StoredPathRole, row.storedPath);
        item->setData(0, FolderRole, folder);
        item->setData(0, IndexRole, row.index);
        // The header's alignment does not carry over to the rows, so the size and ratio cells are
        // set again here.
        for (int c : {1, 2})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        batch.append(item);
    }
    lstView->addTopLevelItems(batch);
    m_busy = false;
    lstView->setSortingEnabled(true);
    lstView->sortByColumn(0, Qt::AscendingOrder);
    wait.reset();
    // The message comes after the rows are in, so whatever was listed before the error remains
    // visible behind it.
    if (listing.error != 0)
        MsgBox::show(OpenErrorText + QString::number(listing.error),
                     MsgBox::vbOKOnly + MsgBox::vbExclamation);
}

// The row is made current as well as selected, so the arrow keys start from it. An empty list is
// left alone.
void frmArchiveView::selectFirstRow()
{
    if (lstView->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* first = lstView->topLevelItem(0);
    lstView->setCurrentItem(first);
    first->setSelected(true);
}

void frmArchiveView::fitMinimumSize()
{
    // isVisibleTo counts a bar that has not itself been hidden, even while the window is not yet
    // on screen.
    const int toolbar = Toolbar->isVisibleTo(this) ? Twips::fromPixelsY(Toolbar->height()) : 0;
    const int status = StsBar->isVisibleTo(this) ? Twips::fromPixelsY(StsBar->height()) : 0;
    const int menu = menuWidget() && menuWidget()->isVisibleTo(this) ? menuWidget()->height() : 0;
    // The menu height is in pixels and has to come off before the conversion; the other heights
    // are already twips.
    const int client = Twips::fromPixelsY(height() - menu);
    // A maximized or minimized window is not resized. Only the height changes, as the current
    // width is passed back.
    if (toolbar + status + 2000 >= client && WindowPlacement::GetState(this) == State::Normal)
        WindowPlacement::SetOuterSizeTwips(this, WindowPlacement::OuterRectTwips(this).width(),
                                           toolbar + status + 2000);
}

// Either postpones the close or cleans up and ends the modal loop. While work runs the event is
// ignored and the wish kept in m_closeWhenDone. Otherwise the close is accepted, and firstClose
// lets the cleanup below run once although a close event may come again.
void frmArchiveView::closeEvent(QCloseEvent* event)
{
    // Work under way (here or in the extraction dialog) is asked to stop; the window closes after it.
    if (ArchiveWork::Busy()) {
        ArchiveWork::StopCurrent();
        m_closeWhenDone = true;
        event->ignore();
        return;
    }
    event->accept();
    if (!firstClose(ArchiveViewLeft, ArchiveViewTop, ArchiveViewWidth, ArchiveViewHeight))
        return;
    // An extraction dialog still open is dismissed first, so that its exec() can return to
    // mnuUnPack_Click.
    for (frmArchiveDown* down : findChildren<frmArchiveDown*>())
        down->reject();
    // Only what this window put into Temp goes: its view folder and its list file.
    if (!m_viewFolder.isEmpty())
        ChildFolders::DiscardChildFolder(TempFolder(), GetFileName(m_viewFolder.chopped(1)));
    // The flag is set once MakeResponseFile has succeeded for this window, so a list file it did
    // not write is left in place.
    if (m_wroteListFile)
        QFile::remove(ListFilePath());
    // Ends the wait in ShowModal, whose caller then goes on.
    if (modalLoop())
        modalLoop()->quit();
    // The global instance is released, so the next show builds a fresh window.
    if (Existing<frmArchiveView>() == this) {
        // Only the global instance deletes itself; any other stays with whoever created it.
        // deleteLater is used because this window's own event handler is still running.
        Release<frmArchiveView>();
        deleteLater();
    }
}

// Called by commands once their work has ended. While other work is still running the flag stays
// set for a later call, since closeEvent would only refuse again. It is cleared before close() so
// that one request closes once.
void frmArchiveView::closeIfAsked()
{
    if (m_closeWhenDone && !ArchiveWork::Busy()) {
        m_closeWhenDone = false;
        close();
    }
}

void frmArchiveView::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    Form_Resize();
    // The list takes the keyboard: arrows, Delete and Enter act on its rows from the start.
    activateWindow();
    lstView->setFocus(Qt::ActiveWindowFocusReason);
    QEventLoop loop;
    // The outer loop is remembered and put back at the end, so a nested ShowModal does not leave
    // the pointer empty for the window beneath it.
    QPointer<QEventLoop> previous = modalLoop();
    modalLoop() = &loop;
    QPointer<frmArchiveView> self(this);
    // The zero timer fires only once events are processed, so the hook runs inside the loop.
    // Having this window as its context, it is dropped if the window is destroyed first.
    if (shownHook())
        QTimer::singleShot(0, this, [this] {
            if (shownHook())
                shownHook()(this);
        });
    // A quit() before exec() has no effect, so entering the loop for a window that is already
    // closed would wait with nothing left to end it.
    if (!closed())
        loop.exec();
    // Touches no member: closeEvent may have led to the window's deletion by now.
    modalLoop() = previous;
}

// ---------------------------------------------------------------- events

bool frmArchiveView::eventFilter(QObject* watched, QEvent* event)
{
    // A right press is noted here and still passed on, and the popup waits for the release, so the
    // list can select the row under the mouse before the menu opens.
    if (watched == lstView->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            RightButtonDown = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        } else if (event->type() == QEvent::MouseButtonRelease && RightButtonDown) {
            RightButtonDown = false;
            mnuPopUpMenu->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        }
    } else if (watched == lstView && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            // Returning true keeps the key from the tree; the other events seen here go on to the
            // base class.
            DeleteKey();
            return true;
        }
    }
    return TwoPaneWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- commands

void frmArchiveView::Toolbar_ButtonClick(const QString& key)
{
    // A key that matches none of these names does nothing.
    if (key == QLatin1String("Exit"))
        mnuEnd_Click();
    else if (key == QLatin1String("Open"))
        mnuOpen_Click();
    else if (key == QLatin1String("UnPack"))
        mnuUnPack_Click();
    else if (key == QLatin1String("Trash"))
        mnuDelete_Click();
}

// Walks the rows by index because selectedItems() promises no order. Two selected rows with the
// same stored path give that path twice.
QStringList frmArchiveView::SelectedMembers() const
{
    QStringList members;
    for (int i = 0; i < lstView->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = lstView->topLevelItem(i); item->isSelected())
            members.append(item->data(0, StoredPathRole).toString());
    return members;
}

// Makes the folder under a name built from the process id and a running number: in process 4321
// the first is "view-4321-1", the next window's "view-4321-2". m_viewFolder is set only after
// success, as closeEvent takes a non-empty value to mean there is a folder to discard. A failed
// attempt still uses up its number, so the next one tries another name.
bool frmArchiveView::makeViewFolder()
{
    if (!QDir().mkpath(TempFolder()))
        return false;
    if (m_viewFolder.isEmpty()) {
        const QString name = QStringLiteral("view-%1-%2").arg(::getpid()).arg(++g_viewFolders);
        if (!ChildFolders::MakeChildFolder(TempFolder(), name))
            return false;
        m_viewFolder = TempFolder() + name + u'/';
        return true;
    }
    // Later calls keep the same name and make the folder again in case it has disappeared
    // meanwhile.
    return ChildFolders::MakeChildFolder(TempFolder(), GetFileName(m_viewFolder.chopped(1)));
}

// Extracts one member into the view folder and hands the file to its program. With several rows
// selected the topmost one counts; folder rows are refused.
void frmArchiveView::mnuOpen_Click()
{
    QTreeWidgetItem* member = nullptr;
    for (int i = 0; i < lstView->topLevelItemCount() && !member; ++i)
        if (lstView->topLevelItem(i)->isSelected())
            member = lstView->topLevelItem(i);
    if (!member || member->data(0, FolderRole).toBool() || m_busy)
        return;
    QPointer<frmArchiveView> self(this);
    const QString storedPath = member->data(0, StoredPathRole).toString();
    const QString name = member->text(0);
    // Starts as a failure, so that a view folder that cannot be made ends in the same report as a
    // failed extraction.
    int result = 1;
    if (makeViewFolder()) {
        ArcSwitches = SwitchesFor(Verb::Open, m_type, false, false);
        ArcCommandLine = CommandLine(ArcSwitches, {ArchiveFileName, m_viewFolder, storedPath});
        ArcRequest request;
        request.verb = Verb::Open;
        request.archive = ArchiveFileName;
        request.baseFolder = m_viewFolder;
        request.members = {storedPath};
        // The stored folders are left out, so the file lies directly in the view folder, where the
        // path given to ShellOpenFile expects it.
        request.useFolders = false;
        const WaitCursor wait;
        m_busy = true;
        result = ArchiveWork::Run<int>(this, OpeningTitle, [type = m_type, request](ArchiveWork::Control& control) {
            // The captured request is const inside the lambda, so a copy takes the progress
            // callback. That callback refers to control and must not outlive this call.
            ArcRequest r = request;
            r.progress = [&control](const QString& member, qint64 bytes) {
                control.setCurrent(member);
                control.setCounts(0, bytes);
                return !control.stopRequested();
            };
            return RunRequest(type, r);
        });
        if (!self)
            return;
        m_busy = false;
    }
    // A close requested during the work goes first: neither the failure report nor the opened file
    // appears.
    if (m_closeWhenDone) {
        closeIfAsked();
        return;
    }
    if (result != 0) {
        MsgBox::show(FailureReport(OpenFailedText, result), MsgBox::vbOKOnly + MsgBox::vbExclamation);
        return;
    }
    if (self)
        ShellOpenFile(m_viewFolder + name);
}

void frmArchiveView::mnuUnPack_Click()
{
    if (m_busy)
        return;
    const QStringList members = SelectedMembers();
    if (!MakeResponseFile(members))
        return;
    // From here on closeEvent has a list file to remove, even if the dialog is cancelled.
    m_wroteListFile = true;
    QPointer<frmArchiveView> self(this);
    // The dialog is a child of this window, so if the window is destroyed during exec() the dialog
    // goes with it; the QPointer then reads null and the second delete is avoided.
    QPointer<frmArchiveDown> down = new frmArchiveDown(members, this);
    down->exec();
    if (down)
        delete down;
    // The window may have been asked to close while the dialog's extraction ran, and that request
    // is honoured here.
    if (self)
        closeIfAsked();
}

void frmArchiveView::mnuSelect_Click() { SelectAllOrNone(lstView); }

void frmArchiveView::mnuDelete_Click() { deleteMembers(false); }

void frmArchiveView::DeleteKey() { deleteMembers(true); }

// With askFirst the question comes before the list file is written; without it the file comes
// first, so a failure there ends the command with no question. Archives of another type than LHA
// are passed over silently. The window can go away during a message box, hence the repeated tests
// of self.
void frmArchiveView::deleteMembers(bool askFirst)
{
    if (m_type != TypeLha || m_busy)
        return;
    QPointer<frmArchiveView> self(this);
    auto ask = [&] {
        return MsgBox::show(DeleteQuestion, MsgBox::vbOKCancel + MsgBox::vbExclamation) == MsgBox::vbOK;
    };
    if (askFirst && (!ask() || !self))
        return;
    const QStringList members = SelectedMembers();
    if (!MakeResponseFile(members))
        return;
    m_wroteListFile = true;
    if (!askFirst && (!ask() || !self))
        return;
    // The selected members by position, so that of two members of one path only the selected one goes;
    // where the positions are not known, a path held by more members than were selected takes them all.
    QVector<int> positions;
    bool samePathUnselected = false;
    QHash<QString, int> held, chosen;
    for (int i = 0; i < lstView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstView->topLevelItem(i);
        const QString path = item->data(0, StoredPathRole).toString();
        ++held[path];
        if (item->isSelected()) {
            ++chosen[path];
            positions.append(item->data(0, IndexRole).toInt());
        }
    }
    // If "a.txt" is held by two rows and one is selected, 2 > 1 sets the flag. With both selected
    // 2 > 2 is false, and no second question is needed.
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
        samePathUnselected = samePathUnselected || held.value(it.key()) > it.value();
    // Positions count all or not at all: a single -1 empties the list, and the request is then
    // left with the member paths alone. The extra question is asked only when that would take
    // unselected rows too.
    if (!m_positionsKnown || positions.contains(-1)) {
        positions.clear();
        if (samePathUnselected &&
            (MsgBox::show(SameNameQuestion, MsgBox::vbOKCancel + MsgBox::vbExclamation) != MsgBox::vbOK ||
             !self))
            return;
    }
    const QString dropFolder = UserEntries.isEmpty() ? QString() : UserEntries[0].AddFolderName;
    ArcSwitches = SwitchesFor(Verb::Delete, m_type, false, true);
    ArcCommandLine = CommandLine(ArcSwitches, {ArchiveFileName, AddBackslash(dropFolder), ArcListFile});
    ArcRequest request;
    request.verb = Verb::Delete;
    request.archive = ArchiveFileName;
    // The request gets the host form of the folder, while the command line above carries it as
    // entered in UserEntries.
    request.baseFolder = NetworkPath::ToHostPath(AddBackslash(dropFolder));
    request.members = members;
    request.positions = positions;
    // The lambda bounds the life of the wait cursor, so it is gone before any message is shown.
    const int result = [&] {
        const WaitCursor wait;
        m_busy = true;
        // No progress callback is set and the Control is unused, so this work does not look at
        // stop requests itself.
        const int r = ArchiveWork::Run<int>(this, DeletingTitle,
                                            [request](ArchiveWork::Control&) { return ExecUnlha(request); });
        m_busy = false;
        return r;
    }();
    if (!self)
        return;
    if (m_closeWhenDone) {
        closeIfAsked();
        return;
    }
    // ErrNone has its own message and must be tested before the general failure branch.
    if (result == LzhHeaders::ErrNone) {
        MsgBox::show(DeleteNothingText, MsgBox::vbOKOnly + MsgBox::vbExclamation);
        if (!self)
            return;
    } else if (result != 0) {
        MsgBox::show(FailureReport(DeleteFailedText, result), MsgBox::vbOKOnly + MsgBox::vbExclamation);
        if (!self)
            return;
    }
    // Listed again even after a failure, so that rows and positions match the archive as it now
    // stands.
    ListArchive();
    if (!self)
        return;
    // After the Delete key no row is selected, so pressing it again does not aim at another
    // member.
    if (!askFirst)
        selectFirstRow();
    // Catches a close that was asked for while the archive was being listed again.
    closeIfAsked();
}

// Going through close() means that closeEvent decides, so work under way postpones this command as
// well.
void frmArchiveView::mnuEnd_Click() { close(); }
