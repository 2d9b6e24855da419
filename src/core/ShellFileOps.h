#pragma once
// File work handed to the desktop shell: copying, moving and deleting lists of files and folders, folder
// and computer browsing, and opening a file with the program the desktop associates with it.
#include <QString>

class QTreeWidget;
class QWidget;

namespace TalveskB {

// Shell folder numbers for BrowseForFolder.
constexpr int CSIDL_DESKTOP = 0;
constexpr int CSIDL_NETWORK = 18;

// One shell operation (1 move, 2 copy, 3 delete, 4 rename) over a source list of full paths, each ended
// by a NUL character, into the destination, with no question asked (existing files are overwritten) and
// undo kept (deletions go to the trash). 0 when it was done, a number above 0 when it failed.
int FileOperation(QWidget* owner, int operation, const QString& sourceList, const QString& destination);

// The same on the selected rows of a list (each row's text a full path, or a name in the own drop folder
// when addFolder is set), with the caller's flags; the destination counts for move and copy only. When
// the operation succeeds and nothing of it was cancelled, the rows it worked on are removed and row 1 of
// the form's LstView is selected; otherwise the list stays as it was. Nothing happens when no row is
// selected or, with addFolder, when there is no own drop folder.
void FileOperationSelected(QWidget* form, QTreeWidget* list, int flags, int operation,
                           const QString& destination, bool addFolder);

// The folder browse dialog: root CSIDL_NETWORK browses the network and returns a network folder
// ("//COMPUTER/share/...") or, with flags 0x1000, a computer name; any other root a folder of the file
// system. "" when cancelled.
QString BrowseForFolder(QWidget* owner, int root, const QString& title, int flags);

// The command line the desktop opens files of an extension (dot included) with; "" when there is none.
QString GetOpenCommand(const QString& extension);

// Opens a file with the program the desktop associates with it (a folder in the file manager), the
// file's path handed over as one argument. Program files are not started: they open like any other
// file. Without an association the desktop's text editor opens the file. When no program can be started
// a warning says so. Yields to pending events at the end.
void ShellOpenFile(const QString& path);

} // namespace TalveskB
