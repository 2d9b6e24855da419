#pragma once
// The station's identity as the system reports it: computer name, login name and primary IPv4 address.
#include <QString>
#include <QStringList>

#include <functional>

namespace SystemIdentity {

constexpr int MaxNameLength = 15;

// The short host name: the host name up to its first ".", at most 15 characters.
QString ComputerName();
// The full host name as the system reports it.
QString HostName();
// The login name of the effective user (password database, else $USER), at most 15 characters.
QString UserName();
// The source address of the default route; else the first non-loopback IPv4 address of the
// interfaces; else "127.0.0.1".
QString PrimaryIPv4();

// The first address of the list that is neither empty nor a loopback address (127.x.x.x), or "".
QString FirstNonLoopbackIPv4(const QStringList& addresses);

// Tests replace the system calls behind the functions above. An empty member uses the system.
struct Hooks {
    std::function<QString()> hostName = {};          // gethostname
    std::function<QString()> passwdName = {};        // getpwuid(geteuid())->pw_name, "" when none
    std::function<QString()> routeSource = {};       // source address of the default route, "" when none
    std::function<QStringList()> interfaceIPv4 = {}; // IPv4 addresses of the interfaces, in order
};
void SetHooks(Hooks hooks);

} // namespace SystemIdentity
