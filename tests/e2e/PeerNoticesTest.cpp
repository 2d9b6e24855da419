// What a peer's notices may do to a real copy: a start notice may bring a drop folder only as a network
// folder, whatever station it names, and forged acknowledgements never stop the copy receiving.
#include "support/PeerSocket.h"
#include "support/ProcessChecks.h"
#include "support/RunningCopy.h"
#include "support/TestEnv.h"
#include "support/TestNetwork.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int WaitMs = 10000;
const QByteArray Ack = "##OK    ##";
const QByteArray LoginAnswer = "@@LOGIN @@";

// A datagram whose fields 1 and 2 name a station, to Taro, without attachments.
QByteArray from(const QByteArray& computer, const QByteArray& body)
{
    return computer.toLower() + '\r' + computer + '\r' + "Taro(TARO)\r \r" + body;
}

// The copy of Taro on host 0 (192.0.2.11, port 1011), its standard error kept in a file, and a socket on
// host 1 (192.0.2.12, port 1012) that plays the other stations.
class TaroAndPeer {
public:
    TaroAndPeer(TestNetwork& net, const QByteArray& sendCheck)
        : m_sendCheck(sendCheck), m_copy(net, 0, QStringLiteral("taro"), RunningCopy::Errors::Kept),
          m_peer(net, 1, 1012, net.address(0), 1011)
    {}

    QString ownDropFolder() const { return m_copy.home() + QStringLiteral("/drop/"); }
    QByteArray errors() const { return m_copy.errors(); }

    // Starts the copy and waits until it takes SIGTERM and answers a start notice from Hanako.
    ::testing::AssertionResult start()
    {
        const QByteArray ini =
            "[Option]\r\nSplashLogo=1\r\nLogin=1\r\nLog=0\r\nReceiveDialog=0\r\nSendCheck=" + m_sendCheck +
            "\r\n[UserName]\r\n000=taro\r\n001=taro\r\n002=hanako\r\n003=jiro\r\n"
            "[ComputerName]\r\n000=Taro\r\n001=Taro\r\n002=Hanako\r\n003=Jiro\r\n"
            "[IPAddress]\r\n000=192.0.2.11\r\n001=192.0.2.11\r\n002=192.0.2.12\r\n003=192.0.2.13\r\n"
            "[LocalPort]\r\n000=1011\r\n001=1011\r\n002=1012\r\n003=1013\r\n"
            "[AddFolderName]\r\n000=" +
            QFile::encodeName(ownDropFolder()) + "\r\n001=" + QFile::encodeName(ownDropFolder()) +
            "\r\n002=\\\\HANAKO\\in\r\n003=\\\\JIRO\\in\r\n";
        if (!QDir().mkpath(ownDropFolder()) || !m_peer.isOpen())
            return ::testing::AssertionFailure() << "no folders or no peer socket";
        if (::testing::AssertionResult started = m_copy.start(ini); !started)
            return started;
        if (!m_peer.sendUntilAnswered(from("HANAKO", "##LOGIN ##192.0.2.12#hanako#\\\\HANAKO\\in"),
                                      LoginAnswer, 3 * WaitMs, 500) ||
            !m_copy.running())
            return ::testing::AssertionFailure() << "the copy did not get ready";
        m_peer.drain(300);
        return ::testing::AssertionSuccess();
    }

    bool send(const QByteArray& datagram) { return m_peer.send(datagram); }
    bool awaitReply(const QByteArray& marker, int timeoutMs) { return m_peer.awaitReply(marker, timeoutMs); }

    // SIGTERM: the copy ends with exit code 0 and leaves its settings.
    ::testing::AssertionResult stop(IniSections* saved)
    {
        if (::testing::AssertionResult stopped = m_copy.stop(WaitMs); !stopped)
            return stopped;
        QString why;
        if (!parseIni(readFileBytes(m_copy.iniPath()), saved, &why))
            return ::testing::AssertionFailure() << why.toStdString();
        return ::testing::AssertionSuccess();
    }

private:
    QByteArray m_sendCheck;
    RunningCopy m_copy;
    PeerSocket m_peer;
};

