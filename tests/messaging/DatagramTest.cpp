#include "messaging/Datagram.h"
#include "core/TalveskB.h"
#include "messaging/UserRows.h"
#include "platform/HostResolver.h"
#include "platform/UdpSocket.h"
#include "platform/Yield.h"
#include "support/LoopbackPeer.h"
#include "support/ScopedHook.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

using namespace TalveskB;

namespace {
// CP932 bytes of the names used below.
#define YAMADA_TARO "\x8E\x52\x93\x63\x91\xBE\x98\x59" // 山田太郎
// These are macros so that they can be joined to neighbouring literals. Escapes are converted
// before literals are joined, so text that follows cannot be swallowed by the last hex escape.
#define HANAKO "\x89\xD4\x8E\x71"                      // 花子

class DatagramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserEntries[0] = {QStringLiteral("pc01"), QStringLiteral("山田太郎"), QStringLiteral("192.168.1.5"),
                          QStringLiteral("1005"), QString()};
    }

    UserRows::Row addRow(const QString& computer, const QString& user, const QString& ip, const QString& port,
                         const QString& folder = QString())
    {
        return list.Append({computer, user, ip, port, folder, QString::number(list.Count() + 1)});
    }
    QString peerPort(const LoopbackPeer& p) const { return QString::number(p.port()); }

    std::unique_ptr<UdpSocket> tcpServer = bindLoopbackSocket();
    LoopbackPeer peer;
    UserRows list;
};
} // namespace

