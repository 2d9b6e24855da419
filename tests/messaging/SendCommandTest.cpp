#include "messaging/SendCommand.h"
#include "mainwindow/SendPage.h"
#include "support/UserListView.h"

#include "core/TalveskB.h"
#include "mainwindow/MainWindowFixture.h"
#include "messaging/AttachQueue.h"
#include "messaging/Messenger.h"
#include "messaging/UserListColumns.h"
#include "messaging/UserRows.h"
#include "platform/AnsiCodec.h"
#include "platform/MsgBox.h"
#include "platform/ProgramFolder.h"
#include "platform/UdpSocket.h"
#include "platform/Yield.h"
#include "support/FakeDialogs.h"
#include "support/FakeMsgBox.h"
#include "support/FakeShell.h"
#include "support/FixedClock.h"
#include "support/LoopbackPeer.h"
#include "support/MainControls.h"
#include "support/ScopedHook.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTreeWidget>

#include <array>
#include <memory>

using namespace TalveskB;

namespace {

// CP932 bytes of the texts used below.
#define YAMADA_TARO "\x8E\x52\x93\x63\x91\xBE\x98\x59" // 山田太郎
// These are macros so that the compiler joins them with the literals around them into one
// datagram. A hex escape runs on as long as hex digits follow, so take care which character comes
// right after one; the dot of .txt ends it.
#define HANAKO "\x89\xD4\x8E\x71"                      // 花子
#define HOUKOKUSHO_TXT "\x95\xF1\x8D\x90\x8F\x91.txt"  // 報告書.txt
#define ZUMEN "\x90\x7D\x96\xCA"                       // 図面
#define GIJIROKU_DOC "\x8B\x63\x8E\x96\x98\x5E.doc"    // 議事録.doc
// お疲れさまです。CR LF "  会議は１５時からです～ "
#define MESSAGE                                                                                              \
    "\x82\xA8\x94\xE6\x82\xEA\x82\xB3\x82\xDC\x82\xC5\x82\xB7\x81\x42\r\n  \x89\xEF\x8B\x63\x82\xCD\x82"     \
    "\x50\x82\x54\x8E\x9E\x82\xA9\x82\xE7\x82\xC5\x82\xB7\x81\x60 "

// The same text as MESSAGE, here in Unicode. It goes into the text box, and MESSAGE is what must
// come out on the wire, so change both together.
const QString Message = QStringLiteral("お疲れさまです。\r\n  会議は１５時からです～ ");

// The five fields of a datagram (the body may hold CRs of its own).
QList<QByteArray> fields(const QByteArray& datagram)
{
    QList<QByteArray> f;
    qsizetype from = 0;
    // Only the first four CRs separate fields; the rest, CRs included, is the body. "u\rPC\rr\r
    // \rx\r\ny" gives u, PC, r, a blank and "x\r\ny".
    for (int i = 0; i < 4; ++i) {
        const qsizetype cr = datagram.indexOf('\r', from);
        // With fewer than four CRs the fields found so far are returned and the remainder is
        // dropped. Callers read with value(), which gives an empty array for a missing field.
        if (cr < 0)
            return f;
        f << datagram.mid(from, cr - from);
        from = cr + 1;
    }
    f << datagram.mid(from);
    return f;
}

QString recipientField(const ReceivedDatagram& d) { return AnsiCodec::decode(fields(d.data).value(2)); }

// The send page of a real main window whose socket is bound on 127.0.0.1; the stations of the list are
// LoopbackPeers.
class SendCommandTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Set before the window opens. The blanks around the user name are there on purpose: the
        // datagrams are expected to carry the name without them.
        UserEntries[0] = {QStringLiteral("pc01"), QStringLiteral(" 山田太郎 "), QStringLiteral("127.0.0.1"),
                          QStringLiteral("1005"), QString()};
        // The first attach dialog is then expected to start in the program folder.
        DefaultFolder.clear();
        // A fixed locale, so that results do not hang on the machine the tests run on; TearDown
        // goes back to the system's.
        QLocale::setDefault(QLocale::c());
        w = open();
        // Port 0 lets the system choose a free port, so no fixed port has to be free on the
        // machine.
        ASSERT_TRUE(Control<UdpSocket>(w, "tcpServer")->Bind(0, QStringLiteral("127.0.0.1")))
            << Control<UdpSocket>(w, "tcpServer")->ErrorText().toStdString();
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        MainWindowTest::TearDown();
    }

    ShownUserRow addRow(const QString& computer, const QString& user, const QString& ip,
                            const QString& port, const QString& folder = QString())
    {
        // The last column is the row number. It is counted before the row is appended, hence the +
        // 1, and the first row becomes "1".
        w->Users().Append({computer, user, ip, port, folder, QString::number(rows() + 1)});
        return row(rows());
    }
    // Lists the station under the port its peer really listens on, not under one derived from the
    // address.
    ShownUserRow addPeerRow(const QString& computer, const QString& user, const LoopbackPeer& p,
                                const QString& folder = QString())
    {
        return addRow(computer, user, QStringLiteral("127.0.0.1"), QString::number(p.port()), folder);
    }
    int rows() const { return UserListRowCount(w); }
    // Rows are numbered from 1 in the tests, as in the list's last column, while UserListRow
    // counts from 0.
    ShownUserRow row(int n) const { return UserListRow(w, n - 1); }
    void tick(int n) { row(n)->setCheckState(LstCol::ComputerName, Qt::Checked); }
    QList<int> tickedRows() const
    {
        QList<int> t;
        for (int n = 1; n <= rows(); ++n)
            if (row(n)->checkState(LstCol::ComputerName) == Qt::Checked)
                t << n;
        return t;
    }
    // One file for each day: 5 March 2024 gives /Log/20240305.LOG under the program folder.
    QString logFile(const QDate& day) const
    {
        return ProgramFolder::path() + QStringLiteral("/Log/") + day.toString(QStringLiteral("yyyyMMdd")) +
               QStringLiteral(".LOG");
    }
    // Writes into the fixture's temporary folder and returns the full path. A failed write is
    // reported but does not end the test.
    QString makeFile(const QString& rel, const QByteArray& bytes)
    {
        const QString p = files.path() + u'/' + rel;
        EXPECT_TRUE(writeFileBytes(p, bytes));
        return p;
    }

    // A plain pointer that is not cleared when the window is deleted. Where a test deletes the
    // window, it asks the guarded pointer window from then on, or sets this one anew.
    frmServer* w = nullptr;
    QTemporaryDir files;
};

} // namespace

