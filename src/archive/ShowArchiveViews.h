#pragma once
// What the rest of the program uses of the archive window.
#include <QString>

class QWidget;

namespace TalveskB {

// The dynamic property of a window with a list "LstView" that names the folder its rows lie in; a window
// without it lists the own drop folder.
inline constexpr char ListedFolderProperty[] = "ListedFolder";

// Shows the archive window, modally and one after the other, for the selected rows of the window's list
// "LstView" from the first: each row must name an entry of the window's folder (RowEntries; a link whose
// target lies in it), a regular file whose name is UTF-8 and ends with an archive extension, of a type
// whose archiver reported a version. The walk stops at the first selected row that is not; true when at
// least one archive window was shown.
bool ShowArchiveViews(QWidget* window);

// Closes an open archive window (shut-down), which stores its placement and clears what it put in Temp.
void UnloadArchiveView();

} // namespace TalveskB
