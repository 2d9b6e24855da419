#pragma once
// Folder look-ups that cannot hang on a network mount that no longer answers: each runs on a thread of
// its own and is waited for at most ProbeTimeoutMs. Texts given as network folders (//COMPUTER/share)
// are mapped to host paths here.
#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

namespace FolderProbe {

constexpr int ProbeTimeoutMs = 3000;

struct Probe {
    bool answered = false; // false: the path did not answer within ProbeTimeoutMs
    bool exists = false;
    bool isFolder = false;
    bool readable = false; // a folder that can be opened for listing
    int error = 0;         // errno of what failed
};
// stat() of a host path (and, for a folder, whether it opens for listing) on a thread of its own,
// waited for at most ProbeTimeoutMs.
Probe ProbePath(const QString& hostPath);
// The same for a host path given as its bytes (a name that is no UTF-8 has no text that leads back).
Probe ProbePathBytes(const QByteArray& hostPathBytes);
// Tests: runs on the probe's thread before the path is looked at (block in it to play a dead mount);
// an empty function removes it.
void SetProbeHook(std::function<void(const QString& hostPath)> hook);

// What a directory entry is: the entry itself (a link is not followed) or what it leads to.
enum class EntryType { None, File, Folder, Link, Other };

struct FolderEntry {
    QString name;                           // the name bytes as the host decodes them
    QByteArray nameBytes;                   // the name as it is on disk
    bool isFolder = false;                  // a folder, or a link to one
    bool isFile = false;                    // a regular file, or a link to one
    EntryType ownType = EntryType::None;    // None: gone before it could be looked at
    EntryType targetType = EntryType::None; // None: a broken link, or what cannot be looked at
    qint64 ownModifiedMs = 0; // of the entry itself (a link's own time); zero when ownType is None
    // Of the target; zero when there is none.
    qint64 size = 0;
    qint64 modifiedMs = 0; // last modification, milliseconds since 1970 (UTC)
    quint32 mode = 0;      // st_mode bits
    quint32 owner = 0;
    quint32 group = 0;
    bool holdsFolder = false; // a folder that holds a folder (only when asked for)
};
// The entries of a folder (host path or network folder), without "." and "..", in one call on a thread
// of its own: nullopt when it cannot be read or does not answer within ProbeTimeoutMs (a time-out is a
// failure like any other). No entry is opened, so a pipe or a device never blocks it; with
// markFolders, each folder entry (links followed) is looked into for a folder of its own. failure gets
// a description of what went wrong.
std::optional<QVector<FolderEntry>> ReadFolder(const QString& path, bool markFolders = false,
                                               QString* failure = nullptr);
// ReadFolder in two halves, so the caller can work while the folder is read: the reading starts here,
// and wait() gives what ReadFolder would, waiting at most until ProbeTimeoutMs after the start.
class FolderReading {
public:
    struct State;
    explicit FolderReading(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::optional<QVector<FolderEntry>> wait(QString* failure = nullptr);

private:
    std::shared_ptr<State> m_state;
};
FolderReading StartReadingFolder(const QString& path, bool markFolders = false);
// ReadFolder of a host path given as its bytes (no network form).
std::optional<QVector<FolderEntry>> ReadFolderBytes(const QByteArray& hostPathBytes, bool markFolders = false,
                                                    QString* failure = nullptr);
FolderReading StartReadingFolderBytes(const QByteArray& hostPathBytes, bool markFolders = false);
// True when the mode bits of an entry deny the current user writing it (owner, group or other bits,
// whichever apply to the user).
bool ModeDeniesWriting(const FolderEntry& entry);

// The entries of the folder a list was made from.
// A row of a list named by its folder (as the row gives it: a full path's folder part, or the folder the
// list keeps for rows that are bare names) and its name bytes.
struct RowEntry {
    QString folder;
    QByteArray name;
};
// Where such a row stands against the folder the list keeps.
struct KeptEntry {
    bool answered = false; // the folders were looked at within ProbeTimeoutMs
    // A plain name (not empty, "." or "..", without "/" or NUL) whose folder, mapped and resolved
    // (realpath), is the kept folder, mapped and resolved. Only then are the fields below filled.
    bool inside = false;
    QByteArray path;                     // the entry itself, no link followed: resolved folder, "/", name
    EntryType ownType = EntryType::None; // what path is; None: nothing of that name any more
    QByteArray target;                   // the entry with every link resolved; empty when it leads nowhere
    bool targetInside = false;           // target is the kept folder or lies below it
};
// The one containment check of the commands that act on rows, for all rows at once (on a thread of its
// own, waited for at most ProbeTimeoutMs; the probe hook sees the kept folder's host path). A blank kept
// folder holds nothing.
QVector<KeptEntry> KeptEntries(const QString& keptFolder, const QVector<RowEntry>& rows);

// A folder and the types of some names in it, no link followed.
struct NamesProbe {
    bool answered = false;
    QByteArray resolved;      // the folder, mapped and resolved; empty when it cannot be resolved
    QVector<EntryType> types; // per name: None when nothing of that name is there
};
NamesProbe ProbeNames(const QString& folder, const QVector<QByteArray>& names);

} // namespace FolderProbe