TEST_F(SendCommandTest, MessageDatagramIsByteExact)
{
    LoopbackPeer own, hanako, kaigi;
    addPeerRow(QStringLiteral("pc01"), QStringLiteral("山田太郎"), own);
    addPeerRow(QStringLiteral("Hanako-pc"), QStringLiteral("花子 "), hanako);
    // A user name of blanks only stands for none: the computer name takes its place, trimmed,
    // while the part in parentheses keeps its blanks, giving "Kaigi-pc( KAIGI-PC )".
    addPeerRow(QStringLiteral(" Kaigi-pc "), QStringLiteral("   "), kaigi);
    // A station without an address is ticked and named among the recipients, though nothing can be
    // sent to it.
    addRow(QStringLiteral("Away"), QStringLiteral("away"), QString(), QStringLiteral("1009"));
    tick(2);
    tick(3);
    tick(4);
    w->SetSendText(Message);
    w->AddFileRow(QStringLiteral("/home/taro/報告書.txt"), QStringLiteral("Leaf"));
    w->AddFileRow(QStringLiteral("/home/taro/図面"), QStringLiteral("Closed"));
    // This path ends in a slash, so it has no last part and adds no name: four rows give three
    // names in the datagram. The row below shows that a backslash separates folders as well.
    w->AddFileRow(QStringLiteral("/home/taro/old/"), QStringLiteral("Closed"));
    w->AddFileRow(QStringLiteral("\\\\PC1\\share\\議事録.doc"), QStringLiteral("Leaf"));
    FakeMsgBox boxes;

    cmdSend_Click(w);

    // The own user name, the own computer name in upper case and padded with blanks, the
    // recipients, the attachments and the text, parted by CR. Both stations get the same bytes,
    // each seeing the full list of recipients.
    const QByteArray expected(YAMADA_TARO "\r"
                                          "PC01           \r"                        //
                              HANAKO "(HANAKO-PC),Kaigi-pc( KAIGI-PC ),away(AWAY)\r" //
                              HOUKOKUSHO_TXT "," ZUMEN "," GIJIROKU_DOC "\r"         //
                              MESSAGE);
    ASSERT_TRUE(hanako.waitForCount(1));
    ASSERT_TRUE(kaigi.waitForCount(1));
    // waitForCount shows that the datagram came, settle that no second one follows it.
    EXPECT_EQ(hanako.settle(), 1);
    EXPECT_EQ(kaigi.settle(), 1);
    EXPECT_EQ(own.settle(), 0) << "the own row is not ticked";
    EXPECT_EQ(hanako.received()[0].data, expected);
    EXPECT_EQ(kaigi.received()[0].data, expected);
    // Messages leave from the bound socket itself, so a station sees the port the program listens
    // on.
    EXPECT_EQ(hanako.received()[0].senderPort, Control<UdpSocket>(w, "tcpServer")->LocalPort());
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(tickedRows(), (QList<int>{2, 3, 4})) << "after a send to ticked rows the ticks stay";
    EXPECT_EQ(w->SendText(), Message);
    EXPECT_EQ(Control<QTreeWidget>(w, "lvwAddFile")->topLevelItemCount(), 4);
}

TEST_F(SendCommandTest, BlankTextWithAnAttachmentIsSentWithoutAttachmentNone)
{
    LoopbackPeer peer;
    addPeerRow(QStringLiteral("peer"), QString(), peer);
    tick(1);
    FakeMsgBox boxes;

    // Blanks alone do not count as a text, and the send ends without a word to the user.
    w->SetSendText(QStringLiteral("   "));
    cmdSend_Click(w);
    EXPECT_EQ(peer.settle(), 0) << "a blank text and no attachment: nothing to send";
    EXPECT_TRUE(boxes.boxes().isEmpty());

    w->AddFileRow(QStringLiteral("/tmp/a.txt"), QStringLiteral("Leaf"));
    cmdSend_Click(w);
    ASSERT_TRUE(peer.waitForCount(1));
    // Once something is attached the same blanks are sent, and unchanged: the body is three
    // blanks.
    EXPECT_EQ(peer.received()[0].data, QByteArray(YAMADA_TARO "\rPC01           \rpeer(PEER)\ra.txt\r   "));

    // With nothing attached the field is one blank.
    w->Messages().Attachments().Clear();
    w->SetSendText(QStringLiteral("x"));
    cmdSend_Click(w);
    ASSERT_TRUE(peer.waitForCount(2));
    EXPECT_EQ(peer.received()[1].data, QByteArray(YAMADA_TARO "\rPC01           \rpeer(PEER)\r \rx"));
}

