#pragma once
// The absence text dialog: edits NoStayText, and its "不在ﾓｰﾄﾞ" button also switches absence mode on.
// Fixed border, no close, minimize or maximize button; OK is the default button and Esc does nothing.
#include <QDialog>

class QFrame;
class QPlainTextEdit;
class QPushButton;

class frmNoStay : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("不在通知文書設定");

    explicit frmNoStay(QWidget* parent = nullptr);

    QPlainTextEdit* txtNoStay;
    QFrame* Line1;
    QPushButton *cmdNoStay, *cmdCancel, *cmdOk;

    void Form_Load();
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdNoStay_Click();
    // The text box's text as the program keeps it (CR LF line ends).
    QString NoStayTextTyped() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Closes the dialog and clears its global instance.
    void Unload();
    bool m_unloading = false;
};
