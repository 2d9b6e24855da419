#include "mainwindow/frmServer.h"

#include "archive/PackFileView.h"
#include "archive/ShowArchiveViews.h"
#include "attach/FileSelect.h"

#include "core/AttachIcons.h"
#include "core/FormDesign.h"
#include "core/ImageList.h"
#include "core/ListHelpers.h"
#include "core/ListView.h"
#include "core/NamedControls.h"
#include "core/NumberText.h"
#include "core/PathHelpers.h"
#include "core/Pictures.h"
#include "core/Settings.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/AbsenceMode.h"
#include "mainwindow/AttachPane.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/ReceiveWindows.h"
#include "mainwindow/ReceivedPane.h"
#include "mainwindow/SendPage.h"
#include "mainwindow/TabStrip.h"
#include "mainwindow/ToolbarDispatch.h"
#include "mainwindow/TrayIcon.h"
#include "mainwindow/UnsentMessage.h"
#include "mainwindow/UserListEvents.h"
#include "mainwindow/UserListModel.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmAppend.h"
#include "mainwindow/frmOption.h"
#include "messaging/AttachQueue.h"
#include "messaging/DataArrival.h"
#include "messaging/Datagram.h"
#include "messaging/Messenger.h"
#include "messaging/SendCommand.h"
#include "messaging/UserDirectory.h"
#include "platform/CaretBlink.h"
#include "platform/Fonts.h"
#include "platform/ProgramFolder.h"
#include "platform/SerialPort.h"
#include "platform/Timer.h"
#include "platform/Tray.h"
#include "platform/Twips.h"
#include "platform/UdpSocket.h"
#include "platform/Yield.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QStatusBar>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

using namespace TalveskB;
using WindowPlacement::State;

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
    for (const QString& key : Pictures::ImageKeys()) {
        const QIcon base = BasePicture(key); // the attachment lists' folder, file and archive pictures
        ImgList->add(key, base.isNull() ? Pictures::Image(key) : base);
    }
    imgToolBar = new ImageList(QStringLiteral("imgToolBar"), this);
    for (const QString& key : Pictures::ToolbarKeys())
        imgToolBar->add(key, Pictures::ToolbarImage(key));
    ImgListDummy = new ImageList(QStringLiteral("ImgListDummy"), this, QSize(16, 16));
    ImgListLargeDummy = new ImageList(QStringLiteral("ImgListLargeDummy"), this, QSize(32, 32));

    buildMenus();
    buildToolbar();
    buildControls();
    showAttachments();

    timReflesh = new Timer(QStringLiteral("timReflesh"), this, 60000, false);
    timModem = new Timer(QStringLiteral("timModem"), this, 5000, false);
    timBlink = new Timer(QStringLiteral("timBlink"), this, 0, false);
    connect(timBlink, &Timer::tick, this, &frmServer::timBlink_Timer);
    connect(timModem, &Timer::tick, this, &frmServer::timModem_Timer);
    connect(cmdSend, &QPushButton::clicked, this, [this] { cmdSend_Click(this); });
    connect(cmdSendClear, &QPushButton::clicked, this, [this] { cmdSendClear_Click(this); });
    connect(cmdAddFile, &QPushButton::clicked, this, [this] { cmdAddFile_Click(this); });
    connect(chkDoho, &QCheckBox::toggled, this, [this] { chkDoho_Click(this); });
    ConnectAttachPane(this, lvwAddFile, mnuPopUpTempOpen, mnuPopUpTempDelete);
    // The tray menu's options item restores the window first (its own handler runs before this one).
    connect(mnuSound, &QAction::triggered, this, [] { ShowOptions(); });
    connect(mnuPopUpSound, &QAction::triggered, this, [] { ShowOptions(); });

    connect(&Tray::current(), &Tray::activated, this, &frmServer::picTray_MouseMove);
    connect(mnuHelp, &QAction::triggered, this, [] { ShowHelp(); });
    connect(mnuPopUpHelp, &QAction::triggered, this, [] { ShowHelp(); });
    connect(mnuVersion, &QAction::triggered, this, [] { ShowAbout(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &frmServer::Shutdown);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { mnuEnd_Click(); });
    m_messenger->SetWindow(this);
    RegisterMessenger(m_messenger);
    qApp->installEventFilter(this);
    ConnectReceivedPane(this, {cmdRecv, cmdRecvClear, mnuFileSend, mnuFileRecvEdit, mnuFileAllRecv, mnuFileCopy,
                               mnuFileClear, mnuFilePrint, mnuOptionFont});
    ConnectUserCommands({this, LstView, mnuListPopUpMenu, mnuUserAppend, mnuUserUpdate, mnuUserDelete,
                         mnuUserReflesh, mnuListPopUpMyComputer, mnuListPopUpAdd, mnuListPopUpUpdate,
                         mnuListPopUpDelete});
    connect(timReflesh, &Timer::tick, this, [] { timReflesh_Timer(); });

    resize(Twips::toPixelsX(9600), Twips::toPixelsY(6600));
    Form_Load();
}

