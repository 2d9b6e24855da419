#pragma once
// The commands that keep the user directory in order from the main window: add, update and delete users,
// refresh the presence of all users and register a row as the own computer. Each command takes no
// arguments; it works on the main window's user list and the current selection (TheMessengerWindow()).
#include <QString>

#include <functional>

namespace TalveskB {

// Add: the user entry dialog comes up empty; after a register the list is rebuilt, the start notice goes
// out and the own row is marked present.
void UserAppend();
// Update: the dialog comes up preset from the first selected row (nothing happens without one).
void UserUpdate();
// Delete: every selected row after its confirmations; the settings file is then written and read back.
void UserDelete();
// Refresh: all rows absent, start notices out, own row present, queued attachments delivered. Skipped
// while another refresh or the send loop runs.
void UserReflesh();
// Register own: the first selected row becomes entry 0 and the socket is bound to its port.
void RegisterOwnComputer();

// True while a refresh runs.
bool RefreshRunning();
// True while the send loop runs (or a test's hook says so); a refresh that starts meanwhile is skipped.
bool SendRunning();
void SetSendRunningHook(std::function<bool()> hook);

} // namespace TalveskB
