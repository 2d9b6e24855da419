#pragma once
// The password prompt: the receive password typed into a masked box. The caller sets DialogOk before it
// shows the prompt modally; OK with the right password leaves it on, every other way out turns it off.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmPassword : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("ﾊﾟｽﾜｰﾄﾞ");
    static inline const QString WrongPasswordText = QStringLiteral("ﾊﾟｽﾜｰﾄﾞが違います");

    explicit frmPassword(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* txtPassword;
    QPushButton* cmdCancel;
    QPushButton* cmdOk;
    QLabel* Picture1;

    // OK: the typed text against the stored password; a wrong one is reported and the prompt stays open.
    void cmdOk_Click();
    // Cancel: DialogOk off and the prompt closes.
    void cmdCancel_Click();

    // Esc and the window's close count as Cancel.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