frmServer::~frmServer()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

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

    mnuPopUp = menu("mnuPopUp", QStringLiteral("ﾎﾟｯﾌﾟｱｯﾌﾟ"));
    mnuPopUpMotoSize = item(mnuPopUp, "mnuPopUpMotoSize", QStringLiteral("元のｻｲｽﾞに戻す(&M)"));
    mnuPopUp->addSeparator();
    mnuPopUpSound = item(mnuPopUp, "mnuPopUpSound", QStringLiteral("ｵﾌﾟｼｮﾝ(&O)..."));
    mnuPopUpHelp = item(mnuPopUp, "mnuPopUpHelp", QStringLiteral("ﾍﾙﾌﾟ(H)..."));
    mnuPopUp->addSeparator();
    mnuPopUpNoBlink = item(mnuPopUp, "mnuPopUpNoBlink", QStringLiteral("ｱｲｺﾝ点滅解除(&K)"));
    m_absence = new AbsenceMode(this, mnuPopUp);
    mnuPopUp->addSeparator();
    mnuPopUpEnd = item(mnuPopUp, "mnuPopUpEnd", QStringLiteral("終了(&E)"));

    mnuListPopUpMenu = menu("mnuListPopUpMenu", QStringLiteral("ﾘｽﾄﾎﾟｯﾌﾟｱｯﾌﾟ"));
    mnuListPopUpMyComputer =
        item(mnuListPopUpMenu, "mnuListPopUpMyComputer", QStringLiteral("自ｺﾝﾋﾟｭｰﾀとして登録(&M)"));
    mnuListPopUpMenu->addSeparator();
    mnuListPopUpAdd = item(mnuListPopUpMenu, "mnuListPopUpAdd", QStringLiteral("ﾕｰｻﾞ追加(&A)..."));
    mnuListPopUpUpdate = item(mnuListPopUpMenu, "mnuListPopUpUpdate", QStringLiteral("ﾕｰｻﾞ更新(&U)..."));
    mnuListPopUpDelete = item(mnuListPopUpMenu, "mnuListPopUpDelete", QStringLiteral("ﾕｰｻﾞ削除(&D)"));

    mnuPopUpTempMenu = menu("mnuPopUpTempMenu", QStringLiteral("添付ﾌｧｲﾙ"));
    mnuPopUpTempOpen = item(mnuPopUpTempMenu, "mnuPopUpTempOpen", QStringLiteral("開く(&O)"));
    mnuPopUpTempMenu->addSeparator();
    mnuPopUpTempDelete = item(mnuPopUpTempMenu, "mnuPopUpTempDelete", QStringLiteral("解除(&D)"));

    for (QMenu* hidden : {mnuPopUp, mnuListPopUpMenu, mnuPopUpTempMenu})
        hidden->menuAction()->setVisible(false);

    connect(mnuEnd, &QAction::triggered, this, &frmServer::mnuEnd_Click);
    connect(mnuPopUpMotoSize, &QAction::triggered, this, &frmServer::mnuPopUpMotoSize_Click);
    connect(mnuPopUpSound, &QAction::triggered, this, &frmServer::mnuPopUpSound_Click);
    connect(mnuPopUpNoBlink, &QAction::triggered, this, &frmServer::mnuPopUpNoBlink_Click);
    connect(mnuPopUpEnd, &QAction::triggered, this, &frmServer::mnuPopUpEnd_Click);
}

