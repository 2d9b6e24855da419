#pragma once
// What other windows use of the received-files window.
namespace TalveskB {

// The received-files window's opening sequence, run by the received-files commands of the main window and
// of the received-message windows once they have passed their own tests: the window is shown (loaded
// first when it is not), pending events run, its list is filled from the own drop folder, which it keeps
// from here on, pending events run, and when it has rows its columns are sized to their contents
// (AutoSizeColumns, which lets events run) and pending events run once more.
void ShowReceivedFiles();

// Lists the received-files window's folder anew (the window is made when it does not exist yet, listing
// the own drop folder): folders first, then files, with dates and attribute letters; row 1 is selected.
// Does not yield.
void RefreshReceivedFiles();

// Closes the received-files window when it is open (shut-down), storing its placement unless minimized.
void UnloadPackFileView();

} // namespace TalveskB
