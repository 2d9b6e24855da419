#include "receive/frmReceive.h"

#include "archive/MoveSelectedFiles.h"
#include "archive/PackFileView.h"
#include "archive/ShowArchiveViews.h"
#include "core/AttachIcons.h"
#include "core/FormDesign.h"
#include "core/ImageList.h"
#include "core/ListHelpers.h"
#include "core/NamedControls.h"
#include "core/NumberText.h"
#include "core/Pictures.h"
#include "core/ShellFileOps.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/ReceivedText.h"
#include "mainwindow/TabStrip.h"
#include "messaging/Messenger.h"
#include "messaging/MessengerWindow.h"
#include "messaging/SendCommand.h"
#include "messaging/UserDirectory.h"
#include "platform/Dialogs.h"
#include "platform/FileOperations.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "platform/WindowPlacement.h"
#include "platform/Yield.h"
#include "receive/ReceivedMessage.h"
#include "receive/clsConvert.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSizeGrip>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <cmath>

using namespace TalveskB;
using WindowPlacement::State;

namespace {

// Text box sizes the font dialog offers at most; larger or broken settings leave the size alone.
constexpr double MaxFontSize = 1638;

const QString ClearQuestionText = QStringLiteral("受信ﾒｯｾｰｼﾞをｸﾘｱしますか");

// The stored font (FontSize, FontName, FontStyle) over a base font: the size rounded to a whole number
// (a half to the even one) when asked; exactly the one style of FontStyle, the other three off.
QFont StoredFont(QFont font, bool wholeSize)
{
    // A size that is not a number, is zero or negative, or exceeds MaxFontSize leaves the base
    // font's size in place. With whole sizes 10.5 becomes 10 and 11.5 becomes 12, while 0.4 rounds
    // to 0 and is lifted to 1, because Qt rejects a point size of 0.
    bool ok = false;
    const double size = Trim(FontSize).toDouble(&ok);
    if (ok && size > 0 && size <= MaxFontSize) {
        if (wholeSize)
            font.setPointSize(std::max(1, int(std::nearbyint(size))));
        else
            font.setPointSizeF(size);
    }
    // An empty name would replace a usable family with none, so the base font's family stays.
    if (!FontName.isEmpty())
        font.setFamily(FontName);
    return WithFontStyle(font, FontStyle);
}

// Finds a button by the object name equal to its key. The result is null when the bar has no such
// action, so callers test it before use.
QAction* toolButton(const QToolBar* bar, const char* key)
{
    return bar->findChild<QAction*>(QLatin1String(key));
}

// The style caches the pictures of scroll bars under their palette's key, and Qt's pixmap cache keeps
// the name of every picture it ever held; a palette of its own per window would therefore leave memory
// behind with each window. One palette for the class, without resolve bits so that every instance and
// its children take it as it is, is shared by all windows.
void RegisterTextBoxPalette()
{
    // Later text boxes return at the next test, so the palette is set once per application object.
    // The QPointer turns null when that object is destroyed, so a new application is registered
    // afresh even if it gets the same address.
    static QPointer<QCoreApplication> registeredFor;
    if (!QCoreApplication::instance() || registeredFor == QCoreApplication::instance())
        return;
    registeredFor = QCoreApplication::instance();
    // Starts from the application's palette, so roles other than the two colours set below follow
    // the desktop.
    QPalette white = QApplication::palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    white.setResolveMask(0);
    QApplication::setPalette(white, ReceiveTextBox::staticMetaObject.className());
}

} // namespace

// Each text box asks for the registration, so it needs no call at program start; after the first
// one this costs a single comparison.
ReceiveTextBox::ReceiveTextBox(QWidget* parent) : QPlainTextEdit(parent) { RegisterTextBoxPalette(); }

// One set of hooks for all windows, built on the first call. Unlock takes askPassword from it and
// falls back to the normal password dialog when that hook is empty.
frmReceive::Hooks& frmReceive::hooks()
{
    static Hooks h;
    return h;
}

// Builds the window in its default size without stored settings, lock state or text; Form_Load and
// SetText bring those in later.
frmReceive::frmReceive()
{
    setObjectName(QStringLiteral("frmReceive"));
    // CustomizeWindowHint switches off the default title bar buttons and WindowTitleHint gives
    // back the title alone. The desktop can still ask for a close, which closeEvent handles.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(DesignCaption);
    setFont(MakeFont(WindowFontName, 9));

    // The image lists come before the build calls: buildToolbar fills imgToolBar and buildControls
    // takes the icon size from ImgListLargeDummy.
    ImgList = new ImageList(QStringLiteral("ImgList"), this);
    for (const char* key : {"Closed", "Leaf", "Archive"})
        ImgList->add(QLatin1String(key), BasePicture(QLatin1String(key)));
    imgToolBar = new ImageList(QStringLiteral("imgToolBar"), this);
    ImgListDummy = new ImageList(QStringLiteral("ImgListDummy"), this, QSize(16, 16));
    ImgListLargeDummy = new ImageList(QStringLiteral("ImgListLargeDummy"), this, QSize(32, 32));

    buildMenus();
    buildToolbar();
    buildControls();

    resize(Twips::toPixelsX(6270), Twips::toPixelsY(4080));
}

frmReceive::~frmReceive() = default;

// ---------------------------------------------------------------- construction