void frmServer::buildToolbar()
{
    tolBar = AddButtonToolbar(this, "tolBar", imgToolBar,
                              {{"Exit", "終了"},
                               {"Send", "ﾒｯｾｰｼﾞ送信"},
                               {"Reverce", "返信編集"},
                               {"AllRecv", "受信ﾌｧｲﾙ一覧"},
                               {"Copy", "ｺﾋﾟｰ"},
                               {"Clear", "送受信ﾒｯｾｰｼﾞｸﾘｱ"},
                               {"UserAdd", "ﾕｰｻﾞ追加"},
                               {"Trush", "ﾕｰｻﾞ削除"},
                               {"Reflesh", "ﾘﾌﾚｯｼｭ"},
                               {"Font", "ﾌｫﾝﾄ"},
                               {"Option", "ｵﾌﾟｼｮﾝ"},
                               {"Password", "ﾊﾟｽﾜｰﾄﾞ"},
                               {"Print", "印刷"},
                               {"Help", "ﾍﾙﾌﾟ"}},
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

    // Send page.
    QFrame* send = fraFrame[0];
    cmdSend =
        PageButton(send, "cmdSend", QStringLiteral("送信(&S)"), 1095, 375, QStringLiteral("ﾒｯｾｰｼﾞを送信します"));
    cmdSendClear = PageButton(send, "cmdSendClear", QStringLiteral("送信ｸﾘｱ(&C)"), 1095, 375,
                          QStringLiteral("送信ﾒｯｾｰｼﾞをｸﾘｱします"));
    chkDoho = new QCheckBox(QStringLiteral("同報(&D)"), send);
    chkDoho->setObjectName(QStringLiteral("chkDoho"));
    design(chkDoho, 0, 0, 1095, 375);
    chkDoho->resize(chkDoho->sizeHint().width(), chkDoho->height()); // as wide as its text

    cmdAddFile = PageButton(send, "cmdAddFile", QStringLiteral("添付(&T)"), 1095, 375);
    picFrame = new QWidget(send);
    picFrame->setObjectName(QStringLiteral("picFrame"));
    picLine = new QWidget(picFrame);
    picLine->setObjectName(QStringLiteral("picLine"));
    picLine->setCursor(Qt::SplitHCursor);
    picLine->installEventFilter(this);
    txtSendData = new QPlainTextEdit(picFrame);
    txtSendData->setObjectName(QStringLiteral("txtSendData"));
    txtSendData->setFont(MakeFont(FixedFontName, 9));
    txtSendData->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtSendData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSendData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lvwAddFile = new QTreeWidget(picFrame);
    lvwAddFile->setObjectName(QStringLiteral("lvwAddFile"));
    lvwAddFile->setRootIsDecorated(false);
    lvwAddFile->setHeaderHidden(true);
    lvwAddFile->setColumnCount(1);
    lvwAddFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwAddFile->setIconSize(ImgListDummy->imageSize());
    lvwAddFile->setTextElideMode(Qt::ElideLeft); // a narrow pane shows the file's name, not the folder's
    picLine->lower();

    // Receive page.
    QFrame* recv = fraFrame[1];
    cmdRecv = PageButton(recv, "cmdRecv", QStringLiteral("受信(&R)"), 1095, 375);
    cmdRecvClear = PageButton(recv, "cmdRecvClear", QStringLiteral("受信ｸﾘｱ(&C)"), 1095, 375,
                          QStringLiteral("受信ﾒｯｾｰｼﾞをｸﾘｱします"));
    txtOutPut = new QPlainTextEdit(recv);
    txtOutPut->setObjectName(QStringLiteral("txtOutPut"));
    txtOutPut->setReadOnly(true);
    txtOutPut->setFont(MakeFont(FixedFontName, 9));
    txtOutPut->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtOutPut->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOutPut->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_log = new LogPage(fraFrame[2]);

    // Right-hand column.
    LstView = new ListView(client);
    LstView->setObjectName(QStringLiteral("LstView"));
    LstView->setRootIsDecorated(false);
    LstView->setUniformRowHeights(true);
    LstView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LstView->setIconSize(ImgList->imageSize());
    UserListModel::Attach(LstView, &m_messenger->Users());
    Label3 = PageLabel(client, "Label3", QStringLiteral("ﾕｰｻﾞ一覧(&U)"), true);
    Label3->setTextFormat(Qt::AutoText);
    Label3->setBuddy(LstView);
    Label3->adjustSize();
    Label2[0] = PageLabel(client, "Label20", QStringLiteral("自ｺﾝﾋﾟｭｰﾀ："), false);
    Label2[1] = PageLabel(client, "Label21", QStringLiteral("自IPｱﾄﾞﾚｽ："), false);
    for (int i = 0; i < 2; ++i) {
        Label2[i]->setProperty("Index", i);
        Label2[i]->setFont(MakeFont(WindowFontName, 9, true));
        Label2[i]->adjustSize();
    }
    Label2[0]->setToolTip(QStringLiteral("ﾕｰｻﾞ一覧より自ｺﾝﾋﾟｭｰﾀ名をﾀﾞﾌﾞﾙｸﾘｯｸして下さい"));
    lblMyComputer = PageLabel(client, "lblMyComputer", QString(), false);
    lblMyIPAddress = PageLabel(client, "lblMyIPAddress", QString(), false);
    for (QLabel* l : {lblMyComputer, lblMyIPAddress})
        l->setFont(MakeFont(WindowFontName, 9, true));
    lblLocalPort = PageLabel(client, "lblLocalPort", QString(), false);
    design(lblMyComputer, 0, 0, 2100, 225);
    design(lblMyIPAddress, 0, 0, 1380, 225);
    design(lblLocalPort, 0, 0, 720, 225);
    cmdEnd = PageButton(client, "cmdEnd", QStringLiteral("閉じる(&E)"), 1215, 375);
    connect(cmdEnd, &QPushButton::clicked, this, &frmServer::cmdEnd_Click);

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
    design(cmdSend, 120, 240, 1095, 375);
    design(picFrame, 120, 540, 5160, 3660);
    design(txtSendData, 0, 0, 4770, 3660);
    design(lvwAddFile, 4830, 0, 120, 3660);
    design(picLine, 0, 0, 5100, 3660);
    design(cmdRecv, 120, 240, 1095, 375);
    design(txtOutPut, 120, 655, 5160, 3545);
    design(m_log->cmdLogRead, 120, 240, 1215, 375);
    design(m_log->rtxLog, 100, 645, 5160, 3555);
    design(LstView, 5880, 300, 3135, 3600);
    tabStrip->Select(1);
    BringFrameToFront(0);
}

// ---------------------------------------------------------------- load and activation

void frmServer::Form_Load()
{
    ToggleFlatToolbar(tolBar);
    ApplyFont(this, false);
    InitAttachList(this);
    AddFileWidth = MainLayout::CollapsedPaneWidth;
    LstView->setProperty("checkBoxes", true);
    ArmModemTimer(true);
    restoreUnsentMessage();
}

void frmServer::ArmModemTimer(bool clearIntervalWhenOff)
{
    if (LeadingNumber(ModemCheck) != 0) {
        timModem->setEnabled(true);
        // An interval the timer cannot take leaves the one it had.
        const double ms = std::round(LeadingNumber(ModemCheckTime) * 1000.0);
        if (ms >= 0 && ms <= Timer::MaxInterval)
            timModem->setInterval(qint64(ms));
    } else {
        timModem->setEnabled(false);
        if (clearIntervalWhenOff)
            timModem->setInterval(0);
    }
}

void frmServer::SetModemTimerOn(bool on) { timModem->setEnabled(on); }

void frmServer::SetBlinkTimerOn(bool on)
{
    if (on)
        timBlink->setInterval(CaretBlinkTime());
    timBlink->setEnabled(on);
}

bool frmServer::BlinkTimerOn() const { return timBlink && timBlink->Enabled(); }

void frmServer::StopBlinkTimer()
{
    if (!timBlink)
        return;
    timBlink->setInterval(0);
    timBlink->setEnabled(false);
}

void frmServer::EnableToolbarButton(const QString& key, bool enabled)
{
    if (QAction* a = tolBar ? tolBar->findChild<QAction*>(key) : nullptr)
        a->setEnabled(enabled);
}

bool frmServer::ReceivedTextHidden() const { return txtOutPut && txtOutPut->isHidden(); }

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

void frmServer::layoutOnce()
{
    const State state = WindowPlacement::GetState(this);
    if (state == State::Minimized) {
        if (Tray::current().isAvailable() && isVisible())
            hide();
        return;
    }
    PrevWindowState = state;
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

    applyLayout(MainLayout::Arrange(measure()), MainLayout::tabStrip, MainLayout::fraFrame2);
    Yield();
    if (!self)
        return;
    applyLayout(MainLayout::Arrange(measure()), MainLayout::cmdSend, MainLayout::cmdEnd);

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

bool frmServer::isTopLevelControl(int c) const
{
    return c <= MainLayout::fraFrame2 || c >= MainLayout::Label3;
}

QWidget* frmServer::layoutWidget(int c) const
{
    switch (MainLayout::Control(c)) {
    case MainLayout::tabStrip:
        return tabStrip;
    case MainLayout::fraFrame0:
        return fraFrame[0];
    case MainLayout::fraFrame1:
        return fraFrame[1];
    case MainLayout::fraFrame2:
        return fraFrame[2];
    case MainLayout::cmdSend:
        return cmdSend;
    case MainLayout::txtSendData:
        return txtSendData;
    case MainLayout::lvwAddFile:
        return lvwAddFile;
    case MainLayout::picFrame:
        return picFrame;
    case MainLayout::picLine:
        return picLine;
    case MainLayout::cmdAddFile:
        return cmdAddFile;
    case MainLayout::cmdSendClear:
        return cmdSendClear;
    case MainLayout::chkDoho:
        return chkDoho;
    case MainLayout::cmdRecv:
        return cmdRecv;
    case MainLayout::cmdRecvClear:
        return cmdRecvClear;
    case MainLayout::txtOutPut:
        return txtOutPut;
    case MainLayout::cmdLogRead:
        return m_log->cmdLogRead;
    case MainLayout::cmdKakoLog:
        return m_log->cmdKakoLog;
    case MainLayout::cmdLogDelete:
        return m_log->cmdLogDelete;
    case MainLayout::lblLogFileName:
        return m_log->lblLogFileName;
    case MainLayout::rtxLog:
        return m_log->rtxLog;
    case MainLayout::Label3:
        return Label3;
    case MainLayout::LstView:
        return LstView;
    case MainLayout::Label2_0:
        return Label2[0];
    case MainLayout::lblMyComputer:
        return lblMyComputer;
    case MainLayout::Label2_1:
        return Label2[1];
    case MainLayout::lblMyIPAddress:
        return lblMyIPAddress;
    case MainLayout::lblLocalPort:
        return lblLocalPort;
    case MainLayout::cmdEnd:
        return cmdEnd;
    case MainLayout::ControlCount:
        break;
    }
    return nullptr;
}

// The window's client area (in the program's terms) begins under the menu bar, toolbar included; the
// controls that lie on the window are children of the central widget, which begins under the toolbar.
int frmServer::clientOffsetY() const
{
    const int menuHeight = menuWidget() && menuWidget()->isVisibleTo(this) ? menuWidget()->height() : 0;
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

void frmServer::picLine_MouseMove(Qt::MouseButtons buttons, double x)
{
    if (buttons != Qt::LeftButton)
        return;
    const auto r = MainLayout::DragSplitter(x, Twips::fromPixelsX(picLine->width()));
    if (!r)
        return;
    QRect text = txtSendData->geometry();
    text.setWidth(Twips::toPixelsX(r->sendTextWidth));
    txtSendData->setGeometry(text);
    QRect list = lvwAddFile->geometry();
    list.moveLeft(Twips::toPixelsX(r->listLeft));
    list.setWidth(Twips::toPixelsX(r->listWidth));
    lvwAddFile->setGeometry(list);
    AddFileWidth = r->listWidth;
}

// ---------------------------------------------------------------- events

bool frmServer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picLine &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        const auto* me = static_cast<QMouseEvent*>(event);
        picLine_MouseMove(me->buttons(), Twips::fromPixelsX(int(me->position().x())));
        return false;
    }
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
    if (event->spontaneous())
        return;
    // The first show activates the window in the program's terms, even when it is shown minimized.
    if (!m_shown) {
        m_shown = true;
        QMetaObject::invokeMethod(this, &frmServer::Form_Activate, Qt::QueuedConnection);
    }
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
    Shutdown();
    event->accept();
    if (Existing<frmServer>() == this)
        Release<frmServer>();
    if (m_inUse > 0)
        m_deletePending = true;
    else
        deleteLater();
    if (hooks().quit)
        hooks().quit();
    else
        QCoreApplication::quit();
}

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
        bool closed = false;
        for (qsizetype i = ReceiveForms.size() - 1; i >= 0; --i) {
            if (i >= ReceiveForms.size())
                continue;
            QPointer<QWidget> w = qobject_cast<QWidget*>(ReceiveForms[i].data());
            if (!w)
                continue;
            ReceiveForms[i].clear();
            closed = true;
            w->close();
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
    m_nextAttachmentKey = iconKey;
    m_messenger->Attachments().Append(path, iconKey == QLatin1String("Closed"));
    m_nextAttachmentKey.reset();
    return lvwAddFile->topLevelItem(lvwAddFile->topLevelItemCount() - 1);
}

QList<int> frmServer::SelectedAttachments() const
{
    QList<int> selected;
    for (int i = 0; i < lvwAddFile->topLevelItemCount(); ++i)
        if (lvwAddFile->topLevelItem(i)->isSelected())
            selected << i;
    return selected;
}

void frmServer::ShowAttachmentMenu() { mnuPopUpTempMenu->exec(QCursor::pos()); }

void frmServer::showAttachments()
{
    AttachmentList& attachments = m_messenger->Attachments();
    connect(&attachments, &AttachmentList::appended, this, [this](int position) {
        const Attachment& a = m_messenger->Attachments().At(position);
        const QString iconKey = m_nextAttachmentKey ? *m_nextAttachmentKey
                                : a.folder ? GetIconKey(this, 16, QString(), QString())
                                           : GetIconKey(this, 6, a.path, GetExtension(a.path));
        auto* item = new QTreeWidgetItem(QStringList{a.path});
        const ImageList* icons = SmallIconList(lvwAddFile);
        item->setIcon(0, icons && icons->contains(iconKey) ? icons->icon(iconKey) : ImgList->icon(iconKey));
        item->setData(0, Qt::UserRole, iconKey);
        lvwAddFile->insertTopLevelItem(position, item);
    });
    connect(&attachments, &AttachmentList::removed, this,
            [this](int position) { delete lvwAddFile->takeTopLevelItem(position); });
    // The list emptied, the icon caches back to their base pictures.
    connect(&attachments, &AttachmentList::cleared, this, [this] { InitAttachList(this); });
}

QString frmServer::SendText() const { return FromWidgetText(txtSendData->toPlainText()); }

void frmServer::SetSendText(const QString& text) { txtSendData->setPlainText(ToWidgetText(text)); }

QMetaObject::Connection frmServer::WatchSendText(std::function<void()> changed)
{
    return connect(txtSendData->document(), &QTextDocument::contentsChanged, std::move(changed));
}

bool frmServer::BroadcastTicked() const { return chkDoho->isChecked(); }

void frmServer::SetBroadcastTicked(bool ticked) { chkDoho->setChecked(ticked); }


// ---------------------------------------------------------------- users

void frmServer::ShowOwnIdentity()
{
    const UserEntry own = UserEntries.value(0);
    lblMyComputer->setText(own.UserName + u'(' + own.ComputerName + u')');
    lblMyIPAddress->setText(own.IPAddress);
    lblLocalPort->setText(own.LocalPort);
}

UserRows& frmServer::Users() { return m_messenger->Users(); }

void frmServer::SelectUserRow(int position) { SelectListItem(this, position); }

bool frmServer::OpenUserEntry(const UserEntryPreset* preset) { return ShowUserEntry(preset); }

void frmServer::SetWaitCursor(bool on)
{
    if (on)
        m_waitCursor.emplace(this);
    else
        m_waitCursor.reset();
}

// ---------------------------------------------------------------- arrivals

bool frmServer::AbsenceModeOn() const { return m_absence->On(); }

void frmServer::AnnounceArrival()
{
    MessageWaiting = true;
    setWindowTitle(WaitingCaption);
    SetBlinkTimerOn(true);
    SetTrayIcon(this, NIF_MESSAGE | NIF_ICON | NIF_TIP, NIM_MODIFY, QStringLiteral("RecvIcon"),
                WaitingTrayTip);
    BlinkOn = true;
}

bool frmServer::Minimized() const { return WindowPlacement::GetState(this) == State::Minimized; }

void frmServer::ShowRestored()
{
    WindowPlacement::SetState(this, State::Normal);
    show();
}

void frmServer::AppendReceived(const QString& text) { AppendPaneTextOf(txtOutPut, text); }

void frmServer::SetReceived(const QString& text) { SetPaneTextOf(txtOutPut, text); }

QString frmServer::ReceivedPaneText() const { return PaneTextOf(txtOutPut); }

void frmServer::ShowReceivedText(bool shown)
{
    if (shown)
        txtOutPut->show();
    EnableToolbarButton(QStringLiteral("Password"), !shown);
    EnableToolbarButton(QStringLiteral("Copy"), shown);
    mnuFileCopy->setEnabled(shown);
    if (!shown)
        txtOutPut->hide();
}

void frmServer::SelectTab(int tab) { tabStrip->Select(tab); }

void frmServer::ClickSend() { cmdSend->click(); }

void frmServer::ClickSendClear() { cmdSendClear->click(); }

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
    txtSendData->setFocus();
}

