#pragma once
// The main window's received pane and its password lock, and the program's font.
class QWidget;

namespace TalveskB {

// Hides the received text of the main window's pane (PasswordUsed on): the pane, the copy menu item and
// the toolbar's "Copy" are locked, the toolbar's "Password" enabled.
void LockReceivedPane();
// Shows the received pane's text again and reverses the lock's controls.
void ShowReceivedPane();
// True while the pane's text is hidden.
bool ReceivedPaneLocked();
// The password prompt and, when it succeeds, the unlock of the received pane.
void UnlockReceivedPane();
// The password prompt frmPassword alone: sets DialogOk, shows the prompt modally over parent and returns
// DialogOk afterwards, true when the right password was typed. The received-message windows unlock with it.
bool AskPassword(QWidget* parent);

// With showDialog, the font dialog's result is stored in FontName, FontSize and FontStyle; then the stored
// font is applied to the main window's send text and log view.
void ApplyFont(QWidget* form, bool showDialog);

} // namespace TalveskB