void frmReceive::buildMenus()
{
    auto menu = [this](const char* name, const QString& caption) {
        return NamedMenu(menuBar(), name, caption);
    };
    const auto item = NamedItem;
    const auto separator = NamedSeparator;
    menuBar()->setObjectName(QStringLiteral("MenuBar"));

    mnuFileMenu = menu("mnuFileMenu", QStringLiteral("ﾌｧｲﾙ(&F)"));
    mnuFileOpen = item(mnuFileMenu, "mnuFileOpen", QStringLiteral("開く(&O)"));
    mnuFileMove = item(mnuFileMenu, "mnuFileMove", QStringLiteral("移動(&M)"));
    mnuFileDelete = item(mnuFileMenu, "mnuFileDelete", QStringLiteral("削除(&D)"));
    mnuFileSep1 = separator(mnuFileMenu, "mnuFileSep1");
    mnuFileSend = item(mnuFileMenu, "mnuFileSend", QStringLiteral("返信(&S)..."));
    mnuFileClear = item(mnuFileMenu, "mnuFileClear", QStringLiteral("受信ﾒｯｾｰｼﾞｸﾘｱ(&L)"));
    mnuFileAllRecv = item(mnuFileMenu, "mnuFileAllRecv", QStringLiteral("受信ﾌｧｲﾙ一覧(&I)..."));
    mnuFileCopy = item(mnuFileMenu, "mnuFileCopy", QStringLiteral("受信ﾒｯｾｰｼﾞをｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ(&C)"));
    mnuFileSep2 = separator(mnuFileMenu, "mnuFileSep2");
    mnuFilePrint = item(mnuFileMenu, "mnuFilePrint", QStringLiteral("印刷(&P)"));
    mnuFileSep3 = separator(mnuFileMenu, "mnuFileSep3");
    mnuFileEnd = item(mnuFileMenu, "mnuFileEnd", QStringLiteral("閉じる(&E)"));

    mnuOptionMenu = menu("mnuOptionMenu", QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    mnuOptionFont = item(mnuOptionMenu, "mnuOptionFont", QStringLiteral("ﾌｫﾝﾄ(&F)..."));

    mnuToolMenu = menu("mnuToolMenu", QStringLiteral("ﾂｰﾙ(&T)"));
    mnuToolBack = item(mnuToolMenu, "mnuToolBack", QStringLiteral("元に戻す(&M)"));
    // A submenu and its action are separate objects. The plain name goes to the action, as with
    // the other entries, and the menu carries the longer one, so a lookup by name is not
    // ambiguous.
    mnuToolConvert = mnuToolMenu->addMenu(QStringLiteral("解読(&K)..."));
    mnuToolConvert->setObjectName(QStringLiteral("mnuToolConvertMenu"));
    mnuToolConvert->menuAction()->setObjectName(QStringLiteral("mnuToolConvert"));
    mnuToolJisToSJis = item(mnuToolConvert, "mnuToolJisToSJis", QStringLiteral("JISからShiftJISに(&J)"));
    mnuToolJisToEuc = item(mnuToolConvert, "mnuToolJisToEuc", QStringLiteral("JISからEUCに(&C)"));
    mnuToolConvert->addSeparator();
    mnuToolSJisToJis = item(mnuToolConvert, "mnuToolSJisToJis", QStringLiteral("ShiftJISからJISに(&H)"));
    mnuToolSJisToEuc = item(mnuToolConvert, "mnuToolSJisToEuc", QStringLiteral("ShiftJISからEUCに(&I)"));
    mnuToolConvert->addSeparator();
    mnuToolEucToJis = item(mnuToolConvert, "mnuToolEucToJis", QStringLiteral("EUCからJISに(&S)"));
    mnuToolEucToSJis = item(mnuToolConvert, "mnuToolEucToSJis", QStringLiteral("EUCからShiftJISに(&U)"));
    mnuToolConvert->addSeparator();
    mnuToolBase64ToSJis =
        item(mnuToolConvert, "mnuToolBase64ToSJis", QStringLiteral("BASE64からShiftJISに(&B)"));

    // Built as a menu of the bar but with its title hidden there; eventFilter pops it up over the
    // file list. Hiding the title action does not disable the entries.
    mnuPopUpMenu = menu("mnuPopUpMenu", QStringLiteral("ﾎﾟｯﾌﾟｱｯﾌﾟ"));
    mnuPopUpOpen = item(mnuPopUpMenu, "mnuPopUpOpen", QStringLiteral("開く(&O)"));
    mnuPopUpMove = item(mnuPopUpMenu, "mnuPopUpMove", QStringLiteral("移動(&M)"));
    mnuPopUpDelete = item(mnuPopUpMenu, "mnuPopUpDelete", QStringLiteral("削除(&D)"));
    mnuPopUpMenu->menuAction()->setVisible(false);

    // The File menu and the popup menu have separate actions for the same command, so a change of
    // the enabled state must be made on both.
    for (QAction* a : {mnuFileOpen, mnuPopUpOpen})
        connect(a, &QAction::triggered, this, &frmReceive::mnuFileOpen_Click);
    for (QAction* a : {mnuFileMove, mnuPopUpMove})
        connect(a, &QAction::triggered, this, &frmReceive::mnuFileMove_Click);
    for (QAction* a : {mnuFileDelete, mnuPopUpDelete})
        connect(a, &QAction::triggered, this, &frmReceive::mnuFileDelete_Click);
    connect(mnuFileAllRecv, &QAction::triggered, this, &frmReceive::mnuFileAllRecv_Click);
    // The menu entry goes straight to the reply command, as the button does; the toolbar's reply
    // first tests the drop folder in tolBar_ButtonClick.
    connect(mnuFileSend, &QAction::triggered, this, &frmReceive::cmdSend_Click);
    connect(mnuFileClear, &QAction::triggered, this, &frmReceive::mnuFileClear_Click);
    connect(mnuFileCopy, &QAction::triggered, this, &frmReceive::mnuFileCopy_Click);
    connect(mnuFilePrint, &QAction::triggered, this, &frmReceive::mnuFilePrint_Click);
    connect(mnuFileEnd, &QAction::triggered, this, &frmReceive::cmdEnd_Click);
    connect(mnuOptionFont, &QAction::triggered, this, &frmReceive::mnuOptionFont_Click);
    connect(mnuToolBack, &QAction::triggered, this, &frmReceive::mnuToolBack_Click);
    // Pairs each Tools entry with the mode KanjiConv expects. The EUC to Shift-JIS entry, for
    // example, passes 8 through mnuToolConvert_Click.
    const std::pair<QAction*, int> conversions[] = {
        {mnuToolJisToSJis, clsConvert::JisToSJisMode},       {mnuToolJisToEuc, clsConvert::JisToEucMode},
        {mnuToolSJisToJis, clsConvert::SJisToJisMode},       {mnuToolSJisToEuc, clsConvert::SJisToEucMode},
        {mnuToolEucToJis, clsConvert::EucToJisMode},         {mnuToolEucToSJis, clsConvert::EucToSJisMode},
        {mnuToolBase64ToSJis, clsConvert::Base64ToSJisMode},
    };
    // The mode is copied into each lambda, because the loop variable is gone by the time the entry
    // is chosen.
    for (const auto& [action, mode] : conversions)
        connect(action, &QAction::triggered, this, [this, mode = mode] { mnuToolConvert_Click(mode); });
}

// The keys given here are the strings tolBar_ButtonClick compares and toolButton looks up, so a
// renamed key must change in all those places. Key and picture name may differ: "File" shows the
// picture "AllRecv".
void frmReceive::buildToolbar()
{
    // The pictures are kept under the buttons' keys.
    for (const auto& [key, picture] : {std::pair{"Exit", "Exit"},
                                       {"Clear", "Clear"},
                                       {"Reverce", "Reverce"},
                                       {"Copy", "Copy"},
                                       {"Print", "Print"},
                                       {"Font", "Font"},
                                       {"File", "AllRecv"},
                                       {"Password", "Password"}})
        imgToolBar->add(QLatin1String(key), Pictures::ToolbarImage(QLatin1String(picture)));
    tolBar = AddButtonToolbar(this, "tolBar", imgToolBar,
                              {{nullptr, nullptr},
                               {"Exit", "閉じる"},
                               {nullptr, nullptr},
                               {"Clear", "受信ﾒｯｾｰｼﾞをｸﾘｱする"},
                               {"Reverce", "返信"},
                               {"Copy", "ｺﾋﾟｰ"},
                               {nullptr, nullptr},
                               {"Print", "印刷"},
                               {nullptr, nullptr},
                               {"Font", "ﾌｫﾝﾄ"},
                               {nullptr, nullptr},
                               {"File", "添付ﾌｧｲﾙ一覧"},
                               {"Password", "ﾊﾟｽﾜｰﾄﾞ"}},
                              [this](const QString& key) { tolBar_ButtonClick(key); });
    // Without this a right click on the toolbar opens QMainWindow's own menu, with which the user
    // could hide the bar.
    setContextMenuPolicy(Qt::NoContextMenu);
    StatusBar1 = AddStatusBar(this, "StatusBar1");
}

// Creates the client area: picFrame holds the text, the file list and PicLine, with the two
// buttons below it. The positions given here are starting values that layoutOnce replaces.
void frmReceive::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client);

    picFrame = new QWidget(client);
    picFrame->setObjectName(QStringLiteral("picFrame"));
    PicLine = new QWidget(picFrame);
    PicLine->setObjectName(QStringLiteral("PicLine"));
    PicLine->setCursor(Qt::SplitHCursor);
    // PicLine is a plain widget without handlers of its own; eventFilter turns its mouse events
    // into moves of the divider.
    PicLine->installEventFilter(this);

    txtReceive = new ReceiveTextBox(picFrame);
    txtReceive->setObjectName(QStringLiteral("txtReceive"));
    txtReceive->setReadOnly(true);
    txtReceive->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtReceive->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtReceive->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A text box takes the Enter key for itself, so the filter has to see the key first for it to
    // reach the buttons.
    txtReceive->installEventFilter(this);

    lvwAddFile = new QTreeWidget(picFrame);
    lvwAddFile->setObjectName(QStringLiteral("lvwAddFile"));
    lvwAddFile->setProperty("view", QStringLiteral("icon"));
    lvwAddFile->setRootIsDecorated(false);
    lvwAddFile->setHeaderHidden(true);
    lvwAddFile->setColumnCount(1);
    lvwAddFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwAddFile->setIconSize(ImgListLargeDummy->imageSize());
    lvwAddFile->setTextElideMode(Qt::ElideLeft); // rows are full paths: keep the file name in sight
    // With sorting on, a new row moves to its place in ascending order, so its index does not tell
    // when it was added.
    lvwAddFile->setSortingEnabled(true);
    lvwAddFile->sortByColumn(0, Qt::AscendingOrder);
    // Both the list and its viewport are filtered: Qt delivers key presses to the list itself but
    // mouse events to the viewport.
    lvwAddFile->installEventFilter(this);
    lvwAddFile->viewport()->installEventFilter(this);
    // The clicked item is dropped from the signal's arguments; mnuFileOpen_Click works on the
    // selection, which the double click has just set.
    connect(lvwAddFile, &QTreeWidget::itemDoubleClicked, this, &frmReceive::mnuFileOpen_Click);
    // PicLine spans the frame underneath the text and the list, so it can be grabbed just in the
    // gap between them. On top it would cover both.
    PicLine->lower();

    cmdSend = new QPushButton(QStringLiteral("返信(&S)"), client);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    cmdEnd = new QPushButton(QStringLiteral("閉じる(&E)"), client);
    cmdEnd->setObjectName(QStringLiteral("cmdEnd"));
    // Outside a QDialog a default button does not receive Enter by itself; eventFilter supplies
    // that behaviour.
    cmdEnd->setDefault(true);
    for (QPushButton* b : {cmdSend, cmdEnd}) {
        // This size lasts, since layoutOnce moves the buttons without resizing them and reads
        // their widths to align them.
        design(b, 0, 0, 1215, 375);
        b->installEventFilter(this);
    }
    connect(cmdSend, &QPushButton::clicked, this, &frmReceive::cmdSend_Click);
    connect(cmdEnd, &QPushButton::clicked, this, &frmReceive::cmdEnd_Click);

    CommonDialog1 = new QObject(this);
    CommonDialog1->setObjectName(QStringLiteral("CommonDialog1"));
    PicDummy = new QLabel(client);
    PicDummy->setObjectName(QStringLiteral("PicDummy"));
    picLargeDummy = new QLabel(client);
    picLargeDummy->setObjectName(QStringLiteral("picLargeDummy"));
    PicDummy->resize(16, 16);
    picLargeDummy->resize(32, 32);
    PicDummy->hide();
    picLargeDummy->hide();

    design(picFrame, 0, 480, 6150, 2400);
    design(PicLine, 0, 0, 6090, 2400);
    design(txtReceive, 0, 0, 6000, 2400);
    design(lvwAddFile, 6060, 0, CollapsedPaneWidth, 2400);
}

