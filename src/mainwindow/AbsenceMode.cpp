/*
 * Switches absence mode, with the check mark of a tray menu item as its state, and changes the
 * tray icon and tip to match. A menu trigger is first undone by the connecting lambda, because the
 * handler decides by the mark as it stood before the click.
 */
#include "mainwindow/AbsenceMode.h"

#include "core/TalveskB.h"
#include "mainwindow/TrayIcon.h"
#include "mainwindow/frmNoStay.h"
#include "mainwindow/frmServer.h"
#include "platform/WindowPlacement.h"

#include <QAction>
#include <QPointer>

namespace TalveskB {

void mnuPopUpNotStay_Click(frmServer* form)
{
    if (!form)
        return;
    if (form->mnuPopUpNotStay->isChecked()) {
        form->mnuPopUpNotStay->setChecked(false);
        SetTrayIcon(form, NIF_MESSAGE | NIF_ICON | NIF_TIP, NIM_MODIFY, QStringLiteral("NormalIcon"),
                    IdleTrayTip());
    } else {
        SetAbsenceMode(form);
    }
}

void SetAbsenceMode(frmServer* form)
{
    if (!form)
        return;
    form->mnuPopUpNotStay->setChecked(true);
    SetTrayIcon(form, NIF_MESSAGE | NIF_ICON | NIF_TIP, NIM_MODIFY, QStringLiteral("Fuzai"), AbsenceTrayTip);
}

void mnuPopUpNotStaySet_Click(frmServer* form)
{
    if (!form)
        return;
    // exec runs an event loop in which the window can be destroyed; this pointer then reads null.
    QPointer<frmServer> self(form);
    bool restored = false;
    // Remembered in restored, so that a window which was not minimized before is not minimized
    // afterwards.
    if (WindowPlacement::GetState(form) == WindowPlacement::State::Minimized) {
        WindowPlacement::SetState(form, WindowPlacement::State::Normal);
        form->show();
        restored = true;
    }
    QPointer<frmNoStay> dialog = Instance<frmNoStay>();
    dialog->exec();
    // A dialog that is still registered has not been released yet, so it is released and deleted
    // here.
    if (dialog && Existing<frmNoStay>() == dialog) {
        // Closed some other way than by its buttons.
        Release<frmNoStay>();
        dialog->deleteLater();
    }
    if (restored && self)
        self->Minimize();
}

void ConnectAbsenceMode(frmServer* form)
{
    if (!form)
        return;
    // The item is checkable, so a trigger has toggled the mark already; the Click handler toggles it itself.
    QObject::connect(form->mnuPopUpNotStay, &QAction::triggered, form, [form](bool checked) {
        form->mnuPopUpNotStay->setChecked(!checked);
        mnuPopUpNotStay_Click(form);
    });
    QObject::connect(form->mnuPopUpNotStaySet, &QAction::triggered, form,
                     [form] { mnuPopUpNotStaySet_Click(form); });
}

} // namespace TalveskB
