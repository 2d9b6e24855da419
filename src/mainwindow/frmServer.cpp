#include "mainwindow/frmServer.h"

#include "archive/PackFileView.h"
#include "archive/ShowArchiveViews.h"
#include "attach/FileSelect.h"

#include "core/AttachIcons.h"
#include "core/FormDesign.h"
#include "core/ImageList.h"
#include "core/ListHelpers.h"
#include "core/NamedControls.h"
#include "core/PathHelpers.h"
#include "core/Pictures.h"
#include "core/Settings.h"
#include "core/TalveskB.h"
#include "mainwindow/AbsenceMode.h"
#include "mainwindow/AttachPane.h"
#include "mainwindow/LogViewer.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/ReceiveWindows.h"
#include "mainwindow/ReceivedPane.h"
#include "mainwindow/SendPage.h"
#include "mainwindow/TabStrip.h"
#include "mainwindow/ToolbarDispatch.h"
#include "mainwindow/TrayIcon.h"
#include "mainwindow/UnsentMessage.h"
#include "mainwindow/UserListEvents.h"
#include "mainwindow/UserPane.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmAppend.h"
#include "mainwindow/frmOption.h"
#include "messaging/AttachQueue.h"
#include "messaging/Datagram.h"
#include "messaging/Messenger.h"
#include "messaging/SendCommand.h"
#include "messaging/UserDirectory.h"
#include "platform/Fonts.h"
#include "platform/Timer.h"
#include "platform/Tray.h"
#include "platform/Twips.h"
#include "platform/UdpSocket.h"
#include "platform/Yield.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

using namespace TalveskB;
using WindowPlacement::State;

namespace {

// Once the program first waits for events with the window shown, a hidden page is shown and hidden
// again at once, with its updates off, so that its first real show does not also build it: the native
// state, the style's polish, the geometry, the layouts and the text box's first show. Nothing is painted
// in between and the page stays hidden; where and when it is shown stays as it was.
void PreparePage(QWidget* page)
{
    if (!page->isHidden())
        return;
    const bool updates = page->updatesEnabled();
    page->setUpdatesEnabled(false);
    page->show();
    page->hide();
    page->setUpdatesEnabled(updates);
}

} // namespace

// One Hooks object serves the whole program. closeEvent and Shutdown call a member that is set
// instead of the real action, and an empty member means the real action runs.
frmServer::Hooks& frmServer::hooks()
{
    static Hooks h;
    return h;
}

