#include "messaging/OwnIdentity.h"

#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "messaging/Datagram.h"
#include "messaging/UserDirectory.h"
#include "platform/NetworkPath.h"

#include <QList>

namespace TalveskB {

void SettleOwnIdentity(const QString& systemComputerName, const QString& systemUserName,
                       const QString& socketIp)
{
    if (UserEntries.isEmpty())
        UserEntries.resize(1);
    const QString computer = ProperCase(systemComputerName);
    UserEntry& own = UserEntries[0];
    const bool matches =
        !IsBlank(own.ComputerName) && Trim(own.IPAddress) == socketIp && own.ComputerName == computer;
    if (!matches) {
        // The own rows are the entries that hold entry 0's computer name, the stored one or the new one;
        // a peer in entry 1 (the own row was deleted) keeps its entry and the own row goes in before it.
        QList<int> ownRows;
        for (int i = 1; i <= UserUBound(); ++i) {
            const QString& name = UserEntries[i].ComputerName;
            if ((!IsBlank(own.ComputerName) && ComputerNameMatches(name, own.ComputerName)) ||
                ComputerNameMatches(name, computer))
                ownRows.append(i);
        }
        own.ComputerName = computer;
        own.UserName = systemUserName;
        own.IPAddress = socketIp;
        own.LocalPort = PortFromIPAddress(socketIp);
        if (ownRows.isEmpty())
            UserEntries.insert(1, UserEntry(own));
        for (int i : ownRows)
            UserEntries[i] = UserEntries[0];
    }
    if (UserUBound() == 0) {
        UserEntries.resize(2);
        UserEntry& first = UserEntries[0];
        UserEntry& row = UserEntries[1];
        row.ComputerName = first.ComputerName;
        row.UserName = first.UserName;
        row.IPAddress = first.IPAddress;
        const QString port = IsBlank(first.IPAddress) ? QString() : PortFromIPAddress(Trim(first.IPAddress));
        first.LocalPort = port;
        row.LocalPort = port;
        row.AddFolderName.clear();
    }
}

namespace {
// The network form of a host path, or "".
QString networkFormOf(const QString& folder)
{
    const QString path = Trim(folder);
    if (!path.startsWith(u'/'))
        return {};
    QString form = NetworkPath::FromHostPath(path);
    if (!NetworkPath::IsNetworkFolder(form))
        return {};
    if (path.endsWith(u'/') && !form.endsWith(u'/'))
        form += u'/';
    return form;
}
} // namespace

QString AnnouncedDropFolder(const QString& folder)
{
    const QString form = networkFormOf(folder);
    return form.isEmpty() ? folder : form;
}

bool HasNetworkForm(const QString& folder)
{
    return IsBlank(folder) || NetworkPath::IsNetworkFolder(Trim(folder)) || !networkFormOf(folder).isEmpty();
}

} // namespace TalveskB
