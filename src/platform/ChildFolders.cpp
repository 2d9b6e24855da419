/*
 * Works on a folder named by its parent and a single name, and lists the names of any folder in
 * the background. The child is opened relative to its parent's descriptor, and its entries are
 * then examined or deleted relative to its own, so swapping a path for a link midway does not
 * redirect the work. The background listing follows links in its path and takes entry types
 * straight from the directory.
 */
#include "platform/ChildFolders.h"

#include "platform/BoundedCall.h"
#include "platform/NetworkPath.h"
#include "platform/PathBytes.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ChildFolders {

namespace {

using PathBytes::bytes;

bool isSingleName(const QString& name)
{
    // O_NOFOLLOW guards only the last part of a path, so "a/b" could pass through a link at "a",
    // and ".." would leave the parent. A NUL would cut the name short in the C call.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(QChar(0));
}

// The child folder opened without following a link; -1 when it is no real folder.
int openChildFolder(const QString& parent, const QString& name, int* parentFd = nullptr)
{
    if (!isSingleName(name))
        return -1;
    // Links in the parent's own path are followed; only the child is guarded.
    const int pfd = ::open(bytes(parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0)
        return -1;
    const int fd = ::openat(pfd, bytes(name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // On success a caller that passed parentFd owns both descriptors; in every other case the
    // parent is closed here and parentFd stays untouched.
    if (parentFd && fd >= 0)
        *parentFd = pfd;
    else
        ::close(pfd);
    return fd;
}

} // namespace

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
    // The result of mkdirat is not needed: an existing folder is fine, and this check turns down a
    // link or file of that name.
    return IsChildFolder(parent, name);
}

QStringList EntriesInChildFolder(const QString& parent, const QString& name)
{
    QStringList entries;
    const int fd = openChildFolder(parent, name);
    if (fd < 0)
        return entries;
    // From here the stream owns fd, which closedir closes; fd stays usable for fstatat until then.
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
    entries.sort();
    return entries;
}

bool DiscardChildFolder(const QString& parent, const QString& name)
{
    int pfd = -1;
    const int fd = openChildFolder(parent, name, &pfd);
    if (fd < 0) {
        // Nothing could be opened, so this is true only if nothing lies there (ENOENT); a file or
        // link of that name gives false.
        struct stat st;
        const QString path = (parent.endsWith(u'/') ? parent : parent + u'/') + name;
        return isSingleName(name) && ::lstat(bytes(path).c_str(), &st) != 0 && errno == ENOENT;
    }
    if (DIR* dir = ::fdopendir(fd)) {
        // Names are collected first because deleting during readdir may disturb the listing. "."
        // and ".." drop out as folders.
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
    // Succeeds only on an empty folder: with a subfolder "x" inside, the files are already gone,
    // but the folder stays and the result is false.
    const bool removed = ::unlinkat(pfd, bytes(name).c_str(), AT_REMOVEDIR) == 0;
    ::close(pfd);
    return removed;
}

namespace {

FolderProbe::EntryType typeOf(unsigned char type)
{
    using FolderProbe::EntryType;
    switch (type) {
    case DT_REG:
        return EntryType::File;
    case DT_DIR:
        return EntryType::Folder;
    case DT_LNK:
        return EntryType::Link;
    case DT_UNKNOWN:
        // None means the type was not told, unlike Other, which stands for a known type such as a
        // fifo or socket.
        return EntryType::None;
    default:
        return EntryType::Other;
    }
}

std::optional<QVector<FolderName>> readNames(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    QVector<FolderName> names;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        names.append(FolderName{QByteArray(e->d_name), typeOf(e->d_type)});
    }
    ::closedir(dir);
    return names;
}

} // namespace

struct NameReading::State {
    BoundedCall::Pending<std::optional<QVector<FolderName>>> pending;
};

std::optional<QVector<FolderName>> NameReading::wait()
{
    // The outer optional is empty on a timeout, the inner one when the folder could not be read;
    // callers get nullopt for both.
    std::optional<std::optional<QVector<FolderName>>> names = m_state->pending.wait();
    return names ? std::move(*names) : std::nullopt;
}

NameReading StartReadingNames(const QString& path)
{
    // The thread gets its own copy of the converted path, since it may still be running after the
    // caller has given up waiting.
    const std::string folder = bytes(NetworkPath::ToHostPath(path));
    return NameReading(std::make_shared<NameReading::State>(
        NameReading::State{BoundedCall::Start<std::optional<QVector<FolderName>>>(
            [folder] { return readNames(folder); }, FolderProbe::ProbeTimeoutMs)}));
}

} // namespace ChildFolders