frmServer::frmServer()
{
    setObjectName(QStringLiteral("frmServer"));
    // The window is the program's instance from its creation on, so code that runs while it loads finds it.
    if (!InstanceSlot<frmServer>)
        InstanceSlot<frmServer> = this;
    setWindowTitle(Caption);
    setFont(MakeFont(WindowFontName, 9));
    setWindowIcon(Pictures::Image(QStringLiteral("NormalIcon")));
    m_messenger = new Messenger(this);
    tcpServer = &m_messenger->Socket();

    ImgList = new ImageList(QStringLiteral("ImgList"), this);
    // The attachment lists' folder, file and archive pictures come from the desktop's icons, which cost to
    // load: each picture is made when a list first shows it.
    for (const QString& key : Pictures::ImageKeys())
        ImgList->add(key, Pictures::Deferred([key] {
                         const QIcon base = BasePicture(key);
                         return base.isNull() ? Pictures::Image(key) : base;
                     }));
    imgToolBar = new ImageList(QStringLiteral("imgToolBar"), this);
    for (const QString& key : Pictures::ToolbarKeys())
        imgToolBar->add(key, Pictures::ToolbarImage(key));
    ImgListDummy = new ImageList(QStringLiteral("ImgListDummy"), this, QSize(16, 16));
    ImgListLargeDummy = new ImageList(QStringLiteral("ImgListLargeDummy"), this, QSize(32, 32));

    buildMenus();
    buildToolbar();
    buildControls();

    timReflesh = new Timer(QStringLiteral("timReflesh"), this, 60000, false);
    m_tray->MakeTimers();
    connect(mnuSound, &QAction::triggered, this, [] { ShowOptions(); });
    connect(mnuHelp, &QAction::triggered, this, [] { ShowHelp(); });
    connect(mnuVersion, &QAction::triggered, this, [] { ShowAbout(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &frmServer::Shutdown);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { mnuEnd_Click(); });
    m_messenger->SetWindow(this);
    RegisterMessenger(m_messenger);
    qApp->installEventFilter(this);
    m_received->Connect(
        {mnuFileSend, mnuFileRecvEdit, mnuFileAllRecv, mnuFileCopy, mnuFileClear, mnuFilePrint, mnuOptionFont});
    ConnectUserCommands({this, m_users->LstView, mnuListPopUpMenu, mnuUserAppend, mnuUserUpdate, mnuUserDelete,
                         mnuUserReflesh, mnuListPopUpMyComputer, mnuListPopUpAdd, mnuListPopUpUpdate,
                         mnuListPopUpDelete});
    connect(timReflesh, &Timer::tick, this, [] { timReflesh_Timer(); });

    resize(Twips::toPixelsX(9600), Twips::toPixelsY(6600));
    Form_Load();
}

frmServer::~frmServer()
{
    // qApp is null when the application object has gone before the window.
    if (qApp)
        qApp->removeEventFilter(this);
}

PageHost* TalveskB::MainPageHost() { return Existing<frmServer>(); }

// With a main window the end goes through its exit command, so the shut-down work is done; without
// one there is nothing to unload and the event loop is just told to quit.
void EndFromSignal()
{
    if (frmServer* f = Existing<frmServer>())
        f->mnuEnd_Click();
    else
        QCoreApplication::quit();
}

// ---------------------------------------------------------------- construction

void frmServer::buildMenus()
{
    auto menu = [this](const char* name, const QString& caption) {
        return NamedMenu(menuBar(), name, caption);
    };
    const auto item = NamedItem;
    const auto separator = NamedSeparator;
    menuBar()->setObjectName(QStringLiteral("MenuBar"));

    mnuFileMenu = menu("mnuFileMenu", QStringLiteral("ﾌｧｲﾙ(&F)"));
    mnuFileSend = item(mnuFileMenu, "mnuFileSend", QStringLiteral("送信(&S)"));
    mnuFileRecvEdit = item(mnuFileMenu, "mnuFileRecvEdit", QStringLiteral("返信編集(&R)"));
    mnuFileAllRecv = item(mnuFileMenu, "mnuFileAllRecv", QStringLiteral("受信ﾌｧｲﾙ一覧(&I)..."));
    mnuFileCopy = item(mnuFileMenu, "mnuFileCopy", QStringLiteral("受信ﾒｯｾｰｼﾞをｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ(&C)"));
    mnuFileClear = item(mnuFileMenu, "mnuFileClear", QStringLiteral("送受信ﾒｯｾｰｼﾞｸﾘｱ(&L)"));
    mnuFileSep1 = separator(mnuFileMenu, "mnuFileSep1");
    mnuFilePrint = item(mnuFileMenu, "mnuFilePrint", QStringLiteral("印刷(&P)"));
    mnuFileSep2 = separator(mnuFileMenu, "mnuFileSep2");
    mnuUserAppend = item(mnuFileMenu, "mnuUserAppend", QStringLiteral("ﾕｰｻﾞ追加(&A)..."));
    mnuUserUpdate = item(mnuFileMenu, "mnuUserUpdate", QStringLiteral("ﾕｰｻﾞ更新(&U)..."));
    mnuUserDelete = item(mnuFileMenu, "mnuUserDelete", QStringLiteral("ﾕｰｻﾞ削除(&D)"));
    mnuUserReflesh = item(mnuFileMenu, "mnuUserReflesh", QStringLiteral("ﾘﾌﾚｯｼｭ(&F)"));
    mnuSep1 = separator(mnuFileMenu, "mnuSep1");
    mnuEnd = item(mnuFileMenu, "mnuEnd", QStringLiteral("終了(&E)"));

    mnuOptionMenu = menu("mnuOptionMenu", QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    mnuSound = item(mnuOptionMenu, "mnuSound", QStringLiteral("ｵﾌﾟｼｮﾝ(&O)..."));
    mnuOptionFont = item(mnuOptionMenu, "mnuOptionFont", QStringLiteral("ﾌｫﾝﾄ(&F)..."));

    mnuHelpMenu = menu("mnuHelpMenu", QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    mnuHelp = item(mnuHelpMenu, "mnuHelp", QStringLiteral("ﾍﾙﾌﾟ(&H)..."));
    mnuVersion = item(mnuHelpMenu, "mnuVersion", QStringLiteral("ﾊﾞｰｼﾞｮﾝ(&V)..."));

    m_tray = new TrayIcon(this, menuBar());

    mnuListPopUpMenu = menu("mnuListPopUpMenu", QStringLiteral("ﾘｽﾄﾎﾟｯﾌﾟｱｯﾌﾟ"));
    mnuListPopUpMyComputer =
        item(mnuListPopUpMenu, "mnuListPopUpMyComputer", QStringLiteral("自ｺﾝﾋﾟｭｰﾀとして登録(&M)"));
    mnuListPopUpMenu->addSeparator();
    mnuListPopUpAdd = item(mnuListPopUpMenu, "mnuListPopUpAdd", QStringLiteral("ﾕｰｻﾞ追加(&A)..."));
    mnuListPopUpUpdate = item(mnuListPopUpMenu, "mnuListPopUpUpdate", QStringLiteral("ﾕｰｻﾞ更新(&U)..."));
    mnuListPopUpDelete = item(mnuListPopUpMenu, "mnuListPopUpDelete", QStringLiteral("ﾕｰｻﾞ削除(&D)"));

    mnuListPopUpMenu->menuAction()->setVisible(false);

    connect(mnuEnd, &QAction::triggered, this, &frmServer::mnuEnd_Click);
}

void frmServer::buildToolbar()
{
    tolBar = AddButtonToolbar(this, "tolBar", imgToolBar, Pictures::MainToolbarButtons(),
                              [this](const QString& key) { tolBar_ButtonClick(this, key); });
    setContextMenuPolicy(Qt::NoContextMenu);
    StatusBar1 = AddStatusBar(this, "StatusBar1");
}

void frmServer::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client);

    tabStrip =
        new TabStrip({QStringLiteral("送信"), QStringLiteral("受信"), QStringLiteral("ﾛｸﾞ表示")}, client);
    tabStrip->setObjectName(QStringLiteral("tabStrip"));
    connect(tabStrip, &TabStrip::Click, this, &frmServer::tabStrip_Click);
    for (int i = 0; i < 3; ++i) {
        fraFrame[i] = new QFrame(client);
        fraFrame[i]->setObjectName(QStringLiteral("fraFrame%1").arg(i));
        fraFrame[i]->setProperty("Index", i);
        fraFrame[i]->setFrameShape(QFrame::NoFrame);
        fraFrame[i]->setAutoFillBackground(true);
    }

    m_send = new SendPage(this, fraFrame[0], menuBar(), ImgListDummy->imageSize());
    m_received = new ReceivedPane(this, fraFrame[1]);
    m_log = new LogPage(fraFrame[2]);
    m_users = new UserPane(this, client, &m_messenger->Users(), ImgList->imageSize());

    // Invisible helpers: the tray callback window, the dialog control and the icon drawing surfaces.
    picTray = new QWidget(client);
    picTray->setObjectName(QStringLiteral("picTray"));
    picTray->hide();
    CommonDialog1 = new QObject(this);
    CommonDialog1->setObjectName(QStringLiteral("CommonDialog1"));
    PicDummy = PageLabel(client, "PicDummy", QString(), false);
    picLargeDummy = PageLabel(client, "picLargeDummy", QString(), false);
    design(PicDummy, 0, 0, Twips::fromPixelsX(16), Twips::fromPixelsY(16));
    design(picLargeDummy, 0, 0, Twips::fromPixelsX(32), Twips::fromPixelsY(32));
    PicDummy->hide();
    picLargeDummy->hide();

    // Design places; the layout moves everything once the window is placed.
    design(tabStrip, 120, 60, 5640, 4800);
    for (QFrame* f : fraFrame)
        design(f, 240, 420, 5400, 4320);

    // The controls the layout places, in the order of its rows.
    const SendPage& send = *m_send;
    const ReceivedPane& recv = *m_received;
    const LogPage& log = *m_log;
    const UserPane& users = *m_users;
    m_layoutWidgets = {tabStrip, fraFrame[0], fraFrame[1], fraFrame[2], send.cmdSend, send.txtSendData,
                       send.attachments->lvwAddFile, send.picFrame, send.picLine, send.cmdAddFile,
                       send.cmdSendClear, send.chkDoho, recv.cmdRecv, recv.cmdRecvClear, recv.txtOutPut,
                       log.cmdLogRead, log.cmdKakoLog, log.cmdLogDelete, log.lblLogFileName, log.rtxLog,
                       users.Label3, users.LstView, users.Label2[0], users.lblMyComputer, users.Label2[1],
                       users.lblMyIPAddress, users.lblLocalPort, users.cmdEnd};
    tabStrip->Select(1);
    BringFrameToFront(0);
    // A message with ReceiveDialog "0" brings the receive page to the front before it is acknowledged.
    RunWhenIdle(fraFrame[1], [page = fraFrame[1]] { return page->window()->isVisible(); },
                [page = fraFrame[1]] { PreparePage(page); });
}

// ---------------------------------------------------------------- load and activation

void frmServer::Form_Load()
{
    ToggleFlatToolbar(tolBar);
    ApplyFont(this, false);
    InitAttachList(this);
    AddFileWidth = MainLayout::CollapsedPaneWidth;
    m_users->LstView->setProperty("checkBoxes", true);
    m_tray->ArmModemTimer(true);
    restoreUnsentMessage();
}

// The action is found by its object name, which has to equal the button's key. With an unknown key
// or a null tolBar nothing happens.
void frmServer::EnableToolbarButton(const QString& key, bool enabled)
{
    if (QAction* a = tolBar ? tolBar->findChild<QAction*>(key) : nullptr)
        a->setEnabled(enabled);
}

void frmServer::restoreUnsentMessage()
{
    const std::optional<UnsentMessage::Restored> restored = UnsentMessage::Take();
    if (!restored)
        return;
    SetSendText(restored->sendText);
    for (const QString& path : restored->attachments)
        AddFileRow(path, GetIconKey(this, 6, path, GetExtension(path)));
    if (!m_messenger->Attachments().IsEmpty()) {
        QPointer<frmServer> self(this);
        if (AddFileWidth <= MainLayout::AttachedPaneWidth) {
            AddFileWidth = MainLayout::AttachedPaneWidth;
            Form_Resize();
        }
        Yield();
        if (self)
            SelectAddFileItem(this, 1);
    }
}

// Runs queued after the first show and after activations. Yield can deliver a further call while
// one is running, and m_inActivate turns that one away. The tray icon is added once, guarded by
// MainActivated, because the later NIM_MODIFY calls need an icon that exists.
void frmServer::Form_Activate()
{
    if (m_inActivate)
        return;
    m_inActivate = true;
    QPointer<frmServer> self(this);
    BringFrameToFront(tabStrip->SelectedIndex() - 1);
    Yield();
    if (!self)
        return;
    if (!MainActivated) {
        MainActivated = true;
        SetTrayIcon(this, NIF_MESSAGE | NIF_ICON | NIF_TIP, NIM_ADD, QStringLiteral("NormalIcon"),
                    IdleTrayTip());
    }
    m_inActivate = false;
}

// ---------------------------------------------------------------- pages

void frmServer::BringFrameToFront(int index)
{
    // An index outside the pages is ignored, so a SelectedIndex of 0, which arrives here as -1,
    // leaves the current page showing.
    if (index < 0 || index >= int(fraFrame.size()))
        return;
    for (int i = 0; i < int(fraFrame.size()); ++i)
        if (i != index)
            fraFrame[i]->hide();
    fraFrame[index]->show();
    fraFrame[index]->raise();
}

void frmServer::tabStrip_Click()
{
    BringFrameToFront(tabStrip->SelectedIndex() - 1);
    Yield();
}

// ---------------------------------------------------------------- layout

void frmServer::Form_Resize()
{
    // A resize that arrives while the layout runs (its own size correction, or one delivered while it
    // yields) is not laid out inside it: the layout runs once more when the current run is over.
    if (m_inResize) {
        m_resizeAgain = true;
        return;
    }
    QPointer<frmServer> self(this);
    m_inResize = true;
    // Example: pass 1 enlarges a window that is too small, the resize event from that sets
    // m_resizeAgain, and pass 2 lays out at the new size and ends the loop. The limit of 8 stops a
    // layout that keeps causing resizes. The window is checked before the flag is read, as
    // layoutOnce yields and the flag is a member.
    for (int pass = 0; pass < 8; ++pass) {
        m_resizeAgain = false;
        layoutOnce();
        if (!self)
            return;
        if (!m_resizeAgain)
            break;
    }
    m_inResize = false;
}

// One run: correct a window that is too small, place the tab strip and pages, yield, then place
// the controls. The second step measures again instead of reusing the first result, so it works
// with the page sizes just set and with whatever changed during the yield.
void frmServer::layoutOnce()
{
    const State state = WindowPlacement::GetState(this);
    // A minimized window is not laid out. With a tray to bring it back from it is hidden
    // altogether; without one it stays an ordinary minimized window, or the user could not reach
    // it any more.
    if (state == State::Minimized) {
        if (Tray::current().isAvailable() && isVisible())
            hide();
        return;
    }
    // Reached just for states other than minimized, so a double click on the tray icon can return
    // to maximized or normal, whichever came last.
    PrevWindowState = state;
    // Resizes before the window has its place stop here; they must not overwrite the stored values
    // MainTop to MainWidth further down.
    if (!MainPlaced)
        return;

    QPointer<frmServer> self(this);
    {
        const MainLayout::Input in = measure();
        const QRect outer = WindowPlacement::OuterRectTwips(this);
        if (const auto fix = MainLayout::MinimumSizeCorrection(in.clientWidth, in.clientHeight, outer.width(),
                                                               outer.height(), state == State::Maximized))
            WindowPlacement::SetOuterSizeTwips(this, fix->width, fix->height);
    }

    // The two ranges rest on the order of the MainLayout controls: tabStrip to fraFrame2 come
    // first, cmdSend to cmdEnd after them.
    applyLayout(MainLayout::Arrange(measure()), MainLayout::tabStrip, MainLayout::fraFrame2);
    Yield();
    if (!self)
        return;
    applyLayout(MainLayout::Arrange(measure()), MainLayout::cmdSend, MainLayout::cmdEnd);

    // Asked again because the window can have been minimized during the yield, and the place of a
    // minimized window must not replace the stored one.
    if (WindowPlacement::GetState(this) != State::Minimized) {
        const QRect r = WindowPlacement::OuterRectTwips(this);
        MainTop = QString::number(r.top());
        MainLeft = QString::number(r.left());
        MainHeight = QString::number(r.height());
        MainWidth = QString::number(r.width());
    }

    tolBar->update();
    Yield();
    if (!self)
        return;
    BringFrameToFront(tabStrip->SelectedIndex() - 1);
    Yield();
}

// Relies on the same order: controls up to fraFrame2 and from Label3 on are children of the
// central widget, while those between, cmdSend to rtxLog, lie on a page or in picFrame. A control
// added in the wrong group would be shifted by clientOffsetY, or miss that shift.
bool frmServer::isTopLevelControl(int c) const
{
    return c <= MainLayout::fraFrame2 || c >= MainLayout::Label3;
}

QWidget* frmServer::layoutWidget(int c) const
{
    return c >= 0 && c < MainLayout::ControlCount ? m_layoutWidgets[c] : nullptr;
}

// The window's client area (in the program's terms) begins under the menu bar, toolbar included; the
// controls that lie on the window are children of the central widget, which begins under the toolbar.
int frmServer::clientOffsetY() const
{
    // isVisibleTo tells whether the menu bar would show together with the window, so the result
    // also holds while the window itself is hidden.
    const int menuHeight = menuWidget() && menuWidget()->isVisibleTo(this) ? menuWidget()->height() : 0;
    // Example: with a menu bar of 22 pixels and a toolbar of 40 the central widget begins at 62,
    // which gives an offset of 40. A control at y 10 in the central widget then counts as y 50 for
    // the layout. measure adds the offset and applyLayout takes it off again.
    return centralWidget()->geometry().top() - menuHeight;
}

MainLayout::Input frmServer::measure() const
{
    MainLayout::Input in;
    const int menuHeight = menuWidget() && menuWidget()->isVisibleTo(this) ? menuWidget()->height() : 0;
    in.clientWidth = Twips::fromPixelsX(width());
    in.clientHeight = Twips::fromPixelsY(height() - menuHeight);
    in.outerWidth = WindowPlacement::OuterRectTwips(this).width();
    // What the toolbar and the status bar take of the client area, as the window lays them out.
    in.toolbarHeight = Twips::fromPixelsY(clientOffsetY());
    in.statusBarHeight = Twips::fromPixelsY(std::max(0, height() - centralWidget()->geometry().bottom() - 1));
    in.addFileWidth = AddFileWidth;
    in.tabBarHeight = Twips::fromPixelsY(tabStrip->tabBar()->sizeHint().height());
    const int offset = clientOffsetY();
    for (int c = 0; c < MainLayout::ControlCount; ++c) {
        const QRect g = layoutWidget(c)->geometry();
        const int top = g.top() + (isTopLevelControl(c) ? offset : 0);
        in.current[c] = MainLayout::Rect{Twips::fromPixelsX(g.left()), Twips::fromPixelsY(top),
                                         Twips::fromPixelsX(g.width()), Twips::fromPixelsY(g.height())};
    }
    return in;
}

void frmServer::applyLayout(const MainLayout::Rects& rects, int first, int last)
{
    const int offset = clientOffsetY();
    for (int c = first; c <= last; ++c) {
        QWidget* w = layoutWidget(c);
        const MainLayout::Rect& r = rects[c];
        QRect g = Twips::toPixels(r.left, r.top, r.width, r.height);
        if (isTopLevelControl(c))
            g.translate(0, -offset);
        if (g != w->geometry())
            w->setGeometry(g);
    }
}

// ---------------------------------------------------------------- events

bool frmServer::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees key presses before its controls: Esc minimizes it.
    if (event->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        if (ke->key() == Qt::Key_Escape && w && w->window() == this) {
            Minimize();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmServer::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        Form_Resize();
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Queued because Form_Activate yields: it runs from the event loop, after the activation
        // event has been dealt with, and not nested inside it.
        QMetaObject::invokeMethod(this, &frmServer::Form_Activate, Qt::QueuedConnection);
    }
}

void frmServer::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmServer::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored, and not from a call to show.
    if (event->spontaneous())
        return;
    // The first show activates the window in the program's terms, even when it is shown minimized.
    if (!m_shown) {
        m_shown = true;
        QMetaObject::invokeMethod(this, &frmServer::Form_Activate, Qt::QueuedConnection);
    }
    // Queued, since the layout may hide a minimized window again and that must not happen in the
    // middle of showing it.
    if (isMinimized())
        QMetaObject::invokeMethod(this, &frmServer::Form_Resize, Qt::QueuedConnection);
}

