#pragma once
// The main window's toolbar: one handler for every button, told apart by the button's key, and the
// refresh timer's tick.
#include <QString>


namespace TalveskB {

class PageHost;

// Runs the command of the toolbar button with this key; a key that matches none does nothing.
void tolBar_ButtonClick(PageHost* form, const QString& key);
// Each tick of timReflesh runs the refresh command.
void timReflesh_Timer();

} // namespace TalveskB
