#pragma once
// The desktop shell's services: copy, move, delete (to the trash or for good) and rename of lists of
// files and folders; folder look-ups that cannot hang on a network mount that no longer answers; the
// desktop's applications for files and the launching of programs, always with an argument list; the
// folder pickers. Texts given as network folders (//COMPUTER/share) are mapped to host paths here.
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

#include "platform/DesktopApps.h"

class QWidget;

namespace Shell {

// ---- File operations ----
constexpr int FO_MOVE = 1;
constexpr int FO_COPY = 2;
constexpr int FO_DELETE = 3;
constexpr int FO_RENAME = 4;
// Every question answered with yes (overwriting included).
constexpr int FOF_NOCONFIRMATION = 0x10;
// Keep undo: deletions go to the trash.
constexpr int FOF_ALLOWUNDO = 0x40;

// Result codes; 0 is success.
enum Error : int {
    NoError = 0,
    ErrBadOperation = 1, // unknown operation, empty source list, several names to rename
    ErrSourceMissing = 2,
    ErrDestination = 3, // missing, not a folder, holds "..", or a rename onto an existing name
    ErrSameFile = 4,    // a copy or move onto itself or into its own folder tree
    ErrIo = 5,          // something could not be read, written or removed
    ErrTimeout = 6,     // a folder did not answer in time
    ErrCancelled = 7,   // the user cancelled a question
    ErrKindClash = 8,   // a move meets a folder where a file of the name is, or a file where a folder is
};

struct Result {
    int code = NoError;
    bool aborted = false; // the user cancelled some part of the operation
    // The sources done, in their order: the operation stops at its first failure, so sources[finished]
    // (when there is one) is the one that failed and the later ones were not touched.
    int finished = 0;
};

// One operation over the sources (host paths or network folders):
// - copy / move: each source (file or folder, folders with their contents) into the destination folder
//   under its own name; the destination must exist and be a folder and may hold no ".." component;
//   a folder meets an existing folder of its name by merging into it;
// - delete: each source to the trash with FOF_ALLOWUNDO, else removed for good;
// - rename: the one source to the destination, a full path or a name in the source's folder.
// Existing files are overwritten; without FOF_NOCONFIRMATION the shell asks first (delete asks once for
// the whole list, overwriting once per file); Cancel ends the operation with ErrCancelled, aborted. The
// operation stops at its first failure. The folders involved are probed first (ProbeTimeoutMs) and the
// work runs on a thread of its own while the calling thread waits without running the event loop; when
// the work makes no progress for StallTimeoutMs the operation gives up with ErrTimeout.
Result FileOperation(int operation, const QStringList& sources, const QString& destination, int flags);
// The same over host paths in the bytes they have on disk, so names that are no UTF-8 are reached too;
// questions show them as AnsiCodec::decodeFileName reads them.
Result FileOperationOnPaths(int operation, const QVector<QByteArray>& hostPaths, const QString& destination,
                            int flags);

constexpr int ProbeTimeoutMs = 3000;
constexpr int StallTimeoutMs = 5000;

enum class Question { Trash, DeleteForGood, Overwrite };
// The text the shell shows for a question about the given names (full paths).
QString QuestionText(Question question, const QStringList& names);
// Asks a question; true goes on, false cancels. The default shows a message box with OK and Cancel.
using AskHook = std::function<bool(Question question, const QStringList& names)>;
// An empty function restores the message box.
void SetAskHook(AskHook hook);

// The trash folder of the user: $XDG_DATA_HOME/Trash (default ~/.local/share/Trash).
QString TrashFolder();

// ---- Folder look-ups under a time limit ----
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
// True when the mode bits of an entry deny the current user writing it (owner, group or other bits,
// whichever apply to the user).
bool ModeDeniesWriting(const FolderEntry& entry);

// ---- The entries of the folder a list was made from ----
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

// ---- One folder inside another, no link followed ----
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

// ---- Applications ----
// The application for a file: the MIME type from the name and, when readContent, the content.
std::optional<DesktopApps::Entry> ApplicationForFile(const QString& hostPath, bool readContent);
// Whether the file's MIME type (found as above) is one of a program: executables and shared libraries,
// scripts, desktop entries, Java archives, AppImages and Windows programs. Such a file is opened in the
// text editor, never with an application that would run it.
bool IsProgramFile(const QString& hostPath, bool readContent);
// The desktop's default text editor (the application for text/plain).
std::optional<DesktopApps::Entry> TextEditor();
// The file manager (the application for inode/directory).
std::optional<DesktopApps::Entry> FileManager();
// The open command of an extension ("." included): the Exec line of the application for the type of
// that extension, "" when there is none.
QString OpenCommandForExtension(const QString& extension);

// Starts a program detached with an argument list, never through a shell; false when it cannot start.
bool Launch(const QString& program, const QStringList& arguments, const QString& workingFolder);
using Launcher =
    std::function<bool(const QString& program, const QStringList& arguments, const QString& workingFolder)>;
// Tests: replaces the starting of programs; an empty function restores it.
void SetLauncher(Launcher launcher);

// ---- Folder pickers ----
constexpr int BIF_RETURNONLYFSDIRS = 0x1;
constexpr int BIF_BROWSEFORCOMPUTER = 0x1000;
// A folder of the file system; "" when cancelled. Default: the desktop's folder dialog.
QString PickFolder(QWidget* owner, const QString& title);
// A network folder ("//COMPUTER/share/...") or, with BIF_BROWSEFORCOMPUTER, a computer name, from the
// mounted shares; "" when cancelled. Default: NetworkBrowseDialog.
QString PickNetwork(QWidget* owner, const QString& title, int flags);
using FolderPicker = std::function<QString(QWidget* owner, const QString& title)>;
using NetworkPicker = std::function<QString(QWidget* owner, const QString& title, int flags)>;
// Tests: replace the pickers; empty functions restore them.
void SetFolderPicker(FolderPicker picker);
void SetNetworkPicker(NetworkPicker picker);

} // namespace Shell