// ---------------------------------------------------------------- text and lock

void frmReceive::SetText(const QString& text)
{
    // The original text is kept beside the displayed one, because the widget's form may differ in
    // its line ends. Reply, copy, print and conversion read m_text, so changing the widget alone
    // would not reach them.
    m_text = text;
    txtReceive->setPlainText(ToWidgetText(text));
}

// isHidden asks whether the box itself was hidden, so an unlocked window that is not yet on screen
// still counts as unlocked. isVisible would report it as locked.
bool frmReceive::Locked() const { return txtReceive->isHidden(); }

// Switches the controls and nothing else: the text box is neither hidden nor shown, so Locked()
// gives the same answer before and after. Reply, Clear, Font and File on the toolbar stay enabled
// and answer with a message while the text is locked.
void frmReceive::setLockControls(bool locked)
{
    if (QAction* a = toolButton(tolBar, "Password"))
        a->setEnabled(locked);
    for (const char* key : {"Copy", "Exit"})
        if (QAction* a = toolButton(tolBar, key))
            a->setEnabled(!locked);
    mnuFileEnd->setEnabled(!locked);
    mnuFileCopy->setEnabled(!locked);
    cmdSend->setEnabled(!locked);
    cmdEnd->setEnabled(!locked);
}

// ---------------------------------------------------------------- load, activation, layout

