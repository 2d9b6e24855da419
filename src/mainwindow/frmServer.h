#pragma once
// The main window: it composes the send, receive and log pages, the tray icon and the user list, shows the
// messenger and lays its controls out. It lives in the tray: closing it minimizes it and minimizing hides
// it; only the exit command ends the program.
#include "core/WaitCursor.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/PageHost.h"
#include "platform/WindowPlacement.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class ImageList;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolBar;
class QTreeView;
class QTreeWidgetItem;
class TabStrip;
class Timer;

class frmServer : public QMainWindow, public TalveskB::PageHost {
    Q_OBJECT
public:
    static inline const QString& Caption = TalveskB::MainWindowCaption;

    // Creates the window with its controls and runs its load steps.
    frmServer();
    ~frmServer() override;

    // ---- Fields ----
    bool MainActivated = false;
    WindowPlacement::State PrevWindowState = WindowPlacement::State::Normal;

    // ---- Events and commands ----
    void Form_Load();
    void Form_Activate();
    void Form_Resize() override;
    void cmdEnd_Click() override;
    void mnuEnd_Click() override;
    void tabStrip_Click();

    // The refresh timer on or off.
    void SetRefreshTimerOn(bool on);
    const ImageList* Images() const override { return ImgList; }
    void EnableToolbarButton(const QString& key, bool enabled) override;
    void SelectTab(int tab) override;

    void Minimize() override;
    // Unloads the window: the shut-down runs, the window closes and the program ends.
    void Unload();
    // The shut-down steps; they run once, whichever way the program ends.
    void Shutdown();
    bool ShutdownStarted() const override { return m_shutdownStarted; }

    void BringFrameToFront(int index) override;
    WindowPlacement::State PreviousState() const override { return PrevWindowState; }
    // Adds an attachment at the end of the list (the attachment pane's AddRow).
    QTreeWidgetItem* AddFileRow(const QString& path, const QString& iconKey);
    // The own-identity labels from entry 0: lblMyComputer "user(computer)", lblMyIPAddress the address,
    // lblLocalPort the port.
    void ShowOwnIdentity() override;

    // ---- What messaging uses of the window ----
    QObject* WindowObject() override { return this; }
    QWidget* Window() override { return this; }
    void SetWaitCursor(bool on) override;
    void BeginUse() override;
    void EndUse() override;
    QString SendText() const override;
    void SetSendText(const QString& text) override;
    QMetaObject::Connection WatchSendText(std::function<void()> changed) override;
    bool BroadcastTicked() const override;
    void SetBroadcastTicked(bool ticked) override;
    bool AttachCommandRunning() const override;
    // The pages.
    TalveskB::SendPage& Send() override { return *m_send; }
    TalveskB::AttachPane& Attach() override;
    TalveskB::ReceivedPane& Received() override { return *m_received; }
    TalveskB::LogPage& Log() override { return *m_log; }
    TalveskB::TrayIcon& Tray() override { return *m_tray; }
    TalveskB::AbsenceMode& Absence() override;
    TalveskB::Messenger& Messages() override { return *m_messenger; }
    TalveskB::UserRows& Users() override;
    void SelectUserRow(int position) override;
    UdpSocket& Socket() override { return *tcpServer; }
    bool OpenUserEntry(const TalveskB::UserEntryPreset* preset) override;
    bool AbsenceModeOn() const override;
    void AnnounceArrival() override;
    bool Minimized() const override;
    void ShowRestored() override;
    void SetReceived(const QString& text) override;
    void AppendReceived(const QString& text) override;
    void LockReceived() override;
    void ShowSendPage() override;
    void FocusSendText() override;
    void ApplyStoredFont() override;
    void ShowReceivePage() override;
    bool ShowInReceiveWindow(const QString& displayText, const QString& attachmentList, const QString& sender,
                             const std::function<void()>& afterShown) override;

    // Points where the window reaches other modules; tests replace them to watch or steer.
    struct Hooks {
        std::function<void(bool)> broadcastLogin; // default: TalveskB::BroadcastLogin
        std::function<bool()> saveSettings;       // default: TalveskB::SaveSettings
        std::function<void()> quit;               // default: QCoreApplication::quit
    };
    static Hooks& hooks();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- Menus (the three last are popup menus, hidden in the menu bar) ----
    QMenu* mnuFileMenu;
    QAction *mnuFileSend, *mnuFileRecvEdit, *mnuFileAllRecv, *mnuFileCopy, *mnuFileClear, *mnuFileSep1,
        *mnuFilePrint, *mnuFileSep2, *mnuUserAppend, *mnuUserUpdate, *mnuUserDelete, *mnuUserReflesh,
        *mnuSep1, *mnuEnd;
    QMenu* mnuOptionMenu;
    QAction *mnuSound, *mnuOptionFont;
    QMenu* mnuHelpMenu;
    QAction *mnuHelp, *mnuVersion;
    QMenu* mnuListPopUpMenu;
    QAction *mnuListPopUpMyComputer, *mnuListPopUpAdd, *mnuListPopUpUpdate, *mnuListPopUpDelete;

    // ---- Controls (a control array element is named with its index: fraFrame0, Label21) ----
    QToolBar* tolBar;
    TabStrip* tabStrip;
    std::array<QFrame*, 3> fraFrame;
    TalveskB::SendPage* m_send;
    TalveskB::ReceivedPane* m_received;
    TalveskB::LogPage* m_log;
    TalveskB::TrayIcon* m_tray;
    TalveskB::UserPane* m_users;
    QStatusBar* StatusBar1;
    TalveskB::Messenger* m_messenger;
    UdpSocket* tcpServer; // the messenger's
    Timer* timReflesh;
    QWidget* picTray;
    QObject* CommonDialog1;
    ImageList *ImgList, *imgToolBar, *ImgListDummy, *ImgListLargeDummy;
    QLabel *PicDummy, *picLargeDummy;

    void buildMenus();
    void buildToolbar();
    void buildControls();
    void restoreUnsentMessage();
    void layoutOnce();
    MainLayout::Input measure() const;
    void applyLayout(const MainLayout::Rects& rects, int first, int last);
    QWidget* layoutWidget(int control) const;
    bool isTopLevelControl(int control) const;
    int clientOffsetY() const;
    void unloadReceivedWindows();
    void discardQueueFolders();

    std::array<QWidget*, MainLayout::ControlCount> m_layoutWidgets{};
    bool m_inResize = false;
    bool m_resizeAgain = false;
    bool m_inActivate = false;
    bool m_shown = false;
    bool m_unloadRequested = false;
    bool m_shutdownStarted = false;
    int m_inUse = 0;
    std::optional<TalveskB::WaitCursor> m_waitCursor;
    bool m_deletePending = false;
};

// What a termination signal (SIGTERM, SIGHUP, SIGINT) does: the main window's exit command, or a plain
// quit when there is no main window.
void EndFromSignal();
