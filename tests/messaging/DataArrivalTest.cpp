/*
 * Sends datagrams into the main window through the ArrivalTest fixture and checks what each one
 * causes: the answer on the sender's loopback socket, the sender's row, the text pane, the receive
 * slots, and the notices, sound and log. A test typically sets a global setting or a mode, calls
 * arrive with raw bytes and then looks at those results. sentTo works as a drain: it hands over
 * what has come in since its last call, so a repeated call counts new answers alone. Several tests
 * install hooks that call arrive again while an earlier arrival is still being handled.
 */
#include "ArrivalFixture.h"

#include "mainwindow/SendPage.h"
#include "mainwindow/TabStrip.h"
#include "messaging/TrafficLog.h"
#include "platform/AnsiCodec.h"
#include "platform/CaretBlink.h"
#include "platform/MsgBox.h"
#include "platform/Timer.h"
#include "platform/WindowPlacement.h"
#include "receive/frmReceive.h"
#include "support/MainControls.h"
#include "support/ScopedHook.h"
#include "support/UserListView.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QPlainTextEdit>
#include <QToolBar>

#include <algorithm>
#include <string>

using namespace TalveskB;

namespace {

// QByteArray stops at the first NUL of a C string, so a datagram built this way cannot contain
// one.
QByteArray B(const char* bytes) { return QByteArray(bytes); }

// ---------------------------------------------------------------- the mode matrix

enum class Mode { Neither, Absence, Busy };
// Control stands here for a start notice, which has a visible answer. What sets AutomaticReply
// apart from Ordinary is the comma after the closing bracket at the end of the recipient field.
enum class Kind { Control, Ordinary, AutomaticReply };

struct MatrixCase {
    const char* name;
    Mode mode;
    Kind kind;
    bool own;          // from the own station (field 2 blank), else from the peer
    const char* reply; // body sent back to the sender's row, nullptr for none
    bool shown;
    // Icon key of the sender's row afterwards. The other row is expected to read NoUser in each
    // case, so User here shows that the arrival itself marked the station present.
    const char* senderIcon;
};

// These must be macros: adjacent string literals are joined at compile time, so they can stand
// directly after TO_PEER or a literal, which a const char* variable could not.
#define LOGIN_ANSWER "@@LOGIN @@127.0.0.1#" YAMADA_TARO
#define ACK "##OK    ##"

// With neither mode on, each kind is answered and marks its sender present. Absence applies to the
// other station alone: its control datagram and automatic reply get silence, its typed message the
// absence text. Busy covers the own station too, answers typed messages with the busy text and
// leaves the row unchanged. An automatic reply never draws an absence or busy text, since two
// unattended stations would otherwise keep answering each other.
const MatrixCase MatrixCases[] = {
    {"Neither_Control_Other", Mode::Neither, Kind::Control, false, LOGIN_ANSWER, false, "User"},
    {"Neither_Control_Own", Mode::Neither, Kind::Control, true, LOGIN_ANSWER, false, "User"},
    {"Neither_Ordinary_Other", Mode::Neither, Kind::Ordinary, false, ACK, true, "User"},
    {"Neither_Ordinary_Own", Mode::Neither, Kind::Ordinary, true, ACK, true, "User"},
    {"Neither_Automatic_Other", Mode::Neither, Kind::AutomaticReply, false, ACK, true, "User"},
    {"Neither_Automatic_Own", Mode::Neither, Kind::AutomaticReply, true, ACK, true, "User"},
    {"Absence_Control_Other", Mode::Absence, Kind::Control, false, nullptr, false, "NoUser"},
    {"Absence_Control_Own", Mode::Absence, Kind::Control, true, LOGIN_ANSWER, false, "User"},
    {"Absence_Ordinary_Other", Mode::Absence, Kind::Ordinary, false, ABSENCE_TEXT, false, "User"},
    {"Absence_Ordinary_Own", Mode::Absence, Kind::Ordinary, true, ACK, true, "User"},
    {"Absence_Automatic_Other", Mode::Absence, Kind::AutomaticReply, false, nullptr, false, "User"},
    {"Absence_Automatic_Own", Mode::Absence, Kind::AutomaticReply, true, ACK, true, "User"},
    {"Busy_Control_Other", Mode::Busy, Kind::Control, false, nullptr, false, "NoUser"},
    {"Busy_Control_Own", Mode::Busy, Kind::Control, true, nullptr, false, "NoUser"},
    {"Busy_Ordinary_Other", Mode::Busy, Kind::Ordinary, false, BUSY_TEXT, false, "NoUser"},
    {"Busy_Ordinary_Own", Mode::Busy, Kind::Ordinary, true, BUSY_TEXT, false, "NoUser"},
    {"Busy_Automatic_Other", Mode::Busy, Kind::AutomaticReply, false, nullptr, false, "NoUser"},
    {"Busy_Automatic_Own", Mode::Busy, Kind::AutomaticReply, true, nullptr, false, "NoUser"},
};

QByteArray matrixDatagram(Kind kind, bool own)
{
    switch (kind) {
    case Kind::Control:
        return own ? B(FROM_OWN "Mypc\r \r##LOGIN ##127.0.0.1#" YAMADA_TARO "#")
                   : B(FROM_PEER "Mypc\r \r##LOGIN ##127.0.0.1#" HANAKO "#//PEER/drop");
    case Kind::Ordinary:
        return own ? B(FROM_OWN YAMADA_TARO "(MYPC)\r \r" KONNICHIWA)
                   : B(FROM_PEER YAMADA_TARO "(MYPC)\r \r" KONNICHIWA);
    case Kind::AutomaticReply:
        return own ? B(FROM_OWN YAMADA_TARO "(MYPC),\r \rAway") : B(FROM_PEER YAMADA_TARO "(MYPC),\r \rAway");
    }
    // No Kind value leads here. The switch has no default, and running off the end of a function
    // that returns a value would be undefined behaviour.
    return {};
}

// Joins the fixture with one table row per test, so each row runs as a test of its own on a new
// fixture object.
class ModeMatrix : public ArrivalTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(ModeMatrix, RepliesRowsAndDisplay)
{
    const MatrixCase& c = GetParam();
    // Absence is the check mark of a menu item, busy a flag on the send page. Both are assigned
    // whatever the case, so Neither switches them off explicitly instead of relying on the
    // starting state.
    Control<QAction>(window, "mnuPopUpNotStay")->setChecked(c.mode == Mode::Absence);
    window->Send().AddFileBusy = c.mode == Mode::Busy;

