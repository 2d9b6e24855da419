#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int openExisting(const QByteArray& path)
{
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    // flock() needs no write access; a lock file that lost its write bit still works.
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    return fd;
}

bool makeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        return false;
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || QFileInfo(folder).isDir();
}

} // namespace

SingleInstance::~SingleInstance() { release(); }

QString SingleInstance::lockFileName() { return QStringLiteral("Talvesk.lock"); }

SingleInstance::Result SingleInstance::acquire(const QString& folder)
{
    release();
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + lockFileName());

    // The existing file first, so that a second copy creates nothing.
    int fd = openExisting(path);
    if (fd < 0 && errno == ENOENT) {
        if (!makeFolder(folder))
            return Result::Failed;
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    }
    if (fd < 0)
        return Result::Failed;

    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? Result::Busy : Result::Failed;
    }
    m_fd = fd;
    return Result::Acquired;
}

void SingleInstance::release()
{
    if (m_fd >= 0) {
        ::close(m_fd); // closing the last descriptor drops the lock
        m_fd = -1;
    }
}
