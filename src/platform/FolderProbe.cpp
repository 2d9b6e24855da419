/*
 * Runs blocking file system calls inside BoundedCall and turns what they find, or a wait that ran
 * out, into plain result structs. Paths are mapped and encoded on the calling thread; the work
 * gets its own copies of them and of the probe hook, so it needs nothing from the caller's stack
 * if the wait ends first. The hook runs ahead of the first system call. Listing a folder reads all
 * the names, then looks at each entry relative to the open folder, with helper threads for long
 * lists. The containment check resolves both folders before it compares them.
 */
#include "platform/FolderProbe.h"

#include "platform/BoundedCall.h"
#include "platform/NetworkPath.h"
#include "platform/PathBytes.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace FolderProbe {

namespace {

using PathBytes::bytes;
using PathBytes::joinPath;

std::function<void(const QString&)>& probeSlot()
{
    // A local static is built on first use, so the hook can be set at any point of start-up.
    // Callers copy it out before they start work, and SetProbeHook assigns through the reference.
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

Probe ProbePath(const QString& hostPath) { return ProbePathBytes(QFile::encodeName(hostPath)); }

Probe ProbePathBytes(const QByteArray& hostPathBytes)
{
    const std::function<void(const QString&)> hook = probeSlot();
    const std::string path = hostPathBytes.toStdString();
    const QString hostPath = QFile::decodeName(hostPathBytes);
    std::optional<Probe> probe = BoundedCall::Run<Probe>(
        [hook, hostPath, path] {
            if (hook)
                hook(hostPath);
            Probe p;
            // Set inside the work, so it reaches the caller only with a result that came back in
            // time.
            p.answered = true;
            struct stat st;
            // stat follows links: a link to a folder counts as a folder, and a broken link gives
            // exists = false with ENOENT.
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
            // Opening is the real test of read permission, which the mode bits alone do not
            // settle. A folder with mode 0311 gives its ordinary owner exists and isFolder, but
            // readable = false and error EACCES.
            const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
            p.readable = fd >= 0;
            if (fd >= 0)
                ::close(fd);
            else
                p.error = errno;
            return p;
        },
        ProbeTimeoutMs);
    // After a time-out every field has its default: answered is false and error is 0, so error
    // alone does not tell silence from success.
    return probe.value_or(Probe{});
}

void SetProbeHook(std::function<void(const QString& hostPath)> hook) { probeSlot() = std::move(hook); }

namespace {

// Link can come out only for a mode read without following links; a mode read through a link gives
// the type of its target.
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
    // On success the DIR owns sub and closedir closes it; on failure sub is still ours to close.
    DIR* dir = ::fdopendir(sub);
    if (!dir) {
        ::close(sub);
        return false;
    }
    bool found = false;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        // d_type answers without another call to the file system, and one folder is enough to
        // stop.
        if (e->d_type == DT_DIR) {
            found = true;
            break;
        }
        struct stat st;
        // A link has to be followed to know where it leads, and some file systems report
        // DT_UNKNOWN for everything. Other types cannot be folders and cost no call.
        if ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && ::fstatat(sub, e->d_name, &st, 0) == 0 &&
            S_ISDIR(st.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// ok tells an empty folder (true, no entries) from one that could not be opened (false, errno in
// error).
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
    // An entry deleted since readdir named it stays in the list with its name, ownType None and
    // zeros elsewhere.
    if (::fstatat(fd, name, &own, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    entry.ownType = typeOf(own.st_mode);
    // Whole milliseconds, the rest cut off: 12 s and 345678901 ns give 12000 + 345 = 12345.
    entry.ownModifiedMs = qint64(own.st_mtim.tv_sec) * 1000 + own.st_mtim.tv_nsec / 1000000;
    struct stat target = own;
    // Only a link needs the second look; for anything else target is already a copy of own. A
    // broken link returns here with ownType Link and targetType None.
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
    if (markFolders && entry.isFolder)
        entry.holdsFolder = holdsFolder(fd, name);
}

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
        // Saved before close, which may overwrite errno.
        listing.error = errno;
        ::close(fd);
        return listing;
    }
    while (const dirent* e = ::readdir(dir)) {
        // Copies the name, because the next readdir may reuse the dirent's memory.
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
    const qsizetype count = listing.entries.size();
    constexpr qsizetype EntriesPerThread = 256;
    // One thread per full 256 entries, from 1 up to 4 or the number of cores: 1000 entries give 3
    // on four cores, 200 give 0, raised to 1. hardware_concurrency may return 0; the inner max
    // keeps the upper bound from falling below the lower one, which clamp requires.
    const qsizetype threads = std::clamp<qsizetype>(
        count / EntriesPerThread, 1, std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
    // Each thread writes only the entries of its own half-open range, so no lock is needed. The
    // list must not grow from here on, since that could move the entries.
    const auto describeRange = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            describe(fd, entries[i], markFolders);
    };
    std::vector<std::thread> helpers;
    // Multiplying before dividing leaves no gap or overlap: 1000 entries on 3 threads split into
    // 0-333, 333-666 and 666-1000, the first range being done by this thread.
    for (qsizetype t = 1; t < threads; ++t)
        helpers.emplace_back(describeRange, count * t / threads, count * (t + 1) / threads);
    describeRange(0, count / threads);
    // The helpers use fd and this function's locals, so they must end before closedir closes the
    // descriptor.
    for (std::thread& helper : helpers)
        helper.join();
    ::closedir(dir);
    listing.ok = true;
    return listing;
}

} // namespace

// Defined here so that the header does not need BoundedCall.
struct FolderReading::State {
    BoundedCall::Pending<Listing> pending;
};

FolderReading StartReadingFolder(const QString& path, bool markFolders)
{
    return StartReadingFolderBytes(QFile::encodeName(NetworkPath::ToHostPath(path)), markFolders);
}

FolderReading StartReadingFolderBytes(const QByteArray& hostPathBytes, bool markFolders)
{
    const QString hostPath = QFile::decodeName(hostPathBytes);
    const std::function<void(const QString&)> hook = probeSlot();
    const std::string folder = hostPathBytes.toStdString();
    return FolderReading(
        std::make_shared<FolderReading::State>(FolderReading::State{BoundedCall::Start<Listing>(
            [hook, hostPath, folder, markFolders] {
                if (hook)
                    hook(hostPath);
                return listFolder(folder, markFolders);
            },
            ProbeTimeoutMs)}));
}

std::optional<QVector<FolderEntry>> FolderReading::wait(QString* failure)
{
    std::optional<Listing> listing = m_state->pending.wait();
    // No listing at all means the time ran out; a listing without ok means the folder answered
    // with an error.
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

std::optional<QVector<FolderEntry>> ReadFolder(const QString& path, bool markFolders, QString* failure)
{
    return StartReadingFolder(path, markFolders).wait(failure);
}

std::optional<QVector<FolderEntry>> ReadFolderBytes(const QByteArray& hostPathBytes, bool markFolders,
                                                    QString* failure)
{
    return StartReadingFolderBytes(hostPathBytes, markFolders).wait(failure);
}

// The first class that applies decides alone, as in the kernel: with mode 0464 the owner is denied
// although the group may write. The mode is the target's; an entry without a target has mode 0 and
// counts as denied.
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
            const int count = ::getgroups(0, nullptr);
            groups.resize(size_t(std::max(count, 0)));
            // If the count changed between the two calls or the call failed, the list is dropped
            // and only the effective group counts.
            if (count <= 0 || ::getgroups(count, groups.data()) != count)
                groups.clear();
        }
    };
    static const Identity me;
    if (entry.owner == me.user)
        return !(entry.mode & S_IWUSR);
    // The effective group is compared separately because getgroups need not include it.
    const bool inGroup = entry.group == me.group ||
                         std::find(me.groups.begin(), me.groups.end(), gid_t(entry.group)) != me.groups.end();
    if (inGroup)
        return !(entry.mode & S_IWGRP);
    return !(entry.mode & S_IWOTH);
}

// ---------------------------------------------------------------- entries of a kept folder

namespace {

bool isBlankText(const QString& s)
{
    // True for empty text too. Only the ordinary space counts, so a tab is not blank.
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c == u' '; });
}

