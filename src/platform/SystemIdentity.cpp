/*
 * Each answer is fetched anew on every call, from a replacement in the one shared Hooks object
 * when there is one, else from the system helper beside it. The helpers report failure as an empty
 * result, which drives the fallbacks: UserName goes on to $USER, PrimaryIPv4 to the interface list
 * and then to a fixed address. HostName and ComputerName have no fallback and can be empty.
 */
#include "platform/SystemIdentity.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace SystemIdentity {

namespace {
Hooks& hooks()
{
    static Hooks h;
    return h;
}

QString ipv4Text(const in_addr& addr)
{
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &addr, text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}

QString systemHostName()
{
    // The call below gets one byte less than the buffer holds, so the zeroed last byte ends the
    // text even if the name fills the rest.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

QString systemPasswdName()
{
    // sysconf gives -1 when the system names no limit; 16384 bytes are used then.
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    // A user without an entry is no error to getpwuid_r: it returns 0 and leaves found null, so
    // both are checked.
    if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

// Connecting a UDP socket only picks the route and the source address; nothing is sent.
QString systemRouteSource()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(9);
    ::inet_pton(AF_INET, "198.51.100.1", &remote.sin_addr); // a documentation address: any route will do
    QString result;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0) {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
            local.sin_addr.s_addr != 0)
            result = ipv4Text(local.sin_addr);
    }
    ::close(fd);
    return result;
}

QStringList systemInterfaceIPv4()
{
    QStringList list;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0)
        return list;
    for (ifaddrs* ifa = all; ifa; ifa = ifa->ifa_next) {
        // An interface may have no address at all, so the null check must come before the family
        // is read.
        if (!ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_INET)
            continue;
        list << ipv4Text(reinterpret_cast<const sockaddr_in*>(ifa->ifa_addr)->sin_addr);
    }
    ::freeifaddrs(all);
    return list;
}

bool isLoopback(const QString& address)
{
    in_addr addr{};
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &addr) != 1)
        return false;
    return (ntohl(addr.s_addr) >> 24) == 127;
}
} // namespace

QString HostName() { return hooks().hostName ? hooks().hostName() : systemHostName(); }

QString ComputerName()
{
    QString name = HostName();
    // The domain goes first, then the length limit applies: "station-number-12.example.org" gives
    // "station-number-12" and finally "station-number-".
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
    return name.left(MaxNameLength);
}

QString UserName()
{
    QString name = hooks().passwdName ? hooks().passwdName() : systemPasswdName();
    if (name.isEmpty())
        name = QString::fromLocal8Bit(qgetenv("USER"));
    return name.left(MaxNameLength);
}

QString FirstNonLoopbackIPv4(const QStringList& addresses)
{
    for (const QString& address : addresses)
        if (!address.isEmpty() && !isLoopback(address))
            return address;
    return {};
}

QString PrimaryIPv4()
{
    QString address = hooks().routeSource ? hooks().routeSource() : systemRouteSource();
    if (!address.isEmpty() && !isLoopback(address))
        return address;
    address = FirstNonLoopbackIPv4(hooks().interfaceIPv4 ? hooks().interfaceIPv4() : systemInterfaceIPv4());
    if (!address.isEmpty())
        return address;
    return QStringLiteral("127.0.0.1");
}

void SetHooks(Hooks h) { hooks() = std::move(h); }

} // namespace SystemIdentity
