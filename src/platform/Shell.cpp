/*
 * Carries out copy, move, delete and rename on the host file system, looks into folders under a
 * time limit, and finds, starts or picks applications and folders. A file operation turns its
 * sources into absolute byte paths, probes the folders it needs, fills a Job and hands it to a
 * Worker on a detached thread. The calling thread meanwhile waits in runJob, answers overwrite
 * questions and gives up when progress stands still. ProbePath, the folder readings, KeptEntries
 * and ProbeNames go through BoundedCall instead and hand back plain values. Function-local slots
 * hold hooks that replace questions, launches and pickers or run before a look-up; an empty slot
 * means the built-in behaviour.
 */
#include "platform/Shell.h"

#include "platform/Dialogs.h"

#include "platform/AnsiCodec.h"
#include "platform/BoundedCall.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/NetworkBrowseDialog.h"
#include "platform/NetworkPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Shell {

namespace {

// ---------------------------------------------------------------- hooks

AskHook& askSlot()
{
    // Created on first use, so a setter may run before anything else here has been touched. The
    // slot is handed out by reference because SetAskHook assigns through it.
    static AskHook hook;
    return hook;
}

// Holds a function the bounded look-ups run just before they touch the file system; callers copy
// it into their work rather than keep the reference.
std::function<void(const QString&)>& probeSlot()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// True only for a clear yes: the hook's answer when one is set, else the OK button. Closing or
// cancelling the message box counts as no.
bool ask(Question question, const QStringList& names)
{
    if (const AskHook& hook = askSlot())
        return hook(question, names);
    // The button set and the icon are separate parts of one style number, so they are added. Both
    // deletion questions get the exclamation icon, an overwrite the question mark.
    const int style =
        MsgBox::vbOKCancel + (question == Question::Overwrite ? MsgBox::vbQuestion : MsgBox::vbExclamation);
    return MsgBox::show(QuestionText(question, names), style) == MsgBox::vbOK;
}

// ---------------------------------------------------------------- paths

std::string bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The inverse of bytes() for names that decode cleanly; file work stays with the bytes, and this
// form is for questions and for calls that take a QString.
QString text(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Adds a separator unless the folder already ends in one: "/" and "a" give "/a", "/a" and "b" give
// "/a/b". An empty folder gives "/b", so callers pass a real folder.
std::string joinPath(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + '/' + name;
}

// The last element of a path without trailing separators ("" for "/").
std::string baseName(std::string path)
{
    // The size check keeps a lone "/" from being stripped to nothing.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name == "/" ? std::string() : name;
}

// The folder part by text alone, with no look at the disk: "/a/b/" gives "/a", "/a" gives "/", and
// a bare "a" gives "." for the current folder.
std::string parentOf(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Compares whole path elements, so "a/../b" is caught while a name such as "a..b" passes.
bool hasDotDot(const QString& path) { return path.split(u'/').contains(QStringLiteral("..")); }

// A source as a host path: mapped, made absolute, trailing separators removed.
QString hostSource(const QString& source)
{
    QString path = NetworkPath::ToHostPath(source);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    // absoluteFilePath works on the text and resolves no links, so a source that is a link still
    // names the link itself and can be moved or deleted as one.
    return QFileInfo(path).absoluteFilePath();
}

// Guards the calls that join a name to a parent folder: with a separator, "." or ".." the result
// could lie elsewhere, and a NUL would cut the name short in the C calls.
bool isSingleName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(QChar(0));
}

// ---------------------------------------------------------------- the work thread

struct Job {
    // The fields from here to trashInfoDate are filled before the work thread starts and only read
    // afterwards, so they need no lock.
    int operation = 0;
    int flags = 0;
    std::vector<std::string> sources;
    std::string destination; // folder for copy and move, new path for rename
    std::string trashFolder;
    std::string trashInfoDate;

    // Raised by tick() for each step or block of data; the waiting thread compares it with the
    // last value it saw to tell slow work from stalled work.
    std::atomic<unsigned long long> progress{0};
    std::atomic<int> finished{0}; // sources done, in order
    // Set by the waiting thread when it gives up. The worker notices at its next tick() or while
    // waiting for an answer, not in the middle of a system call.
    std::atomic<bool> cancelled{false};

    // Guards done, code, aborted, asking, askName and answer. The one condition variable serves
    // both directions: questions and completion to the caller, answers and cancellation to the
    // worker.
    std::mutex m;
    std::condition_variable cv;
    // Set in the same locked section as code and aborted, so a caller that sees it true may read
    // both.
    bool done = false;
    int code = NoError;
    bool aborted = false;
    bool asking = false;
    std::string askName;
    int answer = -1; // -1 none yet, 0 cancel, 1 go on
};

// Performs one Job on the work thread. The steps return NoError or an error code, which travels up
// through the recursion and ends the operation at the first failure; what earlier steps completed
// is not rolled back as a whole.
class Worker {
public:
    // Keeps just a reference, so the Job must outlive the worker; the thread started in runJob
    // holds a shared pointer for that.
    explicit Worker(Job& job) : m_job(job) {}

    void run()
    {
        int code = NoError;
        // A missing source fails the operation before anything is done.
        for (const std::string& source : m_job.sources) {
            // lstat looks at the entry itself, so a link whose target is gone still counts as an
            // existing source.
            struct stat st;
            if (::lstat(source.c_str(), &st) != 0) {
                code = ErrSourceMissing;
                break;
            }
        }
        for (const std::string& source : m_job.sources) {
            if (code != NoError)
                break;
            code = runOne(source);
            // Counts whole sources only. With three sources of which the second fails, finished
            // stays at 1 and the third is never begun.
            if (code == NoError)
                ++m_job.finished;
        }
        // The results are published together under the lock, then the waiting thread is woken.
        // Nothing in the Job is written by the worker after this.
        std::lock_guard lock(m_job.m);
        m_job.code = code;
        m_job.aborted = m_aborted;
        m_job.done = true;
        m_job.cv.notify_all();
    }

private:
    int runOne(const std::string& source)
    {
        switch (m_job.operation) {
        case FO_COPY:
            // The check runs before anything is created; copying a folder into itself would
            // otherwise keep finding its own fresh copies.
            if (int code = checkNotInside(source, true))
                return code;
            // The source's last element becomes the name in the destination folder: "/a/b" copied
            // to "/dst" gives "/dst/b". The final true makes a source that is a link be copied as
            // what it leads to.
            return copyTree(source, joinPath(m_job.destination, baseName(source)), true);
        case FO_MOVE:
            if (int code = checkNotInside(source, false))
                return code;
            return moveTree(source, joinPath(m_job.destination, baseName(source)));
        case FO_DELETE: {
            // Looked at again because an earlier source of the same job may have removed this one,
            // for example when a folder and a file in it are both listed.
            struct stat st;
            if (::lstat(source.c_str(), &st) != 0)
                return ErrSourceMissing;
            return (m_job.flags & FOF_ALLOWUNDO) ? trash(source) : removeTree(source);
        }
        case FO_RENAME:
            return rename(source);
        default:
            return ErrBadOperation;
        }
    }

    // Counts progress for the waiting thread; false once the operation was given up.
    bool tick()
    {
        // Relaxed order is enough, since the number is only compared with an earlier value and no
        // other data is published through it.
        m_job.progress.fetch_add(1, std::memory_order_relaxed);
        return !m_job.cancelled.load();
    }

    // Asks the waiting thread before replacing a file; false cancels the operation.
    bool mayOverwrite(const std::string& target)
    {
        // The flag answers every overwrite question with yes, without involving the waiting
        // thread.
        if (m_job.flags & FOF_NOCONFIRMATION)
            return true;
        // The question is a handshake. The worker stores the name, clears the old answer and
        // raises asking; runJob sees that, asks the user without holding the lock, stores 0 or 1
        // and wakes the worker. Clearing the answer first matters, because a yes left from an
        // earlier file would otherwise end the wait at once.
        std::unique_lock lock(m_job.m);
        m_job.askName = target;
        m_job.answer = -1;
        m_job.asking = true;
        m_job.cv.notify_all();
        // Waiting releases the mutex, which lets runJob take the question. Cancellation is part of
        // the condition so the worker does not wait for an answer nobody will give.
        m_job.cv.wait(lock, [&] { return m_job.answer >= 0 || m_job.cancelled.load(); });
        m_job.asking = false;
        if (m_job.answer == 1 && !m_job.cancelled.load())
            return true;
        // Remembered apart from the error code, so the result can tell that the user stopped the
        // operation.
        m_aborted = true;
        return false;
    }

    // A folder is never copied or moved into itself or a folder below it. A move takes the source itself
    // (a link is moved as a link); a copy takes what the source leads to.
    int checkNotInside(const std::string& source, bool followLink)
    {
        // For a copy the whole source path is resolved. For a move only the parent is, and the
        // last element is put back unresolved, so a link is compared by its own place and not by
        // its target's.
        char* src = nullptr;
        if (followLink) {
            src = ::realpath(source.c_str(), nullptr);
        } else if (char* parent = ::realpath(parentOf(source).c_str(), nullptr)) {
            src = ::strdup(joinPath(parent, baseName(source)).c_str());
            std::free(parent);
        }
        // A destination that cannot be resolved is not judged here; the code stays NoError and the
        // work itself then meets the problem.
        char* dst = ::realpath(m_job.destination.c_str(), nullptr);
        int code = NoError;
        if (!src)
            code = ErrSourceMissing;
        else if (dst) {
            const std::string s(src), d(dst);
            // The character after the prefix must be a separator. With source "/a/b", the
            // destination "/a/b/c" is refused because position 4 holds "/", while "/a/bc" holds
            // "c" there and is allowed.
            if (d == s || (d.size() > s.size() && d.compare(0, s.size(), s) == 0 && d[s.size()] == '/'))
                code = ErrSameFile;
        }
        // realpath and strdup return malloc memory, so it goes back through free; a null pointer
        // is allowed there.
        std::free(src);
        std::free(dst);
        return code;
    }

    // Device and inode together identify a file, whatever path or hard link led to it.
    static bool sameFile(const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

    // Copies by kind. Only the top-level source is followed through a link; copyFolder passes
    // false for the entries below, so links inside a tree stay links and a link pointing back up
    // cannot make the recursion endless.
    int copyTree(const std::string& source, const std::string& target, bool followLink)
    {
        if (!tick())
            return ErrTimeout;
        struct stat st;
        // Following and not following also differ in the error: a top source that cannot be
        // reached is reported as missing, an entry that vanished during the walk as an I/O
        // failure.
        if ((followLink ? ::stat(source.c_str(), &st) : ::lstat(source.c_str(), &st)) != 0)
            return followLink ? ErrSourceMissing : ErrIo;
        if (S_ISDIR(st.st_mode))
            return copyFolder(source, st, target);
        if (S_ISREG(st.st_mode))
            return copyFile(source, st, target, false);
        if (S_ISLNK(st.st_mode))
            return copyLink(source, target, false);
        return ErrIo; // devices, pipes and sockets are not copied
    }

    // Merges into an existing folder or creates a new one, then copies the entries one by one. On
    // a failure the entries already copied stay; moveOne does its own clean-up.
    int copyFolder(const std::string& source, const struct stat& st, const std::string& target)
    {
        struct stat ts;
        // lstat makes a link in the target's place count as a link even if it leads to a folder,
        // so the copy is not written through it.
        if (::lstat(target.c_str(), &ts) == 0) {
            if (!S_ISDIR(ts.st_mode))
                return ErrIo;
            if (sameFile(st, ts))
                return ErrSameFile;
        } else if (::mkdir(target.c_str(), (st.st_mode & 0777) | S_IRWXU) != 0) {
            // This branch is reached when mkdir fails. The mode asked for always includes the
            // owner's rwx bits, since a copy of a read-only folder (0555 becomes 0755 before the
            // umask) must still take its entries.
            return ErrIo;
        }
        // The names are gathered and the folder closed again before the descent, so deep trees do
        // not hold one open folder per level.
        std::vector<std::string> names;
        if (!listNames(source, names))
            return ErrIo;
        for (const std::string& name : names)
            if (int code = copyTree(joinPath(source, name), joinPath(target, name), false))
                return code;
        return NoError;
    }

    // asked: replacing the target was already agreed to.
    int copyFile(const std::string& source, const struct stat& st, const std::string& target, bool asked)
    {
        struct stat ts;
        if (::lstat(target.c_str(), &ts) == 0) {
            if (S_ISDIR(ts.st_mode))
                return ErrIo;
            // The target is followed here: a link that leads back to the source counts as the same
            // file, and is refused rather than replaced by a copy.
            struct stat followed;
            if (::stat(target.c_str(), &followed) == 0 && sameFile(st, followed))
                return ErrSameFile;
            // Asked before the source is opened, so a refusal leaves nothing to close or remove.
            if (!asked && !mayOverwrite(target))
                return ErrCancelled;
        }
        // O_NONBLOCK keeps the open from hanging if a pipe has taken the file's place since it was
        // looked at; O_NOCTTY does the like for terminals. The fstat below then checks what was
        // really opened.
        const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (in < 0)
            return ErrIo;
        struct stat opened;
        if (::fstat(in, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(in);
            return ErrIo;
        }
        // Written beside the target and renamed over it, so a failed copy never leaves a half file.
        std::string temp = joinPath(parentOf(target), ".tlv-XXXXXX");
        // mkostemp replaces the X characters in temp itself, so temp afterwards holds the real
        // name used for rename and unlink. Being in the target's folder keeps the rename within
        // one directory.
        const int out = ::mkostemp(temp.data(), O_CLOEXEC);
        if (out < 0) {
            ::close(in);
            return ErrIo;
        }
        int code = copyData(in, out);
        // mkostemp creates the file for its owner alone, so the source's permission bits are put
        // on here. The mask 0777 leaves out the set-user, set-group and sticky bits.
        if (code == NoError && ::fchmod(out, opened.st_mode & 0777) != 0)
            code = ErrIo;
        if (code == NoError) {
            // Access time first, then modification time, the order futimens expects. It is done
            // after the last write, which would set the modification time anew.
            const struct timespec times[2] = {opened.st_atim, opened.st_mtim};
            ::futimens(out, times); // keeping the time is a courtesy, not a condition
        }
        // Some file systems report a failed write only on close, so its result decides too. An
        // earlier error is kept rather than overwritten.
        if (::close(out) != 0 && code == NoError)
            code = ErrIo;
        ::close(in);
        // The rename puts the finished file in place in one step. If the target is a link, the
        // link is replaced and the file it leads to stays as it was.
        if (code == NoError && ::rename(temp.c_str(), target.c_str()) != 0)
            code = ErrIo;
        if (code != NoError)
            ::unlink(temp.c_str());
        return code;
    }

    // Copies until read returns 0, with a tick before each read. A long file thus keeps the stall
    // timer fresh: 1 MiB read in full 64 KiB blocks gives 16 ticks, and one more for the read that
    // finds the end.
    int copyData(int in, int out)
    {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            if (!tick())
                return ErrTimeout;
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            // A signal interrupted the call before it moved any data, so it is simply repeated;
            // write below is treated the same way.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return ErrIo;
            if (n == 0)
                return NoError;
            // write may take fewer bytes than offered, so the rest is offered again from where it
            // stopped: of 65536 bytes with 40000 taken, the next call gets 25536.
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return ErrIo;
                done += w;
            }
        }
    }

    // The link is made beside the target and renamed over it, so the target is replaced only by a whole link.
    int copyLink(const std::string& source, const std::string& target, bool asked)
    {
        // readlink adds no terminating zero, so the length it returns is what bounds the text
        // below.
        std::vector<char> link(4096);
        const ssize_t n = ::readlink(source.c_str(), link.data(), link.size() - 1);
        if (n < 0)
            return ErrIo;
        struct stat ts;
        if (::lstat(target.c_str(), &ts) == 0) {
            if (S_ISDIR(ts.st_mode))
                return ErrIo;
            if (!asked && !mayOverwrite(target))
                return ErrCancelled;
        }
        // The link's text is taken over unchanged, so a relative link is resolved from its new
        // place afterwards.
        const std::string contents(link.data(), size_t(n));
        // symlink refuses an existing name, so a taken temporary name leads to the next attempt.
        // With process 812 and progress 7 the names run ".tlv-link-812-7-0", ".tlv-link-812-7-1"
        // and so on; other errors end the loop at once.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string temp = joinPath(
                parentOf(target), ".tlv-link-" + std::to_string(::getpid()) + '-' +
                                      std::to_string(m_job.progress.load()) + '-' + std::to_string(attempt));
            if (::symlink(contents.c_str(), temp.c_str()) != 0) {
                if (errno == EEXIST)
                    continue;
                return ErrIo;
            }
            if (::rename(temp.c_str(), target.c_str()) != 0) {
                ::unlink(temp.c_str());
                return ErrIo;
            }
            return NoError;
        }
        return ErrIo;
    }