bool isPlainName(const QByteArray& name)
{
    // A slash or ".." would lead out of the folder the name is joined to, and a NUL would cut the
    // path short in the system calls.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

// realpath(3), "" when the path cannot be resolved.
std::string resolved(const std::string& path)
{
    if (path.empty())
        return {};
    // With a null buffer realpath allocates the result, which is freed below; free accepts the
    // null of a failure.
    char* r = ::realpath(path.c_str(), nullptr);
    const std::string out = r ? std::string(r) : std::string();
    std::free(r);
    return out;
}

// Compares text only, so both paths must be resolved already, and folder must not be empty. The
// added slash keeps /a/bc from passing as below /a/b; the root has its slash already.
bool isAtOrBelow(const std::string& path, const std::string& folder)
{
    if (path == folder)
        return true;
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    return path.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

QVector<KeptEntry> KeptEntries(const QString& keptFolder, const QVector<RowEntry>& rows)
{
    // One default entry per row, so callers can index the result by row even when nothing was
    // looked at.
    QVector<KeptEntry> none(rows.size());
    if (isBlankText(keptFolder)) {
        // Nothing has to be looked up for a blank folder, so this is an answer and not a time-out.
        for (KeptEntry& e : none)
            e.answered = true;
        return none;
    }
    const QString keptHost = NetworkPath::ToHostPath(keptFolder);
    // Same order as rows. An empty string marks a blank folder or a name that is not plain, and
    // such a row ends up outside.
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
            std::map<std::string, bool>
                sameFolder; // a row folder's text: whether it resolves to the kept one
            for (qsizetype i = 0; i < count; ++i) {
                KeptEntry& e = entries[i];
                e.answered = true;
                const auto& [rowFolder, name] = wanted[size_t(i)];
                if (folder.empty() || name.empty() || rowFolder.empty())
                    continue;
                auto same = sameFolder.find(rowFolder);
                // Rows often share a folder, so each distinct folder text is resolved once and the
                // verdict kept.
                if (same == sameFolder.end())
                    same = sameFolder.emplace(rowFolder, resolved(rowFolder) == folder).first;
                if (!same->second)
                    continue;
                e.inside = true;
                // Built on the resolved folder, so only the last component can still be a link.
                const std::string path = joinPath(folder, name);
                e.path = QByteArray::fromStdString(path);
                struct stat st;
                // When the entry is gone, ownType stays None while inside stays true: the row
                // belongs here, but nothing is there.
                if (::lstat(path.c_str(), &st) == 0)
                    e.ownType = typeOf(st.st_mode);
                const std::string target = resolved(path);
                e.target = QByteArray::fromStdString(target);
                // A link in the folder that leads elsewhere has inside true and targetInside
                // false.
                e.targetInside = !target.empty() && isAtOrBelow(target, folder);
            }
            return entries;
        },
        ProbeTimeoutMs);
    return looked ? *looked : none;
}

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
                // The name is checked first, so one like "../x" never reaches lstat and is
                // reported as None.
                const bool found =
                    isPlainName(name) && ::lstat(joinPath(path, name.toStdString()).c_str(), &st) == 0;
                p.types.append(found ? typeOf(st.st_mode) : EntryType::None);
            }
            return p;
        },
        ProbeTimeoutMs);
    if (probe)
        return *probe;
    // Even without an answer there is one type per name, so the caller's indexes stay valid.
    NamesProbe silent;
    silent.types.fill(EntryType::None, names.size());
    return silent;
}

} // namespace FolderProbe
