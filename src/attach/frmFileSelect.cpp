#include "attach/frmFileSelect.h"

#include "attach/FileList.h"
#include "attach/FileSelect.h"
#include "attach/TreePictures.h"
#include "attach/cDTree.h"
#include "core/AttachIcons.h"
#include "core/ImageList.h"
#include "core/ListHelpers.h"
#include "core/NamedControls.h"
#include "core/NumberText.h"
#include "core/PathHelpers.h"
#include "core/Pictures.h"
#include "core/TalveskB.h"
#include "core/WaitCursor.h"
#include "messaging/MessengerWindow.h"
#include "messaging/SendCommand.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"
#include "platform/WindowPlacement.h"
#include "platform/Yield.h"

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>

using namespace TalveskB;
namespace L = FileSelectLayout;

namespace {

// Twips, 1440 to the inch, so at 96 dpi a pixel is 15 of them: the toolbar's 420 become 28 pixels,
// the status bar's 255 become 17, and DesignRect gives a window of 621 by 456.
constexpr int ToolbarHeight = 420;
constexpr int StatusBarHeight = 255;
const QRect DesignRect(2025, 2550, 9315, 6840);

// The width is in twips, and 0 hides the column. A hidden column still holds text that the code
// reads back, such as a row's folder flag.
struct Column {
    const char* caption;
    int width;
    bool right;
};

// Right-aligns the cells of the columns that the window's lists align right, without a setting per cell.
class ColumnAlignment : public QStyledItemDelegate {
public:
    ColumnAlignment(QObject* parent, QList<int> rightColumns)
        : QStyledItemDelegate(parent), m_right(rightColumns)
    {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class can take an alignment from the model, so it runs first and the column
        // rule has the last word.
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_right.contains(index.column()))
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    QList<int> m_right;
};

QTreeWidget* makeList(QWidget* parent, const char* name, std::initializer_list<Column> columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setColumnCount(int(columns.size()));
    QStringList captions;
    QList<int> right;
    for (const Column& c : columns) {
        // The number of captions stored so far is the index of the current column. For LstView,
        // ｻｲｽﾞ is met after one caption and 属性 after four, so right becomes {1, 4}.
        if (c.right)
            right << int(captions.size());
        captions << QString::fromUtf8(c.caption);
    }
    list->setHeaderLabels(captions);
    list->setItemDelegate(new ColumnAlignment(list, right));
    int i = 0;
    for (const Column& c : columns) {
        if (c.width == 0)
            list->header()->hideSection(i);
        else
            list->setColumnWidth(i, Twips::toPixelsX(c.width));
        // The delegate paints the cells only; the header caption needs its own alignment to match
        // them.
        if (c.right)
            list->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
        ++i;
    }
    return list;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default, so Enter would click whichever has the focus.
    // With that off, Enter goes to the button marked as default, here Command4.
    button->setAutoDefault(false);
    return button;
}

} // namespace

frmFileSelect::frmFileSelect(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmFileSelect"));
    // A sizable border without a control box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(Caption);
    setFont(QFont(WindowFontName, 9));

    ImgList = new ImageList(QStringLiteral("ImgList"), this);
    for (const QString& key : {QStringLiteral("Closed"), QStringLiteral("Leaf"), QStringLiteral("Archive")})
        ImgList->add(key, BasePicture(key));
    imgToolBar = new ImageList(QStringLiteral("imgToolBar"), this);
    // Stays empty until mnuPatternNewFile_Click copies the Closed and Leaf icons into it from
    // ImgList.
    imgListSelect = new ImageList(QStringLiteral("imgListSelect"), this);
    imgDriveImage = new ImageList(QStringLiteral("imgDriveImage"), this);
    AddTreePictures(imgDriveImage);
    ImgListDummy = new ImageList(QStringLiteral("ImgListDummy"), this, QSize(16, 16));
    ImgListLargeDummy = new ImageList(QStringLiteral("ImgListLargeDummy"), this, QSize(32, 32));

    // The order matters. Form_Load colours the bars and styles the toolbar, so the controls must
    // exist by then, and it may replace DesignRect with a stored placement, so the design size is
    // set before it. Qt holds back the resize event of a hidden widget until it is shown, by which
    // time Form_Load has filled m_layout.
    buildMenu();
    buildToolbar();
    buildControls();
    WindowPlacement::SetOuterRectTwips(this, DesignRect);
    Form_Load();
}