    arrive(matrixDatagram(c.kind, c.own));

    LoopbackPeer& sender = c.own ? ownStation : peer;
    LoopbackPeer& other = c.own ? peer : ownStation;
    // A null reply leaves this list empty, so the same comparison also proves silence, and a
    // second, unwanted answer fails as surely as a wrong text.
    QList<QByteArray> expected;
    if (c.reply)
        expected << (c.own ? B(TO_OWN) : B(TO_PEER)) + B(c.reply);
    EXPECT_EQ(sentTo(sender), expected);
    EXPECT_TRUE(sentTo(other).isEmpty());

    ShownUserRow senderRow = c.own ? ownRow() : peerRow();
    ShownUserRow otherRow = c.own ? peerRow() : ownRow();
    EXPECT_EQ(UserRowIconKey(senderRow), QString::fromLatin1(c.senderIcon));
    EXPECT_EQ(UserRowIconKey(otherRow), QStringLiteral("NoUser"));
    EXPECT_EQ(UserListRowCount(window), 2);
    // Whatever arrived, the row must keep the port the loopback peer listens on; with another port
    // in it, answers would miss the peer.
    EXPECT_EQ(peerRow()->text(LstCol::LocalPort), QString::number(peer.port()));

    // Pane text, slot 0 and MessageWaiting hang on one flag, so a refused message must leave no
    // trace in any of the three.
    EXPECT_EQ(!pane().isEmpty(), c.shown);
    EXPECT_EQ(!IsBlank(ReceiveSlots.value(0)), c.shown);
    EXPECT_EQ(MessageWaiting, c.shown);
    // A control datagram leaves the name empty. For the peer the value is the name as it was sent,
    // PEER, not the listed spelling Peer.
    EXPECT_EQ(LastSender, c.kind == Kind::Control ? QString()
                          : c.own                 ? QStringLiteral("Mypc")
                                                  : QStringLiteral("PEER"))
        << "an ordinary message names its sender even when it is refused";
}

// The lambda turns the name column into the test name. gtest wants such names unique and made of
// letters, digits and underscores, which binds the names in the table as well.
INSTANTIATE_TEST_SUITE_P(Arrival, ModeMatrix, ::testing::ValuesIn(MatrixCases),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- automatic answers

TEST_F(ArrivalTest, OneAutomaticAnswerPerSenderPer30Seconds)
{
    Control<QAction>(window, "mnuPopUpNotStay")->setChecked(true);
    // The limit is probed at its edges: an answer at 0 s, silence at 10 s and 29 s, an answer
    // again at exactly 30 s. Arrivals that got silence must not restart the interval, or the last
    // one would still fall inside it.
    const QDateTime start = Clock::now();
    const QByteArray typed = B(FROM_PEER YAMADA_TARO "(MYPC)\r \rone");
    const QByteArray typedLowerCase = B(HANAKO "\rpeer\r" YAMADA_TARO "(MYPC)\r \rtwo");

    arrive(typed);
    EXPECT_EQ(sentTo(peer).size(), 1);
    clock.set(start.addSecs(10));
    arrive(typedLowerCase);
    EXPECT_TRUE(sentTo(peer).isEmpty()) << "the same sender, whatever the case of its name";
    clock.set(start.addSecs(29));
    Control<QAction>(window, "mnuPopUpNotStay")->setChecked(false);
    window->Send().AddFileBusy = true;
    arrive(typed);
    EXPECT_TRUE(sentTo(peer).isEmpty()) << "busy and absence answers share the limit";
    clock.set(start.addSecs(30));
    arrive(typed);
    // The text is the busy one because the mode at the time of answering decides it, not the mode
    // in which the interval began.
    EXPECT_EQ(sentTo(peer), QList<QByteArray>{B(TO_PEER BUSY_TEXT)});
}

TEST_F(ArrivalTest, AbsenceModeTakesTheOwnNameInUpperCaseForAnotherStation)
{
    // What the own copy sends to its own row carries the name in upper case; "Mypc" is compared exactly.
    Control<QAction>(window, "mnuPopUpNotStay")->setChecked(true);
    // Two comparisons differ here. The check for the own station is exact, so MYPC gets the
    // absence text; the search for the row ignores case, so that text goes to the own row. The
    // padding blanks do not hinder the search.
    arrive(B(YAMADA_TARO "\rMYPC           \r" YAMADA_TARO "(MYPC)\r \rto myself"));
    EXPECT_EQ(sentTo(ownStation), QList<QByteArray>{B(TO_OWN ABSENCE_TEXT)});
    EXPECT_TRUE(pane().isEmpty());
}

// A station that answers every ordinary message with an absence text of its own, as a copy without the
// end rule would. recipients: the recipient field of its answers.
class AbsenceExchange : public ArrivalTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AbsenceExchange, AtMostTwoAutomaticAnswersCrossAndNothingIsShown)
{
    NoStayText = QStringLiteral("Away\r\nback at 3");
    Control<QAction>(window, "mnuPopUpNotStay")->setChecked(true);
    // The parameter supplies the recipient field, so the peer's answers either carry the mark of
    // an automatic reply or look like typed messages.
    const QByteArray answer = B(FROM_PEER) + B(GetParam()) + B("\r \rPeer is away too");
    int peerAnswers = 0;
    // Receiver object of the connection below. Declared after the locals the lambda captures, it
    // is destroyed before them and thereby cuts the connection, so the peer's socket can never
    // call a lambda whose captures are gone.
    QObject context;
    QObject::connect(&peer.socket(), &UdpSocket::DataArrival, &context,
                     [&](const QByteArray& data, const QString&, quint16) {
                         // Control datagrams return before the counter, so peerAnswers counts
                         // replies to ordinary messages alone.
                         if (TakeDatagramApart(AnsiCodec::decode(data), QStringLiteral("Peer")).isControl())
                             return;
                         // Bounded, so an exchange that never ends fails instead of running forever.
                         if (++peerAnswers > 10)
                             return;
                         peer.socket().SendData(answer, QStringLiteral("127.0.0.1"), windowPort());
                     });
    const QByteArray typed = B(FROM_PEER YAMADA_TARO "(MYPC)\r \rAre you there?");

