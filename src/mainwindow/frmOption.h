#pragma once
// The options dialog: the switches and texts of the settings section Option and the own identity, on
// three pages. Load fills the controls from the settings values and user entry 0; OK takes them back
// into memory (the file gets them at the next save), re-arms the modem and refresh timers, rebuilds the
// user list and announces this station again; Cancel takes nothing.
#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TabStrip;
class frmServer;

class frmOption : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("ｵﾌﾟｼｮﾝ");
    static inline const QString LookupWaitText = QStringLiteral("IPｱﾄﾞﾚｽ取得中...");
    // Shown when the lock is switched on without any password.
    static inline const QString NoPasswordText = QStringLiteral("ﾊﾟｽﾜｰﾄﾞを入力して下さい");

    // Creates the dialog over its owner (the main window) and runs Load.
    explicit frmOption(QWidget* owner = nullptr);

    // ---- Controls (a control array element is named with its index: Frame30, optMode1) ----
    TabStrip* TabStrip1;
    std::array<QFrame*, 3> Frame3;
    QFrame* Line1;
    QPushButton *cmdCancel, *cmdEnd;
    // Page 1
    QGroupBox* Frame1;
    QLineEdit* TxtWavePath;
    QPushButton *Command8, *CmdWaveStart, *CmdWaveEnd;
    QLabel* lblWavePath;
    QCheckBox *chkLog, *chkMinimized;
    QGroupBox* fraMode;
    std::array<QRadioButton*, 2> optMode;
    QCheckBox *chkSendCheck, *chkMessageRecv, *chkReceiveDialog, *chkCommon;
    // Page 2
    QGroupBox* Frame2;
    QCheckBox* chkQuote;
    QLabel* lblQuote;
    QLineEdit* txtQuote;
    QGroupBox* Frame4;
    QCheckBox* chkPassword;
    QLabel* Label2;
    QLineEdit* txtPassword;
    QCheckBox *chkDohoNoCheck, *chkSplash;
    QGroupBox* Frame5;
    QCheckBox* chkModemCheck;
    QLabel *lblComPort, *lblCom;
    QComboBox* cmbComPort;
    QLabel *lblModemCheck, *lblSeconds;
    QLineEdit* txtModemCheck;
    QCheckBox *chkLogin, *chkReflesh;
    // Page 3
    QLabel *lblComputer, *lblUser, *lblIpAddress, *lblAddFolderName;
    QLineEdit *txtComputer, *txtUser, *txtIpAddress, *txtAddFolderName;
    QPushButton *cmdRemoteIP, *cmdAddFolderName;
    // Shown while the folder typed has no network form: peers cannot deliver into it.
    QLabel* lblNoNetworkForm;

    // ---- Events ----
    void Form_Load();
    void TabStrip1_Click();
    void chkModemCheck_Click();
    void chkPassword_Click();
    void Command8_Click();
    void CmdWaveStart_Click();
    void CmdWaveEnd_Click();
    void cmdRemoteIP_Click();
    void cmdAddFolderName_Click();
    void ShowNetworkFormWarning();
    void txtComputer_LostFocus();
    // OK: every value into the settings in memory, timers, user list and start notices.
    void cmdEnd_Click();
    // Cancel: nothing taken; the modem watch runs again when it is on.
    void cmdCancel_Click();

    // Esc and a close from the window manager count as Cancel.
    void reject() override;

    // Points where the dialog reaches other windows; tests replace them.
    struct Hooks {
        // The password prompt over the dialog; true when the right password was given.
        // Default: the received pane's prompt.
        std::function<bool(QWidget* parent)> askPassword;
    };
    static Hooks& hooks();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage1(QFrame* page);
    void buildPage2(QFrame* page);
    void buildPage3(QFrame* page);
    void BringFrameToFront(int index);
    // The checks OK makes before it takes anything: false when the dialog stays open.
    bool passwordChangeAllowed();
    void takeIdentity();
    void unload();

    bool m_okRunning = false;
};

namespace TalveskB {

// The options command (the main menu's and the tray menu's "ｵﾌﾟｼｮﾝ(&O)...", the toolbar's "Option"): the
// blinking and the modem watch pause around the modal dialog; afterwards the own identity labels show
// entry 0, and the blinking resumes when a message waits.
void ShowOptions();

} // namespace TalveskB
