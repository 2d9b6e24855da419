#include "archive/frmPackFileView.h"

#include "archive/MoveSelectedFiles.h"
#include "archive/PackFileView.h"
#include "archive/ReceivedFileRows.h"
#include "archive/ShowArchiveViews.h"
#include "core/AttachIcons.h"
#include "core/ImageList.h"
#include "core/ListHelpers.h"
#include "core/NamedControls.h"
#include "core/NumberText.h"
#include "core/PathHelpers.h"
#include "core/Pictures.h"
#include "core/ShellFileOps.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "core/WaitCursor.h"
#include "platform/AnsiCodec.h"
#include "platform/ChildFolders.h"
#include "platform/FileOperations.h"
#include "platform/FolderProbe.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "platform/WindowPlacement.h"
#include "platform/Yield.h"

#include <QAction>
#include <QCloseEvent>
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
#include <QToolBar>
#include <QTreeWidget>

#include <optional>
#include <vector>

using namespace TalveskB;
using WindowPlacement::State;

namespace {

const QString NoDropFolderText = QStringLiteral("添付ﾌｧｲﾙ受信用ﾌｫﾙﾀﾞが指定されていません");

} // namespace

frmPackFileView::frmPackFileView()
{
    setObjectName(QStringLiteral("frmPackFileView"));
    setWindowTitle(Caption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(MakeFont(WindowFontName, 9));

    ImageList2 = new ImageList(QStringLiteral("ImageList2"), this);
    // Several of these keys serve the toolbar; a key without a base picture gets the toolbar image
    // of the same name.
    for (const char* key : {"Recv", "Trash", "DeComp", "Exit", "AllRecv", "Archive", "Closed", "Leaf",
                            "LhaDown", "Open", "Move", "AllMove"}) {
        const QIcon base = BasePicture(QLatin1String(key));
        ImageList2->add(QLatin1String(key),
                        base.isNull() ? Pictures::ToolbarImage(QLatin1String(key)) : base);
    }
    // Fallback icons for the rows: RefreshList turns to this list when ImgListDummy does not hold
    // a key.
    ImgList = new ImageList(QStringLiteral("ImgList"), this);
    for (const char* key : {"Closed", "Leaf", "Archive"})
        ImgList->add(QLatin1String(key), BasePicture(QLatin1String(key)));
    ImgListDummy = new ImageList(QStringLiteral("ImgListDummy"), this, QSize(16, 16));
    ImgListLargeDummy = new ImageList(QStringLiteral("ImgListLargeDummy"), this, QSize(32, 32));

    buildMenus();
    buildToolbar();
    buildControls();
    // Position and size in twips, valid until Form_Load finds a stored placement.
    setGeometry(Twips::toPixels(4335, 2895, 6480, 3975));
}

frmPackFileView::~frmPackFileView() = default;

// ---------------------------------------------------------------- construction

void frmPackFileView::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MenuBar"));
    // A short local name for the function, nothing more; it captures no state.
    const auto item = NamedItem;
    MenuEndMnu = NamedMenu(menuBar(), "MenuEndMnu", QStringLiteral("ﾌｧｲﾙ(&F)"));
    MenuOpen = item(MenuEndMnu, "MenuOpen", QStringLiteral("開く(&O)"));
    MenuAllRecv = item(MenuEndMnu, "MenuAllRecv", QStringLiteral("全ﾌｧｲﾙを移動(&A)"));
    MenuRecv = item(MenuEndMnu, "MenuRecv", QStringLiteral("移動(&R)"));
    MenuTrash = item(MenuEndMnu, "MenuTrash", QStringLiteral("削除(&D)"));
    MenuSep1 = NamedSeparator(MenuEndMnu, "MenuSep1");
    MenuSelect = item(MenuEndMnu, "MenuSelect", QStringLiteral("全選択・解除(&A)"));
    MenuSep2 = NamedSeparator(MenuEndMnu, "MenuSep2");
    MenuDeComp = item(MenuEndMnu, "MenuDeComp", QStringLiteral("解凍(&C)"));
    MenuSep3 = NamedSeparator(MenuEndMnu, "MenuSep3");
    MenuEnd = item(MenuEndMnu, "MenuEnd", QStringLiteral("閉じる(&E)"));

    mnuPopUpMenu = NamedMenu(menuBar(), "mnuPopUpMenu", QStringLiteral("ﾎﾟｯﾌﾟｱｯﾌﾟﾒﾆｭｰ"));
    mnuPopUpOpen = item(mnuPopUpMenu, "mnuPopUpOpen", QStringLiteral("開く(&O)"));
    mnuPopUpAllRecv = item(mnuPopUpMenu, "mnuPopUpAllRecv", QStringLiteral("全ﾌｧｲﾙを移動(&A)"));
    mnuPopUpRecv = item(mnuPopUpMenu, "mnuPopUpRecv", QStringLiteral("移動(&R)"));
    mnuPopUpSep1 = NamedSeparator(mnuPopUpMenu, "mnuPopUpSep1");
    mnuPopUpDeComp = item(mnuPopUpMenu, "mnuPopUpDeComp", QStringLiteral("解凍(&C)"));
    mnuPopUpTrash = item(mnuPopUpMenu, "mnuPopUpTrash", QStringLiteral("削除(&D)"));
    mnuPopUpSep2 = NamedSeparator(mnuPopUpMenu, "mnuPopUpSep2");
    mnuPopUpEnd = item(mnuPopUpMenu, "mnuPopUpEnd", QStringLiteral("閉じる(&E)"));
    // Takes the title off the menu bar while leaving the menu usable for the right click in
    // eventFilter.
    mnuPopUpMenu->menuAction()->setVisible(false);

    // Pairs each action with its command, so a menu entry and its popup twin cannot drift apart.
    // The select command stands alone because the popup has no such entry.
    const std::pair<QAction*, void (frmPackFileView::*)()> commands[] = {
        {MenuOpen, &frmPackFileView::MenuOpen_Click},
        {mnuPopUpOpen, &frmPackFileView::MenuOpen_Click},
        {MenuAllRecv, &frmPackFileView::MenuAllRecv_Click},
        {mnuPopUpAllRecv, &frmPackFileView::MenuAllRecv_Click},
        {MenuRecv, &frmPackFileView::MenuRecv_Click},
        {mnuPopUpRecv, &frmPackFileView::MenuRecv_Click},
        {MenuTrash, &frmPackFileView::MenuTrash_Click},
        {mnuPopUpTrash, &frmPackFileView::MenuTrash_Click},
        {MenuSelect, &frmPackFileView::MenuSelect_Click},
        {MenuDeComp, &frmPackFileView::MenuDeComp_Click},
        {mnuPopUpDeComp, &frmPackFileView::MenuDeComp_Click},
        {MenuEnd, &frmPackFileView::MenuEnd_Click},
        {mnuPopUpEnd, &frmPackFileView::MenuEnd_Click},
    };
    for (const auto& [action, command] : commands)
        connect(action, &QAction::triggered, this, command);
}

