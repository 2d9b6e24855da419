// The user directory of a real copy across restarts: datagrams naming stations that the settings file
// would read back empty never cut the list short, and a start notice handled while the list is being
// filled adds no second entry for a station the fill has not reached yet.
#include "support/PeerSocket.h"
#include "support/ProcessChecks.h"
#include "support/RunningCopy.h"
#include "support/TestEnv.h"
#include "support/TestNetwork.h"

#include <QByteArrayList>
#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 10000;
constexpr quint16 CopyPort = 1011; // host 0, 192.0.2.11

QByteArray wire(const QByteArray& user, const QByteArray& computer, const QByteArray& body)
{
    return user + '\r' + computer + "\rTaro\r \r" + body;
}

// The copy Taro on host 0 with its own rows, then one entry per station: computer name and address
// (192.0.2.n, port 1000 + n), or none.
QByteArray settingsWith(const QList<std::pair<QByteArray, QByteArray>>& stations)
{
    QByteArray names = "[ComputerName]\r\n000=Taro\r\n001=Taro\r\n";
    QByteArray addresses = "[IPAddress]\r\n000=192.0.2.11\r\n001=192.0.2.11\r\n";
    QByteArray ports = "[LocalPort]\r\n000=1011\r\n001=1011\r\n";
    int i = 2;
    for (const auto& [computer, ip] : stations) {
        const QByteArray key = QByteArray::number(i++).rightJustified(3, '0');
        names += key + '=' + computer + "\r\n";
        if (ip.isEmpty())
            continue;
        addresses += key + '=' + ip + "\r\n";
        ports += key + '=' + QByteArray::number(1000 + ip.mid(ip.lastIndexOf('.') + 1).toInt()) + "\r\n";
    }
    return "[Option]\r\nSplashLogo=1\r\nLogin=1\r\nLog=0\r\nSendCheck=0\r\nReceiveDialog=0\r\n" + names +
           addresses + ports;
}

// Sends the datagram every few milliseconds until the copy answers with the marker.
bool answered(const PeerSocket& peer, const QByteArray& datagram, const QByteArray& marker)
{
    return peer.sendUntilAnswered(datagram, marker, 3 * WaitMs, 5);
}

// The computer names of the saved user list, in key order.
QByteArrayList savedComputerNames(const RunningCopy& copy)
{
    IniSections ini;
    QString why;
    EXPECT_TRUE(parseIni(readFileBytes(copy.iniPath()), &ini, &why)) << why.toStdString();
    QByteArrayList names;
    for (const QByteArray& name : ini.value("COMPUTERNAME"))
        names << name;
    return names;
}

#define SKIP_WITHOUT_NETWORK()                                                                               \
    if (const QString why = TestNetwork::unavailableReason(); !why.isEmpty())                                \
    GTEST_SKIP() << "end-to-end network tests skipped: " << why.toStdString()

} // namespace

// Start notices whose computer field reads back empty from the settings file (two quotes, a tab, quotes
// around blanks), then the start notice of Zed: after a restart the copy still lists Zed and announces
// its start to it. (The notices claim an address that is not theirs, so none is answered; Hanako's own
// notice, answered, shows that they have been handled.)
TEST(UserDirectoryE2E, NamesThatReadBackEmptyNeverCutTheListShort)
{
    SKIP_WITHOUT_NETWORK();
    TestNetwork net(3);
    ASSERT_TRUE(net.error().isEmpty()) << net.error().toStdString();
    const PeerSocket hanako(net, 1, 1012, net.address(0), CopyPort);
    const PeerSocket zed(net, 2, 1013, net.address(0), CopyPort);
    ASSERT_TRUE(hanako.isOpen() && zed.isOpen());
    const QByteArray hanakoLogin = wire("hanako", "HANAKO", "##LOGIN ##192.0.2.12#hanako#");

    RunningCopy copy(net, 0, QStringLiteral("taro"));
    ASSERT_TRUE(copy.start(settingsWith({{"Hanako", "192.0.2.12"}})));
    ASSERT_TRUE(answered(hanako, hanakoLogin, "@@LOGIN @@"));
    for (const QByteArray& name : {QByteArray("\"\""), QByteArray("\t"), QByteArray("\" \t \"")})
        ASSERT_TRUE(hanako.send(wire("x", name, "##LOGIN ##192.0.2.99#x#")));
    ASSERT_TRUE(answered(hanako, hanakoLogin, "@@LOGIN @@"));
    ASSERT_TRUE(answered(zed, wire("zed", "ZED", "##LOGIN ##192.0.2.13#zed#"), "@@LOGIN @@"));
    ASSERT_TRUE(copy.stop());
    EXPECT_EQ(savedComputerNames(copy), (QByteArrayList{"Taro", "Taro", "Hanako", "Zed"}));
    zed.drain(100); // what the first run sent, its start notice included

    ASSERT_TRUE(copy.restart());
    EXPECT_TRUE(zed.awaitReply("##LOGIN ##", WaitMs)) << "the restarted copy does not list Zed";
    ASSERT_TRUE(copy.stop());
    EXPECT_EQ(savedComputerNames(copy), (QByteArrayList{"Taro", "Taro", "Hanako", "Zed"}));
}

// Zed, the last of many stations, sends its start notice from the moment the copy starts: the first
// one is handled while the copy fills its user list, before the fill reaches Zed's row.
TEST(UserDirectoryE2E, AStartNoticeDuringTheListFillAddsNoSecondEntry)
{
    SKIP_WITHOUT_NETWORK();
    TestNetwork net(3);
    ASSERT_TRUE(net.error().isEmpty()) << net.error().toStdString();
    const PeerSocket zed(net, 2, 1013, net.address(0), CopyPort);
    ASSERT_TRUE(zed.isOpen());

    QList<std::pair<QByteArray, QByteArray>> stations;
    for (int i = 1; i <= 500; ++i)
        stations.append(std::pair("Pc" + QByteArray::number(i), QByteArray()));
    stations.append(std::pair(QByteArray("Zed"), QByteArray("192.0.2.13")));
    RunningCopy copy(net, 0, QStringLiteral("taro"));
    ASSERT_TRUE(copy.start(settingsWith(stations)));
    ASSERT_TRUE(answered(zed, wire("zed", "ZED", "##LOGIN ##192.0.2.13#zed#"), "@@LOGIN @@"));
    ASSERT_TRUE(copy.stop());

    const QByteArrayList names = savedComputerNames(copy);
    EXPECT_EQ(names.count("Zed"), 1) << "a second entry for Zed";
    EXPECT_EQ(names.size(), 2 + 501);
    EXPECT_EQ(names.value(names.size() - 1), "Zed");
}