void frmServer::closeEvent(QCloseEvent* event)
{
    // The close box, the window menu's close and Alt+F4 only minimize; the exit commands unload.
    if (!m_unloadRequested) {
        event->ignore();
        Minimize();
        return;
    }
    // Runs while the window still fills the instance slot, because the steps of the shut-down may
    // look it up; the slot is emptied after that, and just when it holds this window.
    Shutdown();
    event->accept();
    if (Existing<frmServer>() == this)
        Release<frmServer>();
    // While a BeginUse is open, the delete is left to the last EndUse, so a caller in the middle
    // of its work does not lose the window under its feet.
    if (m_inUse > 0)
        m_deletePending = true;
    else
        deleteLater();
    if (hooks().quit)
        hooks().quit();
    else
        QCoreApplication::quit();
}

// Calls nest and need one EndUse each. With two uses open when the window closes, the first EndUse
// brings the count to 1 and the second to 0, and that one deletes the window.
void frmServer::BeginUse() { ++m_inUse; }

void frmServer::EndUse()
{
    if (--m_inUse == 0 && m_deletePending)
        deleteLater();
}

void frmServer::SetRefreshTimerOn(bool on) { timReflesh->setEnabled(on); }

void frmServer::Minimize() { WindowPlacement::SetState(this, State::Minimized); }

