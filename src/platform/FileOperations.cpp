#include "platform/FileOperations.h"

#include "platform/AnsiCodec.h"
#include "platform/Clock.h"
#include "platform/FolderProbe.h"
#include "platform/MsgBox.h"
#include "platform/NetworkPath.h"
#include "platform/PathBytes.h"
#include "platform/SmbCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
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
    static AskHook hook;
    return hook;
}

bool ask(Question question, const QStringList& names)
{
    if (const AskHook& hook = askSlot())
        return hook(question, names);
    const int style =
        MsgBox::vbOKCancel + (question == Question::Overwrite ? MsgBox::vbQuestion : MsgBox::vbExclamation);
    return MsgBox::show(QuestionText(question, names), style) == MsgBox::vbOK;
}

// ---------------------------------------------------------------- paths

QString text(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The last element of a path without trailing separators ("" for "/").
std::string baseName(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name == "/" ? std::string() : name;
}

std::string parentOf(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool hasDotDot(const QString& path) { return path.split(u'/').contains(QStringLiteral("..")); }

// A source as a host path: mapped, made absolute, trailing separators removed.
QString hostSource(const QString& source)
{
    QString path = NetworkPath::ToHostPath(source);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return QFileInfo(path).absoluteFilePath();
}

// ---------------------------------------------------------------- the work thread

struct Job {
    int operation = 0;
    int flags = 0;
    std::vector<std::string> sources;
    std::string destination; // folder for copy and move, new path for rename
    QString smbFolder;       // a copy's network folder that has no host path: copied over SMB
    std::string trashFolder;
    std::string trashInfoDate;

    std::atomic<unsigned long long> progress{0};
    std::atomic<int> finished{0}; // sources done, in order
    std::atomic<bool> cancelled{false};

    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    int code = NoError;
    bool aborted = false;
    bool asking = false;
    std::string askName;
    int answer = -1; // -1 none yet, 0 cancel, 1 go on
    // The SMB copy's counts, under m.
    Progress::Counts counts;
};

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
        for (const std::string& source : m_job.sources) {
            if (code != NoError || !m_job.smbFolder.isEmpty())
                break;
            code = runOne(source);
            if (code == NoError)
                ++m_job.finished;
        }
        std::lock_guard lock(m_job.m);
        m_job.code = code;
        m_job.aborted = m_aborted;
        m_job.done = true;
        m_job.cv.notify_all();
    }

private:
    int copyOverSmb()
    {
        SmbCopy::Callbacks callbacks;
        callbacks.report = [this](const Progress::Counts& counts) {
            {
                std::lock_guard lock(m_job.m);
                m_job.counts = counts;
            }
            return tick();
        };
        callbacks.mayOverwrite = [this](const QString& target) { return mayOverwrite(bytes(target)); };
        const SmbCopy::Outcome outcome =
            SmbCopy::Copy(m_job.sources, m_job.smbFolder, m_job.flags, callbacks);
        m_job.finished = outcome.finished;
        return outcome.code;
    }

    int runOne(const std::string& source)
    {
        switch (m_job.operation) {
        case FO_COPY:
            if (int code = checkNotInside(source, true))
                return code;
            return copyTree(source, joinPath(m_job.destination, baseName(source)), true);
        case FO_MOVE:
            if (int code = checkNotInside(source, false))
                return code;
            return moveTree(source, joinPath(m_job.destination, baseName(source)));
        case FO_DELETE: {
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
        m_job.progress.fetch_add(1, std::memory_order_relaxed);
        return !m_job.cancelled.load();
    }

    // Asks the waiting thread before replacing a file; false cancels the operation.
    bool mayOverwrite(const std::string& target)
    {
        if (m_job.flags & FOF_NOCONFIRMATION)
            return true;
        std::unique_lock lock(m_job.m);
        m_job.askName = target;
        m_job.answer = -1;
        m_job.asking = true;
        m_job.cv.notify_all();
        m_job.cv.wait(lock, [&] { return m_job.answer >= 0 || m_job.cancelled.load(); });
        m_job.asking = false;
        if (m_job.answer == 1 && !m_job.cancelled.load())
            return true;
        m_aborted = true;
        return false;
    }

    // A folder is never copied or moved into itself or a folder below it. A move takes the source itself
    // (a link is moved as a link); a copy takes what the source leads to.
    int checkNotInside(const std::string& source, bool followLink)
    {
        char* src = nullptr;
        if (followLink) {
            src = ::realpath(source.c_str(), nullptr);
        } else if (char* parent = ::realpath(parentOf(source).c_str(), nullptr)) {
            src = ::strdup(joinPath(parent, baseName(source)).c_str());
            std::free(parent);
        }
        char* dst = ::realpath(m_job.destination.c_str(), nullptr);
        int code = NoError;
        if (!src)
            code = ErrSourceMissing;
        else if (dst) {
            const std::string s(src), d(dst);
            if (d == s || (d.size() > s.size() && d.compare(0, s.size(), s) == 0 && d[s.size()] == '/'))
                code = ErrSameFile;
        }
        std::free(src);
        std::free(dst);
        return code;
    }

    static bool sameFile(const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

    int copyTree(const std::string& source, const std::string& target, bool followLink)
    {
        if (!tick())
            return ErrTimeout;
        struct stat st;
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

    int copyFolder(const std::string& source, const struct stat& st, const std::string& target)
    {
        struct stat ts;
        if (::lstat(target.c_str(), &ts) == 0) {
            if (!S_ISDIR(ts.st_mode))
                return ErrIo;
            if (sameFile(st, ts))
                return ErrSameFile;
        } else if (::mkdir(target.c_str(), (st.st_mode & 0777) | S_IRWXU) != 0) {
            return ErrIo;
        }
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
            struct stat followed;
            if (::stat(target.c_str(), &followed) == 0 && sameFile(st, followed))
                return ErrSameFile;
            if (!asked && !mayOverwrite(target))
                return ErrCancelled;
        }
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
        const int out = ::mkostemp(temp.data(), O_CLOEXEC);
        if (out < 0) {
            ::close(in);
            return ErrIo;
        }
        int code = copyData(in, out);
        if (code == NoError && ::fchmod(out, opened.st_mode & 0777) != 0)
            code = ErrIo;
        if (code == NoError) {
            const struct timespec times[2] = {opened.st_atim, opened.st_mtim};
            ::futimens(out, times); // keeping the time is a courtesy, not a condition
        }
        if (::close(out) != 0 && code == NoError)
            code = ErrIo;
        ::close(in);
        if (code == NoError && ::rename(temp.c_str(), target.c_str()) != 0)
            code = ErrIo;
        if (code != NoError)
            ::unlink(temp.c_str());
        return code;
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
        }
    }

    // The link is made beside the target and renamed over it, so the target is replaced only by a whole link.
    int copyLink(const std::string& source, const std::string& target, bool asked)
    {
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
        const std::string contents(link.data(), size_t(n));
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

    int moveTree(const std::string& source, const std::string& target)
    {
        if (!tick())
            return ErrTimeout;
        struct stat st, ts;
        if (::lstat(source.c_str(), &st) != 0)
            return ErrSourceMissing;
        if (::lstat(target.c_str(), &ts) == 0) {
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
                return ::rmdir(source.c_str()) == 0 ? NoError : ErrIo;
            }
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
        if (::rename(source.c_str(), target.c_str()) == 0)
            return NoError;
        if (errno != EXDEV)
            return ErrIo;
        struct stat st;
        if (::lstat(source.c_str(), &st) != 0)
            return ErrSourceMissing;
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
            code = copyFile(source, st, target, true);
        } else if (S_ISLNK(st.st_mode)) {
            code = copyLink(source, target, true);
        }
        if (code != NoError)
            return code;
        return removeTree(source);
    }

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
        for (const std::string& dir : {m_job.trashFolder, files, info})
            if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
                return ErrIo;
        const std::string base = baseName(source);
        const QByteArray contents =
            "[Trash Info]\nPath=" + QByteArray::fromStdString(source).toPercentEncoding("/") +
            "\nDeletionDate=" + QByteArray::fromStdString(m_job.trashInfoDate) + "\n";
        for (int n = 1; n < 10000; ++n) {
            const std::string name = n == 1 ? base : base + '.' + std::to_string(n);
            const std::string infoPath = joinPath(info, name + ".trashinfo");
            const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return ErrIo;
            }
            const std::string trashed = joinPath(files, name);
            struct stat st;
            if (::lstat(trashed.c_str(), &st) == 0) {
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
            const int code = moveOne(source, trashed);
            if (code != NoError)
                ::unlink(infoPath.c_str());
            return code;
        }
        return ErrIo;
    }

    int rename(const std::string& source)
    {
        struct stat st;
        if (::lstat(source.c_str(), &st) != 0)
            return ErrSourceMissing;
        if (::lstat(m_job.destination.c_str(), &st) == 0)
            return ErrDestination;
        return ::rename(source.c_str(), m_job.destination.c_str()) == 0 ? NoError : ErrIo;
    }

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

    Job& m_job;
    bool m_aborted = false;
};

// Runs the job on its own thread; the calling thread answers its questions and gives it up when it
// stalls. No event runs here except inside a question's message box.
Result runJob(std::shared_ptr<Job> job)
{
    std::thread([job] { Worker(*job).run(); }).detach();
    using SteadyClock = std::chrono::steady_clock;
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(StallTimeoutMs);
    unsigned long long seen = job->progress.load();

    std::unique_lock lock(job->m);
    for (;;) {
        job->cv.wait_for(lock, std::chrono::milliseconds(50),
                         [&] { return job->done || (job->asking && job->answer < 0); });
        if (job->done)
            return {job->code, job->aborted, job->finished.load()};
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

// The operation over host paths (absolute, without trailing separators); shown: the same paths as the
// questions name them.
Result runOperation(int operation, const std::vector<std::string>& sources, const QStringList& shown,
                    const QString& destination, int flags)
{
    if (sources.empty() || (operation == FO_RENAME && sources.size() != 1))
        return {ErrBadOperation, false};
    auto job = std::make_shared<Job>();
    job->operation = operation;
    job->flags = flags;
    job->sources = sources;

    if (operation == FO_COPY && NetworkPath::IsNetworkFolder(destination) &&
        !NetworkPath::MappedHostPath(destination)) {
        job->smbFolder = destination;
        return runJob(job);
    }
    if (operation == FO_COPY || operation == FO_MOVE) {
        const QString dest = NetworkPath::ToHostPath(destination);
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
    return runJob(job);
}

} // namespace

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
        if (baseName(bytes(host)).empty())
            return {ErrBadOperation, false};
        shown.append(host);
        hostSources.push_back(bytes(host));
    }
    return runOperation(operation, hostSources, shown, destination, flags);
}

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
        if (host.front() != '/')
            host = joinPath(bytes(QDir::currentPath()), host);
        if (baseName(host).empty() || host.find('\0') != std::string::npos)
            return {ErrBadOperation, false};
        shown.append(AnsiCodec::decodeFileName(QByteArray::fromStdString(host)));
        hostSources.push_back(host);
    }
    return runOperation(operation, hostSources, shown, destination, flags);
}

QString QuestionText(Question question, const QStringList& names)
{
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

QString TrashFolder()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return QFile::decodeName(xdg) + QStringLiteral("/Trash");
    return QDir::homePath() + QStringLiteral("/.local/share/Trash");
}

} // namespace FileOperations
