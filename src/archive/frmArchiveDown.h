#pragma once
// The extraction dialog: the members selected in the archive window go into a folder the user names,
// with the archive's folders or flat, and all of them or only those newer than (or missing from) the
// folder. Modal, opened by the archive window's extract command after the list file is written.
#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmArchiveDown : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("書庫ﾌｧｲﾙの解凍");
    static inline const QString FolderTitle = QStringLiteral("ﾌｫﾙﾀﾞを選択して下さい");

    // members: the full stored paths of the selected members.
    explicit frmArchiveDown(const QStringList& members, QWidget* owner = nullptr);

    QLabel *PicIcon, *Label1, *Label2;
    QLineEdit* TxtLhaDown;
    QPushButton* CmdFolderSearch;
    QGroupBox* Frame1;
    QCheckBox *ChkFolder, *ChkNewFile;
    QPushButton *CmdOk, *CmdCancel;

    // The folder button: the folder picker's answer, with a trailing separator, or an empty box.
    void CmdFolderSearch_Click();
    // OK: the destination, the switches and the command line, then the extraction; the dialog closes
    // whatever the outcome, after a warning naming what could not be extracted.
    void CmdOk_Click();
    void CmdCancel_Click();

    // The destination of a box text: the text with a trailing separator, the home folder when blank.
    static QString Destination(const QString& boxText);

    // Tests: runs once the dialog is shown, inside its modal loop.
    static std::function<void(frmArchiveDown*)>& shownHook();

    // While an extraction runs, closing asks it to stop instead.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QStringList m_members;
    bool m_shown = false;
    bool m_busy = false;
};
