#pragma once
// Absence mode: the check mark of the tray menu item mnuPopUpNotStay is the mode; mnuPopUpNotStaySet
// opens the absence text dialog frmNoStay.
class frmServer;

namespace TalveskB {

// Switches the mode and shows it in the tray ("Fuzai" on, "NormalIcon" with the idle tip off).
void mnuPopUpNotStay_Click(frmServer* form);
// Sets the mode on (it stays on when it is on already).
void SetAbsenceMode(frmServer* form);
// Shows frmNoStay modally; a minimized main window is shown meanwhile and minimized again afterwards.
void mnuPopUpNotStaySet_Click(frmServer* form);

// Connects both menu items of the main window.
void ConnectAbsenceMode(frmServer* form);

} // namespace TalveskB