void frmServer::cmdEnd_Click() { Minimize(); }

void frmServer::mnuEnd_Click() { Unload(); }

// The flag has to be set before close, since closeEvent runs inside that call and would otherwise
// just minimize. It also makes a repeated exit command do nothing.
void frmServer::Unload()
{
    if (m_unloadRequested)
        return;
    m_unloadRequested = true;
    close();
}

// ---------------------------------------------------------------- shut-down

void frmServer::Shutdown()
{
    if (m_shutdownStarted)
        return;
    m_shutdownStarted = true;
    QPointer<frmServer> self(this);

    if (Login != QLatin1String("0")) {
        if (hooks().broadcastLogin)
            hooks().broadcastLogin(false);
        else
            BroadcastLogin(false);
    }
    if (!self)
        return;
    unloadReceivedWindows();
    if (!self)
        return;
    // The received-files, archive and attachment selection windows are unloaded here while they exist;
    // their unloading stores their placement, and the archive window's clears what it put in Temp.
    UnloadArchiveView();
    UnloadPackFileView();
    UnloadFileSelect();
    RemoveTrayIcon();
    if (WindowPlacement::GetState(this) != State::Minimized) {
        const QRect r = WindowPlacement::OuterRectTwips(this);
        MainTop = QString::number(r.top());
        MainLeft = QString::number(r.left());
        MainHeight = QString::number(r.height());
        MainWidth = QString::number(r.width());
    }
    if (hooks().saveSettings)
        hooks().saveSettings();
    else
        SaveSettings();
    if (tcpServer->State() != UdpSocket::SocketState::Closed)
        tcpServer->Close();
    discardQueueFolders();
    UnsentMessage::Write(SendText(), m_messenger->Attachments().Paths());
}

