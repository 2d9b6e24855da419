#pragma once
// Shell operations over a list of full paths.
#include <QString>
#include <QStringList>

class QWidget;

namespace TalveskB {

// One shell operation (1 move, 2 copy, 3 delete, 4 rename) over the sources (empty paths are passed over)
// into the destination, with no question asked (existing files are overwritten) and undo kept (deletions
// go to the trash). 0 when it was done, a number above 0 when it failed.
int FileOperation(QWidget* owner, int operation, const QStringList& sources, const QString& destination);

} // namespace TalveskB
