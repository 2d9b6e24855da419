/*
 * Keeps absence mode in the check mark of one tray menu item and mirrors it in the tray icon, so
 * that no second flag has to be kept in step. Menu triggers and the free functions at the end run
 * the same members of AbsenceMode. Switching and setting touch only the mark and the tray, while
 * editing the text runs a modal dialog.
 */
#include "mainwindow/AbsenceMode.h"

#include "core/NamedControls.h"
#include "core/TalveskB.h"
#include "mainwindow/PageHost.h"
#include "mainwindow/TrayIcon.h"
#include "mainwindow/frmNoStay.h"
#include "platform/WindowPlacement.h"

#include <QAction>
#include <QMenu>

namespace TalveskB {

AbsenceMode::AbsenceMode(PageHost* window, QMenu* menu)
    : QObject(window->Window()), mnuPopUpNotStay(NamedItem(menu, "mnuPopUpNotStay", QStringLiteral("不在通知ﾓｰﾄﾞ(&F)"))),
      mnuPopUpNotStaySet(NamedItem(menu, "mnuPopUpNotStaySet", QStringLiteral("不在通知文設定(&S)..."))),
      m_host(window), m_window(window->Window())
{
    mnuPopUpNotStay->setCheckable(true);
    // The item is checkable, so a trigger has toggled the mark already; Switch toggles it itself.
    connect(mnuPopUpNotStay, &QAction::triggered, this, [this](bool checked) {
        // A click on an unchecked item arrives with checked true; the mark goes back to false and
        // Switch then turns the mode on. setChecked does not emit triggered, so this does not call
        // itself.
        mnuPopUpNotStay->setChecked(!checked);
        Switch();
    });
    connect(mnuPopUpNotStaySet, &QAction::triggered, this, [this] { EditText(); });
}

bool AbsenceMode::On() const { return mnuPopUpNotStay->isChecked(); }

void AbsenceMode::Switch()
{
    if (mnuPopUpNotStay->isChecked()) {
        mnuPopUpNotStay->setChecked(false);
        SetTrayIcon(m_host, NIF_MESSAGE | NIF_ICON | NIF_TIP, NIM_MODIFY, QStringLiteral("NormalIcon"),
                    IdleTrayTip());
    } else {
        SetOn();
    }
}

void AbsenceMode::SetOn()
{
    mnuPopUpNotStay->setChecked(true);
    SetTrayIcon(m_host, NIF_MESSAGE | NIF_ICON | NIF_TIP, NIM_MODIFY, QStringLiteral("Fuzai"),
                AbsenceTrayTip);
}

void AbsenceMode::EditText()
{
    QPointer<QWidget> self = m_window;
    if (!self)
        return;
    // Copied because this object is a child of the window and may be destroyed with it while
    // exec() runs; m_host could not be read after that.
    PageHost* host = m_host;
    bool restored = false;
    if (WindowPlacement::GetState(self) == WindowPlacement::State::Minimized) {
        WindowPlacement::SetState(self, WindowPlacement::State::Normal);
        self->show();
        restored = true;
    }
    QPointer<frmNoStay> dialog = Instance<frmNoStay>();
    dialog->exec();
    // The dialog may be deleted by now, or the slot may no longer hold it; neither case needs the
    // clean-up.
    if (dialog && Existing<frmNoStay>() == dialog) {
        // Closed some other way than by its buttons.
        Release<frmNoStay>();
        dialog->deleteLater();
    }
    if (restored && self)
        host->Minimize();
}

void mnuPopUpNotStay_Click(PageHost* form)
{
    if (form)
        form->Absence().Switch();
}

void SetAbsenceMode(PageHost* form)
{
    if (form)
        form->Absence().SetOn();
}

void mnuPopUpNotStaySet_Click(PageHost* form)
{
    if (form)
        form->Absence().EditText();
}

} // namespace TalveskB