TEST_F(SendCommandTest, RefusalsComeInOrderAndChangeNothing)
{
    LoopbackPeer peer;
    addPeerRow(QStringLiteral("peer"), QStringLiteral("p"), peer);
    // Logging is on, so the missing Log folder at the end shows that a refused send never got as
    // far as its entry.
    Log = QStringLiteral("1");
    const QString identity =
        QStringLiteral("自ｺﾝﾋﾟｭｰﾀの設定が行われていません\r\nﾕｰｻﾞ一覧より自ｺﾝﾋﾟｭｰﾀを選択して下さい");
    const QString absence = QStringLiteral("不在通知ﾓｰﾄﾞになっています\r\n解除後再度送信して下さい");
    const QString recipient = QStringLiteral("送信先を指定して下さい");
    // The first case breaks all three rules at once and must show the identity box alone, which
    // fixes the order of the checks: own port, absence mode, recipients.
    const struct Case {
        const char* why;
        const char* ownPort;
        bool absent;
        bool ticked;
        QString box;
    } cases[] = {
        {"an empty own port comes first, absence mode or not", "", true, false, identity},
        {"an empty own port", "", false, true, identity},
        {"absence mode before the recipient check", "1005", true, false, absence},
        {"absence mode", "1005", true, true, absence},
        {"nobody ticked, no broadcast", "1005", false, false, recipient},
    };
    for (const Case& c : cases) {
        FakeMsgBox boxes;
        UserEntries[0].LocalPort = QString::fromLatin1(c.ownPort);
        Control<QAction>(w, "mnuPopUpNotStay")->setChecked(c.absent);
        row(1)->setCheckState(LstCol::ComputerName, c.ticked ? Qt::Checked : Qt::Unchecked);
        // A real text, so that the send is not dropped for being blank before it comes to the
        // refusals.
        w->SetSendText(QStringLiteral("hello"));

        cmdSend_Click(w);

        // Asserted, because the lines below index the first box.
        ASSERT_EQ(boxes.boxes().size(), 1) << c.why;
        EXPECT_EQ(boxes.boxes()[0].text, c.box) << c.why;
        EXPECT_EQ(boxes.boxes()[0].style, MsgBox::vbOKOnly + MsgBox::vbExclamation) << c.why;
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("たるべすく")) << c.why;
    }
    EXPECT_EQ(peer.settle(), 0);
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder::path() + QStringLiteral("/Log"))) << "nothing logged";
}