void frmPackFileView::buildToolbar()
{
    // The first string of an entry is the key that reaches Toolbar1_ButtonClick, so both places
    // must use the same spelling.
    Toolbar1 = AddButtonToolbar(this, "Toolbar1", ImageList2,
                                {{nullptr, nullptr},
                                 {"Exit", "閉じる"},
                                 {nullptr, nullptr},
                                 {"Open", "開く"},
                                 {"AllRecv", "全ﾌｧｲﾙ移動", "AllMove"},
                                 {"Recv", "ﾌｧｲﾙ移動", "Move"},
                                 {nullptr, nullptr},
                                 {"DeComp", "解凍", "LhaDown"},
                                 {nullptr, nullptr},
                                 {"Trash", "削除"}},
                                [this](const QString& key) { Toolbar1_ButtonClick(key); });
    Toolbar1->setFixedHeight(Twips::toPixelsY(420));
    // Keeps QMainWindow's own menu for hiding toolbars from appearing on a right click.
    setContextMenuPolicy(Qt::NoContextMenu);

    StsBar = new QStatusBar(this);
    StsBar->setObjectName(QStringLiteral("StsBar"));
    StsBar->setFixedHeight(Twips::toPixelsY(255));
    setStatusBar(StsBar);
}

void frmPackFileView::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client);

    CmdSelect = new QPushButton(client);
    CmdSelect->setObjectName(QStringLiteral("CmdSelect"));
    CmdSelect->setToolTip(QStringLiteral("全選択/解除"));
    CmdSelect->setFocusPolicy(Qt::TabFocus);
    CmdSelect->setGeometry(0, 0, Twips::toPixelsX(135), Twips::toPixelsY(3000));
    connect(CmdSelect, &QPushButton::clicked, this, &frmPackFileView::MenuSelect_Click);

    LstView = new QTreeWidget(client);
    LstView->setObjectName(QStringLiteral("LstView"));
    setPanes(CmdSelect, LstView);
    LstView->setRootIsDecorated(false);
    LstView->setUniformRowHeights(true);
    LstView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LstView->setSelectionBehavior(QAbstractItemView::SelectRows); // full-row select
    LstView->setIconSize(QSize(16, 16));
    LstView->setColumnCount(3);
    auto* header = new QTreeWidgetItem;
    const struct {
        const char* caption;
        Qt::Alignment alignment;
        int width;
    } columns[] = {
        {"ﾌｧｲﾙ名", Qt::AlignLeft, 1800}, {"更新日時", Qt::AlignLeft, 1600}, {"属性", Qt::AlignRight, 380}};
    for (int c = 0; c < 3; ++c) {
        header->setText(c, QString::fromUtf8(columns[c].caption));
        header->setTextAlignment(c, columns[c].alignment | Qt::AlignVCenter);
    }
    LstView->setHeaderItem(header);
    for (int c = 0; c < 3; ++c)
        LstView->setColumnWidth(c, Twips::toPixelsX(columns[c].width));
    LstView->header()->setSectionsClickable(false);
    LstView->viewport()->installEventFilter(this);
    LstView->installEventFilter(this);
    connect(LstView, &QTreeWidget::itemDoubleClicked, this, [this] { MenuOpen_Click(); });

    PicDummy = new QLabel(client);
    PicDummy->setObjectName(QStringLiteral("PicDummy"));
    PicDummy->resize(16, 16);
    PicDummy->hide();
    picLargeDummy = new QLabel(client);
    picLargeDummy->setObjectName(QStringLiteral("picLargeDummy"));
    picLargeDummy->resize(32, 32);
    picLargeDummy->hide();
}