    // Goes through the real sockets, because the exchange has to run on by itself: typed message,
    // absence text, the peer's answer. The wait that follows gives a further answer the chance to
    // turn up before the counts are read.
    ASSERT_TRUE(peer.socket().SendData(typed, QStringLiteral("127.0.0.1"), windowPort()));
    peer.settle(300);
    // For the marked answer, the mark is enough to keep the window silent. For the one that looks
    // typed, it is the interval begun by this first answer that stops a second.
    EXPECT_EQ(sentTo(peer), QList<QByteArray>{B(TO_PEER "Away\r\nback at 3")});
    EXPECT_EQ(peerAnswers, 1);
    EXPECT_TRUE(pane().isEmpty());
    EXPECT_TRUE(IsBlank(ReceiveSlots.value(0)));
    EXPECT_FALSE(MessageWaiting);
    EXPECT_EQ(UserRowIconKey(peerRow()), QStringLiteral("User"));

    // A typed message after the interval is answered again, once.
    clock.set(Clock::now().addSecs(AutomaticAnswerInterval + 1));
    ASSERT_TRUE(peer.socket().SendData(typed, QStringLiteral("127.0.0.1"), windowPort()));
    peer.settle(300);
    // The earlier check drained the peer's socket, so 1 counts this round alone, whereas
    // peerAnswers runs on from the first round and reads 2.
    EXPECT_EQ(sentTo(peer).size(), 1);
    EXPECT_EQ(peerAnswers, 2);
    EXPECT_TRUE(pane().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Arrival, AbsenceExchange,
                         ::testing::Values(YAMADA_TARO "(MYPC),", // answers in the form every copy writes
                                           YAMADA_TARO "(MYPC)"), // answers that look typed
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The index follows the order of the values above. A third value
                             // would need a name of its own here, since each index other than 0
                             // yields the same one and gtest rejects duplicates.
                             return std::string(info.index == 0 ? "RepliesMarkedAsSuch"
                                                                : "RepliesLookingTyped");
                         });

// ---------------------------------------------------------------- start notices

TEST_F(ArrivalTest, StartNoticesChangeARowOnlyFromTheAddressTheyClaim)
{
    struct Case {
        const char* name;
        const char* datagram;
        const char* source;
        QStringList peerRow; // user, address, port, drop folder afterwards
    } cases[] = {
        {"forged notice",
         FROM_PEER "Mypc\r \r##LOGIN ##127.0.0.2#Mallory#//EVIL/x",
         "127.0.0.1",
         {QStringLiteral("花子"), QStringLiteral("127.0.0.1"), QString::number(peer.port()),
          QStringLiteral("//PEER/drop")}},
        {"forged answer",
         FROM_PEER "Mypc\r \r@@LOGIN @@127.0.0.2#Mallory",
         "127.0.0.1",
         {QStringLiteral("花子"), QStringLiteral("127.0.0.1"), QString::number(peer.port()),
          QStringLiteral("//PEER/drop")}},
        {"notice from the address it claims",
         FROM_PEER "Mypc\r \r##LOGIN ##127.0.0.2#Mallory#//EVIL/x",
         "127.0.0.2",
         {QStringLiteral("Mallory"), QStringLiteral("127.0.0.2"), QStringLiteral("1002"),
          QStringLiteral("//EVIL/x")}},
        {"notice without a known source",
         FROM_PEER "Mypc\r \r##LOGIN ##127.0.0.2#Mallory#//EVIL/x",
         "",
         {QStringLiteral("花子"), QStringLiteral("127.0.0.1"), QString::number(peer.port()),
          QStringLiteral("//PEER/drop")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the rows from UserEntries, whose peer entry the end of the previous pass has
        // put back.
        FillUserList(&window->Messages());
        arrive(B(c.datagram), QString::fromLatin1(c.source));
        // Even a notice whose address claim fails marks the station present; what is withheld is
        // the data it carries.
        EXPECT_EQ(UserRowIconKey(peerRow()), QStringLiteral("User"));
        EXPECT_EQ((QStringList{peerRow()->text(LstCol::UserName), peerRow()->text(LstCol::IPAddress),
                               peerRow()->text(LstCol::LocalPort), peerRow()->text(LstCol::AddFolderName)}),
                  c.peerRow);
        sentTo(peer);
        UserEntries[2] = {QStringLiteral("Peer"), QStringLiteral("花子"), QStringLiteral("127.0.0.1"),
                          QString::number(peer.port()), QStringLiteral("//PEER/drop")};
    }
}

TEST_F(ArrivalTest, ADropFolderFromTheNetworkIsTakenOnlyAsANetworkFolder)
{
    // A folder is taken when it starts with two slashes or two backslashes and names something
    // below the computer, as //PEER/in does. Local, relative and home paths, a bare //PEER and a
    // path with .. steps are turned down. In those cases, and when the folder is empty, the row
    // keeps //PEER/drop.
    const struct {
        const char* body;
        const char* folder; // the peer's drop folder afterwards
    } cases[] = {
        {"##LOGIN ##127.0.0.1#Hanako#//PEER/in", "//PEER/in"},
        {"##LOGIN ##127.0.0.1#Hanako#\\\\PEER\\in\\", "\\\\PEER\\in\\"},
        {"@@LOGIN @@127.0.0.1#Hanako#//PEER/answer", "//PEER/answer"},
        {"##LOGIN ##127.0.0.1#Hanako#/home/taro", "//PEER/drop"},
        {"##LOGIN ##127.0.0.1#Hanako#/home/taro/", "//PEER/drop"},
        {"##LOGIN ##127.0.0.1#Hanako#~/drop", "//PEER/drop"},
        {"##LOGIN ##127.0.0.1#Hanako#C:\\drop\\", "//PEER/drop"},
        {"##LOGIN ##127.0.0.1#Hanako#drop", "//PEER/drop"},
        {"##LOGIN ##127.0.0.1#Hanako#//PEER", "//PEER/drop"},
        {"##LOGIN ##127.0.0.1#Hanako#//PEER/in/../../../home/taro", "//PEER/drop"},
        {"@@LOGIN @@127.0.0.1#Hanako#/home/taro", "//PEER/drop"},
        {"##LOGIN ##127.0.0.1#Hanako#", "//PEER/drop"},
    };
    // One capture spans the whole loop and the unlisted station, because the count below is about
    // lines per station, not per refused folder.
    testing::internal::CaptureStderr();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Name and folder are put back before each pass; otherwise a folder accepted earlier could
        // not be told from one that was kept.
        UserEntries[2].UserName = QStringLiteral("花子");
        UserEntries[2].AddFolderName = QStringLiteral("//PEER/drop");
        FillUserList(&window->Messages());
        arrive(B(FROM_PEER "Mypc\r \r") + c.body);
        EXPECT_EQ(UserRowIconKey(peerRow()), QStringLiteral("User"));
        EXPECT_EQ(peerRow()->text(LstCol::UserName), QStringLiteral("Hanako")) << "the rest is taken";
        EXPECT_EQ(peerRow()->text(LstCol::AddFolderName), QString::fromLatin1(c.folder));
        EXPECT_EQ(UserEntries[2].AddFolderName, QString::fromLatin1(c.folder));
        sentTo(peer);
    }
    // A station that is not listed gets its row without the folder.
    arrive(B("x\rSTRANGER\rMypc\r \r##LOGIN ##127.0.0.1#x#\x1b]0;owned\x07/home/taro"));
    const std::string logged = testing::internal::GetCapturedStderr();
    ASSERT_EQ(UserListRowCount(window), 3);
    // Refusing the folder does not refuse the notice: the new row still gets its address.
    EXPECT_EQ(UserListRow(window, 2)->text(LstCol::IPAddress),
              QStringLiteral("127.0.0.1"));
    EXPECT_EQ(UserListRow(window, 2)->text(LstCol::AddFolderName),
              QString());
    EXPECT_EQ(UserEntries.last().AddFolderName, QString());

    // Logged once for each station, without the control characters it was sent.
    size_t lines = 0;
    // Searching on from at + 1 steps past the hit just found; searching from at again would return
    // the same hit without end.
    for (size_t at = logged.find("talvesk: "); at != std::string::npos; at = logged.find("talvesk: ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << logged;
    EXPECT_NE(logged.find("PEER"), std::string::npos) << logged;
    // /home/taro is the first folder in the table to be refused for PEER. As a station gets one
    // line, this is the folder that line has to show.
    EXPECT_NE(logged.find("\"/home/taro\""), std::string::npos) << logged;
    EXPECT_NE(logged.find("STRANGER"), std::string::npos) << logged;
    EXPECT_EQ(logged.find('\x1b'), std::string::npos) << logged;
    EXPECT_EQ(logged.find('\x07'), std::string::npos) << logged;
}

TEST_F(ArrivalTest, ForgedNoticeOfAnUnlistedStationAddsARowWithoutAddressAndGetsNoAnswer)
{
    arrive(B("x\rSTRANGER\rMypc\r \r##LOGIN ##127.0.0.1#x#//S/d"), QStringLiteral("127.0.0.2"));
    ASSERT_EQ(UserListRowCount(window), 3);
    ShownUserRow row = UserListRow(window, 2);
    EXPECT_EQ(row->text(LstCol::ComputerName), QStringLiteral("Stranger"));
    EXPECT_EQ(row->text(LstCol::IPAddress), QString());
    EXPECT_EQ(row->text(LstCol::AddFolderName), QString());
    EXPECT_EQ(UserRowIconKey(row), QStringLiteral("User"));
    EXPECT_TRUE(sentTo(peer).isEmpty());
    EXPECT_TRUE(sentTo(ownStation).isEmpty());
}

TEST_F(ArrivalTest, StopNoticeMarksAbsentAndStopAnswerIsIgnored)
{
    // Marks the peer present first. From the starting icon NoUser, an ignored stop answer and an
    // obeyed stop notice would look the same.
    UpdateUser(&window->Messages(), QStringLiteral("Peer"), QString(), true);
    arrive(B(FROM_PEER "Mypc\r \r@@LOGOUT@@"));
    EXPECT_EQ(UserRowIconKey(peerRow()), QStringLiteral("User"));
    arrive(B(FROM_PEER "Mypc\r \r##LOGOUT##"));
    EXPECT_EQ(UserRowIconKey(peerRow()), QStringLiteral("NoUser"));
    EXPECT_TRUE(sentTo(peer).isEmpty());
    EXPECT_TRUE(pane().isEmpty());
}

// ---------------------------------------------------------------- acknowledgements

TEST_F(ArrivalTest, DeliveryNotice)
{
    // A box needs SendCheck "1" and no busy mode. The broadcast tick and DohoNoCheck suppress it
    // just in combination: rows three and four each set one of them and still get a box, row five
    // sets both and gets none.
    struct Case {
        const char* sendCheck;
        bool broadcastTicked;
        const char* dohoNoCheck;
        bool busy;
        bool box;
    } cases[] = {
        {"0", false, "0", false, false}, {"1", false, "0", false, true}, {"1", false, "1", false, true},
        {"1", true, "0", false, true},   {"1", true, "1", false, false}, {"1", false, "0", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sendCheck << c.broadcastTicked << c.dohoNoCheck << c.busy);
        SendCheck = QLatin1String(c.sendCheck);
        DohoNoCheck = QLatin1String(c.dohoNoCheck);
        Control<QCheckBox>(window, "chkDoho")->setChecked(c.broadcastTicked);
        window->Send().AddFileBusy = c.busy;
        // The recorded boxes pile up over the cases, so the growth is compared, not the total.
        const qsizetype before = boxes.boxes().size();
        arrive(B(FROM_PEER HANAKO "(PEER),\r \r##OK    ##"));
        ASSERT_EQ(boxes.boxes().size() - before, c.box ? 1 : 0);
        if (c.box) {
            EXPECT_EQ(boxes.boxes().last().text, QStringLiteral("ﾕｰｻﾞ \"花子\" にﾒｯｾｰｼﾞを送信しました"));
            EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbOKCancel + MsgBox::vbInformation);
            EXPECT_EQ(boxes.boxes().last().title, QStringLiteral("たるべすく"));
        }
    }
    EXPECT_TRUE(sentTo(peer).isEmpty());
    EXPECT_TRUE(pane().isEmpty());
}

TEST_F(ArrivalTest, DeliveryNoticesArrivingWhileOneIsOpenWaitAndNeverNest)
{
    SendCheck = QStringLiteral("1");
    // The two neighbouring b's cover equal notices in a row, which must still get a box apiece.
    const char* const users[] = {"a", "b", "b", "c"};
    int open = 0, deepest = 0;
    QStringList shown;
    boxes.setOnShow([&](const FakeMsgBox::Box& box) {
        // open rises when a box appears and falls when its handler returns, so deepest would reach
        // 2 if one box were shown from within another.
        deepest = std::max(deepest, ++open);
        shown << box.text;
        // Forged acknowledgements, more than the socket lets nest, while the first notice is open.
        if (shown.size() == 1)
            for (int i = 0; i < 40; ++i)
                arrive(QByteArray(users[i % 4]) + "\rPEER\rMypc\r \r" ACK);
        --open;
    });
    // Returns after the whole queue has been worked off: the handler of the first box makes 40
    // arrivals, these wait, and their boxes follow one by one when it has closed.
    arrive(B("first\rPEER\rMypc\r \r" ACK));
    EXPECT_EQ(deepest, 1);
    QStringList expected{QStringLiteral("ﾕｰｻﾞ \"first\" にﾒｯｾｰｼﾞを送信しました")};
    for (int i = 0; i < 40; ++i)
        expected << QStringLiteral("ﾕｰｻﾞ \"%1\" にﾒｯｾｰｼﾞを送信しました").arg(QLatin1String(users[i % 4]));
    EXPECT_EQ(shown, expected) << "none lost, in the order they arrived";

    // Once they are all closed, the next one shows at once.
    arrive(B("later\rPEER\rMypc\r \r" ACK));
    // The first notice, the 40 that waited and this one make 42. The flood does not start again,
    // as the handler sends it just when exactly one box has been shown.
    EXPECT_EQ(shown.size(), 42);
    EXPECT_EQ(shown.last(), QStringLiteral("ﾕｰｻﾞ \"later\" にﾒｯｾｰｼﾞを送信しました"));
}

TEST_F(ArrivalTest, WaitingDeliveryNoticesHoldBoundedMemory)
{
    SendCheck = QStringLiteral("1");
    boxes.setOnShow([this](const FakeMsgBox::Box&) {
        // Lets the flood run for the first box alone. Without this guard each later box would add
        // another 30,050 arrivals.
        if (boxes.boxes().size() > 1)
            return;
        // Equal notices wait as one, however many; of different ones 10,000 wait and the rest are dropped.
        for (int i = 0; i < 20000; ++i)
            arrive(B("same\rPEER\rMypc\r \r" ACK));
        // The merged "same" entry already takes one of the 10,000 places. That leaves 9,999, for
        // u0 to u9998; u9999 to u10049, 51 notices, are dropped.
        for (int i = 0; i < 10050; ++i)
            arrive("u" + QByteArray::number(i) + "\rPEER\rMypc\r \r" ACK);
    });
    testing::internal::CaptureStderr();
    arrive(B("first\rPEER\rMypc\r \r" ACK));
    const std::string logged = testing::internal::GetCapturedStderr();
    // One box for the first notice, 20,000 for the merged entry, which keeps its count, and 9,999
    // for the different ones: 30,000 in all.
    ASSERT_EQ(boxes.boxes().size(), 1 + 20000 + 9999);
    // Index 0 is the first notice, so the equal ones fill 1 to 20000 and this is the last of them.
    EXPECT_EQ(boxes.boxes()[20000].text, QStringLiteral("ﾕｰｻﾞ \"same\" にﾒｯｾｰｼﾞを送信しました"));
    EXPECT_EQ(boxes.boxes().last().text, QStringLiteral("ﾕｰｻﾞ \"u9998\" にﾒｯｾｰｼﾞを送信しました"));
    // The exact comparison also shows that the 51 losses produce a single line between them.
    EXPECT_EQ(logged, "talvesk: 10000 delivery notices are waiting; further ones are dropped\n");
}

TEST_F(ArrivalTest, WaitingDeliveryNoticesAreDroppedWhenTheWindowShutsDown)
{
    SendCheck = QStringLiteral("1");
    boxes.setOnShow([this](const FakeMsgBox::Box&) {
        if (boxes.boxes().size() > 1)
            return;
        // This order matters: b has to be waiting already when Unload runs, otherwise the test
        // would say nothing about what happens to the queue.
        arrive(B("b\rPEER\rMypc\r \r" ACK));
        window->Unload();
    });
    arrive(B("a\rPEER\rMypc\r \r" ACK));
    EXPECT_EQ(boxes.boxes().size(), 1);
}

TEST_F(ArrivalTest, MessageArrivingWhileTheDeliveryNoticeIsOpenIsHandled)
{
    SendCheck = QStringLiteral("1");
    // The ordinary message arrives from inside the open box. Unlike a further delivery notice it
    // is not held back, but shown and answered as usual.
    boxes.setOnShow([this](const FakeMsgBox::Box&) { arrive(B(FROM_PEER YAMADA_TARO "(MYPC)\r \rinside")); });
    arrive(B(FROM_PEER HANAKO "(PEER),\r \r##OK    ##"));
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(pane().endsWith(QStringLiteral("inside\r\n__")));
    EXPECT_EQ(ReceiveSlots.value(0), QStringLiteral("0"));
    // The single ACK belongs to the inner message. The acknowledgement that opened the box gets
    // none, since two stations acknowledging acknowledgements would never stop.
    EXPECT_EQ(sentTo(peer), QList<QByteArray>{B(TO_PEER ACK)});
}

// ---------------------------------------------------------------- ordinary messages

TEST_F(ArrivalTest, DisplayTextInPaneAndWindow)
{
    arrive(B(FROM_PEER YAMADA_TARO "(MYPC)\ra.txt,b.txt\rline1\r\nline2"));
    // The heading shows the user from field 1 with the computer name in brackets, then fields 3
    // and 4 as they were sent. The closing "__" line marks the end of a message, and other tests
    // split the pane at it.
    const QString first = QStringLiteral("送信者　：花子(PEER)\r\n"
                                         "受信時刻：09:05:03\r\n"
                                         "受信者　：山田太郎(MYPC)\r\n"
                                         "添付　　：a.txt,b.txt\r\n"
                                         "\r\n"
                                         "line1\r\nline2\r\n"
                                         "__");
    EXPECT_EQ(pane(), first);
    // QPlainTextEdit hands its lines back separated by a plain LF, so the CR LF text has to be
    // converted before it can be compared.
    EXPECT_EQ(Control<QPlainTextEdit>(window, "txtOutPut")->toPlainText(), ToWidgetText(first));
    EXPECT_EQ(slotText(0), first);
    EXPECT_EQ(slotCaption(0), QStringLiteral("00.ﾒｯｾｰｼﾞを受信しています"));

    // Blank fields 1 and 2: the own station, "()" after the name; appended after CR LF.
    clock.set(QDateTime(QDate(2024, 1, 8), QTime(13, 0, 9)));
    // Four fields of one blank each and an empty body. Recipient and attachments are shown with
    // their blank, while the sender's name falls back to Mypc.
    arrive(B(" \r \r \r \r"));
    const QString second = QStringLiteral("送信者　：Mypc()\r\n"
                                          "受信時刻：13:00:09\r\n"
                                          "受信者　： \r\n"
                                          "添付　　： \r\n"
                                          "\r\n"
                                          "\r\n"
                                          "__");
    EXPECT_EQ(pane(), first + QStringLiteral("\r\n") + second);
    EXPECT_EQ(slotText(1), second);
}

TEST_F(ArrivalTest, PaneKeepsItsOwnTextUnlessTheWidgetWasChanged)
{
    // A lone CR in the body stays in the pane's text; the widget shows a line break.
    arrive(B(FROM_PEER "x\r \ra\rb"));
    EXPECT_TRUE(pane().endsWith(QStringLiteral("\r\na\rb\r\n__")));
    EXPECT_FALSE(Control<QPlainTextEdit>(window, "txtOutPut")->toPlainText().contains(u'\r'));
    arrive(B(FROM_PEER "x\r \rc"));
    // The lone CR is still there after the second message, so that message was appended to the
    // pane's own text. Text read back from the widget would have lost the CR.
    EXPECT_TRUE(pane().contains(QStringLiteral("\r\na\rb\r\n__\r\n送信者")));

    // Emptied from outside: the next message replaces the text.
    Control<QPlainTextEdit>(window, "txtOutPut")->clear();
    arrive(B(FROM_PEER "x\r \rd"));
    // Starting with the heading also rules out a leading CR LF, which is put in front just when
    // there is text to append to.
    EXPECT_TRUE(pane().startsWith(QStringLiteral("送信者")));
    EXPECT_TRUE(pane().endsWith(QStringLiteral("\r\nd\r\n__")));
    EXPECT_FALSE(pane().contains(QStringLiteral("a\rb")));

    // A pane of blanks only counts as empty.
    Control<QPlainTextEdit>(window, "txtOutPut")->setPlainText(QStringLiteral("   "));
    arrive(B(FROM_PEER "x\r \re"));
    EXPECT_TRUE(pane().startsWith(QStringLiteral("送信者")));
}

TEST_F(ArrivalTest, Announcement)
{
    struct Case {
        const char* wave;
        // The entry the fixture records: "beep" for an empty or blank file name, otherwise
        // "async:" followed by the path.
        const char* sound;
    } cases[] = {{"", "beep"}, {"   ", "beep"}, {"/snd/ding.wav", "async:/snd/ding.wav"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        // Notice state and records are cleared in each pass, so that no check can succeed on what
        // the previous case left behind.
        ClearArrivalNotice(true);
        sounds.clear();
        tray.calls.clear();
        WaveFileName = QLatin1String(c.wave);
        arrive(B(FROM_PEER "x\r \rhi"));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("ﾒｯｾｰｼﾞを受信しています"));
        EXPECT_TRUE(Control<Timer>(window, "timBlink")->Enabled());
        EXPECT_EQ(Control<Timer>(window, "timBlink")->Interval(), CaretBlinkTime());
        ASSERT_FALSE(tray.calls.isEmpty());
        EXPECT_EQ(tray.calls.first().op, QStringLiteral("modify"));
        EXPECT_EQ(tray.calls.first().key, QStringLiteral("RecvIcon"));
        EXPECT_EQ(tray.calls.first().tip, QStringLiteral("ﾒｯｾｰｼﾞを受信しています"));
        EXPECT_TRUE(BlinkOn);
        EXPECT_TRUE(MessageWaiting);
        EXPECT_EQ(sounds, QStringList{QString::fromLatin1(c.sound)});
    }
}

TEST_F(ArrivalTest, MinimizedWindowRestoredOnlyWithMessageRecvAndDialogOk)
{
    WindowPlacement::SetState(window, WindowPlacement::State::Minimized);
    WindowPlacement::SetOuterRectTwips(window, QRect(600, 600, 9600, 6600));
    MainPlaced = true;
    WindowPlacement::SetState(window, WindowPlacement::State::Normal);
    window->show();
    Yield();
    struct Case {
        const char* messageRecv;
        bool dialogOk;
        bool restored;
    } cases[] = {{"1", true, true}, {"1", false, false}, {"0", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.messageRecv << c.dialogOk);
        window->Minimize();
        Yield();
        // Asserted before the arrival: a window that was not minimized in the first place would
        // pass as restored without the arrival doing anything.
        ASSERT_EQ(WindowPlacement::GetState(window), WindowPlacement::State::Minimized);
        MessageRecv = QLatin1String(c.messageRecv);
        DialogOk = c.dialogOk;
        arrive(B(FROM_PEER "x\r \rhi"));
        EXPECT_EQ(WindowPlacement::GetState(window) != WindowPlacement::State::Minimized, c.restored);
        if (c.restored) {
            EXPECT_TRUE(window->isVisible());
        }
    }
}

TEST_F(ArrivalTest, PasswordUsedLocksThePane)
{
    QAction* password = Control<QToolBar>(window, "tolBar")->findChild<QAction*>(QStringLiteral("Password"));
    QAction* copy = Control<QToolBar>(window, "tolBar")->findChild<QAction*>(QStringLiteral("Copy"));
    // findChild returns null for an unknown object name, so this stops the test before either
    // pointer is used.
    ASSERT_TRUE(password && copy);
    arrive(B(FROM_PEER "x\r \rfirst"));
    EXPECT_FALSE(Control<QPlainTextEdit>(window, "txtOutPut")->isHidden());
    EXPECT_TRUE(Control<QAction>(window, "mnuFileCopy")->isEnabled());

    PasswordUsed = QStringLiteral("1");
    arrive(B(FROM_PEER "x\r \rsecond"));
    EXPECT_TRUE(Control<QPlainTextEdit>(window, "txtOutPut")->isHidden());
    EXPECT_FALSE(Control<QAction>(window, "mnuFileCopy")->isEnabled());
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_TRUE(password->isEnabled());
    // The widget is hidden, yet the message is still added to the pane's text.
    EXPECT_TRUE(pane().endsWith(QStringLiteral("second\r\n__")));
}

TEST_F(ArrivalTest, WithoutReceiveDialogTheReceiveTabShowsIt)
{
    ReceiveDialog = QStringLiteral("0");
    arrive(B(FROM_PEER "x\r \rhi"));
    // Index 2 goes with fraFrame1, not fraFrame2: tab and frame numbers are one apart here.
    EXPECT_EQ(Control<TabStrip>(window, "tabStrip")->SelectedIndex(), 2);
    EXPECT_FALSE(Control<QFrame>(window, "fraFrame1")->isHidden());
    EXPECT_TRUE(Control<QFrame>(window, "fraFrame0")->isHidden());
    // A single empty entry is the idle state of the list, so no slot was taken for this message.
    EXPECT_EQ(ReceiveSlots, QStringList{QString()});
    EXPECT_EQ(sentTo(peer), QList<QByteArray>{B(TO_PEER ACK)});
    EXPECT_EQ(UserRowIconKey(peerRow()), QStringLiteral("User"));
}

TEST_F(ArrivalTest, UnlistedStationGetsARowAfterTheAcknowledgementAttempt)
{
    // An ordinary message states no address, so the new row has none and no acknowledgement
    // reaches either socket. The message is accepted all the same.
    arrive(B("x\rNEWPC\r \r \rhello"));
    ASSERT_EQ(UserListRowCount(window), 3);
    EXPECT_EQ(UserListRow(window, 2)->text(LstCol::ComputerName),
              QStringLiteral("Newpc"));
    EXPECT_EQ(UserListRow(window, 2)->text(LstCol::IPAddress), QString());
    EXPECT_TRUE(sentTo(peer).isEmpty());
    EXPECT_TRUE(sentTo(ownStation).isEmpty());
    // LastSender keeps the spelling that was sent, while the row shows Newpc.
    EXPECT_EQ(LastSender, QStringLiteral("NEWPC"));
}

// A computer name that the settings file would read back empty is never listed: once saved, the next
// load would end the user list there.
TEST_F(ArrivalTest, NamesThatReadBackEmptyAddNoRow)
{
    // A tab, a pair of quotes and quotes around blanks all count as empty. " pc-05 " is trimmed
    // and listed as Pc-05, with its first letter in upper case.
    const struct {
        const char* field2;
        const char* row; // the row added, or none
    } cases[] = {
        {"", nullptr},   {"   ", nullptr}, // the own station
        {"\t", nullptr}, {"\"\"", nullptr}, {"\" \t \"", nullptr}, {"a", "A"}, {" pc-05 ", "Pc-05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field2);
        // Counted anew in each pass, as the two accepted names leave their rows behind. The shown
        // list and UserEntries have to grow together.
        const int rowsBefore = UserListRowCount(window);
        const int entriesBefore = int(UserEntries.size());
        arrive(B("x\r") + c.field2 + "\r \r \rhello");
        const int added = c.row ? 1 : 0;
        ASSERT_EQ(UserListRowCount(window), rowsBefore + added);
        EXPECT_EQ(int(UserEntries.size()), entriesBefore + added);
        if (c.row) {
            EXPECT_EQ(
                UserListRow(window, rowsBefore)->text(LstCol::ComputerName),
                c.row);
        }
    }
}

TEST_F(ArrivalTest, SlotsThroughArrival)
{
    for (int i = 0; i < 3; ++i)
        arrive(B(FROM_PEER "x\r \rm") + QByteArray::number(i));
    // Taken slots hold their number as text, and an empty entry stands at the end of the list.
    EXPECT_EQ(ReceiveSlots, (QStringList{"0", "1", "2", ""}));
    EXPECT_EQ(slotCaption(0), QStringLiteral("00.ﾒｯｾｰｼﾞを受信しています"));
    EXPECT_EQ(slotCaption(2), QStringLiteral("02.ﾒｯｾｰｼﾞを受信しています"));
    EXPECT_TRUE(slotText(1).endsWith(QStringLiteral("m1\r\n__")));
    // The freed slot lies before the empty entry at the end, so the next message takes slot 1
    // again and the list ends up looking the same.
    FreeReceiveSlot(1);
    arrive(B(FROM_PEER "x\r \rnext"));
    EXPECT_EQ(ReceiveSlots, (QStringList{"0", "1", "2", ""}));
    EXPECT_EQ(slotCaption(1), QStringLiteral("01.ﾒｯｾｰｼﾞを受信しています"));
    EXPECT_TRUE(slotText(1).endsWith(QStringLiteral("next\r\n__")));
    // The socket was not drained in between, so this counts the three messages of the loop and the
    // one after it.
    EXPECT_EQ(sentTo(peer).size(), 4);
}

TEST_F(ArrivalTest, NestedMessageDuringAYieldTakesTheNextSlot)
{
    bool nested = false;
    // Waits for a yield at which slot 0 is already taken; sent any earlier, the inner message
    // would get slot 0 itself. The nested flag keeps the inner arrival's own yields from starting
    // another.
    const ScopedHook yieldHook(SetYieldHook, [&] {
        if (nested || ReceiveSlots.value(0) != QLatin1String("0"))
            return;
        nested = true;
        arrive(B(FROM_OWN "x\r \rsecond"));
    });
    arrive(B(FROM_PEER "x\r \rfirst"));
    SetYieldHook({});
    ASSERT_TRUE(nested);
    EXPECT_EQ(ReceiveSlots, (QStringList{"0", "1", ""}));
    EXPECT_TRUE(slotText(0).endsWith(QStringLiteral("first\r\n__")));
    EXPECT_TRUE(slotText(1).endsWith(QStringLiteral("second\r\n__")));
    EXPECT_EQ(slotCaption(1), QStringLiteral("01.ﾒｯｾｰｼﾞを受信しています"));
    // Each message ends with the separator, so two of them split into three pieces, the last one
    // empty. The outer message comes first because it was in the pane before the yield.
    const QStringList messages = pane().split(QStringLiteral("\r\n__"));
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("first")));
    EXPECT_TRUE(messages[1].endsWith(QStringLiteral("second")));
    EXPECT_EQ(sentTo(peer), QList<QByteArray>{B(TO_PEER ACK)});
    EXPECT_EQ(sentTo(ownStation), QList<QByteArray>{B(TO_OWN ACK)});
    // Each window answers its own sender, whoever sent last.
    EXPECT_EQ(LastSender, QStringLiteral("Mypc"));
    const auto* firstWindow = qobject_cast<frmReceive*>(ReceiveForms.value(0).data());
    const auto* secondWindow = qobject_cast<frmReceive*>(ReceiveForms.value(1).data());
    ASSERT_TRUE(firstWindow && secondWindow);
    EXPECT_EQ(firstWindow->Sender(), QStringLiteral("PEER"));
    EXPECT_EQ(secondWindow->Sender(), QStringLiteral("Mypc"));
}

TEST_F(ArrivalTest, NestedMessageWhileRestoringTheWindowSeesTheCurrentPane)
{
    // Minimized, MessageRecv "1" and DialogOk together make the arrival restore the window. The
    // yield that comes with it is the moment the hook uses.
    WindowPlacement::SetState(window, WindowPlacement::State::Minimized);
    MessageRecv = QStringLiteral("1");
    DialogOk = true;
    bool nested = false;
    const ScopedHook yieldHook(SetYieldHook, [&] {
        if (nested)
            return;
        nested = true;
        arrive(B(FROM_PEER "x\r \rinner"));
    });
    arrive(B(FROM_PEER "x\r \router"));
    SetYieldHook({});
    ASSERT_TRUE(nested);
    const QStringList messages = pane().split(QStringLiteral("\r\n__"));
    ASSERT_EQ(messages.size(), 3) << "neither message is lost from the pane";
    // The reverse order of the previous test: this yield comes before the outer text is added. The
    // outer message must therefore append to the pane as it stands after the yield; working from
    // text read earlier would wipe out "inner".
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("inner")));
    EXPECT_TRUE(messages[1].endsWith(QStringLiteral("outer")));
}