    // Moves one entry, merging folder into folder. Where the target is new, the whole tree goes to
    // moveOne in one piece; otherwise each name is moved by itself and may raise its own question.
    int moveTree(const std::string& source, const std::string& target)
    {
        if (!tick())
            return ErrTimeout;
        struct stat st, ts;
        if (::lstat(source.c_str(), &st) != 0)
            return ErrSourceMissing;
        if (::lstat(target.c_str(), &ts) == 0) {
            // Also catches two hard links to one file: rename() does nothing and reports success
            // for those, which would leave the source in place after a move that seemed to work.
            if (sameFile(st, ts))
                return ErrSameFile;
            const bool sourceFolder = S_ISDIR(st.st_mode), targetFolder = S_ISDIR(ts.st_mode);
            if (sourceFolder && targetFolder) {
                std::vector<std::string> names;
                if (!listNames(source, names))
                    return ErrIo;
                for (const std::string& name : names)
                    if (int code = moveTree(joinPath(source, name), joinPath(target, name)))
                        return code;
                // By now each entry has been moved out, so the source folder should be empty;
                // rmdir fails if something new appeared in it meanwhile, and that is reported
                // instead of deleted.
                return ::rmdir(source.c_str()) == 0 ? NoError : ErrIo;
            }
            // A folder never replaces a file, nor a file a folder, and the user is not asked about
            // it.
            if (sourceFolder || targetFolder)
                return ErrKindClash;
            if (!mayOverwrite(target))
                return ErrCancelled;
        }
        return moveOne(source, target);
    }

