/*
 * Checks how the stored user entries are brought into line with the computer name, user name and
 * address that the system reports. Each case loads the global UserEntries, runs SettleOwnIdentity
 * and compares the whole vector, so entries that should stay untouched are covered too.
 */
#include "messaging/OwnIdentity.h"
#include "core/NumberText.h"
#include "core/TalveskB.h"

#include <gtest/gtest.h>

using namespace TalveskB;

namespace {
UserEntry entry(const char* computer, const char* user, const char* ip, const char* port, const char* folder)
{
    return {computer, user, ip, port, folder};
}
} // namespace

TEST(OwnIdentity, SettledFromTheSystemUnlessEntryZeroMatches)
{
    struct Case {
        const char* name;
        QVector<UserEntry> loaded;
        QVector<UserEntry> expected;
    };
    const UserEntry peer = entry("Hanako", "hanako", "192.168.1.9", "1009", "//HANAKO/drop/");
    // Entry 0 matches only if its address is the same and its name is spelled exactly "Taro-pc".
    // If it does not match, the own row among the later entries is found by the name entry 0 had
    // before, ignoring case: "Old-pc" in the fifth case. Without such a row, one is inserted as
    // entry 1.
    const Case cases[] = {
        {"no settings file: entry 0 rewritten, entry 1 a copy of it",
         {entry("", "", "", "", "")},
         {entry("Taro-pc", "taro", "192.168.1.5", "1005", ""),
          entry("Taro-pc", "taro", "192.168.1.5", "1005", "")}},
        {"same name in other case: rewritten, stored user name replaced, drop folder kept and copied",
         {entry("TARO-PC", "Stored", "192.168.1.5", "1005", "/srv/drop/"), entry("TARO-PC", "", "", "", "")},
         {entry("Taro-pc", "taro", "192.168.1.5", "1005", "/srv/drop/"),
          entry("Taro-pc", "taro", "192.168.1.5", "1005", "/srv/drop/")}},
        {"other address: rewritten, the own row in entry 1 with it",
         {entry("Taro-pc", "Stored", "192.168.1.77", "1077", ""), entry("TARO-PC", "x", "", "", ""), peer},
         {entry("Taro-pc", "taro", "192.168.1.5", "1005", ""),
          entry("Taro-pc", "taro", "192.168.1.5", "1005", ""), peer}},
        {"own row deleted: entry 1 is a peer and stays, the own row goes in before it",
         {entry("Taro-pc", "Stored", "192.168.1.77", "1077", ""), peer, peer},
         {entry("Taro-pc", "taro", "192.168.1.5", "1005", ""),
          entry("Taro-pc", "taro", "192.168.1.5", "1005", ""), peer, peer}},
        {"own row further down: that row is rewritten, the peer before it stays",
         {entry("Old-pc", "Stored", "192.168.1.5", "1005", ""), peer, entry("Old-pc", "Stored", "", "", "")},
         {entry("Taro-pc", "taro", "192.168.1.5", "1005", ""), peer,
          entry("Taro-pc", "taro", "192.168.1.5", "1005", "")}},
        {"matching, no further entry: user name and folder kept, port recomputed, entry 1 without folder",
         {entry("Taro-pc", "Stored", "192.168.1.5", "1234", "/srv/drop/")},
         {entry("Taro-pc", "Stored", "192.168.1.5", "1005", "/srv/drop/"),
          entry("Taro-pc", "Stored", "192.168.1.5", "1005", "")}},
        {"matching with further entries: kept exactly, stored ports included",
         {entry("Taro-pc", "Stored", "192.168.1.5", "1234", "/srv/drop/"), peer},
         {entry("Taro-pc", "Stored", "192.168.1.5", "1234", "/srv/drop/"), peer}},
    };
    for (const Case& c : cases) {
        // The call edits this global in place, so each case has to load it afresh.
        UserEntries = c.loaded;
        // The name goes in as "TARO-PC" and is stored as "Taro-pc". Port 1005 follows from the
        // last part of the address.
        SettleOwnIdentity(QStringLiteral("TARO-PC"), QStringLiteral("taro"), QStringLiteral("192.168.1.5"));
        EXPECT_EQ(UserEntries, c.expected) << c.name;
    }
}
