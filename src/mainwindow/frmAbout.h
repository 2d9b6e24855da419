#pragma once
// The version dialog: the program's name and version, the archiver versions found at start-up, two
// links, and a button that starts the system-information program. Also the Help menu's commands.
#include <QColor>
#include <QDialog>
#include <QString>

#include <array>

class QFrame;
class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    static inline const QString NameLine = QStringLiteral("たるべすく－【くるりんぱ】");
    static inline const QString VersionLine = QStringLiteral("for Windows95/98/NT4.0 Ver1.3.4");
    static inline const QString NotInstalled = QStringLiteral("Not Installed");
    static inline const QString NoSysInfoText = QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません");
    // The addresses behind the two links.
    static inline const QString MailAddress = QStringLiteral("talvesk@example.jp");
    static inline const QString WebAddress = QStringLiteral("http://www.example.jp/talvesk/");
    static inline const QColor LinkBlue = QColor(0, 0, 255);
    static inline const QColor LinkRed = QColor(255, 0, 0);
    // The largest registry value GetKeyValue reads, in bytes.
    static constexpr int ValueBufferBytes = 1024;

    // Creates the dialog over its owner and runs its load.
    explicit frmAbout(QWidget* owner = nullptr);

    // ---- Controls (a control array element is named with its index: lblVarsion0, Label41) ----
    QLabel* picIcon;
    QLabel *lblName, *lblVersion;
    std::array<QLabel*, 6> lblLibrary;
    std::array<QLabel*, 6> lblVarsion;
    // The link labels 1 (mail address) and 2 (web page).
    QLabel* Label4(int index) const;
    QFrame* linEtched;
    QPushButton *cmdSysInfo, *cmdOK;

    // ---- Events and procedures ----
    void Form_Load();
    // Unloads the dialog and clears its instance.
    void cmdOK_Click();
    void cmdSysInfo_Click() { StartSysInfo(); }
    // Starts the system-information program the registry names, else says it is unavailable.
    void StartSysInfo();
    // Reads the value SubKeyRef of the key KeyName under the root KeyRoot into KeyVal; false (KeyVal
    // empty) when the key or the value cannot be read.
    static bool GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                            QString& KeyVal);
    void Label4_MouseMove(int index);
    void Label4_DblClick(int index);
    void Form_MouseMove();

    // What a version row shows for a version text: the text, or "Not Installed" when it is blank.
    static QString VersionShown(const QString& versionText);
    // The text of registry data: cut at its first NUL; a text value as text, a DWORD as "&h" and the
    // hexadecimal digits of its bytes from the last to the first, any other type empty.
    static QString ValueText(quint32 type, const QByteArray& data);
    // What the desktop opens for a link text: a bare mail address becomes a mailto: address.
    static QString LinkTarget(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Esc and the window's close: the OK button is the cancel button too.
    void reject() override;

private:
    void setLinkColor(int index, const QColor& color);

    std::array<QLabel*, 2> m_links;
};

namespace TalveskB {

// The help command (Help menu, tray menu, toolbar): the program's help at its contents.
void ShowHelp();
// The version command: frmAbout, modally, over the main window.
void ShowAbout();

} // namespace TalveskB
