#pragma once
// The user commands wired to the main window: the File menu's user items, the list popup menu, and the
// user list's double click (update), Delete key (delete) and right button (popup menu). The toolbar and
// the refresh timer call the commands directly.
class frmServer;

namespace TalveskB {

class UserListEvents;

// Called once by the main window.
void ConnectUserCommands(frmServer* form);

} // namespace TalveskB