    // rename(), or across file systems a copy and the removal of the source. A file or link takes the
    // target's place only once it is copied whole; a folder (whose target is new: moveTree merges into an
    // existing one) that cannot be copied whole leaves no part of the copy behind. The source goes last.
    int moveOne(const std::string& source, const std::string& target)
    {
        // The usual case: within one file system the entry only changes its name, at no cost for
        // its size. EXDEV is the one error that leads on to copying.
        if (::rename(source.c_str(), target.c_str()) == 0)
            return NoError;
        if (errno != EXDEV)
            return ErrIo;
        struct stat st;
        if (::lstat(source.c_str(), &st) != 0)
            return ErrSourceMissing;
        // Stays as it is for devices, pipes and sockets, which can be renamed but are not copied
        // across file systems.
        int code = ErrIo;
        if (S_ISDIR(st.st_mode)) {
            struct stat ts;
            if (::lstat(target.c_str(), &ts) == 0)
                return ErrKindClash;
            code = copyFolder(source, st, target);
            if (code != NoError) {
                removeTree(target);
                return code;
            }
        } else if (S_ISREG(st.st_mode)) {
            // The true says the replacement was already agreed to in moveTree, or that trash()
            // found the name unused, so no second question comes up.
            code = copyFile(source, st, target, true);
        } else if (S_ISLNK(st.st_mode)) {
            code = copyLink(source, target, true);
        }
        if (code != NoError)
            return code;
        // Reached only after a complete copy; any earlier failure returns with the source
        // untouched.
        return removeTree(source);
    }

    // Deletes depth first, since rmdir takes only an empty folder. lstat makes a link be unlinked
    // as such, so nothing behind it is touched. The first failure stops the removal, with the
    // earlier deletions done.
    int removeTree(const std::string& path)
    {
        if (!tick())
            return ErrTimeout;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return ErrIo;
        if (!S_ISDIR(st.st_mode))
            return ::unlink(path.c_str()) == 0 ? NoError : ErrIo;
        std::vector<std::string> names;
        if (!listNames(path, names))
            return ErrIo;
        for (const std::string& name : names)
            if (int code = removeTree(joinPath(path, name)))
                return code;
        return ::rmdir(path.c_str()) == 0 ? NoError : ErrIo;
    }