void frmReceive::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (!ReceiveOpening)
        return;
    applyLoad();
    ReceiveOpening = false;
}

void frmReceive::applyLoad()
{
    if (!m_flat) {
        ToggleFlatToolbar(tolBar);
        m_flat = true;
    }
    placeFromSettings();
    txtReceive->setFont(StoredFont(txtReceive->font(), true));
    setLockControls(PasswordUsed != QLatin1String("0"));
}

void frmReceive::placeFromSettings()
{
    // Placed ahead from the same settings and not moved since: placing it again would end, once laid out,
    // where it stands.
    if (m_placedAhead &&
        *m_placedAhead == PlacedAhead{DialogLeft, DialogTop, DialogWidth, DialogHeight, geometry()})
        return;
    m_placedAhead.reset();
    const std::optional<QRect> r = StoredRectTwips(DialogLeft, DialogTop, DialogWidth, DialogHeight);
    if (r && r->width() >= 0 && r->height() >= 0)
        WindowPlacement::SetOuterRectTwips(this, *r);
}

namespace {

// What a show sends first to a widget that was moved or resized while hidden.
void sendPendingMoveAndResize(QWidget* w)
{
    if (w->testAttribute(Qt::WA_PendingMoveEvent)) {
        w->setAttribute(Qt::WA_PendingMoveEvent, false);
        QMoveEvent e(w->pos(), w->pos());
        QCoreApplication::sendEvent(w, &e);
    }
    if (w->testAttribute(Qt::WA_PendingResizeEvent)) {
        w->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent e(w->size(), QSize());
        QCoreApplication::sendEvent(w, &e);
    }
}

bool anyPending(const QWidget* w)
{
    if (w->testAttribute(Qt::WA_PendingMoveEvent) || w->testAttribute(Qt::WA_PendingResizeEvent))
        return true;
    for (const QObject* o : w->children())
        if (o->isWidgetType() && !static_cast<const QWidget*>(o)->isWindow() &&
            anyPending(static_cast<const QWidget*>(o)))
            return true;
    return false;
}

// Parents first, as a show goes: the pending events of the widget, then its children, each made visible
// to its parent as the show would (a child neither shown nor hidden yet), polished and laid out.
void prepareChildren(QWidget* w)
{
    sendPendingMoveAndResize(w);
    for (QObject* o : w->children()) {
        if (!o->isWidgetType())
            continue;
        auto* child = static_cast<QWidget*>(o);
        if (child->isWindow())
            continue;
        if (!child->isHidden() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->setVisible(true); // the parent being hidden, only marks it shown with its parent
        child->ensurePolished();
        prepareChildren(child);
    }
}

} // namespace

void frmReceive::PrepareAhead()
{
    if (m_loaded || m_shown || isVisible())
        return;
    applyLoad();
    for (QAction* a : {mnuFileOpen, mnuFileMove, mnuFileDelete})
        a->setEnabled(false);
    txtReceive->setVisible(PasswordUsed == QLatin1String("0"));

    // The status bar shows its size grip when it is first shown in a normal state, which lays the window
    // out once more; shown now as the status bar shows it, the grip is in place when the window shows.
    if (auto* grip = StatusBar1->findChild<QSizeGrip*>();
        grip && grip->isHidden() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        grip->setVisible(true);
        grip->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    }
    ensurePolished();
    winId();
    // The layout corrects a size it finds too small, which leaves new events pending: a few rounds.
    // Its events may lay it out again: the layout is activated last.
    for (int round = 0; round < 4; ++round) {
        prepareChildren(this);
        if (QLayout* l = layout())
            l->activate();
        if (!anyPending(this))
            break;
    }
    // The accessibility interface of every control, which the show's notices would make.
    QAccessible::queryAccessibleInterface(this);
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->isWindow())
            QAccessible::queryAccessibleInterface(w);
    m_placedAhead = PlacedAhead{DialogLeft, DialogTop, DialogWidth, DialogHeight, geometry()};
}

