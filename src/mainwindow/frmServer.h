#pragma once
// The main window: user list, send / receive / log pages, the socket and the three timers. It lives in
// the tray: closing it minimizes it and minimizing hides it; only the exit command ends the program.
#include "core/WaitCursor.h"
#include "mainwindow/AbsenceMode.h"
#include "mainwindow/AttachPane.h"
#include "mainwindow/LogViewer.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/ReceivedPane.h"
#include "mainwindow/SendPage.h"
#include "mainwindow/ToolbarDispatch.h"
#include "mainwindow/TrayIcon.h"
#include "mainwindow/UserListEvents.h"
#include "messaging/MessengerWindow.h"
#include "platform/WindowPlacement.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class ImageList;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTextEdit;
class QToolBar;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TabStrip;
class Timer;
class UdpSocket;

namespace TalveskB {
class Messenger;
class UserRows;
}

class frmServer : public QMainWindow, public TalveskB::MessengerWindow {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("たるべすく");

    // Creates the window with its controls and runs its load steps.
    frmServer();
    ~frmServer() override;

    // ---- Fields ----
    bool MainActivated = false;
    WindowPlacement::State PrevWindowState = WindowPlacement::State::Normal;
    bool AddFileRightClick = false;
    bool AddFileBusy = false;

    // ---- Events and commands ----
    void Form_Load();
    void Form_Activate();
    // The layout; runs on every size or state change and when the attachment pane's width changed.
    void Form_Resize();
    void cmdEnd_Click();
    void mnuEnd_Click();
    void tabStrip_Click();
    // Splitter drag: the buttons held and the pointer's x in twips from the splitter's left edge.
    void picLine_MouseMove(Qt::MouseButtons buttons, double x);
    // Tray icon mouse message (512 move, 515 left double click, 516 right button down).
    void picTray_MouseMove(int x);
    void timBlink_Timer();
    void timModem_Timer();
    void mnuPopUpMotoSize_Click();
    void mnuPopUpSound_Click();
    void mnuPopUpNoBlink_Click();
    void mnuPopUpEnd_Click();

    // The refresh timer on or off.
    void SetRefreshTimerOn(bool on);
    // The modem watch from ModemCheck and ModemCheckTime: on, with that interval when the timer can take
    // it (else the one it had); off, and with clearIntervalWhenOff its interval 0 as well.
    void ArmModemTimer(bool clearIntervalWhenOff);
    void SetModemTimerOn(bool on);
    // The blink of the arrival notice: on at the caret blink rate, or off; whether it runs; stopped with
    // its interval 0.
    void SetBlinkTimerOn(bool on);
    bool BlinkTimerOn() const;
    void StopBlinkTimer();
    // The window's pictures (ImgList).
    const ImageList* Images() const { return ImgList; }
    // The toolbar button with that key enabled or not.
    void EnableToolbarButton(const QString& key, bool enabled);
    // True while the received pane's text is hidden (the lock); hiding it (with the copy commands off
    // and the toolbar's "Password" on) or showing it again; its text (CR LF line ends).
    bool ReceivedTextHidden() const;
    void ShowReceivedText(bool shown);
    QString ReceivedPaneText() const;
    // The tab with that number (1 for the first) selected; a click of the send page's buttons.
    void SelectTab(int tab);
    void ClickSend();
    void ClickSendClear();

    // Minimizes the window: into the tray when there is one.
    void Minimize();
    // Unloads the window: the shut-down runs, the window closes and the program ends.
    void Unload();
    // The shut-down steps; they run once, whichever way the program ends.
    void Shutdown();
    bool ShutdownStarted() const override { return m_shutdownStarted; }

    // Shows page 0..2 (the send, receive or log page) in front of the others.
    void BringFrameToFront(int index);
    // The positions of the attachment rows selected in lvwAddFile, top to bottom; the pane's popup menu
    // at the pointer.
    QList<int> SelectedAttachments() const;
    void ShowAttachmentMenu();
    // Adds an attachment at the end of the list, shown in lvwAddFile with its icon key (small and large
    // icon); "Closed" is a folder's.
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
    bool AttachCommandRunning() const override { return AddFileBusy; }
    // The log page and the absence mode.
    TalveskB::LogPage& Log() { return *m_log; }
    TalveskB::AbsenceMode& Absence() { return *m_absence; }
    // The messenger the window shows: its socket and the rows of its user list.
    TalveskB::Messenger& Messages() { return *m_messenger; }
    TalveskB::UserRows& Users();
    void SelectUserRow(int position) override;
    UdpSocket& Socket() { return *tcpServer; }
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
    QMenu* mnuPopUp;
    QAction *mnuPopUpMotoSize, *mnuPopUpSound, *mnuPopUpHelp, *mnuPopUpNoBlink, *mnuPopUpEnd;
    QMenu* mnuListPopUpMenu;
    QAction *mnuListPopUpMyComputer, *mnuListPopUpAdd, *mnuListPopUpUpdate, *mnuListPopUpDelete;
    QMenu* mnuPopUpTempMenu;
    QAction *mnuPopUpTempOpen, *mnuPopUpTempDelete;

    // ---- Controls (a control array element is named with its index: fraFrame0, Label21) ----
    QToolBar* tolBar;
    TabStrip* tabStrip;
    std::array<QFrame*, 3> fraFrame;
    QPushButton *cmdSend, *cmdSendClear, *cmdAddFile;
    QCheckBox* chkDoho;
    QWidget* picFrame;
    QPlainTextEdit* txtSendData;
    QTreeWidget* lvwAddFile;
    QWidget* picLine;
    QPushButton *cmdRecv, *cmdRecvClear;
    QPlainTextEdit* txtOutPut;
    TalveskB::LogPage* m_log;
    TalveskB::AbsenceMode* m_absence;
    QLabel* Label3;
    QTreeView* LstView;
    std::array<QLabel*, 2> Label2;
    QLabel *lblMyComputer, *lblMyIPAddress, *lblLocalPort;
    QPushButton* cmdEnd;
    QStatusBar* StatusBar1;
    TalveskB::Messenger* m_messenger;
    UdpSocket* tcpServer; // the messenger's
    Timer *timReflesh, *timModem, *timBlink;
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
    // The attachment pane as a view of the messenger's attachments.
    void showAttachments();
    std::optional<QString> m_nextAttachmentKey;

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