    // Into the freedesktop.org trash: files/<name> with info/<name>.trashinfo,
    // the info file made first and exclusively so two deletions never take the same name.
    int trash(const std::string& source)
    {
        const std::string files = joinPath(m_job.trashFolder, "files");
        const std::string info = joinPath(m_job.trashFolder, "info");
        // An existing folder is fine, hence EEXIST is let through. The trash folder comes first
        // because the other two are created in it; its own parent was made by runOperation.
        for (const std::string& dir : {m_job.trashFolder, files, info})
            if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
                return ErrIo;
        // The original path is stored percent-encoded, with "/" left readable, so a line break or
        // other odd byte in a name cannot break the lines of the info file.
        const std::string base = baseName(source);
        const QByteArray contents =
            "[Trash Info]\nPath=" + QByteArray::fromStdString(source).toPercentEncoding("/") +
            "\nDeletionDate=" + QByteArray::fromStdString(m_job.trashInfoDate) + "\n";
        // Looks for a free name: "a.txt" is tried first, then "a.txt.2", "a.txt.3" and so on up to
        // 9999.
        for (int n = 1; n < 10000; ++n) {
            const std::string name = n == 1 ? base : base + '.' + std::to_string(n);
            const std::string infoPath = joinPath(info, name + ".trashinfo");
            // O_EXCL makes creating the info file the reservation of the name; if another deletion
            // has it already, the call fails with EEXIST and the next number is tried.
            const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return ErrIo;
            }
            const std::string trashed = joinPath(files, name);
            struct stat st;
            // An item may lie in files without an info file. The reservation is then given up and
            // the next number tried, so that item is not overwritten or merged into.
            if (::lstat(trashed.c_str(), &st) == 0) {
                ::close(fd);
                ::unlink(infoPath.c_str());
                continue;
            }
            // A short write counts as failure, because an info file cut off in the middle would
            // not tell where the item came from.
            const bool written =
                ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
            if (::close(fd) != 0 || !written) {
                ::unlink(infoPath.c_str());
                return ErrIo;
            }
            // The info file is complete before the item moves. moveOne copies when the trash lies
            // on another file system than the source.
            const int code = moveOne(source, trashed);
            if (code != NoError)
                ::unlink(infoPath.c_str());
            return code;
        }
        return ErrIo;
    }

    // Gives the source its new path and never replaces anything: lstat makes even a link with a
    // missing target count as an occupied destination.
    int rename(const std::string& source)
    {
        struct stat st;
        if (::lstat(source.c_str(), &st) != 0)
            return ErrSourceMissing;
        if (::lstat(m_job.destination.c_str(), &st) == 0)
            return ErrDestination;
        return ::rename(source.c_str(), m_job.destination.c_str()) == 0 ? NoError : ErrIo;
    }

    // Collects the entry names without "." and "..", in whatever order the file system gives them.
    // Names are added to the vector and false means the folder could not be opened.
    static bool listNames(const std::string& folder, std::vector<std::string>& names)
    {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return false;
        while (const dirent* e = ::readdir(dir)) {
            const std::string name(e->d_name);
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        return true;
    }

    // Shared with the thread waiting in runJob; see the Job fields for what needs the lock.
    Job& m_job;
    bool m_aborted = false;
};

// Runs the job on its own thread; the calling thread answers its questions and gives it up when it
// stalls. No event runs here except inside a question's message box.
Result runJob(std::shared_ptr<Job> job)
{
    // Detached because a thread stuck in a system call cannot be joined in bounded time. The
    // lambda's own shared pointer keeps the Job alive if this function returns first.
    std::thread([job] { Worker(*job).run(); }).detach();
    using SteadyClock = std::chrono::steady_clock;
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(StallTimeoutMs);
    unsigned long long seen = job->progress.load();

    std::unique_lock lock(job->m);
    for (;;) {
        // The worker notifies for a question or for the end, not for progress, so the wait also
        // ends every 50 ms to let the stall check below look at the counter.
        job->cv.wait_for(lock, std::chrono::milliseconds(50),
                         [&] { return job->done || (job->asking && job->answer < 0); });
        if (job->done)
            return {job->code, job->aborted, job->finished.load()};
        // The answer is tested as well as asking: once it is stored, the worker may not yet have
        // lowered asking, and the same question must not be put twice.
        if (job->asking && job->answer < 0) {
            const QString name = text(job->askName);
            // The lock is released while the user thinks. The name was copied before that, so the
            // message box reads nothing from the shared Job.
            lock.unlock();
            const bool yes = ask(Question::Overwrite, {name});
            lock.lock();
            job->answer = yes ? 1 : 0;
            job->cv.notify_all();
            // The time spent on the question does not count as a stall, so the period starts anew.
            deadline = SteadyClock::now() + std::chrono::milliseconds(StallTimeoutMs);
            continue;
        }
        const unsigned long long now = job->progress.load();
        if (now != seen) {
            seen = now;
            deadline = SteadyClock::now() + std::chrono::milliseconds(StallTimeoutMs);
        } else if (SteadyClock::now() >= deadline) {
            // Cancelled is set before the wake-up so that a worker waiting for an answer sees it.
            // The thread itself is not waited for: a system call it is stuck in may still complete
            // after this return.
            job->cancelled = true;
            job->cv.notify_all();
            return {ErrTimeout, false, job->finished.load()};
        }
    }
}

// ---------------------------------------------------------------- launching and pickers

Launcher& launcherSlot()
{
    // Empty until SetLauncher fills it; Launch then starts real processes.
    static Launcher launcher;
    return launcher;
}

FolderPicker& folderPickerSlot()
{
    static FolderPicker picker;
    return picker;
}

NetworkPicker& networkPickerSlot()
{
    static NetworkPicker picker;
    return picker;
}

} // namespace

// ---------------------------------------------------------------- file operations