TEST_F(SendCommandTest, RecipientDecisionTable)
{
    // The peers are told apart by row, so each has a port of its own. Row 4 has no address and
    // therefore no peer.
    std::array<LoopbackPeer, 4> peers; // rows 1 (own), 2, 3 and 5
    addPeerRow(QStringLiteral("pc01"), QStringLiteral("山田太郎"), peers[0]);
    addPeerRow(QStringLiteral("a-pc"), QStringLiteral("a-user"), peers[1]);
    addPeerRow(QStringLiteral("b-pc"), QString(), peers[2]);
    addRow(QStringLiteral("c-pc"), QStringLiteral("c-user"), QString(), QStringLiteral("1000"));
    // Only a row with exactly the own computer name is the own row for a broadcast.
    addPeerRow(QStringLiteral("PC01 "), QString(), peers[3]);
    // Maps a peer to its row: peers[3] belongs to row 5, as row 4 is passed over.
    const int peerRows[] = {1, 2, 3, 5};
    const QString question = QStringLiteral("ﾕｰｻﾞ \"%1\" にﾒｯｾｰｼﾞを送信します");
    const int Ok = MsgBox::vbOK, Cancel = MsgBox::vbCancel;

    // The recipient list is kept apart from the rows reached, as it names whoever was chosen,
    // including a station without an address and one skipped with Cancel. In the broadcast with
    // questions three rows are asked, only row 3 is reached, and four names are sent.
    const struct Case {
        const char* why;
        bool broadcast;
        QList<int> ticks;
        const char* sendCheck;
        const char* dohoNoCheck;
        QList<int> answers;
        QStringList asked;
        QList<int> reached; // rows whose station got the message
        QString recipientList;
    } cases[] = {
        {"ticked rows, the own one included",
         false,
         {1, 3},
         "0",
         "0",
         {},
         {},
         {1, 3},
         QStringLiteral("山田太郎(PC01),b-pc(B-PC)")},
        {"a ticked row without an address is named but gets nothing",
         false,
         {2, 4},
         "0",
         "0",
         {},
         {},
         {2},
         QStringLiteral("a-user(A-PC),c-user(C-PC)")},
        {"broadcast: every row but the own one",
         true,
         {},
         "0",
         "0",
         {},
         {},
         {2, 3, 5},
         QStringLiteral("a-user(A-PC),b-pc(B-PC),c-user(C-PC),PC01(PC01 )")},
        {"broadcast with SendCheck asks each one; Cancel skips that one",
         true,
         {},
         "1",
         "0",
         {Cancel, Ok, Cancel},
         {"a-user", "b-pc", "PC01"},
         {3},
         QStringLiteral("a-user(A-PC),b-pc(B-PC),c-user(C-PC),PC01(PC01 )")},
        {"broadcast with DohoNoCheck asks nobody",
         true,
         {},
         "1",
         "1",
         {},
         {},
         {2, 3, 5},
         QStringLiteral("a-user(A-PC),b-pc(B-PC),c-user(C-PC),PC01(PC01 )")},
        {"a send to ticked rows still asks with DohoNoCheck",
         false,
         {2, 3},
         "1",
         "1",
         {Cancel, Ok},
         {"a-user", "b-pc"},
         {3},
         QStringLiteral("a-user(A-PC),b-pc(B-PC)")},
        {"Cancel for every one sends nothing",
         false,
         {2, 3},
         "2",
         "0",
         {Cancel, Cancel},
         {"a-user", "b-pc"},
         {},
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FakeMsgBox boxes;
        // Answers are used up in the order of the questions. The cases that ask nobody queue none.
        for (int a : c.answers)
            boxes.queue(a);
        SendCheck = QString::fromLatin1(c.sendCheck);
        DohoNoCheck = QString::fromLatin1(c.dohoNoCheck);
        // Ticks stay after a send to ticked rows, so those of the former case are cleared first.
        SetAllUserChecks(&w->Users(), UserCheckOff);
        for (int n : c.ticks)
            tick(n);
        // Setting the box comes after the ticks. Turning it on ticks the rows; setting it to off
        // when it is off already changes nothing and emits no signal, so the ticks just made
        // survive.
        Control<QCheckBox>(w, "chkDoho")->setChecked(c.broadcast);
        // Datagrams of the former case are forgotten, so the counts below belong to this one.
        for (auto& p : peers)
            p.clear();
        w->SetSendText(QStringLiteral("hi"));

        cmdSend_Click(w);

        QStringList asked;
        for (const FakeMsgBox::Box& b : boxes.boxes()) {
            EXPECT_EQ(b.style, MsgBox::vbOKCancel + MsgBox::vbQuestion);
            asked << b.text;
        }
        QStringList expectedAsked;
        // The question names the user, or the computer where there is no user name, and trimmed:
        // the row "PC01 " is asked about as PC01.
        for (const QString& name : c.asked)
            expectedAsked << question.arg(name);
        EXPECT_EQ(asked, expectedAsked);
        for (int i = 0; i < 4; ++i) {
            const int n = peerRows[i];
            const bool reached = c.reached.contains(n);
            if (reached) {
                EXPECT_TRUE(peers[i].waitForCount(1)) << "row " << n;
            }
            // Run for stations that must get nothing too, so a stray datagram is noticed. The
            // shorter wait keeps the loops over cases and peers quick.
            EXPECT_EQ(peers[i].settle(50), reached ? 1 : 0) << "row " << n;
            // A station that got nothing has already been reported above; without this test the
            // index below would reach into an empty list.
            if (reached && !peers[i].received().isEmpty()) {
                EXPECT_EQ(recipientField(peers[i].received()[0]), c.recipientList) << "row " << n;
            }
        }
        EXPECT_FALSE(Control<QCheckBox>(w, "chkDoho")->isChecked());
        if (c.broadcast) {
            EXPECT_TRUE(tickedRows().isEmpty()) << "a broadcast clears the box and every tick";
        } else {
            EXPECT_EQ(tickedRows(), c.ticks) << "the ticks stay";
        }
    }
}

TEST_F(SendCommandTest, YieldsAfterEachDatagramWithTheBroadcastBoxStillTicked)
{
    // Peer a stands behind two rows, the own one and row 2. One datagram there in the end shows
    // that the own row was left out.
    LoopbackPeer a, b;
    addPeerRow(QStringLiteral("pc01"), QString(), a);
    addPeerRow(QStringLiteral("a"), QString(), a);
    addRow(QStringLiteral("no-address"), QString(), QString(), QStringLiteral("1000"));
    addPeerRow(QStringLiteral("b"), QString(), b);
    Control<QCheckBox>(w, "chkDoho")->setChecked(true);
    w->SetSendText(QStringLiteral("x"));
    // One entry for each yield, holding the state of the broadcast box at that moment, so the list
    // gives both the number of yields and the time the box is cleared: after the last of them.
    QList<bool> boxAtYield;
    const ScopedHook yieldHook(SetYieldHook,
                               [&] { boxAtYield << (w && Control<QCheckBox>(w, "chkDoho")->isChecked()); });

    cmdSend_Click(w);

    // Taken off before the peers are waited for, so only yields of the send itself are recorded.
    SetYieldHook({});
    EXPECT_EQ(boxAtYield, (QList<bool>{true, true})) << "one yield per datagram, none for passed-over rows";
    EXPECT_EQ(a.settle(), 1);
    EXPECT_EQ(b.settle(), 1);
}

TEST_F(SendCommandTest, EachDatagramCarriesTheTextAndOwnNameAsTheyAreWhenItIsSent)
{
    // A broadcast to four stations; while the send yields after a datagram, the text is edited or the
    // own user name changes, and the next datagrams carry the change.
    LoopbackPeer peers[4];
    // Makes pc02 to pc05, none of them the own pc01, so a broadcast leaves none out.
    for (int i = 0; i < 4; ++i)
        addPeerRow(QStringLiteral("pc%1").arg(i + 2, 2, 10, QChar(u'0')), QString(), peers[i]);
    Control<QCheckBox>(w, "chkDoho")->setChecked(true);
    w->SetSendText(QStringLiteral("first"));
    int yields = 0;
    // The hook runs after a datagram has gone out. A change at yield 1 therefore shows from the
    // second datagram on, and one at yield 3 only in the fourth.
    const ScopedHook yieldHook(SetYieldHook, [&] {
        ++yields;
        if (yields == 1) {
            // Adds to the text through the document, as typing would, and leaves what is there
            // alone. The line break put in as \n arrives as CR LF.
            QTextCursor end(Control<QPlainTextEdit>(w, "txtSendData")->document());
            end.movePosition(QTextCursor::End);
            end.insertText(QStringLiteral("\nedited"));
        } else if (yields == 3) {
            UserEntries[0].UserName = QStringLiteral("jiro");
        }
    });

    cmdSend_Click(w);

    SetYieldHook({});
    const QByteArray head = YAMADA_TARO "\rPC01           \r";
    // The recipients are the same in all four datagrams; the blank between the two CRs is the
    // field for attachments when there are none.
    const QByteArray recipients = "pc02(PC02),pc03(PC03),pc04(PC04),pc05(PC05)\r \r";
    const QByteArray expected[] = {head + recipients + "first", head + recipients + "first\r\nedited",
                                   head + recipients + "first\r\nedited",
                                   "jiro\rPC01           \r" + recipients + "first\r\nedited"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(peers[i].waitForCount(1)) << i;
        EXPECT_EQ(peers[i].received()[0].data, expected[i]) << i;
    }
}

TEST_F(SendCommandTest, AFailedSendIsReportedAndTheOthersStillGetTheirs)
{
    LoopbackPeer b;
    // Port 0 is no port to send to, so this send fails at once and does not depend on the network.
    addRow(QStringLiteral("a"), QString(), QStringLiteral("127.0.0.1"), QStringLiteral("0"));
    addPeerRow(QStringLiteral("b"), QString(), b);
    tick(1);
    tick(2);
    w->SetSendText(QStringLiteral("x"));
    FakeMsgBox boxes;

    cmdSend_Click(w);

    ASSERT_EQ(boxes.boxes().size(), 1);
    // The box carries the error number and text of the socket. It comes up once, for the failed
    // row, and the loop then goes on to row 2.
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("送信に失敗しました\r\nErr#:22 Invalid remote port"));
    EXPECT_EQ(boxes.boxes()[0].style, MsgBox::vbOKOnly + MsgBox::vbCritical);
    EXPECT_TRUE(b.waitForCount(1));
}