frmFileSelect::~frmFileSelect()
{
    // Covers a window destroyed without OK or Cancel, for example together with its owner. After
    // unload() the slot no longer holds this window, and the comparison keeps a later instance
    // from being released by mistake.
    if (Existing<frmFileSelect>() == this)
        Release<frmFileSelect>();
}

void frmFileSelect::buildMenu()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuFile = NamedMenu(menuBar, "mnuFile", QStringLiteral("ﾌｧｲﾙ(&F)"));
    mnuPatternNewFile = NamedItem(mnuFile, "mnuPatternNewFile", QStringLiteral("添付ﾌｧｲﾙ一覧初期化(&N)"));
    mnuFileSep = NamedSeparator(mnuFile, "mnuFileSep");
    mnuClose = NamedItem(mnuFile, "mnuClose", QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    connect(mnuPatternNewFile, &QAction::triggered, this, &frmFileSelect::mnuPatternNewFile_Click);
    connect(mnuClose, &QAction::triggered, this, &frmFileSelect::Command2_Click);
}

void frmFileSelect::buildToolbar()
{
    Toolbar = new QToolBar(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setMovable(false);
    Toolbar->setFloatable(false);
    Toolbar->setIconSize(QSize(16, 16));
    Toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Toolbar->setFixedHeight(Twips::toPixelsY(ToolbarHeight));
    const struct {
        const char* key;
        const char* tip;
        const char* picture;
    } buttons[] = {{"Exit", "取消", "Exit"}, {"New", "全選択ﾌｧｲﾙ解除", "Clear"}};
    for (const auto& b : buttons) {
        const QString key = QLatin1String(b.key);
        imgToolBar->add(key, Pictures::ToolbarImage(QLatin1String(b.picture)));
        QAction* a = Toolbar->addAction(imgToolBar->icon(key), QString());
        // The object name carries the key that Toolbar_ButtonClick compares, so renaming an action
        // here cuts it off from its command.
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf8(b.tip));
    }
    connect(Toolbar, &QToolBar::actionTriggered, this,
            [this](QAction* a) { Toolbar_ButtonClick(a->objectName()); });
}

