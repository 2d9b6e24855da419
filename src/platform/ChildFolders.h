#pragma once
// One folder inside another, reached through descriptors so that no link is followed: a link put in the
// place of the folder, or inside it, never leads the operations anywhere else.
#include <QString>
#include <QStringList>

namespace ChildFolders {

// The folder name inside parent when it is a real folder (not a link); name is a single path element.
bool IsChildFolder(const QString& parent, const QString& name);
// Creates parent/name (mode 0700) when missing; true when it is a real folder afterwards.
bool MakeChildFolder(const QString& parent, const QString& name);
// Full paths of the regular files and real folders (no links) directly in parent/name, sorted; none when
// it is no real folder.
QStringList EntriesInChildFolder(const QString& parent, const QString& name);
// Deletes every entry of parent/name that is not a folder (links themselves, never their targets),
// then removes parent/name when it is left empty. True when it no longer exists.
bool DiscardChildFolder(const QString& parent, const QString& name);

} // namespace ChildFolders