// The folder is kept as a dynamic property of the window. One that was never set reads as invalid
// and falls back to the own drop folder; one set to an empty string counts as set and is returned
// empty.
QString frmPackFileView::ListedFolder() const
{
    const QVariant listed = property(ListedFolderProperty);
    return listed.isValid() ? listed.toString() : OwnDropFolder();
}

// Changes the folder only. The rows stay as they are until RefreshList runs, so a caller must
// follow up with it.
void frmPackFileView::SetListedFolder(const QString& folder) { setProperty(ListedFolderProperty, folder); }

// ---------------------------------------------------------------- load, layout, closing

void frmPackFileView::Form_Load()
{
    // Only placement and toolbar style are loaded here; filling the list is left to the caller, as
    // ShowReceivedFiles does.
    if (const std::optional<QRect> r =
            StoredRectTwips(PackFileViewLeft, PackFileViewTop, PackFileViewWidth, PackFileViewHeight))
        WindowPlacement::SetOuterRectTwips(this, *r);
    ToggleFlatToolbar(Toolbar1);
}

void frmPackFileView::fitMinimumSize()
{
    const int menu = menuWidget() && menuWidget()->isVisibleTo(this) ? menuWidget()->height() : 0;
    const int innerWidth = Twips::fromPixelsX(width());
    const int innerHeight = Twips::fromPixelsY(height() - menu);
    if (WindowPlacement::GetState(this) == State::Normal &&
        (innerWidth < MinimumInnerTwips || innerHeight < MinimumInnerTwips)) {
        const QRect outer = WindowPlacement::OuterRectTwips(this);
        WindowPlacement::SetOuterSizeTwips(
            this, innerWidth < MinimumInnerTwips ? MinimumInnerTwips : outer.width(),
            innerHeight < MinimumInnerTwips ? MinimumInnerTwips : outer.height());
    }
}

void frmPackFileView::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (!firstClose(PackFileViewLeft, PackFileViewTop, PackFileViewWidth, PackFileViewHeight))
        return;
    // The global instance is released: the next opening loads the window afresh.
    if (Existing<frmPackFileView>() == this) {
        Release<frmPackFileView>();
        deleteLater();
    }
}

// ---------------------------------------------------------------- the list

namespace {

// A row of the list that answers from its own fields: thousands of rows are made at each listing, and
// an item that stores every cell and role as a value of its own costs several times as much to make and
// to free.
class ReceivedFileItem final : public QTreeWidgetItem {
public:
    ReceivedFileItem(ReceivedFileRow&& row, int extension) : m_row(std::move(row)), m_extension(extension) {}

