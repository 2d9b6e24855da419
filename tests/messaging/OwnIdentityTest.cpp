/*
 * Checks how SettleOwnIdentity brings the global UserEntries in line with the computer name, user
 * name and address it is given, and in which form a drop folder is announced to others. The first
 * test loads a list, settles it and compares the whole list, so the rows of peers are checked
 * along with the own ones. The second runs folders of a simulated network through
 * AnnouncedDropFolder and HasNetworkForm, then puts one of them into entry 0 and reads the login
 * notice built from it.
 */
#include "messaging/OwnIdentity.h"
#include "core/NumberText.h"
#include "core/TalveskB.h"
#include "messaging/Datagram.h"
#include "support/ScopedNetwork.h"
#include "support/TestEnv.h"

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
    // The row of another station. Wherever it stands in a loaded list, it has to come out
    // unaltered and in the same order.
    const UserEntry peer = entry("Hanako", "hanako", "192.168.1.9", "1009", "//HANAKO/drop/");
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
        // The whole global list is replaced, so nothing settled for one case reaches the next.
        UserEntries = c.loaded;
        SettleOwnIdentity(QStringLiteral("TARO-PC"), QStringLiteral("taro"), QStringLiteral("192.168.1.5"));
        EXPECT_EQ(UserEntries, c.expected) << c.name;
    }
}

// The drop folder a start notice announces: its network form where it lies on a GVfs share or under the
// network root, kept as it is elsewhere; the options dialog warns when it has none.
TEST(OwnIdentity, DropFolderAnnouncedInItsNetworkForm)
{
    const ScopedProgramFolder folder;
    ScopedNetwork net;
    const QString drop = net.addShare(QStringLiteral("NAS"), QStringLiteral("drop"));
    const QString gvfs = net.mountGvfs(QStringLiteral("server=pc2,share=pub"));
    const QString root = net.networkRoot();
    const struct {
        QString folder, announced;
        bool hasForm;
    } cases[] = {
        {drop + QStringLiteral("/taro/"), QStringLiteral("//NAS/drop/taro/"), true},
        {drop, QStringLiteral("//NAS/drop"), true},
        {gvfs + QStringLiteral("/in/"), QStringLiteral("//pc2/pub/in/"), true},
        {root + QStringLiteral("/NAS/"), root + QStringLiteral("/NAS/"), false}, // a computer is no folder
        {QStringLiteral("/home/taro/drop/"), QStringLiteral("/home/taro/drop/"), false},
        {QStringLiteral("\\\\PC1\\drop\\"), QStringLiteral("\\\\PC1\\drop\\"), true},
        {QStringLiteral("//PC1/drop/"), QStringLiteral("//PC1/drop/"), true},
        {QStringLiteral("C:\\drop\\"), QStringLiteral("C:\\drop\\"), false},
        {QString(), QString(), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnnouncedDropFolder(c.folder), c.announced) << c.folder.toStdString();
        EXPECT_EQ(HasNetworkForm(c.folder), c.hasForm) << c.folder.toStdString();
    }

    // The list is global, so it is put back at the end. The checks in between are EXPECTs, which
    // do not leave the test, so that line is reached even when one of them fails.
    const QVector<UserEntry> saved = UserEntries;
    UserEntries = {entry("Pc1", "taro", "10.0.0.5", "1005", "")};
    UserEntries[0].AddFolderName = drop + QStringLiteral("/taro/");
    // The marker is followed by address, user name and folder, joined by #. Only the notice holds
    // the network form; entry 0 keeps the local path of the share.
    EXPECT_EQ(LoginNoticeBody(), MarkerLogin + QStringLiteral("10.0.0.5#taro#//NAS/drop/taro/"));
    EXPECT_EQ(UserEntries[0].AddFolderName, drop + QStringLiteral("/taro/")) << "the setting stays as typed";
    UserEntries = saved;
}
