#pragma once
// Shell operations over a source list: full paths, each ended by a NUL character.
#include <QString>

class QWidget;

namespace TalveskB {

// One shell operation (1 move, 2 copy, 3 delete, 4 rename) over a source list into the destination, with
// no question asked (existing files are overwritten) and undo kept (deletions go to the trash). 0 when it
// was done, a number above 0 when it failed.
int FileOperation(QWidget* owner, int operation, const QString& sourceList, const QString& destination);

} // namespace TalveskB