void frmServer::unloadReceivedWindows()
{
    // From the last slot down; a window that a datagram opened meanwhile is closed by a further pass.
    for (int pass = 0; pass <= MaxReceiveSlots; ++pass) {
        // Stays false in a pass that finds no window, which ends the loop. The limit of
        // MaxReceiveSlots + 1 passes ends it even if new windows keep arriving.
        bool closed = false;
        for (qsizetype i = ReceiveForms.size() - 1; i >= 0; --i) {
            // Closing a window can run code that shortens the list, so the index is checked again
            // before it is used.
            if (i >= ReceiveForms.size())
                continue;
            QPointer<QWidget> w = qobject_cast<QWidget*>(ReceiveForms[i].data());
            if (!w)
                continue;
            // The slot is emptied before the close, so neither code run by the close nor the next
            // pass finds this window again.
            ReceiveForms[i].clear();
            closed = true;
            w->close();
            // A window that has deleted itself on closing has turned the pointer null; one that is
            // left gets deleted here.
            if (w)
                w->deleteLater();
        }
        if (!closed)
            break;
    }
}

void frmServer::discardQueueFolders() { DiscardQueueFolders(&Users()); }

// ---------------------------------------------------------------- send text and attachments

QTreeWidgetItem* frmServer::AddFileRow(const QString& path, const QString& iconKey)
{
    return m_send->attachments->AddRow(path, iconKey);
}