void frmFileSelect::buildControls()
{
    tvwDTree = new QTreeWidget(this);
    tvwDTree->setObjectName(QStringLiteral("tvwDTree"));
    tvwDTree->setHeaderHidden(true);
    // The hidden seventh column marks the kind of row: addSelection reads "0" as a file and any
    // other text as a folder.
    LstView = makeList(this, "LstView",
                       {{"名前", 1440, false},
                        {"ｻｲｽﾞ", 1000, true},
                        {"種類", 1440, false},
                        {"更新日時", 1300, false},
                        {"属性", 500, true},
                        {"DOS名", 1440, false},
                        {"", 0, false}});
    LstView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstSelect = makeList(this, "lstSelect", {{"選択ﾌｧｲﾙ/ﾌｫﾙﾀﾞ", 2500, false}, {"", 0, false}});
    lstSelect->setSelectionMode(QAbstractItemView::SingleSelection);

    cmdAllRight = makeButton(this, "cmdAllRight", QStringLiteral(">>"));
    cmdRight = makeButton(this, "cmdRight", QStringLiteral("＞"));
    cmdLeft = makeButton(this, "cmdLeft", QStringLiteral("＜"));
    cmdAllLeft = makeButton(this, "cmdAllLeft", QStringLiteral("<<"));
    Command4 = makeButton(this, "Command4", QStringLiteral("OK(&O)"));
    Command4->setDefault(true);
    Command2 = makeButton(this, "Command2", QStringLiteral("ｷｬﾝｾﾙ(&C)"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(Twips::toPixelsY(StatusBarHeight));

    for (int i = 0; i < 2; ++i) {
        Line1[i] = new QFrame(this);
        Line1[i]->setObjectName(QStringLiteral("Line1%1").arg(i));
        Line1[i]->setAutoFillBackground(true);
        QPalette p = Line1[i]->palette();
        p.setColor(QPalette::Window, i == 0 ? QColor(Qt::white) : QColor(128, 128, 128));
        Line1[i]->setPalette(p);
    }
    // The event filter sends the bars' mouse events to the Bar_ methods. Mouse tracking delivers
    // moves with no button held, which Bar_MouseMove uses to raise the bar, and the filled
    // background makes the colour from setBarColour visible.
    for (QWidget** bar : {&picLine, &picRightLine}) {
        *bar = new QWidget(this);
        (*bar)->setAutoFillBackground(true);
        (*bar)->setCursor(Qt::SplitHCursor);
        (*bar)->setMouseTracking(true);
        (*bar)->installEventFilter(this);
    }
    picLine->setObjectName(QStringLiteral("picLine"));
    picRightLine->setObjectName(QStringLiteral("picRightLine"));

    picCover = new QWidget(this);
    picCover->setObjectName(QStringLiteral("picCover"));
    picCover->setAutoFillBackground(true);
    picCover->hide();
    // Created after the panes, so it is stacked above them when shown.
    anmWait = new QLabel(this);
    anmWait->setObjectName(QStringLiteral("anmWait"));
    anmWait->setAlignment(Qt::AlignCenter);
    anmWait->hide();

    connect(cmdAllRight, &QPushButton::clicked, this, &frmFileSelect::cmdAllRight_Click);
    connect(cmdRight, &QPushButton::clicked, this, &frmFileSelect::cmdRight_Click);
    connect(cmdLeft, &QPushButton::clicked, this, &frmFileSelect::cmdLeft_Click);
    connect(cmdAllLeft, &QPushButton::clicked, this, &frmFileSelect::cmdAllLeft_Click);
    connect(Command4, &QPushButton::clicked, this, &frmFileSelect::Command4_Click);
    connect(Command2, &QPushButton::clicked, this, &frmFileSelect::Command2_Click);
    // The clicked item is not passed on: cmdRight_Click works from the selection and takes the
    // topmost selected row.
    connect(LstView, &QTreeWidget::itemDoubleClicked, this, [this] { cmdRight_Click(); });
    connect(lstSelect, &QTreeWidget::itemDoubleClicked, this, [this] { cmdLeft_Click(); });
    connect(tvwDTree, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem* node) { FileSelectTree().Expand(node); });
    connect(tvwDTree, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem* node) { FileSelectTree().Collapse(node); });
    connect(tvwDTree, &QTreeWidget::itemClicked, this, &frmFileSelect::tvwDTree_NodeClick);
}

// ---------------------------------------------------------------- load, activation, placement

void frmFileSelect::Form_Load()
{
    // A placement stored by unload() replaces DesignRect. With none stored, or with a negative
    // width or height, the design rectangle stays.
    const std::optional<QRect> r =
        StoredRectTwips(CommonDialogLeft, CommonDialogTop, CommonDialogWidth, CommonDialogHeight);
    if (r && r->width() >= 0 && r->height() >= 0)
        WindowPlacement::SetOuterRectTwips(this, *r);
    ToggleFlatToolbar(Toolbar);
    setBarColour(picLine, false);
    setBarColour(picRightLine, false);
    // FrameWidth and FrameRight live outside the window, so the splitter positions left by one
    // window shape the first layout of the next.
    m_layout = L::Design(FrameWidth, FrameRight);
}

void frmFileSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimizing, and
    // must not start the build. The queued call lets the show finish first, since Form_Activate
    // runs events and may take long.
    if (!event->spontaneous() && !Activated)
        QMetaObject::invokeMethod(this, &frmFileSelect::Form_Activate, Qt::QueuedConnection);
}

void frmFileSelect::Form_Activate()
{
    // Two shows can each queue a call before the first one runs, so the flag is tested again here
    // and set before the first Yield().
    if (Activated)
        return;
    Activated = true;
    QPointer<frmFileSelect> self(this);
    {
        const WaitCursor wait;
        repaint();
        StartSearchAnimation(anmWait);
        Yield();
        if (!self)
            return;
        // The tree object is shared and outlives the window, so each new window hands over its own
        // view and images before the tree is filled.
        cDTree& tree = FileSelectTree();
        tree.setTreeView(tvwDTree);
        tree.setImageList(imgDriveImage);
        tree.setImageKeyClosedFolder(QStringLiteral("ClosedFolder"));
        tree.setImageKeyOpenFolder(QStringLiteral("OpenFolder"));
        // The callback captures nothing and works on shared state alone. Collapsing the root shows
        // that folder and makes it the base for the next additions.
        tree.setRootCollapsed([](const QString& folder) {
            ShowFileList(folder);
            DefaultFolder = AddBackslash(folder);
        });
        tree.FileListInitialize();
        // Only an absolute path with a leading slash is accepted. An empty value or one such as
        // "C:\Data" falls back to the home directory before SetValue() opens the tree there.
        if (!DefaultFolder.startsWith(u'/'))
            DefaultFolder = AddBackslash(QDir::homePath());
        SetValue();
        if (!self)
            return;
        StopSearchAnimation(anmWait);
        Yield();
        if (!self)
            return;
        ShowFileList(DefaultFolder);
        LstView->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Needed although the selection is still empty: this call fills imgListSelect, from which
        // addSelection takes its icons.
        mnuPatternNewFile_Click();
        repaint();
    }
    LstView->setFocus();
}