    // Answers the view and item->data() from the fields. Whatever is handled here cannot be
    // changed through setData: the base class would store the new value, but this method would go
    // on returning the field.
    QVariant data(int column, int role) const override
    {
        // Both roles give the same text, as they do in a plain QTreeWidgetItem.
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            switch (column) {
            case 0:
                return m_row.name;
            case 1:
                return m_row.date;
            case 2:
                return m_row.attributes;
            }
        } else if (column == 0) {
            // Icon, raw name bytes, folder flag and icon key belong to the row as a whole and are
            // answered on column 0 only. Code that reads FolderRole has to ask that column.
            switch (role) {
            case Qt::DecorationRole:
                return m_icon;
            case RowNameBytesRole:
                return m_row.nameBytes;
            case frmPackFileView::FolderRole:
                return m_row.folder;
            case frmPackFileView::IconKeyRole:
                return m_key;
            }
        } else if (column == 2 && role == Qt::TextAlignmentRole) {
            // Aligns the attribute cells like their caption, without storing a value for every
            // row.
            return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        // Other roles and columns fall through to what the base class holds.
        return QTreeWidgetItem::data(column, role);
    }

    const ReceivedFileRow& row() const { return m_row; }
    // The position of the row's extension among the listing's extensions; -1 for a folder.
    int extension() const { return m_extension; }
    // The date and attribute cells from the row's entry.
    void fill(const FolderProbe::FolderEntry& entry) { FillReceivedFileCells(m_row, entry); }
    void setIcon(QString key, QIcon icon)
    {
        m_key = std::move(key);
        m_icon = std::move(icon);
    }

private:
    ReceivedFileRow m_row;
    int m_extension;
    QString m_key;
    QIcon m_icon;
};

// The list items of rows in their order, without their icons, and the extensions of their files.
QList<QTreeWidgetItem*> itemsOf(QVector<ReceivedFileRow>&& rows, QStringList& extensions)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    QHash<QString, int> numbers;
    for (ReceivedFileRow& row : rows) {
        int number = -1;
        if (!row.folder) {
            const QString extension = GetExtension(row.name);
            auto found = numbers.constFind(extension);
            if (found == numbers.constEnd()) {
                found = numbers.insert(extension, int(extensions.size()));
                extensions.append(extension);
            }
            number = *found;
        }
        items.append(new ReceivedFileItem(std::move(row), number));
    }
    return items;
}

} // namespace

void frmPackFileView::giveIcons(const QList<QTreeWidgetItem*>& items, const QStringList& extensions,
                                const QString& prefix, const QVector<FolderProbe::FolderEntry>* entries,
                                const QVector<qsizetype>* positions)
{
    // A key that names the extension alone is shared by all its files (GetIconKey): such an extension is
    // looked up once, and each key's picture found once.
    struct Shared {
        QString key;
        QIcon icon;
    };
    std::vector<std::optional<Shared>> shared(size_t(extensions.size()));
    QHash<QString, QIcon> pictures;
    const auto pictureOf = [&](const QString& key) {
        auto picture = pictures.constFind(key);
        if (picture == pictures.constEnd())
            picture = pictures.insert(key, ImgListDummy->contains(key) ? ImgListDummy->icon(key)
                                                                       : ImgList->icon(key));
        return *picture;
    };
    const QString closed = QStringLiteral("Closed");
    for (QTreeWidgetItem* item : items) {
        auto* file = static_cast<ReceivedFileItem*>(item);
        if (entries)
            file->fill((*entries)[(*positions)[file->row().source]]);
        const int number = file->extension();
        if (number < 0) {
            file->setIcon(closed, pictureOf(closed));
            continue;
        }
        std::optional<Shared>& known = shared[size_t(number)];
        if (known) {
            file->setIcon(known->key, known->icon);
            continue;
        }
        const ReceivedFileRow& row = file->row();
        const QString& extension = extensions[number];
        // Only a regular file whose name reaches it is looked at; anything else by its name.
        const bool lookAtFile = row.utf8 && !row.iconByName;
        QString key = GetIconKey(this, 6, lookAtFile ? prefix + row.name : QString(), extension);
        QIcon icon = pictureOf(key);
        if (key == QLatin1Char('k') + UCase(extension))
            known = Shared{key, icon};
        file->setIcon(std::move(key), std::move(icon));
    }
}

