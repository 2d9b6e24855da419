#include "platform/FileOperations.h"

#include "platform/AnsiCodec.h"
#include "platform/Clock.h"
#include "platform/FolderProbe.h"
#include "platform/MsgBox.h"
#include "platform/NetworkPath.h"
#include "platform/PathBytes.h"
#include "platform/Progress.h"
#include "platform/SmbCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace FileOperations {

namespace {

using PathBytes::bytes;
using PathBytes::joinPath;

// ---------------------------------------------------------------- questions

AskHook& askSlot()
{
    // Built on first use and handed out by reference, so ask() reads the same object that
    // SetAskHook() assigns.
    static AskHook hook;
    return hook;
}

// Called from runOperation and runJob, both on the calling thread. The Worker must not call it
// directly, because the default answer opens a message box.
bool ask(Question question, const QStringList& names)
{
    if (const AskHook& hook = askSlot())
        return hook(question, names);
    // Replacing a file gets the question icon, both kinds of deletion the warning icon. Any result
    // other than OK counts as a refusal.
    const int style =
        MsgBox::vbOKCancel + (question == Question::Overwrite ? MsgBox::vbQuestion : MsgBox::vbExclamation);
    return MsgBox::show(QuestionText(question, names), style) == MsgBox::vbOK;
}

// ---------------------------------------------------------------- paths

QString text(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The last element of a path without trailing separators ("" for "/").
std::string baseName(std::string path)
{
    // The size test keeps "/" itself from being emptied. "/a/b//" is cut to "/a/b" and gives "b".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name == "/" ? std::string() : name;
}

// Works on the text alone, without looking at the disk: "/a/b/" gives "/a", "/a" gives "/", and a
// bare "a" gives ".".
std::string parentOf(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Compares whole components, so "a/../b" matches while a name such as "a..b" does not.
bool hasDotDot(const QString& path) { return path.split(u'/').contains(QStringLiteral("..")); }

// A source as a host path: mapped, made absolute, trailing separators removed.
QString hostSource(const QString& source)
{
    QString path = NetworkPath::ToHostPath(source);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    // absoluteFilePath() does not resolve links, so a link given as a source stays a link and can
    // be moved or deleted as one.
    return QFileInfo(path).absoluteFilePath();
}

// ---------------------------------------------------------------- descriptors

// A descriptor closed at the end of its scope.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd;
};

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folder name in the open folder dir, never through a link unless follow allows the name itself to be
// one.
int openFolderAt(int dir, const std::string& name, bool follow = false)
{
    return ::openat(dir, name.c_str(), follow ? FolderFlags & ~O_NOFOLLOW : FolderFlags);
}

int openFolder(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The names in an open folder, "." and ".." left out.
bool listNames(int folder, std::vector<std::string>& names)
{
    const int fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    ::rewinddir(dir);
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name(e->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    const bool whole = errno == 0;
    ::closedir(dir);
    return whole;
}

// An entry as a name in an open folder, with its full path for questions and the progress window.
struct Place {
    int dir = -1;
    std::string name;
    std::string shown;

    Place in(int folder, const std::string& child) const { return {folder, child, joinPath(shown, child)}; }
};

// What a copy took of a source entry, so that a move removes exactly that and nothing that came later.
struct Copied {
    std::string name;
    struct stat st {};
    std::vector<Copied> children; // of a folder
};

bool unchangedSince(const struct stat& now, const Copied& copied)
{
    const struct stat& was = copied.st;
    if (!sameFile(now, was) || (now.st_mode & S_IFMT) != (was.st_mode & S_IFMT))
        return false;
    return !S_ISREG(now.st_mode) || (now.st_size == was.st_size && now.st_mtim.tv_sec == was.st_mtim.tv_sec &&
                                     now.st_mtim.tv_nsec == was.st_mtim.tv_nsec);
}

// ---------------------------------------------------------------- the work thread

EachFileHook& eachFileSlot()
{
    static EachFileHook hook;
    return hook;
}

struct Job {
    int operation = 0;
    int flags = 0;
    std::vector<std::string> sources;
    std::string destination; // folder for copy and move, new path for rename
    QString smbFolder;       // a copy's network folder that has no host path: copied over SMB
    std::string trashFolder;
    std::string trashInfoDate;
    EachFileHook eachFile;

    std::atomic<unsigned long long> progress{0};
    std::atomic<int> finished{0};       // sources done, in order
    std::atomic<bool> cancelled{false}; // given up by the waiting thread
    std::atomic<bool> stop{false};      // stopped by the user: ends before the next file
    std::atomic<qint64> filesDone{0};
    std::atomic<qint64> bytesDone{0};
    std::atomic<qint64> filesTotal{-1}; // -1: not known
    std::atomic<qint64> bytesTotal{-1};

    std::mutex m;
    std::condition_variable cv;
    std::string current; // the entry being worked on
    bool done = false;
    int code = NoError;
    bool aborted = false;
    bool stopped = false;
    bool partly = false;
    bool asking = false;
    std::string askName;
    int answer = -1; // -1 none yet, 0 cancel, 1 go on
};

// Every tree is walked through descriptors: each folder is opened inside the one above it with
// O_NOFOLLOW, so a link put in place of a folder while the work runs is worked on as the link it is
// (removed or copied as a link) and never entered.
class Worker {
public:
    explicit Worker(Job& job) : m_job(job) {}

    void run()
    {
        int code = NoError;
        // A missing source fails the operation before anything is done.
        for (const std::string& source : m_job.sources) {
            struct stat st;
            if (::lstat(source.c_str(), &st) != 0) {
                code = ErrSourceMissing;
                break;
            }
        }
        if (code == NoError && !m_job.smbFolder.isEmpty())
            code = copyOverSmb();
        else if (code == NoError && (m_job.operation == FO_COPY ||
                                     (m_job.operation == FO_DELETE && !(m_job.flags & FOF_ALLOWUNDO))))
            countAll();
        for (const std::string& source : m_job.sources) {
            if (code != NoError || !m_job.smbFolder.isEmpty())
                break;
            m_partly = false;
            code = runOne(source);
            if (code == NoError)
                ++m_job.finished;
        }
        std::lock_guard lock(m_job.m);
        m_job.code = code;
        m_job.aborted = m_aborted;
        m_job.stopped = m_stopped;
        m_job.partly = code != NoError && m_partly;
        m_job.done = true;
        m_job.cv.notify_all();
    }

private:
    // The SMB road counts its own files and bytes; the user's stop takes effect once a file is done.
    int copyOverSmb()
    {
        SmbCopy::Callbacks callbacks;
        qint64 lastFiles = -1;
        callbacks.report = [this, &lastFiles](const Progress::Counts& counts) {
            m_job.filesDone = counts.filesDone;
            m_job.bytesDone = counts.bytesDone;
            m_job.filesTotal = counts.filesTotal;
            m_job.bytesTotal = counts.bytesTotal;
            {
                std::lock_guard lock(m_job.m);
                m_job.current = counts.current.toUtf8().toStdString();
            }
            const bool betweenFiles = counts.filesDone != lastFiles;
            lastFiles = counts.filesDone;
            if (betweenFiles && m_job.stop.load()) {
                m_stopped = m_aborted = true;
                return false;
            }
            return tick();
        };
        callbacks.mayOverwrite = [this](const QString& target) { return mayOverwrite(bytes(target)); };
        const SmbCopy::Outcome outcome =
            SmbCopy::Copy(m_job.sources, m_job.smbFolder, m_job.flags, callbacks);
        m_job.finished = outcome.finished;
        return m_stopped ? int(ErrCancelled) : outcome.code;
    }

    int runOne(const std::string& source)
    {
        const Fd parent(openFolder(parentOf(source)));
        if (!parent.ok())
            return ErrSourceMissing;
        const Place place{parent.get(), baseName(source), source};
        switch (m_job.operation) {
        case FO_COPY: {
            if (int code = checkNotInside(source, true))
                return code;
            const Fd destination(openFolder(m_job.destination));
            if (!destination.ok())
                return ErrDestination;
            return copyInto(place, destination.get(), m_job.destination);
        }
        case FO_MOVE: {
            if (int code = checkNotInside(source, false))
                return code;
            const Fd destination(openFolder(m_job.destination));
            if (!destination.ok())
                return ErrDestination;
            return moveTree(place,
                            Place{destination.get(), place.name, joinPath(m_job.destination, place.name)});
        }
        case FO_DELETE: {
            struct stat st;
            if (::fstatat(place.dir, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return ErrSourceMissing;
            return (m_job.flags & FOF_ALLOWUNDO) ? trash(place) : removeTree(place, true);
        }
        case FO_RENAME:
            return rename(source);
        default:
            return ErrBadOperation;
        }
    }

    // The totals for the progress window: the files (links included) and bytes below the sources, walked
    // as the work will walk them. Left unknown when there are more than CountLimit entries.
    void countAll()
    {
        static constexpr qint64 CountLimit = 200000;
        qint64 files = 0, bytes = 0, entries = 0;
        const bool follow = m_job.operation == FO_COPY;
        for (const std::string& source : m_job.sources) {
            const Fd parent(openFolder(parentOf(source)));
            if (!parent.ok() ||
                !countTree(parent.get(), baseName(source), follow, files, bytes, entries, CountLimit))
                return;
        }
        m_job.filesTotal = files;
        m_job.bytesTotal = bytes;
    }

    bool countTree(int dir, const std::string& name, bool follow, qint64& files, qint64& bytes,
                   qint64& entries, qint64 limit)
    {
        if (++entries > limit || !tick())
            return false;
        struct stat st;
        if (::fstatat(dir, name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
            return true; // the work reports it
        if (!S_ISDIR(st.st_mode)) {
            ++files;
            if (S_ISREG(st.st_mode))
                bytes += st.st_size;
            return true;
        }
        const Fd folder(openFolderAt(dir, name, follow));
        std::vector<std::string> names;
        if (!folder.ok() || !listNames(folder.get(), names))
            return true;
        for (const std::string& child : names)
            if (!countTree(folder.get(), child, false, files, bytes, entries, limit))
                return false;
        return true;
    }

    // The copy of one source into an open destination folder under the source's own name: the one place
    // where a copy of a source is made, so another way of copying plugs in here and reports through
    // nextEntry() and the counts of the job. A source that is a link is copied as what it leads to;
    // inside a folder every link is copied as a link.
    int copyInto(const Place& source, int destination, const std::string& destinationShown)
    {
        return copyTree(source, Place{destination, source.name, joinPath(destinationShown, source.name)},
                        true, nullptr);
    }

    // Counts progress for the waiting thread; false once the operation was given up.
    bool tick()
    {
        // Relaxed order is enough because no other data is read on the strength of this counter.
        // Long loops and recursions must keep calling tick(), or the waiting thread takes them for
        // a stall and they do not notice cancellation.
        m_job.progress.fetch_add(1, std::memory_order_relaxed);
        return !m_job.cancelled.load();
    }

    // Before each entry of a walk: the point where the user's stop takes effect, so work stops between
    // files. NoError goes on.
    int nextEntry(const Place& entry)
    {
        if (m_job.stop.load()) {
            m_stopped = m_aborted = true;
            return ErrCancelled;
        }
        if (!tick())
            return ErrTimeout;
        {
            std::lock_guard lock(m_job.m);
            m_job.current = entry.shown;
        }
        if (m_job.eachFile)
            m_job.eachFile(AnsiCodec::decodeFileName(QByteArray::fromStdString(entry.shown)));
        return NoError;
    }

    void doneOne()
    {
        ++m_job.filesDone;
        m_partly = true;
    }

    // Asks the waiting thread before replacing a file; false cancels the operation.
    bool mayOverwrite(const std::string& target)
    {
        if (m_job.flags & FOF_NOCONFIRMATION)
            return true;
        std::unique_lock lock(m_job.m);
        m_job.askName = target;
        // Resetting the answer first keeps the reply to an earlier file from being taken for this
        // one.
        m_job.answer = -1;
        m_job.asking = true;
        m_job.cv.notify_all();
        // The wait releases the lock, which lets the other thread read askName and store the
        // answer. Cancellation also ends the wait, and below it outweighs a yes.
        m_job.cv.wait(lock, [&] { return m_job.answer >= 0 || m_job.cancelled.load(); });
        m_job.asking = false;
        if (m_job.answer == 1 && !m_job.cancelled.load())
            return true;
        // Kept in the Worker until run() copies it into the Job, so a refused question can be told
        // apart from other failures.
        m_aborted = true;
        return false;
    }

    // A folder is never copied or moved into itself or a folder below it. A move takes the source itself
    // (a link is moved as a link); a copy takes what the source leads to.
    int checkNotInside(const std::string& source, bool followLink)
    {
        char* src = nullptr;
        if (followLink) {
            // With a null buffer realpath() allocates the result, which is why both paths are
            // freed at the end. It fails for a link that leads nowhere, giving ErrSourceMissing.
            src = ::realpath(source.c_str(), nullptr);
        } else if (char* parent = ::realpath(parentOf(source).c_str(), nullptr)) {
            // Only the parent is resolved and the last name put back, so a moved link is compared
            // by where it lies. strdup() makes this branch match the same free().
            src = ::strdup(joinPath(parent, baseName(source)).c_str());
            std::free(parent);
        }
        char* dst = ::realpath(m_job.destination.c_str(), nullptr);
        int code = NoError;
        if (!src)
            code = ErrSourceMissing;
        else if (dst) {
            const std::string s(src), d(dst);
            // The character after the prefix must be a separator. With s = "/a/b", d = "/a/b/c" is
            // refused, but d = "/a/bc" passes because d[4] is 'c'.
            if (d == s || (d.size() > s.size() && d.compare(0, s.size(), s) == 0 && d[s.size()] == '/'))
                code = ErrSameFile;
        }
        std::free(src);
        std::free(dst);
        return code;
    }

    // record, when given, learns what was copied.
    int copyTree(const Place& source, const Place& target, bool followLink, Copied* record)
    {
        if (int code = nextEntry(source))
            return code;
        struct stat st;
        if (::fstatat(source.dir, source.name.c_str(), &st, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
            return followLink ? ErrSourceMissing : ErrIo;
        if (S_ISDIR(st.st_mode))
            return copyFolder(source, st, target, followLink, record);
        if (S_ISREG(st.st_mode))
            return copyFile(source, st, target, false, followLink, record);
        if (S_ISLNK(st.st_mode))
            return copyLink(source, target, false, record);
        return ErrIo; // devices, pipes and sockets are not copied
    }

    int copyFolder(const Place& source, const struct stat& st, const Place& target, bool followLink,
                   Copied* record)
    {
        const Fd from(openFolderAt(source.dir, source.name, followLink));
        struct stat opened;
        if (!from.ok() || ::fstat(from.get(), &opened) != 0 || !sameFile(st, opened))
            return ErrIo; // no longer the folder that was looked at
        struct stat ts;
        if (::fstatat(target.dir, target.name.c_str(), &ts, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISDIR(ts.st_mode))
                return ErrIo;
            if (sameFile(opened, ts))
                return ErrSameFile;
        } else if (::mkdirat(target.dir, target.name.c_str(), (opened.st_mode & 0777) | S_IRWXU) != 0) {
            return ErrIo;
        }
        const Fd to(openFolderAt(target.dir, target.name));
        if (!to.ok())
            return ErrIo;
        if (record) {
            record->name = source.name;
            record->st = opened;
        }
        std::vector<std::string> names;
        if (!listNames(from.get(), names))
            return ErrIo;
        for (const std::string& name : names) {
            Copied* child = record ? &record->children.emplace_back() : nullptr;
            if (int code = copyTree(source.in(from.get(), name), target.in(to.get(), name), false, child))
                return code;
        }
        return NoError;
    }

    // A name for a work file beside the target that no other file has yet.
    static std::string workName()
    {
        static std::atomic<unsigned> counter{0};
        return ".tlv-" + std::to_string(::getpid()) + '-' + std::to_string(++counter);
    }

    // asked: replacing the target was already agreed to.
    int copyFile(const Place& source, const struct stat& st, const Place& target, bool asked, bool followLink,
                 Copied* record)
    {
        struct stat ts;
        if (::fstatat(target.dir, target.name.c_str(), &ts, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(ts.st_mode))
                return ErrIo;
            struct stat followed;
            if (::fstatat(target.dir, target.name.c_str(), &followed, 0) == 0 && sameFile(st, followed))
                return ErrSameFile;
            if (!asked && !mayOverwrite(target.shown))
                return ErrCancelled;
        }
        const Fd in(::openat(source.dir, source.name.c_str(),
                             O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
        struct stat opened;
        if (!in.ok() || ::fstat(in.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            return ErrIo;
        // Written beside the target and renamed over it, so a failed copy never leaves a half file.
        std::string temp;
        int out = -1;
        for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
            temp = workName();
            out = ::openat(target.dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0600);
            if (out < 0 && errno != EEXIST)
                return ErrIo;
        }
        if (out < 0)
            return ErrIo;
        int code = copyData(in.get(), out);
        if (code == NoError && ::fchmod(out, opened.st_mode & 0777) != 0)
            code = ErrIo;
        if (code == NoError) {
            const struct timespec times[2] = {opened.st_atim, opened.st_mtim};
            ::futimens(out, times); // keeping the time is a courtesy, not a condition
        }
        if (::close(out) != 0 && code == NoError)
            code = ErrIo;
        if (code == NoError && ::renameat(target.dir, temp.c_str(), target.dir, target.name.c_str()) != 0)
            code = ErrIo;
        if (code != NoError) {
            ::unlinkat(target.dir, temp.c_str(), 0);
            return code;
        }
        if (record) {
            record->name = source.name;
            record->st = opened;
        }
        doneOne();
        return NoError;
    }

    int copyData(int in, int out)
    {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            if (!tick())
                return ErrTimeout;
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return ErrIo;
            if (n == 0)
                return NoError;
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return ErrIo;
                done += w;
            }
            m_job.bytesDone += n;
        }
    }

    // The link is made beside the target and renamed over it, so the target is replaced only by a whole link.
    int copyLink(const Place& source, const Place& target, bool asked, Copied* record)
    {
        struct stat st;
        if (::fstatat(source.dir, source.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
            return ErrIo;
        std::vector<char> link(4096);
        const ssize_t n = ::readlinkat(source.dir, source.name.c_str(), link.data(), link.size() - 1);
        if (n < 0)
            return ErrIo;
        struct stat ts;
        if (::fstatat(target.dir, target.name.c_str(), &ts, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(ts.st_mode))
                return ErrIo;
            if (!asked && !mayOverwrite(target.shown))
                return ErrCancelled;
        }
        const std::string contents(link.data(), size_t(n));
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string temp = workName();
            if (::symlinkat(contents.c_str(), target.dir, temp.c_str()) != 0) {
                if (errno == EEXIST)
                    continue;
                return ErrIo;
            }
            if (::renameat(target.dir, temp.c_str(), target.dir, target.name.c_str()) != 0) {
                ::unlinkat(target.dir, temp.c_str(), 0);
                return ErrIo;
            }
            if (record) {
                record->name = source.name;
                record->st = st;
            }
            doneOne();
            return NoError;
        }
        return ErrIo;
    }

    int moveTree(const Place& source, const Place& target)
    {
        if (int code = nextEntry(source))
            return code;
        struct stat st, ts;
        if (::fstatat(source.dir, source.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return ErrSourceMissing;
        if (::fstatat(target.dir, target.name.c_str(), &ts, AT_SYMLINK_NOFOLLOW) == 0) {
            if (sameFile(st, ts))
                return ErrSameFile;
            const bool sourceFolder = S_ISDIR(st.st_mode), targetFolder = S_ISDIR(ts.st_mode);
            if (sourceFolder && targetFolder) {
                const Fd from(openFolderAt(source.dir, source.name));
                const Fd to(openFolderAt(target.dir, target.name));
                if (!from.ok() || !to.ok())
                    return ErrIo;
                std::vector<std::string> names;
                if (!listNames(from.get(), names))
                    return ErrIo;
                for (const std::string& name : names)
                    if (int code = moveTree(source.in(from.get(), name), target.in(to.get(), name)))
                        return code;
                return ::unlinkat(source.dir, source.name.c_str(), AT_REMOVEDIR) == 0 ? NoError : ErrIo;
            }
            if (sourceFolder || targetFolder)
                return ErrKindClash;
            if (!mayOverwrite(target.shown))
                return ErrCancelled;
        }
        return moveOne(source, target);
    }

    // rename(), or across file systems a copy and the removal of what was copied. A file or link takes
    // the target's place only once it is copied whole; a folder (whose target is new: moveTree merges into
    // an existing one) that cannot be copied whole leaves no part of the copy behind. The source goes last,
    // and only the entries copied, unchanged since: what arrived or changed meanwhile stays, and the move
    // fails.
    int moveOne(const Place& source, const Place& target)
    {
        if (::renameat(source.dir, source.name.c_str(), target.dir, target.name.c_str()) == 0) {
            doneOne();
            return NoError;
        }
        if (errno != EXDEV)
            return ErrIo;
        struct stat st;
        if (::fstatat(source.dir, source.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return ErrSourceMissing;
        Copied copied;
        int code = ErrIo;
        if (S_ISDIR(st.st_mode)) {
            struct stat ts;
            if (::fstatat(target.dir, target.name.c_str(), &ts, AT_SYMLINK_NOFOLLOW) == 0)
                return ErrKindClash;
            const bool partly = m_partly;
            code = copyFolder(source, st, target, false, &copied);
            if (code != NoError) {
                removeTree(target, false);
                m_partly = partly;
                return code;
            }
        } else if (S_ISREG(st.st_mode)) {
            code = copyFile(source, st, target, true, false, &copied);
        } else if (S_ISLNK(st.st_mode)) {
            code = copyLink(source, target, true, &copied);
        }
        if (code != NoError)
            return code;
        return removeCopied(source.dir, copied);
    }

    int removeCopied(int dir, const Copied& copied)
    {
        struct stat now;
        if (::fstatat(dir, copied.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
            !unchangedSince(now, copied))
            return ErrIo;
        if (!S_ISDIR(now.st_mode))
            return ::unlinkat(dir, copied.name.c_str(), 0) == 0 ? NoError : ErrIo;
        const Fd folder(openFolderAt(dir, copied.name));
        struct stat opened;
        if (!folder.ok() || ::fstat(folder.get(), &opened) != 0 || !sameFile(opened, copied.st))
            return ErrIo;
        int code = NoError;
        for (const Copied& child : copied.children)
            if (int failed = removeCopied(folder.get(), child); failed && code == NoError)
                code = failed;
        if (code != NoError)
            return code;
        return ::unlinkat(dir, copied.name.c_str(), AT_REMOVEDIR) == 0 ? NoError : ErrIo;
    }

    // stoppable: the user's stop ends it between files (not when it takes back a copy).
    int removeTree(const Place& entry, bool stoppable)
    {
        if (stoppable) {
            if (int code = nextEntry(entry))
                return code;
        } else if (!tick()) {
            return ErrTimeout;
        }
        struct stat st;
        if (::fstatat(entry.dir, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return ErrIo;
        if (!S_ISDIR(st.st_mode))
            return unlinkEntry(entry);
        const Fd folder(openFolderAt(entry.dir, entry.name));
        if (!folder.ok()) {
            // No longer a folder: what took its place goes as itself.
            if (errno == ELOOP || errno == ENOTDIR)
                return unlinkEntry(entry);
            return ErrIo;
        }
        std::vector<std::string> names;
        if (!listNames(folder.get(), names))
            return ErrIo;
        for (const std::string& name : names)
            if (int code = removeTree(entry.in(folder.get(), name), stoppable))
                return code;
        return ::unlinkat(entry.dir, entry.name.c_str(), AT_REMOVEDIR) == 0 ? NoError : ErrIo;
    }

    int unlinkEntry(const Place& entry)
    {
        if (::unlinkat(entry.dir, entry.name.c_str(), 0) != 0)
            return ErrIo;
        doneOne();
        return NoError;
    }

    // Into the freedesktop.org trash: files/<name> with info/<name>.trashinfo,
    // the info file made first and exclusively so two deletions never take the same name.
    int trash(const Place& source)
    {
        const std::string files = joinPath(m_job.trashFolder, "files");
        const std::string info = joinPath(m_job.trashFolder, "info");
        for (const std::string& dir : {m_job.trashFolder, files, info})
            if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
                return ErrIo;
        const Fd filesFolder(openFolder(files));
        if (!filesFolder.ok())
            return ErrIo;
        const QByteArray contents =
            "[Trash Info]\nPath=" + QByteArray::fromStdString(source.shown).toPercentEncoding("/") +
            "\nDeletionDate=" + QByteArray::fromStdString(m_job.trashInfoDate) + "\n";
        for (int n = 1; n < 10000; ++n) {
            const std::string name = n == 1 ? source.name : source.name + '.' + std::to_string(n);
            const std::string infoPath = joinPath(info, name + ".trashinfo");
            const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return ErrIo;
            }
            struct stat st;
            if (::fstatat(filesFolder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                ::close(fd);
                ::unlink(infoPath.c_str());
                continue;
            }
            const bool written =
                ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
            if (::close(fd) != 0 || !written) {
                ::unlink(infoPath.c_str());
                return ErrIo;
            }
            if (int code = nextEntry(source)) {
                ::unlink(infoPath.c_str());
                return code;
            }
            const int code = moveOne(source, Place{filesFolder.get(), name, joinPath(files, name)});
            // A whole copy in the trash whose source could not all be removed keeps its information, so it
            // can be put back.
            if (code != NoError && ::fstatat(filesFolder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                ::unlink(infoPath.c_str());
            return code;
        }
        return ErrIo;
    }

    // Never onto an existing name, also not one that appears after the check.
    int rename(const std::string& source)
    {
        struct stat st;
        if (::lstat(source.c_str(), &st) != 0)
            return ErrSourceMissing;
        if (::lstat(m_job.destination.c_str(), &st) == 0)
            return ErrDestination;
        if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, m_job.destination.c_str(), RENAME_NOREPLACE) == 0)
            return NoError;
        if (errno == EEXIST)
            return ErrDestination;
        if (errno != EINVAL) // a file system without the flag renames as before
            return ErrIo;
        return ::rename(source.c_str(), m_job.destination.c_str()) == 0 ? NoError : ErrIo;
    }

    Job& m_job;
    bool m_aborted = false;
    bool m_stopped = false;
    bool m_partly = false; // something of the current source was done
};

Progress::Counts countsOf(Job& job)
{
    Progress::Counts counts;
    counts.filesDone = job.filesDone.load();
    counts.bytesDone = job.bytesDone.load();
    counts.filesTotal = job.filesTotal.load();
    counts.bytesTotal = job.bytesTotal.load();
    std::lock_guard lock(job.m);
    counts.current = AnsiCodec::decodeFileName(QByteArray::fromStdString(job.current));
    return counts;
}

Result resultOf(const Job& job)
{
    Result result{job.code, job.aborted, job.finished.load()};
    result.stopped = job.stopped;
    result.partly = job.partly;
    return result;
}

// Runs the job on its own thread; the calling thread answers its questions, feeds the progress window
// and gives the work up when it stalls. No event runs here except inside a question's message box and
// what the progress window lets through once it shows (its own painting and Cancel).
Result runJob(std::shared_ptr<Job> job, QObject* owner, const QString& title)
{
    job->eachFile = eachFileSlot();
    std::thread([job] { Worker(*job).run(); }).detach();
    const std::unique_ptr<Progress::Window> window = Progress::Open(owner, title);
    using SteadyClock = std::chrono::steady_clock;
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(StallTimeoutMs);
    unsigned long long seen = job->progress.load();

    std::unique_lock lock(job->m);
    for (;;) {
        job->cv.wait_for(lock, std::chrono::milliseconds(50),
                         [&] { return job->done || (job->asking && job->answer < 0); });
        if (job->done) {
            const Result result = resultOf(*job);
            lock.unlock();
            window->update(countsOf(*job));
            return result;
        }
        if (job->asking && job->answer < 0) {
            const QString name = text(job->askName);
            lock.unlock();
            const bool yes = ask(Question::Overwrite, {name});
            lock.lock();
            job->answer = yes ? 1 : 0;
            job->cv.notify_all();
            deadline = SteadyClock::now() + std::chrono::milliseconds(StallTimeoutMs);
            continue;
        }
        lock.unlock();
        window->update(countsOf(*job));
        window->poll();
        if (window->cancelled())
            job->stop = true;
        lock.lock();
        const unsigned long long now = job->progress.load();
        if (now != seen) {
            seen = now;
            deadline = SteadyClock::now() + std::chrono::milliseconds(StallTimeoutMs);
        } else if (SteadyClock::now() >= deadline) {
            job->cancelled = true;
            job->cv.notify_all();
            return {ErrTimeout, false, job->finished.load()};
        }
    }
}

QString titleOf(int operation, int flags)
{
    switch (operation) {
    case FO_COPY:
        return QStringLiteral("ｺﾋﾟｰしています");
    case FO_MOVE:
        return QStringLiteral("移動しています");
    case FO_DELETE:
        return (flags & FOF_ALLOWUNDO) ? QStringLiteral("ごみ箱に移動しています")
                                       : QStringLiteral("削除しています");
    default:
        return QStringLiteral("名前を変更しています");
    }
}

// The operation over host paths (absolute, without trailing separators); shown: the same paths as the
// questions name them.
Result runOperation(int operation, const std::vector<std::string>& sources, const QStringList& shown,
                    const QString& destination, int flags, QObject* owner)
{
    if (sources.empty() || (operation == FO_RENAME && sources.size() != 1))
        return {ErrBadOperation, false};
    auto job = std::make_shared<Job>();
    job->operation = operation;
    job->flags = flags;
    job->sources = sources;

    // A share that is mounted is copied into through its host path; one that is not, over SMB.
    std::optional<QString> mapped;
    if (operation == FO_COPY && NetworkPath::IsNetworkFolder(destination)) {
        mapped = NetworkPath::MappedHostPath(destination);
        if (!mapped) {
            job->smbFolder = destination;
            return runJob(job, owner, titleOf(operation, flags));
        }
    }
    if (operation == FO_COPY || operation == FO_MOVE) {
        const QString dest = mapped ? *mapped : NetworkPath::ToHostPath(destination);
        if (dest.isEmpty() || hasDotDot(dest))
            return {ErrDestination, false};
        const FolderProbe::Probe probe = FolderProbe::ProbePath(dest);
        if (!probe.answered)
            return {ErrTimeout, false};
        if (!probe.isFolder)
            return {ErrDestination, false};
        job->destination = bytes(dest);
    } else {
        std::set<std::string> folders;
        for (const std::string& source : sources)
            folders.insert(parentOf(source));
        for (const std::string& folder : folders)
            if (!FolderProbe::ProbePath(text(folder)).answered)
                return {ErrTimeout, false};
        if (operation == FO_RENAME) {
            // A full path, or a name in the source's folder.
            const QString dest = NetworkPath::ToHostPath(destination);
            if (dest.isEmpty() || dest.endsWith(u'/') || hasDotDot(dest) || dest == QLatin1String("."))
                return {ErrDestination, false};
            job->destination =
                dest.contains(u'/') ? bytes(dest) : joinPath(parentOf(sources.front()), bytes(dest));
        } else {
            if (!(flags & FOF_NOCONFIRMATION) &&
                !ask((flags & FOF_ALLOWUNDO) ? Question::Trash : Question::DeleteForGood, shown))
                return {ErrCancelled, true};
            const QString trash = TrashFolder();
            QDir().mkpath(QFileInfo(trash).path()); // the trash itself is made with mode 0700
            job->trashFolder = bytes(trash);
            job->trashInfoDate = Clock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
        }
    }
    return runJob(job, owner, titleOf(operation, flags));
}

} // namespace

Result FileOperation(int operation, const QStringList& sources, const QString& destination, int flags,
                     QObject* owner)
{
    if (operation < FO_MOVE || operation > FO_RENAME)
        return {ErrBadOperation, false};
    std::vector<std::string> hostSources;
    QStringList shown;
    for (const QString& source : sources) {
        if (source.isEmpty())
            continue;
        const QString host = hostSource(source);
        if (baseName(bytes(host)).empty())
            return {ErrBadOperation, false};
        shown.append(host);
        hostSources.push_back(bytes(host));
    }
    return runOperation(operation, hostSources, shown, destination, flags, owner);
}

Result FileOperationOnPaths(int operation, const QVector<QByteArray>& hostPaths, const QString& destination,
                            int flags, QObject* owner)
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
        if (host.front() != '/')
            host = joinPath(bytes(QDir::currentPath()), host);
        if (baseName(host).empty() || host.find('\0') != std::string::npos)
            return {ErrBadOperation, false};
        shown.append(AnsiCodec::decodeFileName(QByteArray::fromStdString(host)));
        hostSources.push_back(host);
    }
    return runOperation(operation, hostSources, shown, destination, flags, owner);
}

QString QuestionText(Question question, const QStringList& names)
{
    // Stays empty for several names, where the texts give the count instead. An Overwrite question
    // needs exactly one name, which is how runJob() asks it.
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
        return QStringLiteral("\"%1\" は既にあります。\r\n置き換えますか?").arg(one);
    }
    return {};
}

void SetAskHook(AskHook hook) { askSlot() = std::move(hook); }

void SetEachFileHook(EachFileHook hook) { eachFileSlot() = std::move(hook); }

QString StoppedText(int operation, const QStringList& names, const Result& result)
{
    const bool copy = operation == FO_COPY;
    const QString verb = copy                   ? QStringLiteral("ｺﾋﾟｰ")
                         : operation == FO_MOVE ? QStringLiteral("移動")
                                                : QStringLiteral("削除");
    QString text = QStringLiteral("ﾌｧｲﾙの") + verb + QStringLiteral("を中止しました");
    constexpr int MaxNamed = 20;
    const int done = std::min<int>(result.finished, int(names.size()));
    if (done == 0 && !result.partly)
        text += QStringLiteral("\r\n") + verb + QStringLiteral("したﾌｧｲﾙはありません");
    for (int i = 0; i < done && i < MaxNamed; ++i)
        text += QStringLiteral("\r\n") + verb + QStringLiteral("済み = ") + QFileInfo(names[i]).fileName();
    if (done > MaxNamed)
        text += QStringLiteral("\r\nほか %1 個").arg(done - MaxNamed);
    if (result.partly && done < names.size())
        text += QStringLiteral("\r\n途中まで = ") + QFileInfo(names[done]).fileName();
    return text;
}

QString TrashFolder()
{
    // A relative or empty value is ignored. "/data" gives "/data/Trash", while "data" falls back
    // to the folder under the home directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return QFile::decodeName(xdg) + QStringLiteral("/Trash");
    return QDir::homePath() + QStringLiteral("/.local/share/Trash");
}

} // namespace FileOperations