TEST(PortFromIPAddress, RuleTable)
{
    // The rows fit one rule: take the text after the last dot, or the whole text if there is no
    // dot. More than three characters, blanks included, give an empty port; otherwise the leading
    // digits, or 0 without any, are added to 1000. So "12a" gives 1012 and "a5" gives 1000, while
    // "7 " still gives 1007 but "7   " has four characters and gives nothing.
    const struct {
        const char* address;
        const char* port;
    } cases[] = {
        {"192.168.1.5", "1005"},
        {"10.0.0.254", "1254"},
        {"192.168.1.255", "1255"},
        {"192.168.0.23", "1023"},
        {"", "1000"},
        {"abc", "1000"},
        {"1.2.3", "1003"},
        {" 192.168.0.7 ", "1007"},
        {"192.168.1.", "1000"},
        {"192.168.1.12a", "1012"},
        {"192.168.1.999", "1999"},
        {"192.168.1.1234", ""},
        {"1234", ""},
        {"12", "1012"},
        {"1.2.3.a5", "1000"},
        {"1.2.3.7   ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortFromIPAddress(QString::fromLatin1(c.address)), QString::fromLatin1(c.port))
            << c.address;
}

TEST(SenderComputerField, UpperCasePaddedOrCutTo15)
{
    // The name is trimmed before it is padded or cut. The width counts characters, not encoded
    // bytes: two kanji, "PC" and eleven blanks make 15 characters but 17 bytes in CP932.
    const struct {
        QString computer;
        QString field;
    } cases[] = {
        {QStringLiteral("pc01"), QStringLiteral("PC01           ")},
        {QStringLiteral("abcdefghijklmnopq"), QStringLiteral("ABCDEFGHIJKLMNO")},
        {QStringLiteral("  pc01  "), QStringLiteral("PC01           ")},
        {QStringLiteral("exactly-15-char"), QStringLiteral("EXACTLY-15-CHAR")},
        {QStringLiteral("山田pc"), QStringLiteral("山田PC           ")},
        {QString(), QStringLiteral("               ")},
    };
    for (const auto& c : cases) {
        ResetSharedState();
        UserEntries[0].ComputerName = c.computer;
        EXPECT_EQ(SenderComputerField(), c.field) << c.computer.toStdString();
        EXPECT_EQ(SenderComputerField().size(), 15);
    }
    // There is no fixture here to clean up, so the name of the last case has to be taken out of
    // the shared entry by hand.
    ResetSharedState();
}

TEST(DatagramText, FiveFieldsAndNoLineBreaksInTheFirstFour)
{
    // A CR ends a field, so one inside the first four would shift the fields after it. Each CR or
    // LF there becomes one blank, which turns a CRLF into two. The body comes last and can keep
    // its own.
    EXPECT_EQ(DatagramText("u", "c", "r", "a", "b"), QStringLiteral("u\rc\rr\ra\rb"));
    EXPECT_EQ(DatagramText("u\r\nx", "c\rx", "r\nx", "a\r", "line1\r\nline2\r"),
              QStringLiteral("u  x\rc x\rr x\ra \rline1\r\nline2\r"))
        << "fields 1 to 4 get blanks, the body keeps its line breaks";
    // An empty field still gets its CR, so the body stays behind the fourth one. The full-width
    // tilde must come out as 81 60 and the backslash as a single byte.
    EXPECT_EQ(EncodeDatagram(QStringLiteral("山田太郎"), "PC01", "", " ", "～\\"),
              QByteArray(YAMADA_TARO "\rPC01\r\r \r\x81\x60\\"));
}

TEST_F(DatagramTest, StartNoticeGoesToEveryOtherRowByteExact)
{
    addRow(QStringLiteral(" PC01 "), QStringLiteral("山田太郎"), QStringLiteral("127.0.0.1"), peerPort(peer));
    addRow(QStringLiteral(" Peer-pc "), QStringLiteral("花子"), QStringLiteral("127.0.0.1"), peerPort(peer));
    addRow(QStringLiteral("nowhere"), QStringLiteral("x"), QString(), peerPort(peer));
    int yields = 0;
    const ScopedHook yieldHook(SetYieldHook, [&] { ++yields; });

    BroadcastLoginRows(&list, *tcpServer, true);

    ASSERT_TRUE(peer.waitForCount(1));
    EXPECT_EQ(peer.settle(), 1) << "the own row and a row without an address get nothing";
    EXPECT_EQ(peer.received()[0].data, QByteArray(YAMADA_TARO "\r"
                                                              "PC01           \r"
                                                              "Peer-pc\r"
                                                              " \r"
                                                              "##LOGIN ##192.168.1.5#" YAMADA_TARO "#"));
    EXPECT_EQ(peer.received()[0].senderPort, tcpServer->LocalPort());
    EXPECT_EQ(yields, 3) << "one yield per row, skipped rows included";
}

TEST_F(DatagramTest, StartNoticeFollowsTheOwnEntryChangedWhileYielding)
{
    addRow(QStringLiteral("peer1"), QStringLiteral("x"), QStringLiteral("127.0.0.1"), peerPort(peer));
    addRow(QStringLiteral("peer\r2"), QStringLiteral("y"), QStringLiteral("127.0.0.1"), peerPort(peer));
    int yields = 0;
    const ScopedHook yieldHook(SetYieldHook, [&] {
        if (++yields == 1) {
            UserEntries[0].UserName = QStringLiteral("花子");
            UserEntries[0].AddFolderName = QStringLiteral("//PC01/drop");
        }
    });

    BroadcastLoginRows(&list, *tcpServer, true);

    ASSERT_TRUE(peer.waitForCount(2));
    EXPECT_EQ(peer.received()[0].data, QByteArray(YAMADA_TARO "\rPC01           \rpeer1\r \r##LOGIN ##192.168.1.5#" YAMADA_TARO "#"));
    EXPECT_EQ(peer.received()[1].data,
              QByteArray("\x89\xd4\x8e\x71\rPC01           \rpeer 2\r \r##LOGIN ##192.168.1.5#"
                         "\x89\xd4\x8e\x71#//PC01/drop"))
        << "the second row's notice carries the names as they are after the first yield";
}

TEST_F(DatagramTest, StopNoticeByteExact)
{
    UserEntries[0].ComputerName = QStringLiteral("abcdefghijklmnopq");
    UserEntries[0].AddFolderName = QStringLiteral("//PC01/drop");
    addRow(QStringLiteral("Peer-pc"), QStringLiteral("花子"), QStringLiteral("127.0.0.1"), peerPort(peer));

    BroadcastLoginRows(&list, *tcpServer, false);

    ASSERT_TRUE(peer.waitForCount(1));
    EXPECT_EQ(peer.received()[0].data, QByteArray(YAMADA_TARO "\r"
                                                              "ABCDEFGHIJKLMNO\r"
                                                              "Peer-pc\r"
                                                              " \r"
                                                              "##LOGOUT##"));
}

TEST_F(DatagramTest, StartNoticeCarriesTheDropFolderAsStored)
{
    UserEntries[0].AddFolderName = QStringLiteral(" \\\\PC01\\drop ");
    addRow(QStringLiteral("peer"), QStringLiteral("x"), QStringLiteral("127.0.0.1"), peerPort(peer));
    BroadcastLoginRows(&list, *tcpServer, true);
    ASSERT_TRUE(peer.waitForCount(1));
    EXPECT_TRUE(peer.received()[0].data.endsWith("\r##LOGIN ##192.168.1.5#" YAMADA_TARO "# \\\\PC01\\drop "));
}

TEST_F(DatagramTest, LoginAnswerThroughSendToComputerByteExact)
{
    addRow(QStringLiteral("Peer-pc"), QStringLiteral("花子 "), QStringLiteral("127.0.0.1"), peerPort(peer));
    int yields = 0;
    const ScopedHook yieldHook(SetYieldHook, [&] { ++yields; });

    SendToComputer(&list, *tcpServer, QStringLiteral(" peer-pc"), LoginAnswerBody());

    ASSERT_TRUE(peer.waitForCount(1));
    EXPECT_EQ(peer.received()[0].data, QByteArray(YAMADA_TARO "\r"
                                                              "PC01           \r" HANAKO " ( PEER-PC),\r"
                                                              " \r"
                                                              "@@LOGIN @@192.168.1.5#" YAMADA_TARO));
    EXPECT_EQ(yields, 0) << "SendToComputer never yields";
}

TEST_F(DatagramTest, AcknowledgementByteExact)
{
    UserEntries[0].ComputerName = QStringLiteral("abcd");
    addRow(QStringLiteral("PEER-PC"), QStringLiteral("花子"), QStringLiteral("127.0.0.1"), peerPort(peer));

    SendToComputer(&list, *tcpServer, QStringLiteral("peer-pc"), MarkerOk);

    ASSERT_TRUE(peer.waitForCount(1));
    EXPECT_EQ(peer.received()[0].data, QByteArray(YAMADA_TARO "\r"
                                                              "ABCD           \r" HANAKO "(PEER-PC),\r"
                                                              " \r"
                                                              "##OK    ##"));
}

TEST_F(DatagramTest, SendToComputerPicksTheLastMatchingRow)
{
    LoopbackPeer other;
    addRow(QStringLiteral("peer-pc"), QStringLiteral("a"), QStringLiteral("127.0.0.1"), peerPort(peer));
    addRow(QStringLiteral(" PEER-PC "), QStringLiteral("b"), QStringLiteral("127.0.0.1"), peerPort(other));
    addRow(QStringLiteral("unrelated"), QStringLiteral("c"), QStringLiteral("127.0.0.1"), peerPort(peer));

    SendToComputer(&list, *tcpServer, QStringLiteral("Peer-PC"), QStringLiteral("hello"));

    ASSERT_TRUE(other.waitForCount(1));
    EXPECT_TRUE(other.received()[0].data.contains("\rb(PEER-PC),\r"));
    EXPECT_EQ(peer.settle(), 0);
    EXPECT_EQ(other.settle(), 1);
}

TEST_F(DatagramTest, SendToComputerWithoutRowOrAddressSendsNothing)
{
    addRow(QStringLiteral("no-address"), QStringLiteral("a"), QString(), peerPort(peer));
    SendToComputer(&list, *tcpServer, QStringLiteral("no-address"), MarkerOk);
    SendToComputer(&list, *tcpServer, QStringLiteral("not-listed"), MarkerOk);
    SendToComputer(nullptr, *tcpServer, QStringLiteral("no-address"), MarkerOk);
    EXPECT_EQ(peer.settle(), 0);
}

TEST_F(DatagramTest, RowsWithoutAUsablePortGetNothing)
{
    for (const char* port : {"", "abc", "0", "70000", "10x"}) {
        list.Clear();
        addRow(QStringLiteral("peer"), QStringLiteral("a"), QStringLiteral("127.0.0.1"),
               QString::fromLatin1(port));
        SendToComputer(&list, *tcpServer, QStringLiteral("peer"), MarkerOk);
        BroadcastLoginRows(&list, *tcpServer, true);
    }
    EXPECT_EQ(peer.settle(), 0);
}

TEST_F(DatagramTest, SendModeChoosesNameOrAddress)
{
    // peer-pc resolves to 127.0.0.1 where the peer listens; the row's address column points elsewhere on
    // loopback, and the other way round.
    const struct {
        const char* sendMode;
        const char* resolvesTo;
        const char* addressColumn;
        bool arrives;
    } cases[] = {
        {"0", "127.0.0.2", "127.0.0.1", true}, {"0", "127.0.0.1", "127.0.0.2", false},
        {"1", "127.0.0.1", "127.0.0.2", true}, {"1", "127.0.0.2", "127.0.0.1", false},
        {"2", "127.0.0.1", "127.0.0.2", true},
    };
    for (const auto& c : cases) {
        SendMode = QString::fromLatin1(c.sendMode);
        const ScopedHook lookup(HostResolver::SetLookupHook, [&](const QString& name) {
            return name == QLatin1String("peer-pc") ? QString::fromLatin1(c.resolvesTo) : QString();
        });
        list.Clear();
        addRow(QStringLiteral("peer-pc"), QStringLiteral("a"), QString::fromLatin1(c.addressColumn),
               peerPort(peer));
        peer.clear();
        SendToComputer(&list, *tcpServer, QStringLiteral("peer-pc"), MarkerOk);
        BroadcastLoginRows(&list, *tcpServer, false);
        EXPECT_EQ(peer.settle(), c.arrives ? 2 : 0) << "SendMode " << c.sendMode << " " << c.addressColumn;
    }
}

TEST_F(DatagramTest, LineBreaksInNamesBecomeBlanks)
{
    UserEntries[0].UserName = QStringLiteral("山田\r\n太郎");
    UserEntries[0].ComputerName = QStringLiteral("pc\r01");
    addRow(QStringLiteral("peer\n-pc"), QStringLiteral("ha\rnako"), QStringLiteral("127.0.0.1"),
           peerPort(peer));

    SendToComputer(&list, *tcpServer, QStringLiteral("PEER\n-PC"),
                   QStringLiteral("line1\r\nline2"));
    BroadcastLoginRows(&list, *tcpServer, true);

    ASSERT_TRUE(peer.waitForCount(2));
    EXPECT_EQ(peer.received()[0].data, QByteArray("\x8E\x52\x93\x63"
                                                  "  "
                                                  "\x91\xBE\x98\x59"
                                                  "\r"
                                                  "PC 01          \r"
                                                  "ha nako(PEER -PC),\r"
                                                  " \r"
                                                  "line1\r\nline2"));
    EXPECT_EQ(peer.received()[1].data, QByteArray("\x8E\x52\x93\x63"
                                                  "  "
                                                  "\x91\xBE\x98\x59"
                                                  "\r"
                                                  "PC 01          \r"
                                                  "peer -pc\r"
                                                  " \r"
                                                  "##LOGIN ##192.168.1.5#\x8E\x52\x93\x63"
                                                  "\r\n"
                                                  "\x91\xBE\x98\x59"
                                                  "#"))
        << "the body keeps its own text";
}

TEST_F(DatagramTest, BroadcastSurvivesAListChangedOrDestroyedWhileYielding)
{
    for (int i = 0; i < 4; ++i)
        addRow(QStringLiteral("peer%1").arg(i), QStringLiteral("u"), QStringLiteral("127.0.0.1"),
               peerPort(peer));
    int yields = 0;
    const ScopedHook yieldHook(SetYieldHook, [&] {
        if (++yields == 2)
            list.Clear();
    });
    BroadcastLoginRows(&list, *tcpServer, true);
    EXPECT_EQ(yields, 2);
    EXPECT_EQ(peer.settle(), 2);

    auto* owned = new UserRows;
    for (int i = 0; i < 3; ++i)
        owned->Append({QStringLiteral("peer%1").arg(i), "u", "127.0.0.1", peerPort(peer), "", ""});
    yields = 0;
    SetYieldHook([&] {
        ++yields;
        delete owned;
        owned = nullptr;
    });
    BroadcastLoginRows(owned, *tcpServer, true);
    EXPECT_EQ(yields, 1) << "the loop ends when the list is gone";
}