void frmPackFileView::RefreshList()
{
    const WaitCursor wait;
    const QString folder = ListedFolder();
    const QString prefix = AddBackslash(folder);
    // The folder is read on threads of their own while the old rows go: its entries looked at for their
    // cells, and its names alone, which come far sooner.
    std::optional<FolderProbe::FolderReading> reading;
    std::optional<ChildFolders::NameReading> naming;
    if (!IsBlank(folder)) {
        reading = FolderProbe::StartReadingFolder(folder);
        naming = ChildFolders::StartReadingNames(folder);
    }
    InitAttachList(this); // the list emptied, the icon caches back to their base pictures
    // The rows are made and ordered from the names while the entries are looked at; their cells are
    // filled once the entries are there, when the two readings agree. When they do not, the rows are made
    // from the entries alone.
    const std::optional<QVector<ChildFolders::FolderName>> names = naming ? naming->wait() : std::nullopt;
    std::optional<QVector<ReceivedFileRow>> early = names ? ReceivedFileRowsOfNames(*names) : std::nullopt;
    QList<QTreeWidgetItem*> items;
    QStringList extensions;
    if (early)
        items = itemsOf(std::move(*early), extensions);
    const auto entries = reading ? reading->wait() : std::nullopt;
    const std::optional<QVector<qsizetype>> positions =
        early && entries ? MatchEntries(*names, *entries) : std::nullopt;
    if (!positions) {
        qDeleteAll(items);
        items.clear();
        extensions.clear();
        if (entries)
            items = itemsOf(ReceivedFileRows(*entries), extensions);
    }
    giveIcons(items, extensions, prefix, positions ? &*entries : nullptr, positions ? &*positions : nullptr);
    LstView->addTopLevelItems(items);
    SelectListItem(this, 1);
}

// Lists again and fits the columns, letting events run in between so that the rows appear before
// the measuring. The window can be destroyed in those pauses, hence the test of self before any
// member is used.
void frmPackFileView::refreshAndSize()
{
    QPointer<frmPackFileView> self(this);
    RefreshList();
    Yield();
    // self must be tested first: LstView is a member of a window that may be gone. An empty list
    // keeps its column widths.
    if (!self || LstView->topLevelItemCount() == 0)
        return;
    AutoSizeColumns(LstView, 3);
    if (self)
        Yield();
}

// ---------------------------------------------------------------- events

bool frmPackFileView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LstView->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton)
            mnuPopUpMenu->popup(me->globalPosition().toPoint());
    } else if (watched == LstView && event->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Delete) {
            const Qt::KeyboardModifiers modifiers = ke->modifiers() & ~Qt::KeypadModifier;
            if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)
                DeleteKey(modifiers == Qt::ShiftModifier);
            return true;
        }
    }
    return TwoPaneWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- commands

void frmPackFileView::Toolbar1_ButtonClick(const QString& key)
{
    // The commands below may close the window, and the row selection after them needs it alive.
    QPointer<frmPackFileView> self(this);
    if (key == QLatin1String("Open")) {
        MenuOpen_Click();
    } else if (key == QLatin1String("Recv") || key == QLatin1String("AllRecv") ||
               key == QLatin1String("Trash")) {
        if (key == QLatin1String("Recv"))
            MenuRecv_Click();
        else if (key == QLatin1String("AllRecv"))
            MenuAllRecv_Click();
        else
            MenuTrash_Click();
        // Row 1 afterwards, whatever the command did.
        if (self)
            SelectListItem(this, 1);
    } else if (key == QLatin1String("DeComp")) {
        MenuDeComp_Click();
    } else if (key == QLatin1String("Exit")) {
        MenuEnd_Click();
    }
}

// Returns true when the command must stop, having already told the user that no folder is set.
// Callers return at once on true.
bool frmPackFileView::refuseBlankFolder()
{
    if (!IsBlank(ListedFolder()))
        return false;
    MsgBox::show(NoDropFolderText, MsgBox::vbOKOnly + MsgBox::vbExclamation);
    return true;
}

