#pragma once
// The own identity at start-up: entry 0 of the user entries and the own row.
#include <QString>

namespace TalveskB {

// Entries 0 and 1 from the system's computer and user name and the socket's address, unless entry 0
// already names this computer (case included) at that address.
void SettleOwnIdentity(const QString& systemComputerName, const QString& systemUserName,
                       const QString& socketIp);

} // namespace TalveskB