void frmFileSelect::SetValue() { FileSelectTree().setPath(DefaultFolder); }

void frmFileSelect::unload()
{
    if (m_unloaded)
        return;
    // Set first, so a second call changes nothing and Form_Resize no longer writes FrameWidth
    // while the window closes.
    m_unloaded = true;
    // A minimized window has no useful rectangle, so the placement stored earlier is kept.
    if (WindowPlacement::GetState(this) != WindowPlacement::State::Minimized) {
        const QRect r = WindowPlacement::OuterRectTwips(this);
        CommonDialogTop = QString::number(r.top());
        CommonDialogLeft = QString::number(r.left());
        CommonDialogHeight = QString::number(r.height());
        CommonDialogWidth = QString::number(r.width());
    }
    if (Existing<frmFileSelect>() == this)
        Release<frmFileSelect>();
}

// ---------------------------------------------------------------- commands

void frmFileSelect::addSelection(const QTreeWidgetItem* row)
{
    const QString name = row->text(0);
    const bool folder = row->text(6) != QLatin1String("0");
    const QString candidate = folder ? name + QStringLiteral("/*.*") : name;
    if (IsInSelectList(candidate))
        return;
    // A row without a stored path cannot be attached. The duplicate test comes before this one, so
    // a name already in the selection is passed over without a box.
    if (row->data(0, RowPathRole).toString().isEmpty()) {
        ShowAttachRefused(DefaultFolder + name);
        return;
    }
    auto* entry = new QTreeWidgetItem(lstSelect, QStringList{DefaultFolder + candidate, folder ? "1" : "0"});
    const QString key = folder ? QStringLiteral("Closed") : QStringLiteral("Leaf");
    entry->setIcon(0, imgListSelect->icon(key));
    entry->setData(0, RowIconKeyRole, key);
    entry->setData(0, RowPathRole, DefaultFolder + name);
}

void frmFileSelect::cmdAllRight_Click()
{
    // DefaultFolder is joined directly to the row names, so it must end in a separator before any
    // row is added.
    DefaultFolder = AddBackslash(DefaultFolder);
    QPointer<frmFileSelect> self(this);
    // Takes each selected row, not the whole list, and fixes the set before the first addition can
    // show a box.
    QList<const QTreeWidgetItem*> rows;
    for (int i = 0; i < LstView->topLevelItemCount(); ++i)
        if (LstView->topLevelItem(i)->isSelected())
            rows.append(LstView->topLevelItem(i));
    for (const QTreeWidgetItem* row : rows) {
        addSelection(row);
        if (!self) // a refusal's box lets events run
            return;
    }
}

void frmFileSelect::cmdRight_Click()
{
    DefaultFolder = AddBackslash(DefaultFolder);
    QPointer<frmFileSelect> self(this);
    // Adds the topmost selected row only. The break also leaves the loop before the list is
    // touched again, as the window may be gone after a refusal's box.
    for (int i = 0; i < LstView->topLevelItemCount(); ++i)
        if (LstView->topLevelItem(i)->isSelected()) {
            addSelection(LstView->topLevelItem(i));
            break;
        }
    if (self)
        AutoSizeColumns(lstSelect, 0);
}

void frmFileSelect::cmdLeft_Click()
{
    for (int i = 0; i < lstSelect->topLevelItemCount(); ++i)
        if (lstSelect->topLevelItem(i)->isSelected()) {
            // takeTopLevelItem hands ownership to the caller, so the item has to be deleted here.
            // One pass is enough because the list allows a single selected row.
            delete lstSelect->takeTopLevelItem(i);
            break;
        }
    QPointer<frmFileSelect> self(this);
    AutoSizeColumns(lstSelect, 0);
    if (self)
        lstSelect->setFocus();
}