TEST_F(SendCommandTest, ListChangesWhileABoxIsOpenAreFollowed)
{
    LoopbackPeer a, b, c;
    addPeerRow(QStringLiteral("a"), QString(), a);
    addPeerRow(QStringLiteral("b"), QString(), b);
    addPeerRow(QStringLiteral("c"), QString(), c);
    for (int n = 1; n <= 3; ++n)
        tick(n);
    // Questions are turned on because an open box is the moment at which the list can change in
    // the middle of a send.
    SendCheck = QStringLiteral("1");
    Log = QStringLiteral("1");
    w->SetSendText(QStringLiteral("x"));
    FakeMsgBox boxes;
    int shown = 0;
    // Only the first box acts. Doing this at each box would fill the list anew and start another
    // send every time.
    boxes.setOnShow([&](const FakeMsgBox::Box&) {
        if (++shown != 1)
            return;
        // A datagram handled inside the first box: the list is filled anew, without b; a second send
        // started meanwhile is ignored.
        const QList<QStringList> texts = {
            {"a", "", "127.0.0.1", QString::number(a.port()), "", "1"},
            {"c", "", "127.0.0.1", QString::number(c.port()), "", "3"},
        };
        // The rows the send began with are gone after this, and c has moved from the third place
        // to the second. Positions noted before the box opened would now point to the wrong
        // station or past the end.
        w->Users().Clear();
        for (const QStringList& t : texts) {
            w->Users().Append({t[0], t[1], t[2], t[3], t[4], t[5]});
            w->Users().SetTicked(w->Users().Count() - 1, true);
        }
        // Called while the outer send still waits in its box, as a click handled there would do.
        cmdSend_Click(w);
    });

    cmdSend_Click(w);

    // With no answer queued the fake lets the send go on. A box for b, or boxes from the nested
    // send, would raise the count above two.
    EXPECT_EQ(boxes.boxes().size(), 2) << "a and c are asked; the nested send asked nothing";
    EXPECT_TRUE(a.waitForCount(1));
    EXPECT_TRUE(c.waitForCount(1));
    EXPECT_EQ(b.settle(), 0);
    // One datagram each, so a was not sent a second one after the list was filled anew.
    EXPECT_EQ(a.settle(), 1);
    const QByteArray log = readFileBytes(logFile(Clock::now().date()));
    // An entry begins with one such line, so counting these lines counts the entries.
    EXPECT_EQ(log.count("====================================="), 1) << "one log entry";
}

TEST_F(SendCommandTest, TheWindowClosedInsideABoxEndsTheSend)
{
    LoopbackPeer a, b;
    addPeerRow(QStringLiteral("a"), QString(), a);
    addPeerRow(QStringLiteral("b"), QString(), b);
    tick(1);
    tick(2);
    SendCheck = QStringLiteral("1");
    w->SetSendText(QStringLiteral("x"));
    FakeMsgBox boxes;
    // Deletes the main window while cmdSend_Click is still running on it. When the box returns,
    // the send must notice and touch neither the window nor its controls; w is a stale pointer
    // from here on.
    boxes.setOnShow([&](const FakeMsgBox::Box&) { delete window.data(); });

    cmdSend_Click(w);

    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(boxes.boxes().size(), 1);
    // Not even the station just asked about gets its message, as the socket went with the window.
    EXPECT_EQ(a.settle() + b.settle(), 0);
}

