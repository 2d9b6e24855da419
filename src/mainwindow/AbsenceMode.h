#pragma once
// Absence mode: the check mark of the tray menu item mnuPopUpNotStay is the mode; mnuPopUpNotStaySet
// opens the absence text dialog frmNoStay.
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace TalveskB {

class PageHost;

// The mode's two items of the main window's tray menu, and what they do.
class AbsenceMode : public QObject {
public:
    // Adds the items at the end of the menu.
    AbsenceMode(PageHost* window, QMenu* menu);

    QAction* const mnuPopUpNotStay;
    QAction* const mnuPopUpNotStaySet;

    bool On() const;
    // Switches the mode and shows it in the tray ("Fuzai" on, "NormalIcon" with the idle tip off).
    void Switch();
    // Sets the mode on (it stays on when it is on already).
    void SetOn();
    // Shows frmNoStay modally; a minimized main window is shown meanwhile and minimized again afterwards.
    void EditText();

private:
    PageHost* m_host;
    QPointer<QWidget> m_window;
};

// The commands above on the main window's absence mode; nothing without a window.
void mnuPopUpNotStay_Click(PageHost* form);
void SetAbsenceMode(PageHost* form);
void mnuPopUpNotStaySet_Click(PageHost* form);

} // namespace TalveskB
