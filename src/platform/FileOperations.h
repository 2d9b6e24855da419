#pragma once
// Copy, move, delete (to the trash or for good) and rename of lists of files and folders, on a thread of
// their own under a time limit. Texts given as network folders (//COMPUTER/share) are mapped to host
// paths here.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QObject;

namespace FileOperations {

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
    // The user stopped it from its progress window (code ErrCancelled, aborted): it ended between two files.
    bool stopped = false;
    // Some of sources[finished] was done (files of a folder copied or deleted) when the operation ended.
    bool partly = false;
};

// One operation over the sources (host paths or network folders):
// - copy / move: each source (file or folder, folders with their contents) into the destination folder
//   under its own name; the destination must exist and be a folder and may hold no ".." component;
//   a folder meets an existing folder of its name by merging into it;
// - delete: each source to the trash with FOF_ALLOWUNDO, else removed for good;
// - rename: the one source to the destination, a full path or a name in the source's folder.
// Existing files are overwritten; without FOF_NOCONFIRMATION the shell asks first (delete asks once for
// the whole list, overwriting once per file); Cancel ends the operation with ErrCancelled, aborted. The
// operation stops at its first failure. The folders involved are probed first (FolderProbe::ProbePath) and
// the work runs on a thread of its own while the calling thread waits without running the event loop; when
// the work makes no progress for StallTimeoutMs the operation gives up with ErrTimeout.
// Trees are walked by descriptor: a link met inside a folder (also one put there while the work runs) is
// copied, moved or removed as the link it is, never entered. Across file systems a move copies, then
// removes from the source exactly what it copied.
// The work reports its counts to a progress window (Progress::Open, owned by owner): once it shows, the
// waiting thread lets that window paint and take its Cancel (Progress::Window::poll), which stops the work
// before its next file with ErrCancelled, aborted and stopped.
Result FileOperation(int operation, const QStringList& sources, const QString& destination, int flags,
                     QObject* owner = nullptr);
// The same over host paths in the bytes they have on disk, so names that are no UTF-8 are reached too;
// questions show them as AnsiCodec::decodeFileName reads them.
Result FileOperationOnPaths(int operation, const QVector<QByteArray>& hostPaths, const QString& destination,
                            int flags, QObject* owner = nullptr);

// What a stopped operation (Result::stopped) did, for the message that tells the user: the sources done
// (names: the sources as given, in their order) and the one left partly done.
QString StoppedText(int operation, const QStringList& names, const Result& result);

constexpr int StallTimeoutMs = 5000;

enum class Question { Trash, DeleteForGood, Overwrite };
// The text the shell shows for a question about the given names (full paths).
QString QuestionText(Question question, const QStringList& names);
// Asks a question; true goes on, false cancels. The default shows a message box with OK and Cancel.
using AskHook = std::function<bool(Question question, const QStringList& names)>;
// An empty function restores the message box.
void SetAskHook(AskHook hook);

// For tests: called on the work thread before each entry of a walk, with its full path.
using EachFileHook = std::function<void(const QString& path)>;
void SetEachFileHook(EachFileHook hook);

// The trash folder of the user: $XDG_DATA_HOME/Trash (default ~/.local/share/Trash).
QString TrashFolder();

} // namespace FileOperations