AttachPane& frmServer::Attach() { return *m_send->attachments; }

AbsenceMode& frmServer::Absence() { return *m_tray->absence; }

bool frmServer::AttachCommandRunning() const { return m_send->AddFileBusy; }

QString frmServer::SendText() const { return m_send->Text(); }

void frmServer::SetSendText(const QString& text) { m_send->SetText(text); }

QMetaObject::Connection frmServer::WatchSendText(std::function<void()> changed)
{
    return m_send->WatchText(std::move(changed));
}

bool frmServer::BroadcastTicked() const { return m_send->BroadcastTicked(); }

void frmServer::SetBroadcastTicked(bool ticked) { m_send->SetBroadcastTicked(ticked); }

// ---------------------------------------------------------------- users

void frmServer::ShowOwnIdentity() { m_users->ShowOwnIdentity(); }

UserRows& frmServer::Users() { return m_messenger->Users(); }

void frmServer::SelectUserRow(int position) { SelectListItem(this, position); }

bool frmServer::OpenUserEntry(const UserEntryPreset* preset) { return ShowUserEntry(preset); }

// Calls do not nest: a second switching on replaces the first cursor object, and a single
// switching off ends the waiting state.
void frmServer::SetWaitCursor(bool on)
{
    if (on)
        m_waitCursor.emplace(this);
    else
        m_waitCursor.reset();
}