void frmReceive::Form_Activate()
{
    if (Activated)
        return;
    Activated = true;
    if (SlotIndex > 0) {
        const QRect r = WindowPlacement::OuterRectTwips(this);
        int width = 0, height = 0;
        if (WholeTwips(DialogWidth, &width) && WholeTwips(DialogHeight, &height) && width >= 0 &&
            height >= 0) {
            const QRect wanted = Twips::toPixels(r.left() + 300, r.top() + 300, width, height);
            const QRect kept =
                WindowPlacement::KeepOnScreen(wanted, WindowPlacement::AvailableAreaFor(wanted));
            if (m_grown && kept.size() == m_grown->from &&
                WindowPlacement::OuterRect(this).size() == m_grown->to) {
                // The layout would grow it back to the size it has: placed at once where that ends.
                const QRect grown(kept.topLeft(), m_grown->to);
                WindowPlacement::SetOuterRect(
                    this, WindowPlacement::KeepOnScreen(grown, WindowPlacement::AvailableAreaFor(grown)));
            } else {
                WindowPlacement::SetOuterRectTwips(this, QRect(r.left() + 300, r.top() + 300, width, height));
            }
        }
    }
    RestoreText = m_text;
}

void frmReceive::Form_Resize()
{
    // A resize caused by the layout itself is laid out once the current run is over.
    if (m_inResize) {
        m_resizeAgain = true;
        return;
    }
    m_inResize = true;
    // layoutOnce may enlarge the window, which sends a resize event back into this method; that
    // call just sets m_resizeAgain, and the next pass lays out the new size. The limit of four
    // passes ends the loop if the desktop keeps changing the size.
    for (int pass = 0; pass < 4; ++pass) {
        m_resizeAgain = false;
        layoutOnce();
        if (!m_resizeAgain)
            break;
    }
    m_inResize = false;
}

// Layout positions are counted from below the menu, but child widgets from the top of the central
// widget; this is the difference in pixels. With a menu of 22 pixels and a central widget starting
// at 52, it is 30.
int frmReceive::clientOffsetY() const
{
    const int menuHeight = menuWidget() && menuWidget()->isVisibleTo(this) ? menuWidget()->height() : 0;
    return centralWidget()->geometry().top() - menuHeight;
}

void frmReceive::layoutOnce()
{
    if (WindowPlacement::GetState(this) == State::Minimized)
        return;
    const int menuHeight = menuWidget() && menuWidget()->isVisibleTo(this) ? menuWidget()->height() : 0;
    int innerWidth = Twips::fromPixelsX(width());
    int innerHeight = Twips::fromPixelsY(height() - menuHeight);
    if (WindowPlacement::GetState(this) == State::Normal && (innerHeight <= 1290 || innerWidth <= 6450)) {
        const QRect outer = WindowPlacement::OuterRectTwips(this);
        const QSize from = WindowPlacement::OuterRect(this).size();
        WindowPlacement::SetOuterSizeTwips(this, innerWidth <= 6450 ? 6570 : outer.width(),
                                           innerHeight <= 1290 ? 1935 : outer.height());
        m_grown = Grown{from, WindowPlacement::OuterRect(this).size()};
        innerWidth = Twips::fromPixelsX(width());
        innerHeight = Twips::fromPixelsY(height() - menuHeight);
    }
    const int toolbarHeight = tolBar->isVisibleTo(this) ? Twips::fromPixelsY(tolBar->height()) : 0;
    const int statusHeight = StatusBar1->isVisibleTo(this) ? Twips::fromPixelsY(StatusBar1->height()) : 0;
    const int offset = clientOffsetY();

    const int frameWidth = innerWidth;
    const int frameHeight = std::max(0, innerHeight - toolbarHeight - statusHeight - 560);
    picFrame->setGeometry(Twips::edgesToPixels(0, 480, frameWidth, frameHeight).translated(0, -offset));
    PicLine->setGeometry(Twips::edgesToPixels(0, 0, std::max(0, frameWidth - 60), frameHeight));
    // The list ends at the frame's right edge, the 60-twip gap between text and list kept.
    const int textWidth = std::max(0, frameWidth - RecvAddFileWidth - 60);
    txtReceive->setGeometry(Twips::edgesToPixels(0, 0, textWidth, frameHeight));
    lvwAddFile->setGeometry(Twips::edgesToPixels(textWidth + 60, 0, RecvAddFileWidth, frameHeight));

    const int endWidth = Twips::fromPixelsX(cmdEnd->width());
    const int sendWidth = Twips::fromPixelsX(cmdSend->width());
    const int buttonTop = toolbarHeight + frameHeight + 125;
    cmdEnd->move(Twips::toPixelsX(innerWidth - endWidth - 15), Twips::toPixelsY(buttonTop) - offset);
    cmdSend->move(Twips::toPixelsX(innerWidth - endWidth - sendWidth - 15 - 120),
                  Twips::toPixelsY(buttonTop) - offset);
}