void frmFileSelect::cmdAllLeft_Click() { lstSelect->clear(); }

void frmFileSelect::mnuPatternNewFile_Click()
{
    // Emptying the image list before refilling it lets this run repeatedly, at activation and on
    // each reset, without doubling the keys.
    imgListSelect->clear();
    imgListSelect->setImageSize(QSize(16, 16));
    for (const QString& key : {QStringLiteral("Closed"), QStringLiteral("Leaf")})
        imgListSelect->add(key, ImgList->icon(key));
    lstSelect->clear();
}

void frmFileSelect::Command4_Click()
{
    DialogOk = true;
    QPointer<frmFileSelect> self(this);
    struct Pick {
        QString path;
        bool folder;
    };
    // Paths and flags are copied out before anything is sent, because AddAttachment can let events
    // run and the rows might change or vanish meanwhile.
    QList<Pick> picks;
    for (int i = 0; i < lstSelect->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lstSelect->topLevelItem(i);
        picks.append({row->data(0, RowPathRole).toString(), row->text(1) != QLatin1String("0")});
    }
    for (const Pick& pick : picks) {
        // A refused row shows its box and the others still go.
        if (MessengerWindow* main = TheMessengerWindow())
            AddAttachment(main, pick.path, pick.folder);
        if (!self)
            return;
    }
    unload();
    accept();
}

void frmFileSelect::Command2_Click()
{
    unload();
    // The qualified call is essential: reject() is overridden to come back here, so an unqualified
    // one would recurse without end.
    QDialog::reject();
}

void frmFileSelect::reject() { Command2_Click(); }

void frmFileSelect::Toolbar_ButtonClick(const QString& key)
{
    if (key == QLatin1String("Exit"))
        Command2_Click();
    else if (key == QLatin1String("New"))
        mnuPatternNewFile_Click();
}

void frmFileSelect::tvwDTree_NodeClick(QTreeWidgetItem* Node)
{
    QPointer<frmFileSelect> self(this);
    cDTree& tree = FileSelectTree();
    tree.NodeClick(Node);
    // An empty path means the node stands for no folder to list; the current list and
    // DefaultFolder then stay as they are.
    if (!self || tree.Path().isEmpty())
        return;
    ShowFileList(tree.Path());
    DefaultFolder = AddBackslash(tree.Path());
}

// ---------------------------------------------------------------- layout and bars

int frmFileSelect::menuHeight() const { return menuBar->sizeHint().height(); }

int frmFileSelect::ClientWidthTwips() const { return Twips::fromPixelsX(width()); }

// Layout coordinates start below the menu bar, so its height is taken off here and added back
// wherever a rectangle is placed.
int frmFileSelect::ClientHeightTwips() const { return Twips::fromPixelsY(height() - menuHeight()); }

void frmFileSelect::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmFileSelect::Form_Resize()
{
    // Correcting the size below raises another resize event inside this one; m_inResize stops that
    // nested run from laying out a second time.
    if (m_inResize || m_unloaded || isMinimized())
        return;
    m_inResize = true;
    const QRect outer = WindowPlacement::OuterRectTwips(this);
    if (const auto fix =
            L::MinimumSizeCorrection(ClientWidthTwips(), ClientHeightTwips(), outer.width(), outer.height()))
        WindowPlacement::SetOuterSizeTwips(this, fix->width, fix->height);
    // The client size is asked for again rather than reused, since the correction may just have
    // changed it.
    L::Arrange(m_layout, ClientWidthTwips(), ClientHeightTwips(), Twips::fromPixelsY(Toolbar->height()),
               Twips::fromPixelsY(StatusBar1->height()));
    FrameWidth = m_layout.frameWidth;
    applyLayout();
    m_inResize = false;
}