namespace {

// The operation over host paths (absolute, without trailing separators); shown: the same paths as the
// questions name them.
Result runOperation(int operation, const std::vector<std::string>& sources, const QStringList& shown,
                    const QString& destination, int flags)
{
    // At least one source is needed, and a rename takes exactly one, since all sources would share
    // the single new path.
    if (sources.empty() || (operation == FO_RENAME && sources.size() != 1))
        return {ErrBadOperation, false};
    auto job = std::make_shared<Job>();
    job->operation = operation;
    job->flags = flags;
    job->sources = sources;

    if (operation == FO_COPY || operation == FO_MOVE) {
        const QString dest = NetworkPath::ToHostPath(destination);
        // ".." is refused by its text, before the path is mapped onto the disk by any call.
        if (dest.isEmpty() || hasDotDot(dest))
            return {ErrDestination, false};
        // The probe runs under its own time limit, so a dead mount is reported before a work
        // thread is started on it.
        const Probe probe = ProbePath(dest);
        if (!probe.answered)
            return {ErrTimeout, false};
        if (!probe.isFolder)
            return {ErrDestination, false};
        job->destination = bytes(dest);
    } else {
        // A set, so sources from one folder cause one probe instead of one each. Only whether the
        // folder answers matters here; a missing source is left for the worker to report.
        std::set<std::string> folders;
        for (const std::string& source : sources)
            folders.insert(parentOf(source));
        for (const std::string& folder : folders)
            if (!ProbePath(text(folder)).answered)
                return {ErrTimeout, false};
        if (operation == FO_RENAME) {
            // A full path, or a name in the source's folder.
            const QString dest = NetworkPath::ToHostPath(destination);
            if (dest.isEmpty() || dest.endsWith(u'/') || hasDotDot(dest) || dest == QLatin1String("."))
                return {ErrDestination, false};
            // A new name without a separator stays in the source's folder: source "/a/b" and name
            // "c" give "/a/c". With a separator the destination is used as given.
            job->destination =
                dest.contains(u'/') ? bytes(dest) : joinPath(parentOf(sources.front()), bytes(dest));
        } else {
            // One question covers all sources and is asked on the calling thread before the job
            // exists as a thread. A refusal is marked as aborted by the user.
            if (!(flags & FOF_NOCONFIRMATION) &&
                !ask((flags & FOF_ALLOWUNDO) ? Question::Trash : Question::DeleteForGood, shown))
                return {ErrCancelled, true};
            const QString trash = TrashFolder();
            QDir().mkpath(QFileInfo(trash).path()); // the trash itself is made with mode 0700
            job->trashFolder = bytes(trash);
            job->trashInfoDate = Clock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
        }
    }
    return runJob(job);
}

} // namespace

// The range test relies on the operation numbers lying between FO_MOVE and FO_RENAME. One unusable
// source refuses the whole call before anything is changed, while empty strings are skipped; if
// nothing is left, runOperation reports a bad operation.
Result FileOperation(int operation, const QStringList& sources, const QString& destination, int flags)
{
    if (operation < FO_MOVE || operation > FO_RENAME)
        return {ErrBadOperation, false};
    std::vector<std::string> hostSources;
    QStringList shown;
    for (const QString& source : sources) {
        if (source.isEmpty())
            continue;
        const QString host = hostSource(source);
        // The root folder has no last element and is refused here, so it can never be deleted,
        // moved or copied.
        if (baseName(bytes(host)).empty())
            return {ErrBadOperation, false};
        shown.append(host);
        hostSources.push_back(bytes(host));
    }
    return runOperation(operation, hostSources, shown, destination, flags);
}

// The same operations for paths held as bytes. The bytes reach the system calls without a trip
// through QString, so names that do not decode cleanly still find their files.
Result FileOperationOnPaths(int operation, const QVector<QByteArray>& hostPaths, const QString& destination,
                            int flags)
{
    if (operation < FO_MOVE || operation > FO_RENAME)
        return {ErrBadOperation, false};
    std::vector<std::string> hostSources;
    QStringList shown;
    for (const QByteArray& path : hostPaths) {
        if (path.isEmpty())
            continue;
        std::string host = path.toStdString();
        while (host.size() > 1 && host.back() == '/')
            host.pop_back();
        // host is not empty here: empty paths were skipped and the loop above stops at one
        // character, so front() may be read.
        if (host.front() != '/')
            host = joinPath(bytes(QDir::currentPath()), host);
        // An embedded NUL would end the path early in the C calls and make them act on a
        // different, shorter path.
        if (baseName(host).empty() || host.find('\0') != std::string::npos)
            return {ErrBadOperation, false};
        // The decoded form is for the question shown to the user; the bytes in hostSources are
        // what the job works on. Both lists keep the same order.
        shown.append(AnsiCodec::decodeFileName(QByteArray::fromStdString(host)));
        hostSources.push_back(host);
    }
    return runOperation(operation, hostSources, shown, destination, flags);
}

QString QuestionText(Question question, const QStringList& names)
{
    // The name is filled in only for a single item; with several, the deletion questions give the
    // count instead.
    const QString one = names.size() == 1 ? QFileInfo(names.front()).fileName() : QString();
    switch (question) {
    case Question::Trash:
        return names.size() == 1
                   ? QStringLiteral("\"%1\" をごみ箱に移動しますか?").arg(one)
                   : QStringLiteral("これらの %1 個の項目をごみ箱に移動しますか?").arg(names.size());
    case Question::DeleteForGood:
        return names.size() == 1
                   ? QStringLiteral("\"%1\" を完全に削除しますか?").arg(one)
                   : QStringLiteral("これらの %1 個の項目を完全に削除しますか?").arg(names.size());
    case Question::Overwrite:
        // runJob asks about one file at a time, so there is no form with a count.
        return QStringLiteral("\"%1\" は既にあります。\r\n置き換えますか?").arg(one);
    }
    return {};
}

void SetAskHook(AskHook hook) { askSlot() = std::move(hook); }

// Follows the freedesktop.org base directories: "/data" in XDG_DATA_HOME gives "/data/Trash". A
// relative value is ignored, as an unset one is, and the folder under the home directory is used.
// Nothing is created here.
QString TrashFolder()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return QFile::decodeName(xdg) + QStringLiteral("/Trash");
    return QDir::homePath() + QStringLiteral("/.local/share/Trash");
}

// ---------------------------------------------------------------- folder look-ups

Probe ProbePath(const QString& hostPath)
{
    // The hook and both forms of the path are captured by value below, so the work holds no
    // reference to this call's variables.
    const std::function<void(const QString&)> hook = probeSlot();
    const std::string path = bytes(hostPath);
    std::optional<Probe> probe = BoundedCall::Run<Probe>(
        [hook, hostPath, path] {
            if (hook)
                hook(hostPath);
            Probe p;
            // Set before the look, so answered means that the file system replied in time, even if
            // the reply was that the path is missing. error then tells why.
            p.answered = true;
            struct stat st;
            if (::stat(path.c_str(), &st) != 0) {
                p.error = errno;
                return p;
            }
            p.exists = true;
            p.isFolder = S_ISDIR(st.st_mode);
            if (!p.isFolder) {
                p.error = ENOTDIR;
                return p;
            }
            // Opening the folder is the test for readability: the system applies its own rules to
            // it, beyond what the mode bits would tell.
            const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
            p.readable = fd >= 0;
            if (fd >= 0)
                ::close(fd);
            else
                p.error = errno;
            return p;
        },
        ProbeTimeoutMs);
    // No result within the time limit gives a default Probe, whose answered flag the callers test
    // first.
    return probe.value_or(Probe{});
}

