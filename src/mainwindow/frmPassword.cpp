#include "mainwindow/frmPassword.h"

#include "core/FormDesign.h"
#include "core/Pictures.h"
#include "core/Settings.h"
#include "core/TalveskB.h"
#include "platform/WindowPlacement.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using TalveskB::design;

frmPassword::frmPassword(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(Caption);
    setFont(MakeFont(WindowFontName, 9));
    setFixedSize(Twips::toPixelsX(3600), Twips::toPixelsY(1080));

    Label1 = new QLabel(QStringLiteral("ﾊﾟｽﾜｰﾄﾞ(&P)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->adjustSize();
    Label1->move(Twips::toPixelsX(480), Twips::toPixelsY(150));

    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    TalveskB::MaskWithAsterisks(txtPassword);
    design(txtPassword, 1440, 120, 1095, 270);
    // A label wider than the design's pushes the box to its right.
    txtPassword->move(std::max(txtPassword->x(), Label1->geometry().right() + 1 + Twips::toPixelsX(60)),
                      txtPassword->y());
    txtPassword->installEventFilter(this);
    Label1->setBuddy(txtPassword);

    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    design(cmdCancel, 480, 600, 1095, 375);

    cmdOk = new QPushButton(QStringLiteral("OK(&O)"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    design(cmdOk, 1800, 600, 1215, 375);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(Pictures::ToolbarImage(QStringLiteral("Password")).pixmap(32, 32));
    Picture1->setGeometry(Twips::toPixelsX(3000), 0, 32, 32);

    setTabOrder(txtPassword, cmdOk);
    setTabOrder(cmdOk, cmdCancel);
    txtPassword->setFocus();

    connect(cmdOk, &QPushButton::clicked, this, &frmPassword::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPassword::cmdCancel_Click);
}

void frmPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen of the window that asked.
    WindowPlacement::CentreOnScreen(this, parentWidget());
}

bool frmPassword::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtPassword && event->type() == QEvent::FocusIn) {
        // After the box's own handling, which may place the caret.
        QMetaObject::invokeMethod(txtPassword, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void frmPassword::cmdOk_Click()
{
    if (!TalveskB::PasswordMatches(txtPassword->text())) {
        // The prompt may be destroyed while the message is up; after that no member may be
        // touched.
        QPointer<frmPassword> self(this);
        MsgBox::show(WrongPasswordText, MsgBox::vbOKOnly + MsgBox::vbExclamation);
        if (!self)
            return;
        txtPassword->setFocus();
        txtPassword->selectAll();
        return;
    }
    // Set before accept, because accept ends the modal run and the caller then reads the flag.
    TalveskB::DialogOk = true;
    txtPassword->clear();
    accept();
}

void frmPassword::cmdCancel_Click() { reject(); }

// QDialog leads Esc and a close of the window here as well, so clearing the flag in this one place
// covers them.
void frmPassword::reject()
{
    TalveskB::DialogOk = false;
    txtPassword->clear();
    QDialog::reject();
}
