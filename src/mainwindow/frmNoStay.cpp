#include "mainwindow/frmNoStay.h"

#include "core/FormDesign.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/AbsenceMode.h"
#include "mainwindow/PageHost.h"
#include "platform/Twips.h"
#include "platform/WindowPlacement.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace TalveskB;

frmNoStay::frmNoStay(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmNoStay"));
    setWindowTitle(Caption);
    setModal(true);
    setSizeGripEnabled(false);

    txtNoStay = new QPlainTextEdit(this);
    txtNoStay->setObjectName(QStringLiteral("txtNoStay"));
    txtNoStay->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtNoStay->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNoStay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNoStay->setTabChangesFocus(true);
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    cmdNoStay = button("cmdNoStay", QStringLiteral("不在ﾓｰﾄﾞ(&F)"));
    cmdCancel = button("cmdCancel", QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    cmdOk = button("cmdOk", QStringLiteral("OK(&O)"));
    cmdOk->setDefault(true);

    design(txtNoStay, 120, 120, 4455, 1935);
    design(Line1, 120, 2175, 4455, 30);
    design(cmdNoStay, 120, 2325, 1215, 375);
    design(cmdCancel, 2220, 2325, 1095, 375);
    design(cmdOk, 3480, 2325, 1095, 375);
    setFixedSize(Twips::toPixelsX(4695), Twips::toPixelsY(2820));
    WindowPlacement::CentreOnScreen(this, parentWidget());

    connect(cmdOk, &QPushButton::clicked, this, &frmNoStay::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNoStay::cmdCancel_Click);
    connect(cmdNoStay, &QPushButton::clicked, this, &frmNoStay::cmdNoStay_Click);
    Form_Load();
}

void frmNoStay::Form_Load() { txtNoStay->setPlainText(ToWidgetText(NoStayText)); }

QString frmNoStay::NoStayTextTyped() const { return FromWidgetText(txtNoStay->toPlainText()); }

void frmNoStay::cmdOk_Click()
{
    NoStayText = NoStayTextTyped();
    Unload();
}

void frmNoStay::cmdCancel_Click() { Unload(); }

void frmNoStay::cmdNoStay_Click()
{
    NoStayText = NoStayTextTyped();
    SetAbsenceMode(MainPageHost());
    Unload();
}

// The flag lets the work run once, also when closing the dialog brings closeEvent back here. The
// result is Accepted for Cancel too, so it does not tell which button was used.
void frmNoStay::Unload()
{
    if (m_unloading)
        return;
    m_unloading = true;
    if (Existing<frmNoStay>() == this)
        Release<frmNoStay>();
    done(QDialog::Accepted);
    hide();
    // Deferred, because a button's slot or an event handler of this object is still running.
    deleteLater();
}

void frmNoStay::keyPressEvent(QKeyEvent* event)
{
    // No button is the cancel button.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would answer Esc with reject(), so the key is consumed before the base class
        // sees it.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmNoStay::closeEvent(QCloseEvent* event)
{
    // Closed by the desktop (there is no close button): as Cancel.
    event->accept();
    Unload();
}
