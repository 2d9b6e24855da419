#pragma once
// What other windows use of the attachment selection window.
class QWidget;

namespace TalveskB {

// Shows the selection window modally over the owner (the main window); its OK appends the picked files
// and folders to the main window's attachment list and sets DialogOk.
void ShowFileSelect(QWidget* owner);
// Closes the selection window when it is open, storing its placement unless it is minimized.
void UnloadFileSelect();

} // namespace TalveskB
