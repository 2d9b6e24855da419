#pragma once
// The user directory: the user entries and the rows of the user list (UserRows) that show them, present or
// absent. Each row stands for one user entry; its "No" holds the entry's index, which ties the row to
// TalveskB::UserEntries.
//
// Every operation takes the messenger whose rows it works on; the overloads without one work on
// TheMessenger(). Without a messenger they do nothing.
#include <QString>

#include "messaging/UserListColumns.h"

namespace TalveskB {

class Messenger;

// Image keys of the presence icons.
inline const QString UserPresentKey = QStringLiteral("User");
inline const QString UserAbsentKey = QStringLiteral("NoUser");

// A computer name matches another when both, trimmed of blanks, are equal without regard to ASCII case.
bool ComputerNameMatches(const QString& strName, const QString& strOther);

// Rebuilds the list from user entries 1..n: one unticked "NoUser" row per entry, in entry order, then
// the columns sized to their contents. Yields after every row; a datagram handled meanwhile may add
// rows, and a fill started meanwhile replaces this one, which then stops.
void FillUserList(Messenger* messenger);
void FillUserList();

// Takes what a station announces into every row whose computer name matches, and into those rows'
// entries; adds a row and an entry for a station that has no row (its index one above both the highest
// "No" in the list and the entries' upper bound, so no entry is ever overwritten).
// strLoginInfo: IP address, user name and drop folder joined by "#" (any part may be missing), or "".
// strSourceAddress: the source address of the datagram that carried strLoginInfo. When it is not empty
// and differs from the address the information claims, the information is not taken: the station is
// only marked (present or absent) as with empty information; a drop folder in such information is taken
// only when it is a network folder (NetworkPath::IsNetworkFolder), any other one is logged to stderr once
// per station and left out. Empty means a trusted caller (start-up, the user commands marking the own
// row present). Yields while it sizes the columns, after all changes.
void UpdateUser(Messenger* messenger, const QString& strComputerName, const QString& strLoginInfo, bool booPresent,
                const QString& strSourceAddress = QString());
void UpdateUser(const QString& strComputerName, const QString& strLoginInfo, bool booPresent,
                const QString& strSourceAddress = QString());

// Every row shows "NoUser"; nothing else changes.
void MarkAllUsersAbsent(Messenger* messenger);
void MarkAllUsersAbsent();

} // namespace TalveskB
