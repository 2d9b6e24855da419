#pragma once
// File work handed to the desktop shell: copying, moving and deleting lists of files and folders, folder
// and computer browsing, and opening a file with the program the desktop associates with it.
#include "core/SourceList.h"
#include "platform/FolderProbe.h"
#include "platform/Programs.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace TalveskB {

// Item data of a row that names an entry of its list's folder by the bytes the name has on disk (a
// QByteArray), for rows whose text only reads the name. A row without it is named by its text.
constexpr int RowNameBytesRole = 0x0102;

// The own drop folder: AddFolderName of user entry 0, "" when there is none.
QString OwnDropFolder();

// The entries that rows of a list stand for, checked against the folder the list keeps (one
// FolderProbe::KeptEntries call): with addFolder the rows are names in that folder, else full paths.
QVector<FolderProbe::KeptEntry> RowEntries(const QList<QTreeWidgetItem*>& rows, bool addFolder,
                                           const QString& folder);
// The rows of a list that are selected, in row order.
QList<QTreeWidgetItem*> SelectedRows(const QTreeWidget* list);

// Whether a command on the rows is refused because a row names nothing of the folder (entries: what
// RowEntries gave for them); then a warning names those rows, or says that the folder does not answer.
bool RefuseRowsOutside(const QList<QTreeWidgetItem*>& rows, const QVector<FolderProbe::KeptEntry>& entries,
                       const QString& folder);
// The path that opening a row reaches, its links resolved, after the checks of RowEntries: "" and a warning
// naming the row when it names nothing in the folder, when it leads outside the folder, or when that path
// is no UTF-8 (no program could be handed it); "" without a word when its entry is gone.
QString OpenablePath(QTreeWidgetItem* row, bool addFolder, const QString& folder);
// The warning of a file operation that failed: what failed ("ﾌｧｲﾙを削除できませんでした"), the entry (its
// row text) and the reason for the Shell's result code.
void WarnOperationFailed(const QString& what, const QString& entry, int code);

// Shell folder numbers for BrowseForFolder.
constexpr int CSIDL_DESKTOP = 0;
constexpr int CSIDL_NETWORK = 18;

// FileOperation over a list of paths: core/SourceList.h. The same on the selected rows of a list (each row's
// text a full path, or a name in the folder when addFolder is set), with the caller's flags; the destination
// counts for move and copy only. Every row must name an entry of the folder (RowEntries): otherwise the
// command only warns, naming the rows. The entries themselves are worked on (a link as a link). The rows of
// the entries done are removed and, when any was, row 1 of the form's LstView is selected; a failure warns,
// naming the entry and the reason, and leaves the rows from that entry on; a cancelled question changes
// nothing; when the user stopped it from its progress window a message names the entries done.
// Nothing happens when no row is selected.
void FileOperationSelected(QWidget* form, QTreeWidget* list, int flags, int operation,
                           const QString& destination, bool addFolder,
                           const QString& folder = OwnDropFolder());

// The folder browse dialog: root CSIDL_NETWORK browses the network and returns a network folder
// ("//COMPUTER/share/...") or, with flags 0x1000, a computer name; any other root a folder of the file
// system. "" when cancelled.
QString BrowseForFolder(QWidget* owner, int root, const QString& title, int flags);

// The command line the desktop opens files of an extension (dot included) with; "" when there is none.
QString GetOpenCommand(const QString& extension);

// Opens a file with the program the desktop associates with it (a folder in the file manager), the
// file's path handed over as one argument. Program files (Programs::IsProgramFile) are never started and
// never handed to an application that would run them: they open in the desktop's text editor, as does a
// file without an association. When no program can be started a warning says so. Yields to pending
// events at the end.
void ShellOpenFile(const QString& path);

} // namespace TalveskB