void frmFileSelect::applyLayout()
{
    const int top = menuHeight();
    menuBar->setGeometry(0, 0, width(), top);
    Toolbar->setGeometry(0, top, width(), Toolbar->height());
    StatusBar1->setGeometry(0, height() - StatusBar1->height(), width(), StatusBar1->height());
    const std::pair<L::Control, QWidget*> placed[] = {
        {L::tvwDTree, tvwDTree},         {L::picLine, picLine},     {L::LstView, LstView},
        {L::picRightLine, picRightLine}, {L::lstSelect, lstSelect}, {L::cmdAllRight, cmdAllRight},
        {L::cmdRight, cmdRight},         {L::cmdLeft, cmdLeft},     {L::cmdAllLeft, cmdAllLeft},
        {L::Command4, Command4},         {L::Command2, Command2},   {L::anmWait, anmWait},
        {L::Line1_0, Line1[0]},          {L::Line1_1, Line1[1]},
    };
    for (const auto& [control, widget] : placed) {
        const L::Rect& r = m_layout.r[control];
        widget->setGeometry(Twips::edgesToPixels(r.left, r.top, r.width, r.height).translated(0, top));
    }
    if (picCover->isVisible())
        picCover->setGeometry(LstView->geometry());
}

void frmFileSelect::setBarColour(QWidget* bar, bool dragging)
{
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, palette().color(dragging ? QPalette::Dark : QPalette::Button));
    bar->setPalette(p);
}

L::Screen frmFileSelect::screen() const
{
    // Within this class the name hides QWidget::screen(): callers get a fresh snapshot of the
    // window's position and scale for turning a pointer position into a bar position.
    const QRect outer = WindowPlacement::OuterRectTwips(this);
    L::Screen s;
    s.windowLeft = outer.left();
    s.windowTop = outer.top();
    s.windowHeight = outer.height();
    s.toolbarHeight = Twips::fromPixelsY(Toolbar->height());
    s.twipsPerPixelX = Twips::perPixelX();
    s.twipsPerPixelY = Twips::perPixelY();
    return s;
}

void frmFileSelect::Bar_MouseDown(QWidget* bar)
{
    Dragging = true;
    setBarColour(bar, true);
}

void frmFileSelect::Bar_MouseMove(QWidget* bar, int screenX)
{
    if (!Dragging) {
        bar->raise();
        return;
    }
    L::Rect& r = m_layout.r[bar == picLine ? L::picLine : L::picRightLine];
    r.left = bar == picLine ? L::LeftBarPosition(m_layout, screen(), screenX)
                            : L::RightBarPosition(m_layout, screen(), screenX);
    bar->setGeometry(Twips::edgesToPixels(r.left, r.top, r.width, r.height).translated(0, menuHeight()));
}

void frmFileSelect::Bar_MouseUp(QWidget* bar)
{
    if (!Dragging)
        return;
    Dragging = false;
    // Each bar settles its own pane width, which is saved at once for the next window; applyLayout
    // then moves the panes to meet the bar.
    if (bar == picLine) {
        L::ReleaseLeftBar(m_layout);
        FrameWidth = m_layout.frameWidth;
    } else {
        L::ReleaseRightBar(m_layout, ClientWidthTwips());
        FrameRight = m_layout.frameRight;
    }
    applyLayout();
    setBarColour(bar, false);
}

bool frmFileSelect::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the event. While a button is held Qt keeps sending moves to the bar
    // where the press began, so a drag goes on when the pointer leaves it.
    if (watched == picLine || watched == picRightLine) {
        auto* bar = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            Bar_MouseDown(bar);
            return true;
        case QEvent::MouseMove:
            Bar_MouseMove(bar, int(static_cast<QMouseEvent*>(event)->globalPosition().x()));
            return true;
        case QEvent::MouseButtonRelease:
            Bar_MouseUp(bar);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the window for others

namespace TalveskB {

void ShowFileSelect(QWidget* owner)
{
    if (frmFileSelect* open = Existing<frmFileSelect>()) {
        WindowPlacement::BringToFront(open);
        return;
    }
    QPointer<frmFileSelect> window = new frmFileSelect(owner);
    // Registered before exec(), which blocks until the window closes, so that a call arriving
    // meanwhile finds this instance and brings it to the front.
    InstanceSlot<frmFileSelect> = window.data();
    window->setWindowModality(Qt::ApplicationModal);
    window->exec();
    // The pointer is null if the window was destroyed during exec(), and deleting null does
    // nothing.
    delete window.data();
}

void UnloadFileSelect()
{
    // Goes the way of Cancel: the placement is stored and exec() ends, after which ShowFileSelect
    // deletes the window.
    if (frmFileSelect* open = Existing<frmFileSelect>())
        open->reject();
}

} // namespace TalveskB
