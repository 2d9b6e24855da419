#pragma once
// The overwrite question of a move: the path of the name that already lies in the target
// (OverWriteFileName) and four answers, which go into MoveState()'s MoveMode. Enter skips; Esc answers
// nothing; a close by the window manager cancels. Made for one question and gone with its answer.
#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

class frmFileOverWrite : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("警告");
    static inline const QString Question = QStringLiteral("指定ﾌｧｲﾙは既に存在します　処理を継続しますか");

    explicit frmFileOverWrite(QWidget* owner = nullptr);

    QLabel *Label1, *Label2;
    QFrame* Line1[2];
    QPushButton *Command1, *Command2, *Command3, *Command4;

    // Label2 takes OverWriteFileName.
    void Form_Load();
    // Stores the answer (a clsPrivate MoveMode value) and closes the question.
    void Answer(short intMoveMode);

    // Asks the question modally over the owner (centred on it); the answer is MoveState().MoveMode().
    static void Ask(QWidget* owner);

    // Tests: runs once the question is shown, inside its modal loop.
    static std::function<void(frmFileOverWrite*)>& shownHook();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_answered = false;
    bool m_shown = false;
};