void frmServer::ShowReceivePage()
{
    tabStrip->Select(2);
    BringFrameToFront(1);
}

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

// ---------------------------------------------------------------- tray

void frmServer::picTray_MouseMove(int x)
{
    switch (x) {
    case Tray::MouseMove: {
        QString tip;
        if (!ModemFree)
            tip = ModemBusyTrayTip;
        else if (m_absence->On())
            tip = AbsenceTrayTip;
        else
            tip = IdleTrayTip();
        SetTrayIcon(this, NIF_TIP, NIM_MODIFY, QStringLiteral("0"), tip);
        break;
    }
    case Tray::LeftDoubleClick:
        if (!isMinimized())
            return;
        WindowPlacement::SetState(this, PrevWindowState);
        show();
        WindowPlacement::BringToFront(this);
        break;
    case Tray::RightButtonDown: {
        if (PopUpShowing)
            return;
        QPointer<frmServer> self(this);
        if (isVisible())
            activateWindow();
        Yield();
        if (!self)
            return;
        PopUpShowing = true;
        mnuPopUpMotoSize->setEnabled(isMinimized());
        mnuPopUp->exec(QCursor::pos());
        PopUpShowing = false;
        break;
    }
    default:
        break;
    }
}

void frmServer::timBlink_Timer()
{
    QString key, tip;
    if (BlinkOn) {
        key = ModemFree ? QStringLiteral("NormalIcon") : QStringLiteral("Tel");
        BlinkOn = false;
    } else {
        key = ModemFree ? QStringLiteral("RecvIcon") : QStringLiteral("Tel");
        BlinkOn = true;
    }
    tip = ModemFree ? WaitingTrayTip : ModemBusyTrayTip;
    SetTrayIcon(this, NIF_MESSAGE | NIF_ICON | NIF_TIP, NIM_MODIFY, key, tip);
}

void frmServer::timModem_Timer()
{
    ModemFree = false;
    // Port "COM n" of ComNumber; a port that cannot be opened exclusively counts as busy.
    if (!SerialPort::CanOpenComNumber(ComNumber)) {
        ShowModemStatus(false);
    } else {
        ShowModemStatus(true);
        ModemFree = true;
    }
}

void frmServer::mnuPopUpMotoSize_Click()
{
    if (isMinimized()) {
        WindowPlacement::SetState(this, State::Normal);
        show();
    }
}

void frmServer::mnuPopUpSound_Click()
{
    mnuPopUpMotoSize_Click();
    // The options command follows: the window connects it after this handler.
}

void frmServer::mnuPopUpNoBlink_Click() { ClearArrivalNotice(false); }

void frmServer::mnuPopUpEnd_Click() { mnuEnd_Click(); }