// Drags the divider to x, given in twips from PicLine's left edge. Text box and PicLine start at
// the same point of the frame, so x serves for both. Qt keeps sending the moves to PicLine while
// the button is held, even over its neighbours.
void frmReceive::PicLine_MouseMove(Qt::MouseButtons buttons, double x)
{
    if (buttons != Qt::LeftButton)
        return;
    const int lineWidth = Twips::fromPixelsX(PicLine->width());
    // Stops the divider before either side gets too narrow: on a line of 6540, x must lie above
    // 1030 and below 6390. Outside that range the last position stays.
    if (!(x - 30 > 1000 && lineWidth - 120 > x + 30))
        return;
    QRect text = txtReceive->geometry();
    text.setWidth(Twips::toPixelsX(x - 30));
    txtReceive->setGeometry(text);
    // The width is read back because it was rounded to whole pixels. Without rounding, x = 4000 on
    // a line of 6540 gives a text of 3970 and a list from 4030 with a width of 2510.
    const int textWidth = Twips::fromPixelsX(txtReceive->width());
    const int listWidth = lineWidth - textWidth - 60;
    QRect list = lvwAddFile->geometry();
    list.moveLeft(Twips::toPixelsX(x + 30));
    list.setWidth(Twips::toPixelsX(listWidth));
    lvwAddFile->setGeometry(list);
    // The new width is kept for layoutOnce; otherwise the next resize would put the divider back.
    RecvAddFileWidth = listWidth;
}

// ---------------------------------------------------------------- events

