/*
 * Carries the program from process start to its event loop. Main prepares the application object
 * and hands over to StartUp, whose result picks between running the loop and ending with status 0
 * or 1. StartUp depends on its order: the folder lock comes before any file is touched, the
 * settings before the splash and window that read them, and the own identity before the bind that
 * uses entry 0 of UserEntries. Several steps yield to the event loop, so windows are looked up
 * again or held in a QPointer afterwards.
 */
#include "app/Main.h"

#include "core/ListHelpers.h"
#include "core/NumberText.h"
#include "core/Openning.h"
#include "core/Pictures.h"
#include "core/PathHelpers.h"
#include "core/Settings.h"
#include "core/SharedIconsStyle.h"
#include "core/StartUpSteps.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/ReceiveWindows.h"
#include "mainwindow/TrayIcon.h"
#include "mainwindow/frmServer.h"
#include "messaging/Datagram.h"
#include "messaging/OwnIdentity.h"
#include "messaging/UserCommands.h"
#include "messaging/UserDirectory.h"
#include "platform/ArchiverVersions.h"
#include "platform/DesktopLook.h"
#include "platform/DesktopServices.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/PaintPacing.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "platform/SystemIdentity.h"
#include "platform/TerminationSignals.h"
#include "platform/Timer.h"
#include "platform/UdpSocket.h"
#include "platform/WindowPlacement.h"
#include "platform/Yield.h"
#include "receive/ReceivedMessage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QToolBar>
#include <QTreeWidget>

#include <cstdio>

#include <cstdlib>

