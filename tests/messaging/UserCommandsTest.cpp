#include "messaging/UserCommands.h"

#include "messaging/UserCommandsFixture.h"
#include "platform/MsgBox.h"
#include "platform/Profile.h"
#include "support/MainControls.h"
#include "support/ScopedHook.h"
#include "support/UserRowText.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

using namespace TalveskB;

namespace {

// Both texts are compared character for character, half-width katakana and full-width blank
// included. The first warns that the own computer is about to be deleted, the second asks to
// confirm the deletion of a user.
const QString OwnWarning = QStringLiteral("自ｺﾝﾋﾟｭｰﾀを削除しようとしています　よろしいですか");
const QString Confirm = QStringLiteral("ﾕｰｻﾞを削除します　よろしいですか");

// The start notice of entry 0 (Mypc, me, 127.0.0.1, no drop folder) to a recipient.
QByteArray startNotice(const char* recipient)
{
    // The fields are separated by carriage returns: sender's user name, sender's computer name in
    // capitals padded with blanks, recipient, a blank, then the command. What follows the command
    // has the form address#user#folder. Entry 0 has no drop folder, so the text ends right after
    // the second #.
    return QByteArray("me\rMYPC           \r") + recipient + "\r \r##LOGIN ##127.0.0.1#me#";
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class UserCommandsTest : public UserCommandsFixture {};

} // namespace

// ---------------------------------------------------------------- delete

TEST_F(UserCommandsTest, DeleteAsksForEveryRowAndSavesWhatWasConfirmed)
{
    const struct {
        const char* name;
        QList<int> selected;
        QList<int> answers;
        QStringList boxes;
        QStringList rowsAfter;
        bool saved;
    } cases[] = {
        {"three rows, Cancel at the second",
         {2, 3, 4},
         {MsgBox::vbOK, MsgBox::vbCancel},
         {Confirm, Confirm},
         {"Mypc", "Pc-b", "Pc-c"},
         true},
        {"Cancel at the first question",
         {2, 3},
         {MsgBox::vbCancel},
         {Confirm},
         {"Mypc", "Pc-a", "Pc-b", "Pc-c"},
         false},
        {"the own row: its warning first, then the confirmation; it comes back as a new last row",
         {1},
         {MsgBox::vbOK, MsgBox::vbOK},
         {OwnWarning, Confirm},
         {"Pc-a", "Pc-b", "Pc-c", "Mypc"},
         true},
        {"the own row, Cancel at its warning",
         {1},
         {MsgBox::vbCancel},
         {OwnWarning},
         {"Mypc", "Pc-a", "Pc-b", "Pc-c"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        const UserEntry own = UserEntries[0];
        select(c.selected);
        for (int a : c.answers)
            boxes->queue(a);

        UserDelete();

        EXPECT_EQ(boxTexts(), c.boxes);
        for (const FakeMsgBox::Box& b : boxes->boxes())
            EXPECT_EQ(b.style, MsgBox::vbOKCancel + MsgBox::vbExclamation);
        EXPECT_EQ(rowNames(), c.rowsAfter);
        EXPECT_EQ(QFileInfo::exists(IniPath()), c.saved);
        EXPECT_EQ(UserEntries[0], own) << "entry 0 keeps its values";
        EXPECT_EQ(queueExists("Pc-a"), c.rowsAfter.contains("Pc-a")) << "a deleted user's queue is discarded";
        EXPECT_TRUE(queueExists("Pc-b"));
        if (!c.saved) {
            EXPECT_EQ(UserUBound(), 4);
            EXPECT_EQ(peerA.settle(50) + peerB.settle(0), 0) << "nothing changed, nothing announced";
            continue;
        }
        // Saved and read back: the entries are the remaining users, renumbered without a gap.
        QStringList expectedEntries{"Mypc"};
        expectedEntries += c.rowsAfter;
        if (c.rowsAfter.last() == "Mypc") // the own row that the mark-present step added back
            expectedEntries.removeLast();
        EXPECT_EQ(entryNames().mid(0, expectedEntries.size()), expectedEntries);
        const Profile ini = Profile::parse(readFileBytes(IniPath()));
        for (int i = 0; i < expectedEntries.size(); ++i)
            EXPECT_EQ(ini.read("ComputerName", QString::number(i).rightJustified(3, u'0')),
                      expectedEntries[i]);
        EXPECT_FALSE(
            ini.contains("ComputerName", QString::number(expectedEntries.size()).rightJustified(3, u'0')));
        for (int r = 1; r <= rowCount(); ++r)
            EXPECT_EQ(row(r)->text(LstCol::No), QString::number(r));
        // The start notice goes out to the remaining peers; the own row is marked present.
        const bool aRemains = c.rowsAfter.contains("Pc-a");
        ASSERT_TRUE(peerB.waitForCount(1));
        EXPECT_EQ(peerB.received()[0].data, startNotice("Pc-b"));
        EXPECT_EQ(peerA.settle(50), aRemains ? 1 : 0);
        const int ownRow = int(c.rowsAfter.indexOf("Mypc")) + 1;
        EXPECT_EQ(UserRowIconKey(row(ownRow)), UserPresentKey);
    }
}

TEST_F(UserCommandsTest, DeletingTheOwnRowAddsItBackAsAStationWithoutAddress)
{
    select({1});
    UserDelete(); // OK to both questions
    ASSERT_EQ(rowCount(), 4);
    QStringList last;
    for (int c = 0; c <= LstCol::AddFolderName; ++c)
        last << row(4)->text(c);
    EXPECT_EQ(last, (QStringList{"Mypc", "Mypc", "", "1000", ""}));
    EXPECT_EQ(UserRowIconKey(row(4)), UserPresentKey);
    EXPECT_EQ(labels(), (QStringList{"me(Mypc)", "127.0.0.1", ownPort})) << "entry 0 is unchanged";
}

TEST_F(UserCommandsTest, DeleteThatCannotWriteTheSettingsWarnsAndKeepsTheSettingsInMemory)
{
    // The path is occupied by a folder, which makes writing fail on any platform without changing
    // access rights.
    ASSERT_TRUE(
        QDir().mkpath(IniPath())); // a folder where the file should be: it can be neither read nor written
    // These two settings serve as markers. They exist in memory alone, so reading the settings
    // back after the failed write would replace them and show up in the checks below.
    Log = QStringLiteral("1");
    QuoteString = QStringLiteral("# ");
    select({2});

    UserDelete();

    // The confirmation comes first, then the warning that the settings file could not be written,
    // with its full path on the second line.
    EXPECT_EQ(boxTexts(),
              (QStringList{Confirm, QStringLiteral("設定ﾌｧｲﾙに書き込めませんでした\r\n") + IniPath()}));
    EXPECT_EQ(boxes->boxes().last().style, MsgBox::vbOKOnly + MsgBox::vbExclamation);
    EXPECT_EQ(Log, QStringLiteral("1")) << "the settings were not read back from a file that was not written";
    EXPECT_EQ(QuoteString, QStringLiteral("# "));
    // The entries have moved up in memory without the help of a reload: Pc-b went from number 3 to
    // 2, and the No column below follows.
    EXPECT_EQ(entryNames(), (QStringList{"Mypc", "Mypc", "Pc-b", "Pc-c"})) << "the deleted entry is gone";
    EXPECT_EQ(rowNames(), (QStringList{"Mypc", "Pc-b", "Pc-c"}));
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(row(r)->text(LstCol::No), QString::number(r));
    ASSERT_TRUE(peerB.waitForCount(1)) << "the change is still announced";
}

// ---------------------------------------------------------------- register own

TEST_F(UserCommandsTest, RegisterOwnBindsToTheRowsPortOrReportsWhyItCannot)
{
    enum class Port { Free, Empty, Taken };
    const struct {
        const char* name;
        int selected; // 0: none
        Port port;
    } cases[] = {
        {"a free port", 2, Port::Free},
        {"an empty port leaves the socket alone", 3, Port::Empty},
        {"no row selected", 0, Port::Free},
        {"a port that another socket holds", 2, Port::Taken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        const quint16 boundBefore = Control<UdpSocket>(window, "tcpServer")->LocalPort();
        std::unique_ptr<UdpSocket> holder = bindLoopbackSocket();
        quint16 port = holder->LocalPort();
        if (c.port == Port::Free)
            holder.reset(); // free again for the command
        if (c.selected) {
            SetUserRowText(window->Users(), c.selected - 1, LstCol::LocalPort,
                           c.port == Port::Empty ? QString() : QString::number(port));
            select({c.selected});
        }
        const QString name = c.selected ? row(c.selected)->text(0) : QStringLiteral("Mypc");
        const QString portText = c.selected ? row(c.selected)->text(LstCol::LocalPort) : ownPort;

        RegisterOwnComputer();

        ASSERT_EQ(boxes->boxes().size(), 1);
        const FakeMsgBox::Box& box = boxes->boxes()[0];
        EXPECT_EQ(UserEntries[0].ComputerName, name);
        EXPECT_EQ(UserEntries[0].LocalPort, portText);
        EXPECT_EQ(labels()[0], row(c.selected ? c.selected : 1)->text(1) + u'(' + name + u')');
        EXPECT_EQ(labels()[2], portText);
        EXPECT_EQ(row(1)->text(0), "Mypc") << "the list is not changed";
        EXPECT_EQ(UserEntries[1].ComputerName, "Mypc");
        if (c.port == Port::Taken) {
            EXPECT_EQ(box.style, MsgBox::vbOKOnly + MsgBox::vbExclamation);
            EXPECT_TRUE(
                box.text.startsWith(QStringLiteral("ﾎﾟｰﾄ %1 (127.0.0.1) を開けませんでした。\r\n").arg(port)))
                << box.text.toStdString();
            EXPECT_FALSE(box.text.endsWith(QStringLiteral("\r\n"))) << "the error is named";
            EXPECT_NE(Control<UdpSocket>(window, "tcpServer")->State(), UdpSocket::SocketState::Open);
            continue;
        }
        EXPECT_EQ(box.style, MsgBox::vbOKOnly + MsgBox::vbInformation);
        EXPECT_EQ(box.text, u'"' + name + QStringLiteral("\" を自ｺﾝﾋﾟｭｰﾀとして登録しました"));
        EXPECT_EQ(Control<UdpSocket>(window, "tcpServer")->State(), UdpSocket::SocketState::Open);
        EXPECT_EQ(Control<UdpSocket>(window, "tcpServer")->LocalPort(),
                  c.selected && c.port == Port::Free ? port : boundBefore);
        EXPECT_FALSE(QFileInfo::exists(IniPath())) << "nothing is written";
    }
}

TEST_F(UserCommandsTest, RegisteredSocketReceivesOnItsNewPort)
{
    std::unique_ptr<UdpSocket> probe = bindLoopbackSocket();
    const quint16 port = probe->LocalPort();
    probe.reset();
    SetUserRowText(window->Users(), 1, LstCol::LocalPort, QString::number(port));
    select({2});
    RegisterOwnComputer();
    QByteArray got;
    QObject::connect(Control<UdpSocket>(window, "tcpServer"), &UdpSocket::DataArrival,
                     [&](const QByteArray& d) { got = d; });
    ASSERT_TRUE(peerA.socket().SendData("x", QStringLiteral("127.0.0.1"), port));
    EXPECT_TRUE(waitUntil([&] { return got == "x"; }));
}

// ---------------------------------------------------------------- refresh

TEST_F(UserCommandsTest, RefreshMarksAllAbsentAnnouncesAndDeliversTheQueue)
{
    for (const char* name : {"Pc-a", "Pc-b", "Pc-c"})
        UpdateUser(&window->Messages(), name, QString(), true);
    ASSERT_EQ(rowIcons(), (QStringList{"NoUser", "User", "User", "User"}));
    QStringList iconsAtFirstNotice;
    const ScopedHook yieldHook(SetYieldHook, [&] {
        if (iconsAtFirstNotice.isEmpty())
            iconsAtFirstNotice = rowIcons();
    });

    UserReflesh();
    SetYieldHook({});

    EXPECT_EQ(iconsAtFirstNotice, (QStringList{"NoUser", "NoUser", "NoUser", "NoUser"}))
        << "every row is absent before the start notices go out";
    EXPECT_EQ(rowIcons(), (QStringList{"User", "NoUser", "NoUser", "NoUser"}))
        << "then the own row is present";
    ASSERT_TRUE(peerA.waitForCount(1));
    ASSERT_TRUE(peerB.waitForCount(1));
    EXPECT_EQ(peerA.settle(50), 1);
    EXPECT_EQ(peerB.received().size(), 1);
    EXPECT_EQ(peerA.received()[0].data, startNotice("Pc-a"));
    EXPECT_EQ(peerB.received()[0].data, startNotice("Pc-b"));
    // Pc-a has a drop folder: its queue is delivered and removed; Pc-b has none and keeps its queue.
    EXPECT_EQ(readFileBytes(dropA.path() + QStringLiteral("/qa.txt")), QByteArray("queued a"));
    EXPECT_FALSE(queueExists("Pc-a"));
    EXPECT_TRUE(queueExists("Pc-b"));
    EXPECT_FALSE(RefreshRunning());
    EXPECT_FALSE(QFileInfo::exists(IniPath())) << "a refresh writes nothing";
}

TEST_F(UserCommandsTest, RefreshAddsTheOwnRowWhenTheListHasNone)
{
    window->Users().Remove(window->Users().RowAt(0));
    UserReflesh();
    EXPECT_EQ(rowNames(), (QStringList{"Pc-a", "Pc-b", "Pc-c", "Mypc"}));
    EXPECT_EQ(UserRowIconKey(row(4)), UserPresentKey);
}

TEST_F(UserCommandsTest, RefreshIsSkippedWhileARefreshOrTheSendLoopRuns)
{
    // A refresh started from inside a running one (the timer firing while it yields) does nothing.
    int yields = 0;
    bool runningSeen = false;
    const ScopedHook yieldHook(SetYieldHook, [&] {
        if (++yields == 1) {
            runningSeen = RefreshRunning();
            UserReflesh();
        }
    });
    UserReflesh();
    SetYieldHook({});
    EXPECT_TRUE(runningSeen);
    EXPECT_FALSE(RefreshRunning());
    ASSERT_TRUE(peerB.waitForCount(1));
    EXPECT_EQ(peerA.settle(100), 1) << "one start notice per peer: the nested refresh was skipped";
    EXPECT_EQ(peerB.received().size(), 1);

    // While the send loop runs, a refresh does nothing at all.
    peerA.clear();
    peerB.clear();
    UpdateUser(&window->Messages(), "Pc-a", QString(), true);
    ASSERT_TRUE(writeFileBytes(QueueRoot() + QStringLiteral("/Pc-a/again.txt"), "again"));
    bool sending = true;
    const ScopedHook sendRunning(SetSendRunningHook, [&] { return sending; });
    UserReflesh();
    EXPECT_EQ(rowIcons(), (QStringList{"User", "User", "NoUser", "NoUser"}));
    EXPECT_EQ(peerA.settle(50) + int(peerB.received().size()), 0);
    EXPECT_TRUE(queueExists("Pc-a")) << "nothing delivered";

    sending = false;
    UserReflesh();
    EXPECT_TRUE(peerA.waitForCount(1));
    EXPECT_FALSE(queueExists("Pc-a"));
}

// ---------------------------------------------------------------- add and update

TEST_F(UserCommandsTest, AddShowsAnEmptyDialogAndAnnouncesTheNewUser)
{
    QStringList texts;
    bool allEnabled = false;
    // The callback is set up first because trigger() does not return until the dialog has been
    // closed.
    whenAppendOpens([&](frmAppend* d) {
        for (QLineEdit* box : {d->txtComputer, d->txtUser, d->txtIpAddress, d->txtAddFolderName})
            texts << box->text();
        allEnabled = d->txtComputer->isEnabled() && d->txtUser->isEnabled() && d->cmdRemoteName->isEnabled();
        // Typed in small letters, listed as Pc-new: the command stores names with a capital first
        // letter.
        d->txtComputer->setText("pc-new");
        d->txtUser->setText("new");
        d->txtIpAddress->setText("127.0.0.1");
        d->cmdAppend->click();
    });

    Control<QAction>(window, "mnuUserAppend")->trigger();

    EXPECT_EQ(texts, (QStringList{"", "", "", ""}));
    EXPECT_TRUE(allEnabled);
    EXPECT_TRUE(AppendOk);
    EXPECT_EQ(rowNames(), (QStringList{"Mypc", "Pc-a", "Pc-b", "Pc-c", "Pc-new"}));
    EXPECT_EQ(row(5)->text(LstCol::LocalPort), "1001");
    EXPECT_EQ(rowIcons(), (QStringList{"User", "NoUser", "NoUser", "NoUser", "NoUser"}));
    ASSERT_TRUE(peerA.waitForCount(1)) << "the start notice goes out although Login is \"0\"";
    ASSERT_TRUE(peerB.waitForCount(1));
    EXPECT_EQ(Existing<frmAppend>(), nullptr);
}

TEST_F(UserCommandsTest, BackInTheDialogChangesNothing)
{
    whenAppendOpens([](frmAppend* d) {
        d->txtComputer->setText("pc-new");
        d->txtIpAddress->setText("127.0.0.1");
        d->cmdEnd->click();
    });
    UpdateUser(&window->Messages(), "Pc-a", QString(), true);
    Control<QAction>(window, "mnuUserAppend")->trigger();
    EXPECT_FALSE(AppendOk);
    EXPECT_EQ(rowNames(), (QStringList{"Mypc", "Pc-a", "Pc-b", "Pc-c"}));
    EXPECT_EQ(UserRowIconKey(row(2)), UserPresentKey) << "the list was not rebuilt";
    EXPECT_EQ(peerA.settle(50), 0);
    EXPECT_FALSE(QFileInfo::exists(IniPath()));
}

TEST_F(UserCommandsTest, UpdatePresetsTheDialogFromTheRow)
{
    const struct {
        const char* name;
        int row;
        bool userEnabled;
    } cases[] = {
        {"another user's row: only address and folder", 2, false},
        {"the own row: the user name too", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        SetUserRowText(window->Users(), c.row - 1, LstCol::UserName, QStringLiteral("  padded  "));
        select({c.row});
        QStringList texts;
        bool computerEnabled = true, browseEnabled = true, userEnabled = !c.userEnabled;
        whenAppendOpens([&](frmAppend* d) {
            for (QLineEdit* box : {d->txtComputer, d->txtUser, d->txtIpAddress, d->txtAddFolderName})
                texts << box->text();
            computerEnabled = d->txtComputer->isEnabled();
            browseEnabled = d->cmdRemoteName->isEnabled();
            userEnabled = d->txtUser->isEnabled();
            d->cmdEnd->click();
        });
        Control<QAction>(window, "mnuUserUpdate")->trigger();
        EXPECT_EQ(texts, (QStringList{row(c.row)->text(0), "padded", "127.0.0.1",
                                      c.row == 2 ? dropA.path() + u'/' : QString()}));
        EXPECT_FALSE(computerEnabled);
        EXPECT_FALSE(browseEnabled);
        EXPECT_EQ(userEnabled, c.userEnabled);
    }
}

TEST_F(UserCommandsTest, UpdatingAnotherUsersRowKeepsItsPlaceAndSelectsIt)
{
    select({3});
    whenAppendOpens([](frmAppend* d) {
        d->txtAddFolderName->setText("//Srv/drop");
        d->cmdAppend->click();
    });
    Control<QAction>(window, "mnuUserUpdate")->trigger();
    ASSERT_EQ(rowNames(), (QStringList{"Mypc", "Pc-a", "Pc-b", "Pc-c"}));
    QStringList texts;
    for (int c = 0; c <= LstCol::No; ++c)
        texts << row(3)->text(c);
    EXPECT_EQ(texts, (QStringList{"Pc-b", "b", "127.0.0.1", "1001", "//Srv/drop/", "3"}))
        << "the port follows the address";
    EXPECT_TRUE(row(3)->isSelected());
    EXPECT_EQ(list()->currentIndex().row(), row(3).position());
    EXPECT_EQ(labels(), (QStringList{"me(Mypc)", "127.0.0.1", ownPort}));
}

// Label and socket part ways here: the label shows 1001, worked out from the address, while the
// socket keeps the port it was bound to. Changing the bound port takes the register command.
TEST_F(UserCommandsTest, UpdatingTheOwnRowChangesTheLabelsButNotTheSocket)
{
    const quint16 bound = Control<UdpSocket>(window, "tcpServer")->LocalPort();
    select({1});
    whenAppendOpens([](frmAppend* d) {
        d->txtUser->setText("newme");
        d->cmdAppend->click();
    });
    Control<QAction>(window, "mnuUserUpdate")->trigger();
    EXPECT_EQ(labels(), (QStringList{"newme(Mypc)", "127.0.0.1", "1001"})) << "the port follows the address";
    EXPECT_EQ(UserEntries[0], (UserEntry{"Mypc", "newme", "127.0.0.1", "1001", ""}));
    EXPECT_EQ(row(1)->text(LstCol::UserName), "newme");
    EXPECT_EQ(Control<UdpSocket>(window, "tcpServer")->LocalPort(), bound);
    EXPECT_EQ(Control<UdpSocket>(window, "tcpServer")->State(), UdpSocket::SocketState::Open);
}

TEST_F(UserCommandsTest, UpdatingARowNamedInOtherCaseChangesThatEntry)
{
    UserEntries[2].ComputerName = "PC-A";
    FillUserList(&window->Messages());
    select({2});
    whenAppendOpens([](frmAppend* d) {
        d->txtAddFolderName->setText("//Srv/a");
        d->cmdAppend->click();
    });
    Control<QAction>(window, "mnuUserUpdate")->trigger();
    EXPECT_EQ(entryNames(), (QStringList{"Mypc", "Mypc", "Pc-a", "Pc-b", "Pc-c"})) << "no second entry";
    EXPECT_EQ(UserEntries[2].AddFolderName, "//Srv/a/");
    EXPECT_EQ(rowNames(), (QStringList{"Mypc", "Pc-a", "Pc-b", "Pc-c"}));
}

TEST_F(UserCommandsTest, UpdateWithoutSelectionShowsNothing)
{
    list()->clearSelection();
    bool opened = false;
    whenAppendOpens([&](frmAppend* d) {
        opened = true;
        // Closes the dialog if it opens after all, so that a failure is reported and the test does
        // not hang.
        d->cmdEnd->click();
    });
    UserUpdate();
    QTest::qWait(30);
    EXPECT_FALSE(opened);
    EXPECT_EQ(Existing<frmAppend>(), nullptr);
}

// ---------------------------------------------------------------- entry points

TEST_F(UserCommandsTest, EveryMenuItemRunsItsCommand)
{
    enum class Shows { EmptyDialog, PresetDialog, DeleteQuestion, StartNotices, RegisteredBox };
    const struct {
        const char* name;
        Shows shows;
    } cases[] = {
        {"mnuUserAppend", Shows::EmptyDialog},    {"mnuListPopUpAdd", Shows::EmptyDialog},
        {"mnuUserUpdate", Shows::PresetDialog},   {"mnuListPopUpUpdate", Shows::PresetDialog},
        {"mnuUserDelete", Shows::DeleteQuestion}, {"mnuListPopUpDelete", Shows::DeleteQuestion},
        {"mnuUserReflesh", Shows::StartNotices},  {"mnuListPopUpMyComputer", Shows::RegisteredBox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        select({3});
        SetUserRowText(window->Users(), 2, LstCol::LocalPort, QString()); // registering it leaves the socket alone
        QString dialogComputer = QStringLiteral("<not shown>");
        whenAppendOpens([&](frmAppend* d) {
            dialogComputer = d->txtComputer->text();
            d->cmdEnd->click();
        });
        boxes->queue(MsgBox::vbCancel);

        Control<QAction>(window, c.name)->trigger();

        switch (c.shows) {
        case Shows::EmptyDialog:
            EXPECT_EQ(dialogComputer, "");
            break;
        case Shows::PresetDialog:
            EXPECT_EQ(dialogComputer, "Pc-b");
            break;
        case Shows::DeleteQuestion:
            EXPECT_EQ(boxTexts(), QStringList{Confirm});
            break;
        case Shows::StartNotices:
            EXPECT_TRUE(peerA.waitForCount(1));
            break;
        case Shows::RegisteredBox:
            EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("\"Pc-b\" を自ｺﾝﾋﾟｭｰﾀとして登録しました")});
            break;
        }
        if (c.shows != Shows::DeleteQuestion && c.shows != Shows::RegisteredBox) {
            EXPECT_TRUE(boxes->boxes().isEmpty());
        }
        if (c.shows != Shows::EmptyDialog && c.shows != Shows::PresetDialog) {
            EXPECT_EQ(dialogComputer, "<not shown>");
        }
    }
}

TEST_F(UserCommandsTest, ListPopupHoldsTheCommandsInOrder)
{
    QStringList items;
    // Separators have no text of their own, so a dash marks their place in the expected order. The
    // & in the texts marks the shortcut letter.
    for (QAction* a : Control<QMenu>(window, "mnuListPopUpMenu")->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"自ｺﾝﾋﾟｭｰﾀとして登録(&M)", "-", "ﾕｰｻﾞ追加(&A)...", "ﾕｰｻﾞ更新(&U)...",
                                  "ﾕｰｻﾞ削除(&D)"}));
    EXPECT_EQ(Control<QMenu>(window, "mnuListPopUpMenu")->title(), "ﾘｽﾄﾎﾟｯﾌﾟｱｯﾌﾟ");
    EXPECT_FALSE(Control<QMenu>(window, "mnuListPopUpMenu")->menuAction()->isVisible())
        << "not shown in the menu bar";
}

TEST_F(UserCommandsTest, ListKeysMouseAndDoubleClick)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QWidget* viewport = list()->viewport();
    // A point of a row inside the viewport (the row is wider than the list).
    auto center = [&](int n) {
        return QPoint(viewport->width() / 2, list()->visualRect(row(n).index(0)).center().y());
    };

    // Keys other than Delete start nothing; the arrow keys still move through the list.
    list()->setFocus();
    list()->setCurrentIndex(row(2).index(0));
    select({2});
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Down})
        QTest::keyClick(list(), key);
    QTest::qWait(20);
    EXPECT_TRUE(boxes->boxes().isEmpty());
    EXPECT_EQ(list()->currentIndex().row(), row(3).position()) << "Down moved to the next row";

    // Delete runs the delete command on the selection.
    select({3});
    boxes->queue(MsgBox::vbCancel);
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_TRUE(waitUntil([&] { return !boxes->boxes().isEmpty(); }));
    EXPECT_EQ(boxTexts(), QStringList{Confirm});

    // The right button opens the popup menu, on a row (which it selects first) and below the rows.
    for (const QPoint& at : {center(4), QPoint(center(1).x(), viewport->height() - 3)}) {
        QWidget* popup = nullptr;
        QStringList selectedThen;
        QTimer::singleShot(30, [&] {
            popup = QApplication::activePopupWidget();
            for (int n = 1; n <= 4; ++n)
                if (row(n)->isSelected())
                    selectedThen << row(n)->text(0);
            if (popup)
                popup->close();
        });
        QTest::mouseClick(viewport, Qt::RightButton, {}, at);
        EXPECT_TRUE(waitUntil([&] { return popup != nullptr; }, 2000));
        EXPECT_EQ(popup, Control<QMenu>(window, "mnuListPopUpMenu"));
        if (at == center(4)) {
            EXPECT_EQ(selectedThen, QStringList{"Pc-c"});
        }
    }
    // Other buttons open nothing.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, center(2));
    QTest::mouseClick(viewport, Qt::MiddleButton, {}, center(2));
    QTest::qWait(30);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // A double click runs the update command on the row.
    QString dialogComputer;
    whenAppendOpens([&](frmAppend* d) {
        dialogComputer = d->txtComputer->text();
        d->cmdEnd->click();
    });
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, center(2));
    EXPECT_TRUE(waitUntil([&] { return !dialogComputer.isEmpty(); }));
    EXPECT_EQ(dialogComputer, "Pc-a");
}
