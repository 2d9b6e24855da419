#include "platform/SerialPort.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace SerialPort {

namespace {
std::function<QString(int)>& pathHook()
{
    static std::function<QString(int)> hook;
    return hook;
}

std::function<bool(int)>& openHook()
{
    static std::function<bool(int)> hook;
    return hook;
}
} // namespace

QString DevicePath(int n)
{
    if (n < 1)
        return {};
    if (pathHook())
        return pathHook()(n);
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

bool CanOpen(int n)
{
    if (n < 1)
        return false;
    if (openHook())
        return openHook()(n);
    const QString path = DevicePath(n);
    if (path.isEmpty())
        return false;
    // A port another program holds in exclusive mode (TIOCEXCL) refuses the open; one it holds with an
    // advisory lock refuses the flock. TIOCEXCL is not set here: on a port that another program also has
    // open it would outlive this brief open and lock that program out.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (locked)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

bool CanOpenComNumber(const QString& strComNumber)
{
    qsizetype first = 0;
    qsizetype end = strComNumber.size();
    while (first < end && strComNumber[first] == u' ')
        ++first;
    while (end > first && strComNumber[end - 1] == u' ')
        --end;
    if (first == end || end - first > 9)
        return false;
    int n = 0;
    for (qsizetype i = first; i < end; ++i) {
        const QChar c = strComNumber[i];
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + (c.unicode() - u'0');
    }
    return CanOpen(n);
}

void SetDevicePathHook(std::function<QString(int)> hook) { pathHook() = std::move(hook); }
void SetCanOpenHook(std::function<bool(int)> hook) { openHook() = std::move(hook); }

} // namespace SerialPort