TEST_F(ArrivalTest, WhenEverySlotIsTakenTheMessageGoesToThePaneAndTab)
{
    // Fills the slots with a factory that returns null, so no real windows are built. The
    // comparison with i also shows that slots are handed out in ascending order.
    for (int i = 0; i < MaxReceiveSlots; ++i)
        ASSERT_EQ(TakeReceiveSlot([] { return nullptr; }), i);
    const QStringList taken = ReceiveSlots;
    arrive(B(FROM_PEER "x\r \rone too many"));
    // Without a free slot the message takes the route used when the receive dialog is off: pane
    // and tab 2. It is still acknowledged, as it has been shown.
    EXPECT_EQ(ReceiveSlots, taken);
    EXPECT_TRUE(pane().endsWith(QStringLiteral("one too many\r\n__")));
    EXPECT_EQ(Control<TabStrip>(window, "tabStrip")->SelectedIndex(), 2);
    EXPECT_EQ(sentTo(peer), QList<QByteArray>{B(TO_PEER ACK)});
}

TEST_F(ArrivalTest, NoNewWindowOnceShutDownHasStarted)
{
    window->Shutdown();
    ASSERT_TRUE(window->ShutdownStarted());
    // A datagram can still be handled once shutdown has begun. Its text reaches the pane, but the
    // slot list stays in its idle state, so no window is opened for it.
    arrive(B(FROM_PEER "x\r \rlate"));
    EXPECT_TRUE(pane().endsWith(QStringLiteral("late\r\n__")));
    EXPECT_EQ(ReceiveSlots, QStringList{QString()});
}