// ---------------------------------------------------------------- arrivals

bool frmServer::AbsenceModeOn() const { return m_tray->absence->On(); }

void frmServer::AnnounceArrival() { m_tray->AnnounceArrival(); }

bool frmServer::Minimized() const { return WindowPlacement::GetState(this) == State::Minimized; }

// Setting the state is not enough, as layoutOnce may have hidden the minimized window; show makes
// it visible again.
void frmServer::ShowRestored()
{
    WindowPlacement::SetState(this, State::Normal);
    show();
}

void frmServer::AppendReceived(const QString& text) { m_received->Append(text); }

void frmServer::SetReceived(const QString& text) { m_received->SetText(text); }

void frmServer::SelectTab(int tab) { tabStrip->Select(tab); }

void frmServer::ApplyStoredFont() { ApplyFont(this, false); }

void frmServer::LockReceived() { LockReceivedPane(); }

void frmServer::ShowSendPage()
{
    tabStrip->Select(1);
    BringFrameToFront(0);
}

void frmServer::FocusSendText()
{
    WindowPlacement::BringToFront(this);
    m_send->txtSendData->setFocus();
}

void frmServer::ShowReceivePage()
{
    tabStrip->Select(2);
    BringFrameToFront(1);
}

// Returns false just when there is no slot for the message, so the caller can show it another way.
// If this window goes away while the receive window is being shown, the result is still true, but
// afterShown is not run. The raise comes after afterShown, so whatever that brings up does not
// stay on top of the message.
bool frmServer::ShowInReceiveWindow(const QString& displayText, const QString& attachmentList,
                                    const QString& sender, const std::function<void()>& afterShown)
{
    const ReceiveWindowMaker& maker = TheReceiveWindowMaker();
    const int slot = TakeReceiveSlot(maker.create);
    if (slot < 0)
        return false;
    QPointer<frmServer> self(this);
    const QPointer<QWidget> window = qobject_cast<QWidget*>(ReceiveForms[slot].data());
    if (window && maker.show)
        maker.show(window, displayText, attachmentList, slot, sender);
    if (!self)
        return true;
    afterShown();
    if (self && window)
        window->raise();
    return true;
}
