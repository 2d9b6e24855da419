#pragma once
// Moving the selected rows of a list of received files into a folder the user picks, with the overwrite
// question for names already there.
#include "core/ShellFileOps.h"

#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace TalveskB {

inline const QString MoveFolderTitle = QStringLiteral("ﾌｫﾙﾀﾞを選択して下さい");

// Moves the entries of the selected rows of the list into a folder picked with BrowseForFolder (owner
// window), in one shell move. With booAddFolder the rows are names in folder, else full paths; every row
// must name an entry of folder (RowEntries), or the command only warns, naming the rows. Rows that cannot
// go to the picked folder are refused first, in one warning, and the rest go on: the target is their own
// folder, a folder would go into itself or below, or a file meets a folder of its name there or a folder
// a file. Any entry of the name in the target (hidden ones, links and folders too) is a clash and asks the
// overwrite question unless "全て上書き(&A)" was answered; a folder answered with overwrite merges into the
// one there. A failure of the move warns, naming the entry and the reason; what was moved before it stays
// moved. Returns the rows whose entries were moved, in row order: none when nothing was selected, the
// folder choice was cancelled, every clash was skipped or the list went away meanwhile.
QList<QTreeWidgetItem*> MoveSelectedFiles(QWidget* window, QTreeWidget* list, bool booAddFolder,
                                          const QString& folder = OwnDropFolder());

} // namespace TalveskB