TEST_F(SendCommandTest, AttachmentsAreCopiedIntoTheDropFolderOverwritingWithoutAQuestion)
{
    LoopbackPeer a, b;
    QTemporaryDir drop;
    // An older file of the same name lies in the drop folder already, so the copy has to replace
    // it.
    writeFileBytes(drop.path() + QStringLiteral("/報告書.txt"), "old");
    addPeerRow(QStringLiteral("a-pc"), QString(), a, drop.path());
    // A drop folder of blanks counts as none: the station gets the names in its datagram, with no
    // copy and no queue.
    addPeerRow(QStringLiteral("b-pc"), QString(), b, QStringLiteral("  "));
    tick(1);
    tick(2);
    const QString report = makeFile(QStringLiteral("報告書.txt"), "new report");
    makeFile(QStringLiteral("図面/plan.dxf"), "plan");
    w->AddFileRow(report, QStringLiteral("Leaf"));
    // Files are listed as "Leaf" and folders as "Closed". A folder is copied with its content but
    // named in the datagram by its own name only.
    w->AddFileRow(files.path() + QStringLiteral("/図面"), QStringLiteral("Closed"));
    w->SetSendText(QStringLiteral("x"));
    FakeMsgBox boxes;
    FakeShell shell;

    cmdSend_Click(w);

    EXPECT_EQ(readFileBytes(drop.path() + QStringLiteral("/報告書.txt")), QByteArray("new report"));
    EXPECT_EQ(readFileBytes(drop.path() + QStringLiteral("/図面/plan.dxf")), QByteArray("plan"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // The shell could ask before it overwrites a file; no question may have come up there either.
    EXPECT_TRUE(shell.questions().isEmpty());
    ASSERT_TRUE(a.waitForCount(1));
    ASSERT_TRUE(b.waitForCount(1));
    EXPECT_EQ(fields(a.received()[0].data).value(3), QByteArray(HOUKOKUSHO_TXT "," ZUMEN));
    EXPECT_EQ(fields(b.received()[0].data).value(3), QByteArray(HOUKOKUSHO_TXT "," ZUMEN))
        << "a blank drop folder gets the names only";
    EXPECT_FALSE(QFileInfo::exists(QueueRoot() + QStringLiteral("/b-pc"))) << "and no queue";
    EXPECT_FALSE(QFileInfo::exists(QueueRoot() + QStringLiteral("/a-pc")));
}

TEST_F(SendCommandTest, AFailedCopyQueuesTheAttachmentsAndTheDatagramStillGoesOut)
{
    LoopbackPeer a;
    // An ordinary file in the place of the drop folder: nothing can be copied into it, which makes
    // the failure certain on any system.
    const QString notAFolder = makeFile(QStringLiteral("drop-is-a-file"), "x");
    addPeerRow(QStringLiteral("Taro-pc"), QString(), a, notAFolder);
    tick(1);
    const QString report = makeFile(QStringLiteral("報告書.txt"), "report");
    const QString second = makeFile(QStringLiteral("b.txt"), "b");
    w->AddFileRow(report, QStringLiteral("Leaf"));
    w->AddFileRow(second, QStringLiteral("Leaf"));
    w->SetSendText(QStringLiteral("x"));
    // Only the root of the queue is made here. The folder of the station in it, named after the
    // computer as it is written in the list, is left to the send.
    ASSERT_TRUE(QDir().mkpath(QueueRoot()));
    FakeMsgBox boxes;

    cmdSend_Click(w);

    const QString queue = QueueRoot() + QStringLiteral("/Taro-pc");
    EXPECT_EQ(readFileBytes(queue + QStringLiteral("/報告書.txt")), QByteArray("report"));
    EXPECT_EQ(readFileBytes(queue + QStringLiteral("/b.txt")), QByteArray("b"));
    // The failed copy must not have damaged what stood in the way.
    EXPECT_EQ(readFileBytes(notAFolder), QByteArray("x"));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "queueing is not reported";
    // The station learns the names at once, although the files themselves still wait in the queue.
    ASSERT_TRUE(a.waitForCount(1));
    EXPECT_EQ(fields(a.received()[0].data).value(3), QByteArray(HOUKOKUSHO_TXT ",b.txt"));
}

TEST_F(SendCommandTest, OneLogEntryBeforeAnyQuestion)
{
    // The entry holds date and time, so the clock is stopped to make the expected bytes exact.
    FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
    LoopbackPeer a, b;
    addPeerRow(QStringLiteral("a"), QStringLiteral("a-user"), a);
    addPeerRow(QStringLiteral("b"), QString(), b);
    tick(1);
    tick(2);
    Log = QStringLiteral("1");
    SendCheck = QStringLiteral("1");
    w->SetSendText(QStringLiteral("送信テスト\r\n二行目"));
    FakeMsgBox boxes;
    // Both questions are answered with Cancel, so nothing is sent, and still the entry names both
    // recipients.
    boxes.queue(MsgBox::vbCancel);
    boxes.queue(MsgBox::vbCancel);
    QList<bool> loggedAtBox;
    const QString file = logFile(QDate(2024, 3, 5));
    // Looks for the file at the moment a box opens. True at the first box already means that the
    // entry was written before any question.
    boxes.setOnShow([&](const FakeMsgBox::Box&) { loggedAtBox << QFileInfo::exists(file); });

    cmdSend_Click(w);

    EXPECT_EQ(loggedAtBox, (QList<bool>{true, true}));
    // Lines end in CR LF, the text is in CP932, and the day has no leading zero: "Mar 5". The text
    // itself is closed with a line end of its own.
    EXPECT_EQ(readFileBytes(file),
              QByteArray("=====================================\r\n"
                         " To: a-user(A),b(B)\r\n"
                         "  at Tue Mar 5 09:07:03 2024\r\n"
                         "-------------------------------------\r\n"
                         "\x91\x97\x90M\x83\x65\x83X\x83g\r\n\x93\xF1\x8Ds\x96\xDA\r\n"));
    EXPECT_EQ(a.settle() + b.settle(), 0);
}

TEST_F(SendCommandTest, LogSettingDecidesWhetherAnEntryIsWritten)
{
    LoopbackPeer a;
    addPeerRow(QStringLiteral("a"), QString(), a);
    tick(1);
    w->SetSendText(QStringLiteral("x"));
    const QString file = logFile(Clock::now().date());
    // Only a zero, with or without blanks around it, turns the log off. Any other value turns it
    // on, even one that is no number, like "abc".
    for (const char* log : {"0", " 0 ", "1", "abc"}) {
        // The file may be left from the value before, so it is removed to let its existence speak
        // for this value alone.
        QFile::remove(file);
        Log = QString::fromLatin1(log);
        cmdSend_Click(w);
        const bool expected = QByteArray(log).trimmed() != "0";
        EXPECT_EQ(QFileInfo::exists(file), expected) << "Log \"" << log << "\"";
    }
}

TEST_F(SendCommandTest, BroadcastBoxTicksAndUnticksEveryRow)
{
    for (const char* name : {"a", "b", "c"})
        addRow(QString::fromLatin1(name), QString(), QString(), QString());
    tick(2);
    // A real click, to show that the box is wired to the rows and not merely that the function
    // behind it works.
    QTest::mouseClick(Control<QCheckBox>(w, "chkDoho"), Qt::LeftButton, {},
                      Control<QCheckBox>(w, "chkDoho")->rect().center());
    EXPECT_TRUE(Control<QCheckBox>(w, "chkDoho")->isChecked());
    EXPECT_EQ(tickedRows(), (QList<int>{1, 2, 3}));
    // One row is unticked by hand, so the rows no longer agree when the box is turned off; all of
    // them must end unticked.
    row(1)->setCheckState(LstCol::ComputerName, Qt::Unchecked);
    Control<QCheckBox>(w, "chkDoho")->setChecked(false);
    EXPECT_TRUE(tickedRows().isEmpty()) << "unticking the box unticks rows ticked by hand as well";

    SetAllUserChecks(&w->Users(), UserCheckOn);
    EXPECT_EQ(tickedRows(), (QList<int>{1, 2, 3}));
    SetAllUserChecks(UserCheckOff);
    EXPECT_TRUE(tickedRows().isEmpty()) << "the overload without a list works on the main window";
}

TEST_F(SendCommandTest, SendClearEmptiesTextAttachmentsTicksAndCollapsesThePane)
{
    // Once with the broadcast box off and once with it on, as the ticks have to go in either case.
    for (bool broadcast : {false, true}) {
        addRow(QStringLiteral("a"), QString(), QString(), QString());
        tick(1);
        // With its signals blocked the box changes without touching the rows, so the tick set by
        // hand is still there when the button is clicked.
        Control<QCheckBox>(w, "chkDoho")->blockSignals(true);
        Control<QCheckBox>(w, "chkDoho")->setChecked(broadcast);
        Control<QCheckBox>(w, "chkDoho")->blockSignals(false);
        w->SetSendText(QStringLiteral("text"));
        w->AddFileRow(QStringLiteral("/tmp/a.txt"), QStringLiteral("Leaf"));
        // The width of the pane with attachments showing. The button has to bring it down to 120.
        AddFileWidth = 1215;
        FakeMsgBox boxes;

        QTest::mouseClick(Control<QPushButton>(w, "cmdSendClear"), Qt::LeftButton);

        EXPECT_EQ(w->SendText(), QString());
        EXPECT_EQ(Control<QTreeWidget>(w, "lvwAddFile")->topLevelItemCount(), 0);
        EXPECT_FALSE(Control<QCheckBox>(w, "chkDoho")->isChecked());
        EXPECT_TRUE(tickedRows().isEmpty()) << broadcast;
        EXPECT_EQ(AddFileWidth, 120);
        EXPECT_TRUE(boxes.boxes().isEmpty());
        // Each pass adds its row as row 1 and ticks that one, so the list is emptied for the next.
        w->Users().Clear();
    }
}

TEST_F(SendCommandTest, AttachCommandAddsThePickedFile)
{
    FakeDialogs dialogs;
    FakeMsgBox boxes;
    const QString report = makeFile(QStringLiteral("docs/報告書.txt"), "r");
    QList<bool> busyInDialog;
    // Reads the flag while the dialog is open: it must be set there and cleared after the dialog
    // closes, whatever the outcome.
    dialogs.onShow = [&] { busyInDialog << w->Send().AddFileBusy; };

    dialogs.queueFile(report);
    QTest::mouseClick(Control<QPushButton>(w, "cmdAddFile"), Qt::LeftButton);

    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    const Dialogs::FileRequest& r = dialogs.fileRequests[0];
    EXPECT_EQ(r.owner, static_cast<QWidget*>(w));
    EXPECT_EQ(r.title, QStringLiteral("添付ﾌｧｲﾙを開く"));
    EXPECT_EQ(r.nameFilters, QStringList{QStringLiteral("添付ﾌｧｲﾙ (*.*) (*)")});
    EXPECT_EQ(r.filterIndex, 0);
    EXPECT_EQ(r.fileName, QStringLiteral("*.*"));
    EXPECT_EQ(r.initialFolder, ProgramFolder::path()) << "no DefaultFolder yet";
    EXPECT_FALSE(r.save);
    EXPECT_EQ(busyInDialog, QList<bool>{true});
    EXPECT_FALSE(w->Send().AddFileBusy);
    ASSERT_EQ(Control<QTreeWidget>(w, "lvwAddFile")->topLevelItemCount(), 1);
    EXPECT_EQ(Control<QTreeWidget>(w, "lvwAddFile")->topLevelItem(0)->text(0), report);
    EXPECT_EQ(Control<QTreeWidget>(w, "lvwAddFile")->topLevelItem(0)->data(0, Qt::UserRole).toString(),
              QStringLiteral("k.TXT"));
    EXPECT_TRUE(Control<QTreeWidget>(w, "lvwAddFile")->topLevelItem(0)->isSelected());
    // The folder of the picked file is remembered with a slash at the end and becomes the starting
    // folder of the next dialog.
    EXPECT_EQ(DefaultFolder, files.path() + QStringLiteral("/docs/"));
    // A narrower pane is opened to 1215 so that the new row can be seen; a wider one is left
    // alone, as the second pick shows with 2000.
    EXPECT_EQ(AddFileWidth, 1215);

    // The same file again: a second row; the dialog starts in the folder of the last pick. A pane wider
    // than 1215 keeps its width.
    AddFileWidth = 2000;
    dialogs.queueFile(report);
    cmdAddFile_Click(w);
    EXPECT_EQ(dialogs.fileRequests[1].initialFolder, files.path() + QStringLiteral("/docs/"));
    EXPECT_EQ(Control<QTreeWidget>(w, "lvwAddFile")->topLevelItemCount(), 2);
    EXPECT_EQ(AddFileWidth, 2000);

    // Cancelled: nothing is added, the busy flag is cleared all the same.
    AddFileWidth = 120;
    // No file is queued this time, which the fake takes as a cancelled dialog.
    cmdAddFile_Click(w);
    EXPECT_EQ(Control<QTreeWidget>(w, "lvwAddFile")->topLevelItemCount(), 2);
    EXPECT_EQ(AddFileWidth, 120);
    EXPECT_FALSE(w->Send().AddFileBusy);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SendCommandTest, AttachCommandRefusesNamesThatBreakTheDatagram)
{
    FakeDialogs dialogs;
    // Names travel in one field, parted by commas, so "a,b.txt" would read as two files. A
    // backslash counts as a folder separator, and a CR ends the field. Only the last part of the
    // path is sent, so a comma in a folder name does no harm, nor does the full-width comma, which
    // is another character.
    const struct Case {
        QString rel;
        bool taken;
    } cases[] = {
        {QStringLiteral("a,b.txt"), false},
        {QStringLiteral("back\\slash.txt"), false},
        {QStringLiteral("line\nbreak.txt"), false},
        {QStringLiteral("carriage\rreturn.txt"), false},
        {QStringLiteral("comma,folder/plain.txt"), true},
        {QStringLiteral("全角，読点.txt"), true},
    };
    for (const Case& c : cases) {
        FakeMsgBox boxes;
        // The attachments of the case before are dropped, so the count below is 1 or 0 for this
        // file alone.
        w->Messages().Attachments().Clear();
        const QString path = makeFile(c.rel, "x");
        dialogs.queueFile(path);

        cmdAddFile_Click(w);

        EXPECT_EQ(Control<QTreeWidget>(w, "lvwAddFile")->topLevelItemCount(), c.taken ? 1 : 0)
            << c.rel.toStdString();
        EXPECT_FALSE(w->Send().AddFileBusy);
        if (c.taken) {
            EXPECT_TRUE(boxes.boxes().isEmpty());
            // An accepted name shows no box, so the checks of the box do not apply.
            continue;
        }
        ASSERT_EQ(boxes.boxes().size(), 1) << c.rel.toStdString();
        EXPECT_EQ(boxes.boxes()[0].text,
                  QStringLiteral("ﾌｧｲﾙ名に「,」「\\」や改行を含むﾌｧｲﾙは添付できません\r\nﾌｧｲﾙ名 = ") + path);
        EXPECT_EQ(boxes.boxes()[0].style, MsgBox::vbOKOnly + MsgBox::vbExclamation);
    }
}

// The window sends a message with two attachments to a station listed at 127.0.0.1 with a test port
// and a drop folder, driven through its controls.
TEST_F(SendCommandTest, EndToEndSendFromTheWindow)
{
    // The window opened by SetUp is replaced by one from openPlaced, since this test works with
    // real clicks and keys. The new window has a new socket, so that has to be bound again.
    delete window.data();
    w = openPlaced();
    ASSERT_TRUE(Control<UdpSocket>(w, "tcpServer")->Bind(0, QStringLiteral("127.0.0.1")));
    FixedClock clock(QDateTime(QDate(2024, 12, 24), QTime(18, 30, 0)));
    Log = QStringLiteral("1");
    LoopbackPeer station;
    QTemporaryDir drop;
    addRow(QStringLiteral("pc01"), QStringLiteral("山田太郎"), QStringLiteral("127.0.0.1"),
           QStringLiteral("1000"));
    addPeerRow(QStringLiteral("Hanako-pc"), QStringLiteral("花子"), station, drop.path());
    const QString report = makeFile(QStringLiteral("報告書.txt"), "report");
    const QString minutes = makeFile(QStringLiteral("議事録.doc"), "minutes");
    FakeDialogs dialogs;
    FakeMsgBox boxes;
    // Handed out in this order, one for each click on the attach button, which also fixes the
    // order of the names in the datagram.
    dialogs.queueFile(report);
    dialogs.queueFile(minutes);

    QTest::mouseClick(Control<QPushButton>(w, "cmdAddFile"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(w, "cmdAddFile"), Qt::LeftButton);
    Control<QPlainTextEdit>(w, "txtSendData")->setFocus();
    // Japanese text reaches the box as an input method delivers it, committed in one piece; plain
    // key clicks are used only for the Return and the Latin letters after it.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("資料です"));
    QCoreApplication::sendEvent(Control<QPlainTextEdit>(w, "txtSendData"), &typed);
    QTest::keyClick(Control<QPlainTextEdit>(w, "txtSendData"), Qt::Key_Return);
    QTest::keyClicks(Control<QPlainTextEdit>(w, "txtSendData"), QStringLiteral("ok"));
    // Row 1 is the own station and stays unticked, so the only recipient named is row 2.
    row(2)->setCheckState(LstCol::ComputerName, Qt::Checked);
    QTest::mouseClick(Control<QPushButton>(w, "cmdSend"), Qt::LeftButton);

    ASSERT_TRUE(station.waitForCount(1));
    // The Return typed in the box arrives as CR LF. Both attachments are named in the order they
    // were picked, without their folders.
    EXPECT_EQ(station.received()[0].data,
              QByteArray(YAMADA_TARO "\rPC01           \r" HANAKO "(HANAKO-PC)\r" HOUKOKUSHO_TXT
                                     "," GIJIROKU_DOC "\r\x8E\x91\x97\xBF\x82\xC5\x82\xB7\r\nok"));
    EXPECT_EQ(readFileBytes(drop.path() + QStringLiteral("/報告書.txt")), QByteArray("report"));
    EXPECT_EQ(readFileBytes(drop.path() + QStringLiteral("/議事録.doc")), QByteArray("minutes"));
    // The entry holds the same recipients and the same text as the datagram, but says nothing of
    // the attachments.
    EXPECT_EQ(readFileBytes(logFile(QDate(2024, 12, 24))),
              QByteArray("=====================================\r\n"
                         " To: " HANAKO "(HANAKO-PC)\r\n"
                         "  at Tue Dec 24 18:30:00 2024\r\n"
                         "-------------------------------------\r\n"
                         "\x8E\x91\x97\xBF\x82\xC5\x82\xB7\r\nok\r\n"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(AddFileWidth, 1215);
}
