/*
 * Connects the platform layer's replaceable services to Qt's widgets. Install hands each service a
 * function, and realBox translates between the numeric message box styles and answers and
 * QMessageBox.
 */
#include "platform/DesktopServices.h"

#include "platform/BusyPointer.h"
#include "platform/MsgBox.h"
#include "platform/Progress.h"
#include "platform/ProgressWindow.h"
#include "platform/Sound.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>

namespace DesktopServices {

namespace {

using namespace MsgBox;

QMessageBox::Icon iconFor(int style)
{
    // The icon is one value within the masked bits, not separate flags, so it is compared whole.
    // realBox reads the buttons from the lowest three bits of the same number.
    switch (style & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Blocks in exec() until the user answers. Button sets other than Retry/Cancel and OK/Cancel show
// OK alone.
int realBox(const QString& prompt, int style, const QString& title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    // Prompts can contain file names; without this Qt could take one that looks like markup for
    // rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt);
    box.setIcon(iconFor(style));
    const int buttons = style & 0x7;
    if (buttons == vbRetryCancel) {
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Retry);
        box.setEscapeButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == box.button(QMessageBox::Retry) ? vbRetry : vbCancel;
    }
    const bool withCancel = buttons == vbOKCancel;
    box.setStandardButtons(withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    // Escape or closing the window counts as Cancel, or as OK when that is the only button.
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::Ok);
    box.exec();
    if (!withCancel)
        return vbOK;
    return box.clickedButton() == box.button(QMessageBox::Ok) ? vbOK : vbCancel;
}

} // namespace

void Install()
{
    MsgBox::setBox(realBox);
    Sound::SetSystemBeep([] { QApplication::beep(); });
    // Qt stacks override cursors, so each call with true needs its own call with false before the
    // normal pointer returns.
    BusyPointer::SetPointer([](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
    Progress::SetMaker(ProgressWindow::Make);
}

} // namespace DesktopServices
