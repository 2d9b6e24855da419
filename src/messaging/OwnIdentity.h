#pragma once
// The own identity at start-up: entry 0 of the user entries and the own row.
#include <QString>

namespace TalveskB {

// Entries 0 and 1 from the system's computer and user name and the socket's address, unless entry 0
// already names this computer (case included) at that address.
void SettleOwnIdentity(const QString& systemComputerName, const QString& systemUserName,
                       const QString& socketIp);

// The own drop folder as the start notice tells peers: the network form ("//COMPUTER/share/...") of a host
// path on a mounted share or under the network root, its final separator kept; a network folder, a blank
// text and any other path as they are.
QString AnnouncedDropFolder(const QString& folder);
// False for a folder that is neither a network folder nor has a network form: peers cannot deliver into
// it. A blank folder counts as having one (there is nothing to warn about).
bool HasNetworkForm(const QString& folder);

} // namespace TalveskB