bool frmReceive::eventFilter(QObject* watched, QEvent* event)
{
    // The popup menu opens on the release of the right button, after the press has gone on to the
    // list and settled the selection its commands use. Any other press clears RightButtonDown, so
    // a stray release opens nothing.
    if (watched == lvwAddFile->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            RightButtonDown = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        } else if (event->type() == QEvent::MouseButtonRelease && RightButtonDown) {
            RightButtonDown = false;
            mnuPopUpMenu->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        }
        return false;
    }
    if (watched == lvwAddFile && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The Delete key of the number pad carries KeypadModifier, so that bit is removed before
        // the comparison. Delete with Ctrl or Alt does nothing but is still consumed.
        const Qt::KeyboardModifiers modifiers =
            static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)
            DeleteKey(modifiers == Qt::ShiftModifier);
        return true;
    }
    // The press counts as well as the move, so the divider jumps to the pointer at once.
    // PicLine_MouseMove checks that the left button alone is down.
    if (watched == PicLine &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        const auto* me = static_cast<QMouseEvent*>(event);
        PicLine_MouseMove(me->buttons(), Twips::fromPixelsX(int(me->position().x())));
        return false;
    }
    // Enter clicks the default button cmdEnd, or the reply button when that has the focus.
    if (event->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
            (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            QPushButton* button = watched == cmdSend ? cmdSend : cmdEnd;
            // While the text is locked both buttons are disabled; the key is then swallowed and
            // does not reach the text or the list.
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// A state change lays the window out again, which covers the return from minimized.
// ActivationChange arrives for loss as well as gain of focus, hence the test for the active
// window.
void frmReceive::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
    else if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmReceive::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmReceive::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window returns, and is
    // not the first one.
    if (event->spontaneous() || m_shown)
        return;
    // The first show lays the window out and activates it in the program's terms, whether or not the
    // desktop gives it the focus.
    m_shown = true;
    Form_Resize();
    Form_Activate();
}

void frmReceive::closeEvent(QCloseEvent* event)
{
    // The window owns its slot just while the array still points to it; the index alone could name
    // a slot that is empty or holds another window.
    const bool inSlot = SlotIndex >= 0 && SlotIndex < ReceiveForms.size() && ReceiveForms[SlotIndex] == this;
    if (m_unloading || !inSlot) {
        // Unloaded by its own commands or by another window (the main window's shut-down): never refused.
        beforeUnload();
        event->accept();
        return;
    }
    // A close from the desktop runs the close command, which is not offered while the text is locked.
    event->ignore();
    // The command unloads this window, so it is queued to run after the close event has returned.
    // The flag prevents a second run while the first is waiting for an answer.
    if (cmdEnd->isEnabled() && !m_commandRunning)
        QMetaObject::invokeMethod(this, &frmReceive::cmdEnd_Click, Qt::QueuedConnection);
}

void frmReceive::beforeUnload()
{
    if (MessengerWindow* main = TheMessengerWindow())
        main->ShowSendPage();
    Yield();
}

// m_unloading is set first: it makes closeEvent accept the close and makes the commands that test
// it return. A window that is not in its slot closes itself, and deleteLater delays the deletion
// until the event loop runs again. Callers must treat the window as gone afterwards.
void frmReceive::unload()
{
    m_unloading = true;
    if (SlotIndex >= 0 && SlotIndex < ReceiveForms.size() && ReceiveForms[SlotIndex] == this) {
        FreeReceiveSlot(SlotIndex);
    } else {
        close();
        deleteLater();
    }
}

// Writes the outer rectangle as text in twips, the form Form_Load reads. A minimized window keeps
// the values stored before, since its own position is of no use for the next opening.
void frmReceive::storePlacement()
{
    if (WindowPlacement::GetState(this) == State::Minimized)
        return;
    const QRect r = WindowPlacement::OuterRectTwips(this);
    DialogTop = QString::number(r.top());
    DialogLeft = QString::number(r.left());
    DialogHeight = QString::number(r.height());
    DialogWidth = QString::number(r.width());
}

// ---------------------------------------------------------------- commands

void frmReceive::tolBar_ButtonClick(const QString& key)
{
    // The keys are those given in buildToolbar; an unknown key does nothing.
    if (key == QLatin1String("Exit")) {
        cmdEnd_Click();
    } else if (key == QLatin1String("Clear")) {
        mnuFileClear_Click();
    } else if (key == QLatin1String("Copy")) {
        mnuFileCopy_Click();
    } else if (key == QLatin1String("Print")) {
        mnuFilePrint_Click();
    } else if (key == QLatin1String("Reverce")) {
        // A reply from the toolbar needs a drop folder in the first user entry; the list is tested
        // first so that an empty one is not indexed.
        if (UserEntries.isEmpty() || IsBlank(UserEntries[0].AddFolderName)) {
            MsgBox::show(NoDropFolderText, MsgBox::vbExclamation);
            return;
        }
        cmdSend_Click();
    } else if (key == QLatin1String("Password")) {
        Unlock();
    } else if (key == QLatin1String("Font")) {
        mnuOptionFont_Click();
    } else if (key == QLatin1String("File")) {
        mnuFileAllRecv_Click();
    }
}

// Closes the window whatever the answer is: OK also empties the received text of the main window,
// Cancel leaves it there. A locked or blank text closes without the question. m_commandRunning is
// not reset, because each way on from here ends with the window gone.
void frmReceive::cmdEnd_Click()
{
    if (m_commandRunning || m_unloading)
        return;
    m_commandRunning = true;
    QPointer<frmReceive> self(this);
    // Just the first slot's window stores its place. The others stand 300 twips further on, and
    // storing theirs would make the windows wander with each opening.
    if (SlotIndex == 0)
        storePlacement();
    if (!Locked() && !IsBlank(m_text)) {
        const int answer = MsgBox::show(ClearQuestionText, MsgBox::vbOKCancel + MsgBox::vbInformation);
        if (!self) // unloaded while the question was open
            return;
        if (answer == MsgBox::vbOK)
            if (MessengerWindow* main = TheMessengerWindow())
                main->SetReceived(QString());
    }
    ClearArrivalNotice(true);
    unload();
    ReceiveOpening = false;
}

void frmReceive::cmdSend_Click()
{
    if (m_commandRunning || m_unloading)
        return;
    if (Locked()) {
        MsgBox::show(LockedReplyText, MsgBox::vbCritical);
        return;
    }
    m_commandRunning = true;
    if (SlotIndex == 0)
        storePlacement();
    ReceiveOpening = false;

    // The window is unloaded in the middle of the command; what follows needs only these.
    const QString sender = IsBlank(m_sender) ? LastSender : m_sender;
    const QString text = m_text;
    MessengerWindowPtr main = TheMessengerWindow();
    if (main && main->Minimized())
        main->ShowRestored();
    if (main)
        main->SetSendText(QuoteText(text));
    unload();
    if (main)
        TickOnlyComputer(TheMessenger()->Users(), sender);
    ClearArrivalNotice(true);
    if (main)
        main->FocusSendText();
}

// Asks for the password and, if it is accepted, makes the text readable and reverses what
// setLockControls(true) did. A refusal changes neither the text nor the controls.
void frmReceive::Unlock()
{
    if (!Locked() || m_unloading)
        return;
    QPointer<frmReceive> self(this);
    DialogOk = true;
    const bool ok = hooks().askPassword ? hooks().askPassword(this) : AskPassword(this);
    // The window can be destroyed while the password dialog is open, so self is tested before any
    // member is touched.
    if (!self || !ok)
        return;
    cmdSend->setEnabled(true);
    cmdEnd->setEnabled(true);
    // This line ends the lock, as Locked() looks at nothing else.
    txtReceive->show();
    if (QAction* a = toolButton(tolBar, "Password"))
        a->setEnabled(false);
    for (const char* key : {"Copy", "Exit"})
        if (QAction* a = toolButton(tolBar, key))
            a->setEnabled(true);
    mnuFileCopy->setEnabled(true);
    mnuFileEnd->setEnabled(true);
    ShowReceivedPane();
}

void frmReceive::mnuOptionFont_Click()
{
    if (Locked()) {
        MsgBox::show(LockedFontText, MsgBox::vbCritical);
        return;
    }
    QPointer<frmReceive> self(this);
    Dialogs::FontRequest request;
    request.owner = this;
    // The dialog starts from the stored font in a whole size, so a stored 10.5 is offered as 10.
    request.font = StoredFont(txtReceive->font(), true);
    request.flags = Dialogs::ScreenFonts;
    const Dialogs::FontAnswer answer = Dialogs::current().pickFont(request);
    // Cancel hands back the font the dialog was opened with.
    const QFont chosen = answer.accepted ? answer.font : request.font;
    // A font sized in pixels reports a point size of -1; the stored size then stays. The settings
    // are written after Cancel too, so the rounded 10 replaces a stored 10.5.
    if (chosen.pointSizeF() > 0)
        FontSize = QString::number(chosen.pointSizeF());
    FontName = chosen.family();
    FontStyle = FontStyleCode(chosen.bold(), chosen.italic(), chosen.underline(), chosen.strikeOut());
    // Not rounded here, so a chosen size of 10.5 is shown as such. The settings and the main
    // window are updated even if this window went away during the dialog.
    if (self)
        txtReceive->setFont(StoredFont(txtReceive->font(), false));
    if (MessengerWindow* main = TheMessengerWindow())
        main->ApplyStoredFont();
}

void frmReceive::mnuFileClear_Click()
{
    if (Locked()) {
        MsgBox::show(LockedClearText, MsgBox::vbCritical);
        return;
    }
    // Empties the text here and in the main window, then the file list. RestoreText is left alone,
    // so the Tools menu can still bring the text back.
    SetText(QString());
    if (MessengerWindow* main = TheMessengerWindow())
        main->SetReceived(QString());
    ClearArrivalNotice(true);
    InitAttachList(this);
    // The new width takes effect through the layout, so Form_Resize has to follow.
    RecvAddFileWidth = CollapsedPaneWidth;
    Form_Resize();
}

void frmReceive::mnuFileCopy_Click()
{
    // Offered only while the text is shown.
    if (!Locked())
        CopyReceivedText(m_text);
}

void frmReceive::mnuFilePrint_Click()
{
    // The margin is as wide as blanks of the window's own font, not of the text box's.
    PrintReceivedCommand(
        this, [this] { return Locked(); }, [this] { return m_text; }, font());
}

// ---------------------------------------------------------------- Tools

void frmReceive::mnuToolBack_Click()
{
    // Returns to the text of the first activation, however many conversions came between. A blank
    // copy is ignored, so it cannot wipe the present text.
    if (!IsBlank(RestoreText))
        SetText(RestoreText);
}

void frmReceive::mnuToolConvert_Click(int intConversionMode)
{
    // The window's own text (CR LF kept), hidden or not; the lock stays as it is.
    const clsConvert convert;
    // The result replaces m_text, so a second conversion works on the output of the first. Option
    // 0 widens half-width katakana where JIS is written.
    SetText(convert.KanjiConv(m_text, intConversionMode, 0));
}

// ---------------------------------------------------------------- attachments

QString frmReceive::AttachFolder() const
{
    // The folder recorded with the list wins, even if it is an empty text; the user's own drop
    // folder is used when none was recorded.
    const QVariant kept = property(ListedFolderProperty);
    return kept.isValid() ? kept.toString() : OwnDropFolder();
}

void frmReceive::mnuFileOpen_Click()
{
    // With several rows selected, just the first of the selection is opened; an empty path opens
    // nothing.
    const QList<QTreeWidgetItem*> selected = SelectedRows(lvwAddFile);
    if (selected.isEmpty())
        return;
    const QString path = OpenablePath(selected.front(), false, AttachFolder());
    if (!path.isEmpty())
        ShellOpenFile(path);
}

void frmReceive::mnuFileMove_Click()
{
    if (IsBlank(AttachFolder())) {
        MsgBox::show(NoDropFolderText, MsgBox::vbExclamation);
        return;
    }
    // The window may be destroyed during the move, so self is tested before the list is used
    // again.
    QPointer<frmReceive> self(this);
    const QList<QTreeWidgetItem*> moved = MoveSelectedFiles(this, lvwAddFile, false, AttachFolder());
    if (!self || moved.isEmpty())
        return;
    // takeTopLevelItem hands the row over without freeing it, hence the delete. The index is
    // looked up for each row because earlier removals shift the later ones.
    for (QTreeWidgetItem* row : moved)
        if (const int index = lvwAddFile->indexOfTopLevelItem(row); index >= 0)
            delete lvwAddFile->takeTopLevelItem(index);
    afterAttachmentsChanged();
}

void frmReceive::mnuFileDelete_Click()
{
    if (IsBlank(AttachFolder())) {
        MsgBox::show(NoDropFolderText, MsgBox::vbExclamation);
        return;
    }
    QPointer<frmReceive> self(this);
    // FOF_ALLOWUNDO asks the shell to keep the deletion reversible through the recycle bin.
    FileOperationSelected(this, lvwAddFile, FileOperations::FOF_ALLOWUNDO, FileOperations::FO_DELETE,
                          QString(), false, AttachFolder());
    if (self)
        afterAttachmentsChanged();
}

// Serves the Delete key of the list. forGood, set by Shift, leaves out FOF_ALLOWUNDO, so the files
// do not go to the recycle bin.
void frmReceive::DeleteKey(bool forGood)
{
    FileOperationSelected(this, lvwAddFile, forGood ? 0 : FileOperations::FOF_ALLOWUNDO,
                          FileOperations::FO_DELETE, QString(), false, AttachFolder());
}

void frmReceive::afterAttachmentsChanged()
{
    // While files remain, the pane keeps its width and a row is selected again; an empty list is
    // collapsed so that the text gets the space.
    if (lvwAddFile->topLevelItemCount() > 0) {
        SelectAddFileItem(this, 1);
        return;
    }
    RecvAddFileWidth = CollapsedPaneWidth;
    Form_Resize();
}

void frmReceive::mnuFileAllRecv_Click()
{
    // The lock is tested before the folder, so a locked window does not reveal whether a folder is
    // set. The folder tested is the user's own, not the one recorded with this list.
    if (Locked()) {
        MsgBox::show(LockedFilesText, MsgBox::vbCritical);
        return;
    }
    if (IsBlank(OwnDropFolder())) {
        MsgBox::show(NoDropFolderText, MsgBox::vbExclamation);
        return;
    }
    ShowReceivedFiles();
}