void SetProbeHook(std::function<void(const QString& hostPath)> hook) { probeSlot() = std::move(hook); }

namespace {

// Link can come out only for a mode read without following links; a mode read through a link gives
// the kind of its target.
EntryType typeOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryType::Folder;
    if (S_ISREG(mode))
        return EntryType::File;
    if (S_ISLNK(mode))
        return EntryType::Link;
    return EntryType::Other;
}

// Whether the folder name inside the open folder fd (a link followed) holds a folder. Only folders are
// opened (O_DIRECTORY fails on anything else before it is opened).
bool holdsFolder(int fd, const char* name)
{
    const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (sub < 0)
        return false;
    // From here the stream owns the descriptor, and closedir closes both; it is closed by hand
    // only when fdopendir fails.
    DIR* dir = ::fdopendir(sub);
    if (!dir) {
        ::close(sub);
        return false;
    }
    bool found = false;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        if (e->d_type == DT_DIR) {
            found = true;
            break;
        }
        struct stat st;
        // The entry type from readdir spares a look at most plain files. A link must be followed,
        // and some file systems report no type, so just those two cases cost an extra call.
        if ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && ::fstatat(sub, e->d_name, &st, 0) == 0 &&
            S_ISDIR(st.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// What the bounded reading hands back: the entries when ok is true, else the errno of the failed
// open in error.
struct Listing {
    bool ok = false;
    int error = 0;
    QVector<FolderEntry> entries;
};

// Looks at one entry of the open folder fd, no link followed, then at what it leads to.
void describe(int fd, FolderEntry& entry, bool markFolders)
{
    const char* name = entry.nameBytes.constData();
    entry.name = QFile::decodeName(entry.nameBytes);
    struct stat own;
    // The entry may have vanished since its name was read; it then stays in the list with its name
    // and default values.
    if (::fstatat(fd, name, &own, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    entry.ownType = typeOf(own.st_mode);
    // Seconds and nanoseconds become milliseconds: 12 s and 345678901 ns give 12345.
    entry.ownModifiedMs = qint64(own.st_mtim.tv_sec) * 1000 + own.st_mtim.tv_nsec / 1000000;
    // For anything but a link, the target is the entry itself and needs no second call. A link
    // with a missing target stops below, with ownType and ownModifiedMs set and the target's
    // fields at their defaults.
    struct stat target = own;
    if (S_ISLNK(own.st_mode) && ::fstatat(fd, name, &target, 0) != 0)
        return;
    entry.targetType = typeOf(target.st_mode);
    entry.isFolder = S_ISDIR(target.st_mode);
    entry.isFile = S_ISREG(target.st_mode);
    entry.size = qint64(target.st_size);
    entry.modifiedMs = qint64(target.st_mtim.tv_sec) * 1000 + target.st_mtim.tv_nsec / 1000000;
    entry.mode = quint32(target.st_mode);
    entry.owner = quint32(target.st_uid);
    entry.group = quint32(target.st_gid);
    // Costs opening and reading a further folder, hence only on request.
    if (markFolders && entry.isFolder)
        entry.holdsFolder = holdsFolder(fd, name);
}

// Works in two passes: first the names from the single directory stream, then the details of each
// entry, which can be split among threads.
Listing listFolder(const std::string& folder, bool markFolders)
{
    Listing listing;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        listing.error = errno;
        return listing;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        listing.error = errno;
        ::close(fd);
        return listing;
    }
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        FolderEntry entry;
        entry.nameBytes = name;
        listing.entries.append(std::move(entry));
    }
    // The entries are looked at by a few threads at once when there are many: each look is a round trip
    // to the file system, which a network mount makes long.
    FolderEntry* entries = listing.entries.data();
    // The vector no longer changes its size from here on, so the raw pointer stays valid and each
    // thread writes to elements of its own.
    const qsizetype count = listing.entries.size();
    constexpr qsizetype EntriesPerThread = 256;
    // One thread per full 256 entries, at least one and at most four or the number of processors:
    // 100 entries give 1, and 1000 give 3 on an eight-core machine. hardware_concurrency may
    // return 0, which the inner max raises to 1 so the clamp's bounds stay in order.
    const qsizetype threads = std::clamp<qsizetype>(
        count / EntriesPerThread, 1, std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
    const auto describeRange = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            describe(fd, entries[i], markFolders);
    };
    std::vector<std::thread> helpers;
    // Neighbouring ranges share their bounds, so no entry is missed or done twice. With 1000
    // entries and 3 threads the helpers take 333 to 666 and 666 to 1000, and this thread takes 0
    // to 333.
    for (qsizetype t = 1; t < threads; ++t)
        helpers.emplace_back(describeRange, count * t / threads, count * (t + 1) / threads);
    describeRange(0, count / threads);
    // The joins must come before closedir, since the helpers still use its descriptor and the
    // local vector.
    for (std::thread& helper : helpers)
        helper.join();
    ::closedir(dir);
    listing.ok = true;
    return listing;
}

} // namespace

struct FolderReading::State {
    BoundedCall::Pending<Listing> pending;
};

// Begins the reading and returns without its result, so a caller can start several or do other
// work before calling wait().
FolderReading StartReadingFolder(const QString& path, bool markFolders)
{
    const QString hostPath = NetworkPath::ToHostPath(path);
    const std::function<void(const QString&)> hook = probeSlot();
    const std::string folder = bytes(hostPath);
    return FolderReading(
        std::make_shared<FolderReading::State>(FolderReading::State{BoundedCall::Start<Listing>(
            [hook, hostPath, folder, markFolders] {
                if (hook)
                    hook(hostPath);
                return listFolder(folder, markFolders);
            },
            ProbeTimeoutMs)}));
}

// Both a timeout and a failed open give nullopt, with different texts in failure, which may be
// null. The entries are moved out of the result, not copied.
std::optional<QVector<FolderEntry>> FolderReading::wait(QString* failure)
{
    std::optional<Listing> listing = m_state->pending.wait();
    if (!listing) {
        if (failure)
            *failure = QStringLiteral("ﾌｫﾙﾀﾞが応答しません");
        return std::nullopt;
    }
    if (!listing->ok) {
        if (failure)
            *failure = qt_error_string(listing->error);
        return std::nullopt;
    }
    return std::move(listing->entries);
}

// Start and wait in one call, for callers with nothing to do in between.
std::optional<QVector<FolderEntry>> ReadFolder(const QString& path, bool markFolders, QString* failure)
{
    return StartReadingFolder(path, markFolders).wait(failure);
}

// Judges by the mode bits alone, choosing one class as the system does: owner, else group, else
// others. An owner with mode 0577 is denied, although the other classes may write.
bool ModeDeniesWriting(const FolderEntry& entry)
{
    // The program never changes its user or groups: they are asked once, not once for each of the
    // thousands of entries a listing may hold.
    struct Identity {
        uid_t user = ::geteuid();
        gid_t group = ::getegid();
        std::vector<gid_t> groups;
        Identity()
        {
            // A size of 0 only asks for the number of groups. If the second call fails or returns
            // another number, the list is dropped and just the effective group counts.
            const int count = ::getgroups(0, nullptr);
            groups.resize(size_t(std::max(count, 0)));
            if (count <= 0 || ::getgroups(count, groups.data()) != count)
                groups.clear();
        }
    };
    static const Identity me;
    if (entry.owner == me.user)
        return !(entry.mode & S_IWUSR);
    // The effective group is compared on its own because getgroups need not include it.
    const bool inGroup = entry.group == me.group ||
                         std::find(me.groups.begin(), me.groups.end(), gid_t(entry.group)) != me.groups.end();
    if (inGroup)
        return !(entry.mode & S_IWGRP);
    return !(entry.mode & S_IWOTH);
}

// ---------------------------------------------------------------- entries of a kept folder

namespace {

// An empty string counts as blank too, since there is no character to fail the test.
bool isBlankText(const QString& s)
{
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c == u' '; });
}

