// The messenger's logic without windows: arrivals and the send command through the ports of a window
// that has no widgets, on the real store and socket.
#include "FakeWindow.h"

#include "core/TalveskB.h"
#include "messaging/DataArrival.h"
#include "messaging/Datagram.h"
#include "messaging/Messenger.h"
#include "messaging/SendCommand.h"
#include "platform/AnsiCodec.h"
#include "platform/MsgBox.h"
#include "platform/UdpSocket.h"
#include "support/FakeMsgBox.h"
#include "support/FixedClock.h"
#include "support/LoopbackPeer.h"

#include <gtest/gtest.h>

using namespace TalveskB;

namespace {

class MessengerLogic : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(messenger.Socket().Bind(0, QStringLiteral("127.0.0.1")));
        const QString own = QString::number(messenger.Socket().LocalPort());
        UserEntries = {{"Mypc", "me", "127.0.0.1", own, QString()}, {"Mypc", "me", "127.0.0.1", own, QString()},
                       {"Peer", "hanako", "127.0.0.1", QString::number(peer.port()), QString()}};
        SendCheck = QStringLiteral("0");
        ReceiveDialog = QStringLiteral("0");
        Log = QStringLiteral("0");
        messenger.SetWindow(&window);
        for (int i = 1; i <= 2; ++i) {
            const UserEntry& e = UserEntries[i];
            messenger.Users().Append({e.ComputerName, e.UserName, e.IPAddress, e.LocalPort, e.AddFolderName,
                                      QString::number(i)});
        }
    }
    // A datagram from the peer as the socket would hand it over.
    void arrive(const QString& text)
    {
        tcpServer_DataArrival(&messenger, AnsiCodec::encode(text), QStringLiteral("127.0.0.1"), peer.port());
    }
    int peerRow() const { return 1; }

    FixedClock clock{QDateTime(QDate(2024, 1, 8), QTime(9, 5, 3))};
    FakeMsgBox boxes;
    LoopbackPeer peer;
    FakeWindow window;
    Messenger messenger;
};

} // namespace

TEST_F(MessengerLogic, AnOrdinaryMessageIsShownAcknowledgedAndMarksTheSenderPresent)
{
    arrive(QStringLiteral("hanako\rPeer\rme(MYPC)\r \rこんにちは"));
    EXPECT_EQ(window.calls, (QStringList{"announced", "appended", "receive page"}));
    EXPECT_TRUE(window.received.contains(QStringLiteral("こんにちは")));
    EXPECT_TRUE(window.received.startsWith(QStringLiteral("送信者　：hanako(Peer)")));
    ASSERT_TRUE(peer.waitForCount(1));
    EXPECT_TRUE(peer.received()[0].data.endsWith(MarkerOk.toLatin1())) << "acknowledged";
    EXPECT_TRUE(messenger.Users().At(peerRow()).present);
    EXPECT_EQ(LastSender, QStringLiteral("Peer"));

    // With a received-message window left, the message goes there and is acknowledged from it.
    window.calls.clear();
    window.receiveWindowLeft = true;
    ReceiveDialog = QStringLiteral("1");
    arrive(QStringLiteral("hanako\rPeer\rme(MYPC)\r \rもう一通"));
    EXPECT_EQ(window.calls, (QStringList{"announced", "appended", "own window"}));
    EXPECT_TRUE(peer.waitForCount(2));
}

