/*
 * Asks what to do when a moved file meets a name that already exists, and leaves the answer in a
 * state object shared with the move. Ask builds the dialog, fills in the path and runs it modally;
 * the buttons go through Answer, while closeEvent and a dialog destroyed early store Cancel. The
 * flag m_answered makes the first answer final, so a later close cannot overwrite it.
 */
#include "archive/frmFileOverWrite.h"

#include "archive/clsPrivate.h"
#include "core/FormDesign.h"
#include "core/TalveskB.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace TalveskB;

namespace TalveskB {

// One object for the whole program, made at first use. The answer outlives the dialog here, so the
// caller reads it after Ask returns.
clsPrivate& MoveState()
{
    static clsPrivate state;
    return state;
}

} // namespace TalveskB

std::function<void(frmFileOverWrite*)>& frmFileOverWrite::shownHook()
{
    static std::function<void(frmFileOverWrite*)> hook;
    return hook;
}

// With CustomizeWindowHint only the listed decorations are requested, so the title bar is asked
// for without a close button.
frmFileOverWrite::frmFileOverWrite(QWidget* owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmFileOverWrite"));
    setWindowTitle(Caption);
    setFont(MakeFont(WindowFontName, 9));
    setFixedSize(Twips::toPixelsX(5415), Twips::toPixelsY(1560));

    Label1 = new QLabel(Question, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(Twips::toPixelsX(120), Twips::toPixelsY(120));
    Label1->adjustSize();
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // A file name containing markup characters is shown literally and not taken for rich text.
    Label2->setTextFormat(Qt::PlainText);
    design(Label2, 120, 480, 4935, 255);

    // The etched separator: a line in the default line colour over a white one.
    for (int i = 0; i < 2; ++i) {
        Line1[i] = new QFrame(this);
        Line1[i]->setObjectName(QStringLiteral("Line1_%1").arg(i));
        Line1[i]->setAutoFillBackground(true);
        QPalette palette = Line1[i]->palette();
        palette.setColor(QPalette::Window, i == 0 ? palette.color(QPalette::Dark) : QColor(Qt::white));
        Line1[i]->setPalette(palette);
        Line1[i]->setGeometry(0, Twips::toPixelsY(i == 0 ? 960 : 980), Twips::toPixelsX(5400), 1);
    }

    // One row per button, in twips, with the MoveMode value it stores. The button field points at
    // the member to fill.
    struct Button {
        QPushButton** button;
        const char* name;
        const char* text;
        int left, width;
        short answer;
    };
    const Button buttons[] = {
        {&Command1, "Command1", "上書き(&O)", 120, 1095, clsPrivate::MoveOverwrite},
        {&Command2, "Command2", "全て上書き(&A)", 1320, 1335, clsPrivate::MoveOverwriteAll},
        {&Command3, "Command3", "ｽｷｯﾌﾟ(&S)", 2760, 1215, clsPrivate::MoveSkip},
        {&Command4, "Command4", "ｷｬﾝｾﾙ(&C)", 4080, 1215, clsPrivate::MoveCancel},
    };
    for (const Button& b : buttons) {
        *b.button = new QPushButton(QString::fromUtf8(b.text), this);
        (*b.button)->setObjectName(QLatin1String(b.name));
        design(*b.button, b.left, 1080, b.width, 375);
        // The answer is copied into the lambda, because the table is gone when the button is
        // clicked.
        connect(*b.button, &QPushButton::clicked, this, [this, answer = b.answer] { Answer(answer); });
    }
    Command3->setDefault(true);
}

void frmFileOverWrite::Form_Load()
{
    // A long path is shortened in its middle; the whole of it is the tool tip.
    Label2->setText(Label2->fontMetrics().elidedText(OverWriteFileName, Qt::ElideMiddle, Label2->width()));
    Label2->setToolTip(OverWriteFileName);
}

void frmFileOverWrite::Answer(short intMoveMode)
{
    // The first answer stands; a second click changes nothing.
    if (m_answered)
        return;
    m_answered = true;
    MoveState().SetMoveMode(intMoveMode);
    accept();
}

void frmFileOverWrite::Ask(QWidget* owner)
{
    // A QPointer, since the owner deletes its child dialog if it is destroyed during exec().
    QPointer<frmFileOverWrite> question = new frmFileOverWrite(owner);
    InstanceSlot<frmFileOverWrite> = question;
    question->Form_Load();
    question->exec();
    // Answered, or gone with its owner (which answers nothing: the move then looks at no further row).
    if (!question)
        MoveState().SetMoveMode(clsPrivate::MoveCancel);
    Release<frmFileOverWrite>();
    // Deleting a null pointer does nothing, so this also suits a dialog that has already gone.
    delete question.data();
}

void frmFileOverWrite::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events can come more than once; focus and hook belong to the first.
    if (m_shown)
        return;
    m_shown = true;
    Command3->setFocus(); // Enter skips
    if (shownHook())
        QTimer::singleShot(0, this, [this] {
            if (shownHook())
                shownHook()(this);
        });
}

void frmFileOverWrite::keyPressEvent(QKeyEvent* event)
{
    // No button answers Esc.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the key and returning keeps QDialog from rejecting the dialog, its usual
        // reaction to Esc.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmFileOverWrite::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager: as Cancel.
    if (!m_answered) {
        m_answered = true;
        MoveState().SetMoveMode(clsPrivate::MoveCancel);
    }
    QDialog::closeEvent(event);
}