// The byte counterpart of isSingleName, for names that come straight from the file system.
bool isPlainName(const QByteArray& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

// realpath(3), "" when the path cannot be resolved.
std::string resolved(const std::string& path)
{
    if (path.empty())
        return {};
    char* r = ::realpath(path.c_str(), nullptr);
    const std::string out = r ? std::string(r) : std::string();
    std::free(r);
    return out;
}

// The separator is part of the prefix, so "/a/bc" does not count as below "/a/b". folder must not
// be empty, because its last character is read; both paths should be resolved, as the comparison
// is by text.
bool isAtOrBelow(const std::string& path, const std::string& folder)
{
    if (path == folder)
        return true;
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    return path.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// Tells for each row whether it lies directly in the kept folder and where it leads. The result
// has one entry per row in the same order, in the timeout case too.
QVector<KeptEntry> KeptEntries(const QString& keptFolder, const QVector<RowEntry>& rows)
{
    QVector<KeptEntry> none(rows.size());
    if (isBlankText(keptFolder)) {
        // Without a kept folder there is nothing to look up, so the rows count as answered with
        // none of them inside.
        for (KeptEntry& e : none)
            e.answered = true;
        return none;
    }
    const QString keptHost = NetworkPath::ToHostPath(keptFolder);
    // Paths are mapped and encoded before the bounded work starts. An empty string marks a blank
    // folder or an unfit name, and such rows are skipped later without shifting the others.
    std::vector<std::pair<std::string, std::string>> wanted; // folder, name
    wanted.reserve(size_t(rows.size()));
    for (const RowEntry& row : rows)
        wanted.emplace_back(isBlankText(row.folder) ? std::string()
                                                    : bytes(NetworkPath::ToHostPath(row.folder)),
                            isPlainName(row.name) ? row.name.toStdString() : std::string());
    const std::function<void(const QString&)> hook = probeSlot();
    std::optional<QVector<KeptEntry>> looked = BoundedCall::Run<QVector<KeptEntry>>(
        [hook, keptHost, kept = bytes(keptHost), wanted, count = rows.size()] {
            if (hook)
                hook(keptHost);
            QVector<KeptEntry> entries(count);
            const std::string folder = resolved(kept);
            // Rows often share a folder, so each distinct folder text is resolved once and the
            // verdict kept. Comparing resolved paths lets different spellings and links to the
            // same folder match.
            std::map<std::string, bool>
                sameFolder; // a row folder's text: whether it resolves to the kept one
            for (qsizetype i = 0; i < count; ++i) {
                KeptEntry& e = entries[i];
                e.answered = true;
                const auto& [rowFolder, name] = wanted[size_t(i)];
                if (folder.empty() || name.empty() || rowFolder.empty())
                    continue;
                auto same = sameFolder.find(rowFolder);
                if (same == sameFolder.end())
                    same = sameFolder.emplace(rowFolder, resolved(rowFolder) == folder).first;
                if (!same->second)
                    continue;
                e.inside = true;
                // Built on the resolved folder, so the path no longer depends on links above the
                // entry.
                const std::string path = joinPath(folder, name);
                e.path = QByteArray::fromStdString(path);
                struct stat st;
                // A missing entry keeps its default type but still counts as inside, since that is
                // decided by its folder.
                if (::lstat(path.c_str(), &st) == 0)
                    e.ownType = typeOf(st.st_mode);
                // Follows the entry if it is a link. One leading out of the kept folder gets its
                // target filled in but targetInside false; one leading nowhere has an empty
                // target.
                const std::string target = resolved(path);
                e.target = QByteArray::fromStdString(target);
                e.targetInside = !target.empty() && isAtOrBelow(target, folder);
            }
            return entries;
        },
        ProbeTimeoutMs);
    return looked ? *looked : none;
}

// Looks up the kinds of several names in one folder within a single time limit. types matches
// names by index; a missing entry or a name that is not plain gives None, and a link is reported
// as a link.
NamesProbe ProbeNames(const QString& folder, const QVector<QByteArray>& names)
{
    const QString host = NetworkPath::ToHostPath(folder);
    const std::function<void(const QString&)> hook = probeSlot();
    std::optional<NamesProbe> probe = BoundedCall::Run<NamesProbe>(
        [hook, host, path = bytes(host), names] {
            if (hook)
                hook(host);
            NamesProbe p;
            p.answered = true;
            p.resolved = QByteArray::fromStdString(resolved(path));
            p.types.reserve(names.size());
            for (const QByteArray& name : names) {
                struct stat st;
                const bool found =
                    isPlainName(name) && ::lstat(joinPath(path, name.toStdString()).c_str(), &st) == 0;
                p.types.append(found ? typeOf(st.st_mode) : EntryType::None);
            }
            return p;
        },
        ProbeTimeoutMs);
    if (probe)
        return *probe;
    NamesProbe silent;
    // Filled to full length so callers may still index by name; answered is what tells silence
    // from missing entries.
    silent.types.fill(EntryType::None, names.size());
    return silent;
}

// ---------------------------------------------------------------- child folders

namespace {
// The child folder opened without following a link; -1 when it is no real folder.
int openChildFolder(const QString& parent, const QString& name, int* parentFd = nullptr)
{
    // Returns a descriptor the caller must close. With parentFd given, the parent's descriptor is
    // handed over as well, but only on success.
    if (!isSingleName(name))
        return -1;
    const int pfd = ::open(bytes(parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0)
        return -1;
    // Opened relative to the parent's descriptor, so a parent renamed in between makes no
    // difference. O_NOFOLLOW refuses a link for the child; the parent itself may be reached
    // through one.
    const int fd = ::openat(pfd, bytes(name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (parentFd && fd >= 0)
        *parentFd = pfd;
    else
        ::close(pfd);
    return fd;
}
} // namespace

// True for a real folder that can be opened for reading; a link to a folder, a file or an
// unreadable folder gives false.
bool IsChildFolder(const QString& parent, const QString& name)
{
    const int fd = openChildFolder(parent, name);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool MakeChildFolder(const QString& parent, const QString& name)
{
    if (!isSingleName(name))
        return false;
    const int pfd = ::open(bytes(parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0)
        return false;
    ::mkdirat(pfd, bytes(name).c_str(), 0700);
    ::close(pfd);
    // The result of mkdirat is not looked at: a folder that already exists is as good as a new
    // one, and this check turns down a file or link of that name.
    return IsChildFolder(parent, name);
}

// Returns the sorted full paths of the plain files and folders directly inside; links, pipes and
// the like are left out. A child that cannot be opened gives the same empty list as an empty one.
QStringList EntriesInChildFolder(const QString& parent, const QString& name)
{
    QStringList entries;
    const int fd = openChildFolder(parent, name);
    if (fd < 0)
        return entries;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return entries;
    }
    const QString folder = (parent.endsWith(u'/') ? parent : parent + u'/') + name + u'/';
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray entry(e->d_name);
        if (entry == "." || entry == "..")
            continue;
        struct stat st;
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            entries.append(folder + QFile::decodeName(entry));
    }
    ::closedir(dir);
    // readdir promises no order, so sorting makes the result repeatable.
    entries.sort();
    return entries;
}

// Removes the child folder and the files directly in it. Folders inside it are not descended into;
// if there are any, the files go but the child stays and the result is false.
bool DiscardChildFolder(const QString& parent, const QString& name)
{
    int pfd = -1;
    const int fd = openChildFolder(parent, name, &pfd);
    if (fd < 0) {
        struct stat st;
        const QString path = (parent.endsWith(u'/') ? parent : parent + u'/') + name;
        // A child that is already gone counts as discarded. Any other reason for the failed open,
        // such as a link or file of that name, gives false and leaves it alone.
        return isSingleName(name) && ::lstat(bytes(path).c_str(), &st) != 0 && errno == ENOENT;
    }
    if (DIR* dir = ::fdopendir(fd)) {
        // Names are collected first and deleted afterwards, since removing entries while reading
        // may change what readdir returns.
        std::vector<std::string> files;
        while (const dirent* e = ::readdir(dir)) {
            struct stat st;
            if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
                files.emplace_back(e->d_name);
        }
        for (const std::string& f : files)
            ::unlinkat(fd, f.c_str(), 0);
        ::closedir(dir);
    } else {
        ::close(fd);
    }
    // Uses the parent's descriptor from the open above, so the removal happens in the same parent.
    // AT_REMOVEDIR succeeds only on an empty folder.
    const bool removed = ::unlinkat(pfd, bytes(name).c_str(), AT_REMOVEDIR) == 0;
    ::close(pfd);
    return removed;
}

// ---------------------------------------------------------------- applications

std::optional<DesktopApps::Entry> ApplicationForFile(const QString& hostPath, bool readContent)
{
    // With readContent false the type comes from the name alone, so the file is not opened and
    // need not be reachable.
    QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(hostPath, readContent ? QMimeDatabase::MatchDefault
                                                                    : QMimeDatabase::MatchExtension);
    return DesktopApps::ApplicationForType(type);
}

bool IsProgramFile(const QString& hostPath, bool readContent)
{
    // Each type stands for its subtypes too (the scripts of every language are application/x-executable).
    static const char* const programTypes[] = {
        "application/x-executable",
        "application/x-sharedlib",
        "application/x-shellscript",
        "application/x-desktop",
        "application/x-java-archive",
        "application/java-archive",
        "application/vnd.appimage",
        "application/x-iso9660-appimage",
        "application/x-ms-dos-executable",
        "application/x-msdownload",
        "application/x-msi",
        "application/x-ms-shortcut",
        "application/x-bat",
        "application/x-ms-ne-executable",
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(
        hostPath, readContent ? QMimeDatabase::MatchDefault : QMimeDatabase::MatchExtension);
    // inherits() is true for the type itself and for its descendants, so the list needs only the
    // parent types.
    return std::any_of(std::begin(programTypes), std::end(programTypes),
                       [&](const char* name) { return type.inherits(QLatin1String(name)); });
}

std::optional<DesktopApps::Entry> TextEditor()
{
    return DesktopApps::ApplicationFor(QStringLiteral("text/plain"));
}

std::optional<DesktopApps::Entry> FileManager()
{
    return DesktopApps::ApplicationFor(QStringLiteral("inode/directory"));
}

// The start command for files of an extension such as ".txt", "" when there is none. The dot and
// at least one character after it are required.
QString OpenCommandForExtension(const QString& extension)
{
    if (extension.size() < 2 || !extension.startsWith(u'.'))
        return {};
    // Only the name is matched, so "file.txt" need not exist.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + extension, QMimeDatabase::MatchExtension);
    // The default type is what Qt gives for an unknown extension; looking for its application
    // would offer a program unrelated to the file.
    if (!type.isValid() || type.isDefault())
        return {};
    const std::optional<DesktopApps::Entry> app = DesktopApps::ApplicationForType(type);
    return app ? app->exec : QString();
}

// Starts a program with an argument list, so no shell interprets the arguments. A launcher set by
// SetLauncher takes the call over entirely; true otherwise means only that the process was
// started.
bool Launch(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    if (program.isEmpty())
        return false;
    if (const Launcher& launcher = launcherSlot())
        return launcher(program, arguments, workingFolder);
    // A working folder that is gone would stop the start; the program then starts where we are.
    return QProcess::startDetached(program, arguments,
                                   QFileInfo(workingFolder).isDir() ? workingFolder : QString());
}

void SetLauncher(Launcher launcher) { launcherSlot() = std::move(launcher); }

// ---------------------------------------------------------------- pickers

QString PickFolder(QWidget* owner, const QString& title)
{
    // A set picker replaces the dialog. Cancelling the dialog gives "", so callers can test for an
    // empty result.
    if (const FolderPicker& picker = folderPickerSlot())
        return picker(owner, title);
    const Dialogs::FolderAnswer answer = Dialogs::current().pickFolder({owner, title, QString()});
    return answer.accepted ? answer.folder : QString();
}

QString PickNetwork(QWidget* owner, const QString& title, int flags)
{
    if (const NetworkPicker& picker = networkPickerSlot())
        return picker(owner, title, flags);
    // The dialog lives on the stack and exec() returns once it is closed, so its choice is read
    // before it is destroyed.
    NetworkBrowseDialog dialog(owner, title, flags);
    return dialog.exec() == QDialog::Accepted ? dialog.choice() : QString();
}

// An empty picker brings the built-in dialog back, as with the other setters here.
void SetFolderPicker(FolderPicker picker) { folderPickerSlot() = std::move(picker); }

void SetNetworkPicker(NetworkPicker picker) { networkPickerSlot() = std::move(picker); }

} // namespace Shell