TEST_F(MessengerLogic, AbsenceAnswersOncePerIntervalAndDropsControlDatagrams)
{
    window.absence = true;
    NoStayText = QStringLiteral("ただいま席をはずしております");
    arrive(QStringLiteral("hanako\rPeer\rme(MYPC)\r \r一通目"));
    arrive(QStringLiteral("hanako\rPeer\rme(MYPC)\r \r二通目"));
    arrive(QStringLiteral("hanako\rPeer\r \r \r##LOGIN ##127.0.0.1#hanako#"));
    EXPECT_EQ(peer.settle(), 1) << "one automatic answer in the interval, nothing for the notice";
    EXPECT_TRUE(AnsiCodec::decode(peer.received()[0].data).endsWith(NoStayText));
    EXPECT_TRUE(window.calls.isEmpty()) << "nothing is shown";
    EXPECT_TRUE(messenger.Users().At(peerRow()).present);

    clock.set(QDateTime(QDate(2024, 1, 8), QTime(9, 5, 3 + AutomaticAnswerInterval)));
    arrive(QStringLiteral("hanako\rPeer\rme(MYPC)\r \r三通目"));
    EXPECT_EQ(peer.settle(), 2) << "a new interval, a new answer";

    window.absence = false;
    window.attaching = true;
    arrive(QStringLiteral("taro\rOther\rme(MYPC)\r \r添付中"));
    EXPECT_EQ(peer.settle(), 2) << "a busy answer goes to the sender's row, which Other has not";
}

TEST_F(MessengerLogic, NoticesUpdateTheRowsAndAcknowledgementsRaiseTheDeliveryNotice)
{
    arrive(QStringLiteral("hanako\rPeer\r \r \r##LOGIN ##127.0.0.1#花子#"));
    EXPECT_EQ(messenger.Users().At(peerRow()).UserName, QStringLiteral("花子"));
    EXPECT_TRUE(messenger.Users().At(peerRow()).present);
    ASSERT_TRUE(peer.waitForCount(1));
    EXPECT_TRUE(AnsiCodec::decode(peer.received()[0].data).contains(MarkerLoginAnswer)) << "answered";

    arrive(QStringLiteral("hanako\rPeer\r \r \r##LOGOUT##"));
    EXPECT_FALSE(messenger.Users().At(peerRow()).present);

    SendCheck = QStringLiteral("1");
    arrive(QStringLiteral("花子\rPeer\r \r \r##OK"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("ﾕｰｻﾞ \"花子\" にﾒｯｾｰｼﾞを送信しました"));
    window.broadcast = true;
    DohoNoCheck = QStringLiteral("1");
    arrive(QStringLiteral("花子\rPeer\r \r \r##OK"));
    EXPECT_EQ(boxes.boxes().size(), 1) << "no notice for a broadcast when DohoNoCheck says so";
}

TEST_F(MessengerLogic, WithoutAWindowDatagramsAreDropped)
{
    Messenger alone;
    tcpServer_DataArrival(&alone, AnsiCodec::encode(QStringLiteral("hanako\rPeer\r \r \rtext")),
                          QStringLiteral("127.0.0.1"), peer.port());
    EXPECT_EQ(peer.settle(), 0);
    EXPECT_TRUE(window.calls.isEmpty());
}

TEST_F(MessengerLogic, TheSendCommandSendsToTheTickedRowsAndUnticksTheBroadcastBox)
{
    RegisterMessenger(&messenger);
    ASSERT_EQ(TheMessenger(), &messenger);
    window.sendText = QStringLiteral("会議は3時から");
    messenger.Users().SetTicked(peerRow(), true);
    cmdSend_Click(&window, &window);
    ASSERT_TRUE(peer.waitForCount(1));
    EXPECT_EQ(peer.received()[0].data,
              AnsiCodec::encode(QStringLiteral("me\r") + QStringLiteral("MYPC").leftJustified(15) +
                                QStringLiteral("\rhanako(PEER)\r \r会議は3時から")))
        << "the computer field upper case and padded to 15";
    EXPECT_EQ(window.calls, (QStringList{"wait on", "broadcast off", "wait off"}));

    // Nothing to send to: a box, and nothing goes.
    messenger.Users().SetTicked(peerRow(), false);
    window.calls.clear();
    cmdSend_Click(&window, &window);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("送信先を指定して下さい"));
    EXPECT_EQ(peer.settle(), 1);

    // Absence mode refuses the send.
    window.absence = true;
    messenger.Users().SetTicked(peerRow(), true);
    cmdSend_Click(&window, &window);
    EXPECT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(peer.settle(), 1);
}
