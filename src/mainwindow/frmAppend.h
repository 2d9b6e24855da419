#pragma once
// The user entry dialog: computer name, user name, IP address and drop folder of one user; the port
// follows from the address. Register writes the entry into the user entries (and into entry 0 for the
// own computer) and the five user sections of the settings file, and sets AppendOk. The dialog unloads
// itself on register and on back, so every use begins with a fresh form (Instance<frmAppend>()).
#include <QDialog>

namespace TalveskB {
struct UserEntryPreset;
}

class QLabel;
class QLineEdit;
class QPushButton;

class frmAppend : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("ﾕｰｻﾞｰ編集");
    static inline const QString LookupWaitText = QStringLiteral("IPｱﾄﾞﾚｽ取得中...");
    static constexpr int ComputerNameMaxLength = 15;

    // owner: the window the dialog is centred over; the main window when none is given.
    explicit frmAppend(QWidget* owner = nullptr);
    ~frmAppend() override;

    QLabel* Label1;
    QLineEdit* txtComputer;
    QPushButton* cmdRemoteName;
    QLabel* lblUser;
    QLineEdit* txtUser;
    QLabel* Label3;
    QLineEdit* txtIpAddress;
    QPushButton* cmdRemoteIP;
    QLabel* Label4;
    QLineEdit* txtAddFolderName;
    QPushButton* cmdAddFolderName;
    QPushButton* cmdAppend;
    QPushButton* cmdEnd;

    // The entry the update command opened the dialog for (the row's "No"); 0 when the entry is looked up
    // by its computer name.
    int UpdateIndex = 0;

    void cmdAppend_Click();
    void cmdEnd_Click();
    void cmdAddFolderName_Click();
    void cmdRemoteName_Click();
    void cmdRemoteIP_Click();

    // Unloads the dialog: it closes, ends its modal loop and clears its instance.
    void Unload();

public slots:
    // Esc does nothing: the dialog has no cancel button.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Steps 3 to 5 of the address look-up for a name.
    void lookUpAddress(const QString& name);
    int entryToWrite(const QString& computer) const;

    bool m_unloading = false;
};

namespace TalveskB {

// A fresh user entry dialog, empty or with the preset of the update command, shown modally (AppendOk
// off before it runs); false, and nothing shown, while one is open already.
bool ShowUserEntry(const UserEntryPreset* preset);

} // namespace TalveskB