namespace TalveskB {

namespace {
// True while the hourglass set by ShowSplash is in force. Qt stacks override cursors, so the flag
// keeps one set paired with one restore even when either function runs twice.
bool g_waitCursor = false;
} // namespace

void ShowSplash()
{
    if (!g_waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        g_waitCursor = true;
    }
    Instance<Openning>(); // its load centres it
    Yield();
    // Fetched after the Yield rather than kept from before it, because events handled there may
    // have changed which windows exist.
    Openning* splash = Instance<Openning>();
    splash->SetTopmost(true);
    splash->show();
    Yield();
}

void CloseSplash()
{
    // With no splash window this block is skipped and the pointer is still restored below; a
    // second call only yields.
    if (Openning* splash = Existing<Openning>()) {
        splash->SetTopmost(false);
        splash->close();
        delete splash;
        Release<Openning>();
    }
    Yield();
    if (g_waitCursor) {
        QApplication::restoreOverrideCursor();
        g_waitCursor = false;
    }
}

namespace {

// Reads a settings text as an int. On failure *value keeps what it held: "120" stores 120, while
// "" and "12.5" return false.
bool wholeNumber(const QString& text, int* value)
{
    bool ok = false;
    const int v = Trim(text).toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

void BringUpMainWindow()
{
    RegisterReceiveWindows();
    frmServer* main = Instance<frmServer>();
    // Minimized is the starting state; only StartMode "0" turns it to Normal, before show(), so
    // any other value leaves the window minimized.
    WindowPlacement::SetState(main, WindowPlacement::State::Minimized);
    int left = 0, top = 0, width = 0, height = 0;
    // All four numbers must parse, or none is used and the window keeps the placement it was built
    // with.
    if (wholeNumber(MainLeft, &left) && wholeNumber(MainTop, &top) && wholeNumber(MainWidth, &width) &&
        wholeNumber(MainHeight, &height))
        WindowPlacement::SetOuterRectTwips(main, QRect(left, top, width, height));
    // Set even when no saved rectangle was applied.
    MainPlaced = true;
    if (StartMode == QLatin1String("0"))
        WindowPlacement::SetState(main, WindowPlacement::State::Normal);
    main->show();
    Yield();
    // The Yield may have let the window close, so it is looked up again.
    if (QPointer<frmServer> alive = Existing<frmServer>()) {
        alive->EnableToolbarButton(QStringLiteral("Password"), false);
    }
}

// Full-row selection, hot tracking and grid lines on the user list; its check boxes stay.
void ApplyUserListStyles(QTreeView* list)
{
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    // Without tracking, Qt sends mouse moves only while a button is down, and a row under the bare
    // pointer would go unnoticed.
    list->setMouseTracking(true);
    list->setProperty("hotTracking", true);
    ShowGridLines(list);
}

// A failed bind ends the program without the shut-down; the user is told which address and port.
void FailedBind(frmServer* main, const QString& ip, const QString& port, const QString& why)
{
    // The splash is topmost and would cover the message box; closing it also gives the normal
    // pointer back.
    if (SplashWanted())
        CloseSplash();
    if (main && main->Socket().State() != UdpSocket::SocketState::Closed)
        main->Socket().Close();
    RemoveTrayIcon();
    const QString text = FailedBindText(ip, port, why, QCoreApplication::applicationFilePath());
    std::fprintf(stderr, "talvesk: cannot bind UDP port %s on %s: %s\n", qPrintable(port), qPrintable(ip),
                 qPrintable(why));
    // The command's presence in the box text is the test here, so rewording it in FailedBindText
    // also affects this terminal line.
    if (text.contains(QLatin1String("setcap")))
        std::fprintf(stderr, "talvesk: sudo setcap cap_net_bind_service=+ep %s\n",
                     qPrintable(QCoreApplication::applicationFilePath()));
    // On the offscreen platform nobody could answer the box, and the program would wait on it.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        MsgBox::show(text, MsgBox::vbCritical);
}

} // namespace

QString FailedBindText(const QString& ip, const QString& port, const QString& why, const QString& program)
{
    // The three-argument arg fills all places in one pass, so a "%1" inside the reason is not
    // replaced.
    QString text = QStringLiteral("ﾎﾟｰﾄ %1 (%2) を開けませんでした。\r\n%3").arg(port, ip, why);
    bool ok = false;
    const uint number = Trim(port).toUInt(&ok);
    // Ports below 1024 need the capability on Linux: the one command that gives it.
    if (ok && number < 1024)
        text += QStringLiteral("\r\n\r\n1024 未満のﾎﾟｰﾄを開くには、次のｺﾏﾝﾄﾞでﾌﾟﾛｸﾞﾗﾑに権限を与えてから"
                               "起動し直してください:\r\n\r\nsudo setcap cap_net_bind_service=+ep %1")
                    .arg(program);
    return text;
}

StartUpResult StartUp(SingleInstance& instance)
{
    // One copy per program folder; a second one ends before it touches anything. When the lock cannot
    // be taken at all, nobody can be told apart, and the program runs.
    if (instance.acquire(ProgramFolder::path()) == SingleInstance::Result::Busy)
        return StartUpResult::OtherCopy;
    // The archivers are asked for their versions after the list fill; the one that is a program of its
    // own starts answering now, beside the window's building.
    ArchiverVersions::AskUnarjVersionAhead();

    MakeSendFolder();
    // The reset has to come before the load, or it would discard what was just read.
    ResetSharedState();
    LoadSettings();

    if (SplashWanted())
        ShowSplash();

    AddFileWidth = 120;
    RecvAddFileWidth = 120;

    BringUpMainWindow();
    // BringUpMainWindow yields, so the window may already be gone. OtherCopy then serves as the
    // quiet ending, since Main turns it into status 0.
    QPointer<frmServer> main = Existing<frmServer>();
    if (!main)
        return StartUpResult::OtherCopy;

    if (main->Socket().State() != UdpSocket::SocketState::Closed)
        main->Socket().Close();
    SettleOwnIdentity(SystemIdentity::ComputerName(), SystemIdentity::UserName(), main->Socket().LocalIP());
    main->ShowOwnIdentity();

    // A copy, taken once SettleOwnIdentity has run, so the bind and its failure text use the same
    // address and port.
    const UserEntry own = UserEntries[0];
    // A blank port skips the bind, and start-up goes on without one.
    if (!IsBlank(own.LocalPort)) {
        bool ok = false;
        const uint port = Trim(own.LocalPort).toUInt(&ok);
        // The range test comes before the cast: "70000" parses, but quint16 would wrap it to 4464
        // and open another port. "-1" already fails in toUInt.
        if (!ok || port > 65535 || !main->Socket().Bind(quint16(port), Trim(own.IPAddress))) {
            // The socket's error text is used only if Bind was really tried; otherwise the port
            // text itself was at fault.
            FailedBind(main, own.IPAddress, own.LocalPort,
                       ok && port <= 65535 ? main->Socket().ErrorText() : QStringLiteral("invalid port"));
            return StartUpResult::BindFailed;
        }
    }

    ApplyUserListStyles(main->findChild<QTreeView*>(QStringLiteral("LstView")));
    FillUserList(&main->Messages());
    if (main)
        SelectListItem(main, 1);

    ReadArchiverVersions();

    if (SplashWanted())
        CloseSplash();

    // Any value but "0", a blank one included, announces the login. By now the bind and the list
    // fill are done.
    if (Login != QLatin1String("0"))
        BroadcastLogin(true);
    // value(0) yields a default entry if the list is empty, where operator[] would not.
    UpdateUser(UserEntries.value(0).ComputerName, QString(), true);
    if (RefreshWanted() && main)
        main->SetRefreshTimerOn(true);
    return StartUpResult::Running;
}

} // namespace TalveskB

int Main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvesk"));
    // Closing the last window does not end the event loop; the program has to be ended explicitly.
    app.setQuitOnLastWindowClosed(false);
    DesktopLook::InstallJapaneseTranslations();
    DesktopLook::Install(Pictures::Image(QStringLiteral("NormalIcon")));
    InstallFontSubstitutions();
    DesktopServices::Install();
    SharedIconsStyle::Install();
    PacePainting(true);

    // A termination signal during start-up is held until start-up is done, then runs the exit command.
    bool starting = true;
    bool endRequested = false;
    // The handler holds references to locals of Main, which stay alive until exec() returns.
    OnTerminationSignal([&starting, &endRequested] {
        if (starting)
            endRequested = true;
        else
            EndFromSignal();
    });

    SingleInstance instance; // held until the process ends
    switch (TalveskB::StartUp(instance)) {
    case TalveskB::StartUpResult::Running:
        break;
    case TalveskB::StartUpResult::OtherCopy:
        return 0;
    case TalveskB::StartUpResult::BindFailed:
        return 1;
    }
    starting = false;
    // The next message's window is built while the program waits, as long as messages get windows.
    TalveskB::KeepReceiveWindowReady(true, [] {
        // Looked up on each call, since the window can be deleted while this function is still
        // registered.
        const QPointer<frmServer> main = TalveskB::Existing<frmServer>();
        return main && !main->ShutdownStarted() && TalveskB::ReceiveDialog != QLatin1String("0");
    });
    // Queued, so that it runs inside exec(); a quit issued before the loop starts has no effect.
    if (endRequested)
        QMetaObject::invokeMethod(&app, &EndFromSignal, Qt::QueuedConnection);
    return app.exec();
}