void frmPackFileView::MenuOpen_Click()
{
    // With several rows selected only the front one is opened.
    const QList<QTreeWidgetItem*> selected = SelectedRows(LstView);
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.front();
    // Read before the archive view runs, because the row may not survive it.
    const bool folder = row->data(0, FolderRole).toBool();
    const QString path = OpenablePath(row, true, ListedFolder());
    // An empty path means that this row cannot be opened.
    if (path.isEmpty())
        return;
    QPointer<frmPackFileView> self(this);
    // The order matters. A folder skips the archive view and goes straight to the shell. A file is
    // offered to ShowArchiveViews first, and the shell gets it only if that returns false and the
    // window still exists.
    if (!folder && (ShowArchiveViews(this) || !self))
        return;
    ShellOpenFile(path);
}

// Moves the selected rows and lists the folder again only if something was moved, so a cancelled
// move leaves rows and selection as they were.
void frmPackFileView::moveSelected()
{
    QPointer<frmPackFileView> self(this);
    const QList<QTreeWidgetItem*> moved = MoveSelectedFiles(this, LstView, true, ListedFolder());
    if (self && !moved.isEmpty())
        refreshAndSize();
}

void frmPackFileView::MenuRecv_Click()
{
    if (refuseBlankFolder())
        return;
    moveSelected();
}

void frmPackFileView::MenuAllRecv_Click()
{
    if (refuseBlankFolder())
        return;
    // Moving everything is moving a full selection, so both commands share moveSelected. The
    // selection stays if nothing is moved.
    LstView->selectAll();
    moveSelected();
}

void frmPackFileView::MenuTrash_Click()
{
    if (refuseBlankFolder())
        return;
    QPointer<frmPackFileView> self(this);
    // FOF_ALLOWUNDO asks for a deletion that can be undone, unlike the Shift variant of the Delete
    // key.
    FileOperationSelected(this, LstView, FileOperations::FOF_ALLOWUNDO, FileOperations::FO_DELETE, QString(),
                          true, ListedFolder());
    // Lists again whatever the outcome, since the result of the operation is not looked at here.
    if (self)
        refreshAndSize();
}

void frmPackFileView::DeleteKey(bool forGood)
{
    // The flag 0 leaves out the undo request. Unlike MenuTrash_Click, this route neither checks
    // for a blank folder first nor lists the folder again itself.
    FileOperationSelected(this, LstView, forGood ? 0 : FileOperations::FOF_ALLOWUNDO,
                          FileOperations::FO_DELETE, QString(), true, ListedFolder());
}

void frmPackFileView::MenuDeComp_Click()
{
    // ShowArchiveViews works out the files from the window's selection, so without one there is
    // nothing to show. Its result is ignored: no shell open follows here.
    if (!SelectedRows(LstView).isEmpty())
        ShowArchiveViews(this);
}

void frmPackFileView::MenuSelect_Click() { SelectAllOrNone(LstView); }

// Goes through closeEvent, where the placement is stored and the instance released.
void frmPackFileView::MenuEnd_Click() { close(); }

// ---------------------------------------------------------------- what other windows use

namespace TalveskB {

// Brings up the one window and fills it. It is shown before the folder is read, so a slow folder
// does not delay its appearance.
void ShowReceivedFiles()
{
    QPointer<frmPackFileView> w = Existing<frmPackFileView>();
    if (!w) {
        // Only a new window is loaded; an existing one keeps the place the user gave it.
        w = Instance<frmPackFileView>();
        w->Form_Load();
    }
    // Set on every call, so a window that was listing another folder returns to the own drop
    // folder.
    w->SetListedFolder(OwnDropFolder());
    // show() alone would leave a minimized window minimized.
    if (WindowPlacement::GetState(w) == State::Minimized)
        WindowPlacement::SetState(w, State::Normal);
    w->show();
    WindowPlacement::BringToFront(w);
    // Lets the window paint before the listing. The user may close it meanwhile, so w is tested
    // after this and after the next Yield.
    Yield();
    if (!w)
        return;
    w->RefreshList();
    Yield();
    if (!w || w->LstView->topLevelItemCount() == 0)
        return;
    AutoSizeColumns(w->LstView, 3);
    if (w)
        Yield();
}

// Uses Instance and not Existing, so it does not depend on a window being open already.
void RefreshReceivedFiles() { Instance<frmPackFileView>()->RefreshList(); }

// Asks for an existing window only, so none is created just to be closed.
void UnloadPackFileView()
{
    if (frmPackFileView* w = Existing<frmPackFileView>())
        w->close();
}

} // namespace TalveskB