// Two hosts, or the test is skipped when they cannot be made.
class PeerNotices : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = TestNetwork::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << "end-to-end network tests skipped: " << why.toStdString();
        net = std::make_unique<TestNetwork>(2);
        ASSERT_TRUE(net->error().isEmpty()) << net->error().toStdString();
    }
    std::unique_ptr<TestNetwork> net;
};

} // namespace

// Host 1 announces itself as Hanako, as Jiro and as the new station Saburo, each time from the address it
// claims, so every notice is answered and its address taken; only a network folder becomes a drop folder.
TEST_F(PeerNotices, ADropFolderFromTheNetworkIsTakenOnlyAsANetworkFolder)
{
    TaroAndPeer s(*net, "0");
    ASSERT_TRUE(s.start());

    const QByteArray ownFolder = QFile::encodeName(s.ownDropFolder());
    const QByteArray refused[] = {ownFolder,           ownFolder + "../Talvesk",
                                  "C:\\Users\\taro\\", "evil",
                                  "//HANAKO",          "\\\\HANAKO\\in\\..\\..\\..\\home\\taro"};
    for (const QByteArray& folder : refused) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(s.send(from("HANAKO", "##LOGIN ##192.0.2.12#hanako#" + folder)));
        EXPECT_TRUE(s.awaitReply(LoginAnswer, WaitMs));
    }
    ASSERT_TRUE(s.send(from("HANAKO", "@@LOGIN @@192.0.2.12#hanako#" + ownFolder)));
    ASSERT_TRUE(s.send(from("JIRO", "##LOGIN ##192.0.2.12#jiro#" + ownFolder)));
    EXPECT_TRUE(s.awaitReply(LoginAnswer, WaitMs));
    ASSERT_TRUE(s.send(from("SABURO", "##LOGIN ##192.0.2.12#saburo#\\\\SABURO\\drop\\")));
    EXPECT_TRUE(s.awaitReply(LoginAnswer, WaitMs));

    IniSections ini;
    ASSERT_TRUE(s.stop(&ini));
    const auto value = [&](const char* section, const char* key) { return ini.value(section).value(key); };
    EXPECT_EQ(value("ADDFOLDERNAME", "002"), "\\\\HANAKO\\in");
    EXPECT_EQ(value("ADDFOLDERNAME", "003"), "\\\\JIRO\\in");
    EXPECT_EQ(value("IPADDRESS", "003"), "192.0.2.12") << "the rest of Jiro's notice is taken";
    EXPECT_EQ(value("COMPUTERNAME", "004"), "Saburo");
    EXPECT_EQ(value("ADDFOLDERNAME", "004"), "\\\\SABURO\\drop\\");
    EXPECT_EQ(value("ADDFOLDERNAME", "000"), ownFolder) << "the own folder stays as typed";

    // Each station that sent such a folder is named once.
    const QByteArrayList lines = s.errors().split('\n');
    QByteArrayList logged;
    for (const QByteArray& line : lines)
        if (line.startsWith("talvesk: drop folder"))
            logged << line;
    ASSERT_EQ(logged.size(), 2) << s.errors().toStdString();
    EXPECT_TRUE(logged[0].contains(ownFolder) && logged[0].contains("HANAKO")) << logged[0].toStdString();
    EXPECT_TRUE(logged[1].contains("JIRO")) << logged[1].toStdString();
}

// With SendCheck on, every acknowledgement shows a delivery notice; forty forged ones, more than the copy
// lets its datagram handling nest, must leave it receiving, answering and ending on SIGTERM.
TEST_F(PeerNotices, ForgedAcknowledgementsNeverStopReception)
{
    TaroAndPeer s(*net, "1");
    ASSERT_TRUE(s.start());

    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(s.send(from("HANAKO", Ack)));
    ASSERT_TRUE(s.send(from("HANAKO", "still there?")));
    EXPECT_TRUE(s.awaitReply(Ack, WaitMs)) << "an ordinary message after the notices is not acknowledged";
    ASSERT_TRUE(s.send(from("HANAKO", "##LOGIN ##192.0.2.12#hanako#\\\\HANAKO\\in")));
    EXPECT_TRUE(s.awaitReply(LoginAnswer, WaitMs)) << "a start notice after the notices is not answered";

    IniSections ini;
    EXPECT_TRUE(s.stop(&ini));
}
