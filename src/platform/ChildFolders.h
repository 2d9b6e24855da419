#pragma once
// One folder inside another, reached through descriptors so that no link is followed: a link put in the
// place of the folder, or inside it, never leads the operations anywhere else.
#include "platform/FolderProbe.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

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

// A name in a folder and the type the folder gives with it, the entry itself (a link is not followed);
// None when the file system gives no type.
struct FolderName {
    QByteArray name;
    FolderProbe::EntryType type = FolderProbe::EntryType::None;
};
// The names of a folder (host path or network folder), without "." and "..", read on a thread of its own
// while the caller works: no entry is looked at, so this is far quicker than FolderProbe's reading of
// the same folder. wait() gives them, waiting at most until FolderProbe::ProbeTimeoutMs after the start;
// nullopt when the folder cannot be read or does not answer.
class NameReading {
public:
    struct State;
    explicit NameReading(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::optional<QVector<FolderName>> wait();

private:
    std::shared_ptr<State> m_state;
};
NameReading StartReadingNames(const QString& path);

} // namespace ChildFolders