TEST_F(ArrivalTest, DatagramsFromTheSocketReachTheHandler)
{
    // Uses UDP and the window's port in place of arrive, so the link from the socket to the
    // handler is covered too. The wait lets the ACK come back before it is read.
    ASSERT_TRUE(peer.socket().SendData(B(FROM_PEER YAMADA_TARO "(MYPC)\r \r" KONNICHIWA),
                                       QStringLiteral("127.0.0.1"), windowPort()));
    ASSERT_TRUE(peer.waitForCount(1));
    EXPECT_EQ(peer.received().first().data, B(TO_PEER ACK));
    EXPECT_TRUE(pane().endsWith(QStringLiteral("こんにちは\r\n__")));
}

TEST_F(ArrivalTest, ShownMessageIsLoggedWhenLogIsOn)
{
    // "0" switches the log off, with blanks around it ignored; "1" and even "abc" switch it on.
    struct Case {
        const char* log;
        bool written;
    } cases[] = {{"0", false}, {" 0 ", false}, {"1", true}, {"abc", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        // The path depends on the date, and each case must start without the file, or text from an
        // earlier pass would be compared as well.
        QFile::remove(TrafficLogPath(QDate(2024, 1, 8)));
        Log = QLatin1String(c.log);
        arrive(B(HANAKO "\r peer \r" YAMADA_TARO "(MYPC)\r \rline1\r\nline2 "));
        // The computer name is logged trimmed and in upper case, " peer " becoming PEER. The body
        // keeps its trailing blank and gets a CR LF at the end.
        const QByteArray expected = "=====================================\r\n"
                                    " From: " HANAKO " (PEER)\r\n"
                                    "  at Mon Jan 8 09:05:03 2024\r\n"
                                    "-------------------------------------\r\n"
                                    "line1\r\nline2 \r\n";
        EXPECT_EQ(readFileBytes(TrafficLogPath(QDate(2024, 1, 8))), c.written ? expected : QByteArray());
    }
    // Refused messages are not logged.
    QFile::remove(TrafficLogPath(QDate(2024, 1, 8)));
    Control<QAction>(window, "mnuPopUpNotStay")->setChecked(true);
    // The absence mode answers this message without showing it, and the log follows what is shown.
    // Log is still "abc" from the last case, so the missing file is due to the refusal.
    arrive(B(FROM_PEER YAMADA_TARO "(MYPC)\r \rnot logged"));
    EXPECT_FALSE(QFile::exists(TrafficLogPath(QDate(2024, 1, 8))));
}

} // namespace
