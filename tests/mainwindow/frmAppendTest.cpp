/*
 * Drives the dialog frmAppend through its widgets and checks what an action does to the boxes, to
 * the global UserEntries list and to the settings file at IniPath(). The usual path is openDialog,
 * then setBoxes, then a click or key, after which Existing<frmAppend>() tells whether the dialog
 * has given up its instance. Network browses and host look-ups go to hooks that answer from the
 * test and record what was asked. A closed dialog is hidden first and destroyed by a deferred
 * delete, so its boxes can still be read until the test flushes those deletes.
 */
#include "mainwindow/frmAppend.h"

#include "core/TextHelpers.h"
#include "messaging/UserCommandsFixture.h"
#include "messaging/UserSections.h"
#include "platform/Profile.h"
#include "support/MainControls.h"
#include "support/ScopedHook.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>

#include <mutex>

using namespace TalveskB;

namespace {

// The dialog shown without its modal loop, so that a test can drive it step by step.
class frmAppendTest : public UserCommandsFixture {
protected:
    frmAppend* openDialog()
    {
        dialog = Instance<frmAppend>();
        dialog->show();
        return dialog;
    }
    // Setting texts this way moves no focus, so the step that copies the computer name into an
    // empty user box on leaving the computer box does not run from here.
    void setBoxes(const QString& computer, const QString& user, const QString& ip, const QString& folder)
    {
        dialog->txtComputer->setText(computer);
        dialog->txtUser->setText(user);
        dialog->txtIpAddress->setText(ip);
        dialog->txtAddFolderName->setText(folder);
    }
    // The order is that of the setBoxes arguments: computer, user, address, folder. Expected lists
    // must keep it.
    QStringList boxTexts() const
    {
        return {dialog->txtComputer->text(), dialog->txtUser->text(), dialog->txtIpAddress->text(),
                dialog->txtAddFolderName->text()};
    }
    // Look-ups answered from a table; the names asked are recorded (the look-up runs on its own thread).
    void answerLookups(const QHash<QString, QString>& answers)
    {
        {
            // The list is emptied under the lock because the hook below appends to it from the
            // look-up's thread.
            std::lock_guard lock(m_lookupMutex);
            m_lookedUp.clear();
        }
        // The table is captured by copy, since callers pass temporaries and the hook is called
        // after this method has returned. Keys match exactly, so " taro " with its blanks differs
        // from "taro". A name that is not in the table gives an empty string, which is how a
        // failed look-up is played.
        HostResolver::SetLookupHook([this, answers](const QString& name) {
            std::lock_guard lock(m_lookupMutex);
            m_lookedUp << name;
            return answers.value(name);
        });
    }
    QStringList lookedUp()
    {
        // A copy is made while the lock is held, so the caller can compare it without locking.
        std::lock_guard lock(m_lookupMutex);
        return m_lookedUp;
    }
    struct Browse {
        QString title;
        int flags = 0;
    };
    // Network browses answered in order ("" cancels); each request is recorded.
    void answerBrowses(QStringList answers)
    {
        // The lambda is mutable because it uses up its own copy of the answers. Once that copy is
        // empty, further requests get an empty string, the same as a cancelled browse.
        FolderPickers::SetNetworkPicker([this, answers](QWidget*, const QString& title, int flags) mutable {
            browses.append({title, flags});
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        // A call to this picker fails the test but still returns an empty string, so the command
        // under test can run to its end.
        FolderPickers::SetFolderPicker([this](QWidget*, const QString&) {
            ADD_FAILURE() << "the browse roots at the network, not the file system";
            return QString();
        });
    }

    // QPointer turns null when the object is destroyed, which lets a test tell a hidden dialog
    // from one that is really gone.
    QPointer<frmAppend> dialog;
    // answerBrowses adds to this list and never empties it, so a test with several rounds has to
    // clear it itself.
    QVector<Browse> browses;

private:
    // Guards m_lookedUp, which is written on the look-up thread and read on the test's thread.
    std::mutex m_lookupMutex;
    QStringList m_lookedUp;
};

} // namespace

// ---------------------------------------------------------------- the form

TEST_F(frmAppendTest, CaptionsControlsAndLook)
{
    openDialog();
    // The geometry checks and the pictures below need a window that is laid out and on screen,
    // hence the wait and the ASSERT.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowTitle(), "ﾕｰｻﾞｰ編集");
    EXPECT_EQ(dialog->parentWidget(), window.data()) << "centred over the main window";
    EXPECT_TRUE(dialog->isModal());
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "fixed border";

    // One row for each labelled box, from top to bottom. The picture is null for the user box,
    // which has no browse button beside it.
    const struct {
        QLabel* label;
        const char* name;
        const char* caption;
        QLineEdit* box;
        QPushButton* picture;
    } rows[] = {
        {dialog->Label1, "txtComputer", "ｺﾝﾋﾟｭｰﾀ名(&C)", dialog->txtComputer, dialog->cmdRemoteName},
        {dialog->lblUser, "txtUser", "ﾕｰｻﾞ名(&U)", dialog->txtUser, nullptr},
        {dialog->Label3, "txtIpAddress", "IPｱﾄﾞﾚｽ(&I)", dialog->txtIpAddress, dialog->cmdRemoteIP},
        {dialog->Label4, "txtAddFolderName", "添付ﾌｧｲﾙ送信先共有ﾌｫﾙﾀﾞ名(&T)", dialog->txtAddFolderName,
         dialog->cmdAddFolderName},
    };
    // Carries the bottom edge of the previous row's box. Starting at 0, it only asks of the first
    // label that it does not begin above the dialog.
    int lastBottom = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.label->text(), QString::fromUtf8(r.caption));
        // The buddy is what the label's shortcut letter moves the focus to, so Alt+C has to reach
        // txtComputer.
        EXPECT_EQ(r.label->buddy(), r.box);
        EXPECT_EQ(dialog->findChild<QLineEdit*>(r.name), r.box);
        // geometry() is relative to the parent widget, so comparing rows with each other and with
        // dialog->rect() counts on the controls being direct children of the dialog.
        EXPECT_GE(r.label->geometry().top(), lastBottom) << "from top to bottom";
        EXPECT_GT(r.box->geometry().top(), r.label->geometry().top());
        lastBottom = r.box->geometry().bottom();
        if (r.picture) {
            EXPECT_GE(r.picture->geometry().left(), r.box->geometry().right()) << "right of its box";
            EXPECT_EQ(r.picture->geometry().top(), r.box->geometry().top());
            EXPECT_TRUE(r.picture->text().isEmpty());
            EXPECT_FALSE(r.picture->icon().isNull());
        }
        EXPECT_TRUE(dialog->rect().contains(r.box->geometry()));
    }
    EXPECT_EQ(dialog->lblUser->objectName(), "lblUser");
    for (const char* name : {"cmdRemoteName", "cmdRemoteIP", "cmdAddFolderName", "cmdAppend", "cmdEnd"})
        EXPECT_NE(dialog->findChild<QPushButton*>(name), nullptr) << name;
    EXPECT_EQ(dialog->cmdAppend->text(), "登録(&A)");
    EXPECT_EQ(dialog->cmdEnd->text(), "戻る(&B)");
    EXPECT_TRUE(dialog->cmdAppend->isDefault());
    EXPECT_FALSE(dialog->cmdEnd->isDefault());
    EXPECT_GT(dialog->cmdAppend->geometry().top(), lastBottom);
    EXPECT_TRUE(dialog->rect().contains(dialog->cmdEnd->geometry()));
    for (QLineEdit* bold : {dialog->txtComputer, dialog->txtIpAddress}) {
        EXPECT_EQ(bold->font().family(), "ＭＳ ゴシック");
        EXPECT_EQ(bold->font().pointSize(), 9);
        EXPECT_TRUE(bold->font().bold());
    }
    EXPECT_FALSE(dialog->txtUser->font().bold());

    // The two pictures, one of the empty dialog and one filled in, are not compared with anything.
    // The test fails here only when a picture cannot be written.
    ASSERT_TRUE(dialog->grab().save(artifactsFolder() + QStringLiteral("/append.png")));
    setBoxes("Taro-pc", "山田太郎", "192.168.1.23", "//Taro-pc/drop/");
    ASSERT_TRUE(dialog->grab().save(artifactsFolder() + QStringLiteral("/append-filled.png")));
}

TEST_F(frmAppendTest, OnlyRegisterAndBackCloseIt)
{
    openDialog();
    // QDialog normally answers both Esc and close() with a reject, which hides it. The dialog has
    // to stop both to stay visible here.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible()) << "Esc does nothing";
    dialog->close();
    EXPECT_TRUE(dialog->isVisible()) << "no other way closes it";
    dialog->cmdEnd->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Existing<frmAppend>(), nullptr) << "the instance is cleared";
    // No event loop runs here, so a pending deferred delete is carried out by asking for that
    // event type by name. Without this the object would still exist and the QPointer would not be
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "unloaded";
}

TEST_F(frmAppendTest, EnterRegisters)
{
    openDialog();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    setBoxes("pc-x", "x", "10.0.0.7", "");
    // Return in a line edit goes on to the dialog, which clicks its default button. The window
    // must be active for the box to take the focus.
    dialog->txtIpAddress->setFocus(Qt::TabFocusReason);
    // AppendOk is global and may be left over from earlier, so it is reset to make sure that the
    // true below comes from this registration.
    AppendOk = false;
    QTest::keyClick(dialog->txtIpAddress, Qt::Key_Return);
    EXPECT_TRUE(AppendOk);
    EXPECT_EQ(UserEntries.last().ComputerName, "Pc-x");
}

TEST_F(frmAppendTest, ComputerBoxTakesFifteenTypedCharacters)
{
    openDialog();
    // Twenty letters are typed and the box stops at the fifteenth, "o".
    QTest::keyClicks(dialog->txtComputer, "abcdefghijklmnopqrst");
    EXPECT_EQ(dialog->txtComputer->text(), "abcdefghijklmno");
    // A longer name put in by the program stays whole, and can still be shortened.
    dialog->txtComputer->setText("a-very-long-computer-name");
    // The name has 25 characters. A plain maxLength of 15 would have cut it in setText, so the
    // limit has to act on typing alone. Backspace leaves 24, which is still over the limit, and
    // the X typed next is therefore refused.
    QTest::keyClick(dialog->txtComputer, Qt::Key_Backspace);
    EXPECT_EQ(dialog->txtComputer->text(), "a-very-long-computer-nam");
    QTest::keyClick(dialog->txtComputer, Qt::Key_X);
    EXPECT_EQ(dialog->txtComputer->text(), "a-very-long-computer-nam");
}

// ---------------------------------------------------------------- register

TEST_F(frmAppendTest, RegisterWithABlankComputerOrAddressDoesNothing)
{
    // Rows with a blank name expect the box unchanged. In the last two rows the name is good and
    // the address is blank, so the box already shows the proper case although nothing is
    // registered.
    const struct {
        const char* computer;
        const char* ip;
        const char* computerAfter;
    } cases[] = {
        {"", "10.0.0.7", ""},
        {"   ", "10.0.0.7", "   "},
        // names that the settings file would read back empty, ending the user list there
        {"\t", "10.0.0.7", "\t"},
        {"\"\"", "10.0.0.7", "\"\""},
        {" \" \t\" ", "10.0.0.7", " \" \t\" "},
        {"taro pc", "", "Taro Pc"}, // proper case comes before the address test
        {"taro pc", "   ", "Taro Pc"},
    };
    const QVector<UserEntry> before = UserEntries;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.computer);
        // No round closes the dialog, since register does nothing. The four boxes are refilled in
        // full, so no text carries over from one case to the next.
        openDialog();
        setBoxes(c.computer, "u", c.ip, "drop");
        AppendOk = false;
        dialog->cmdAppend->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Existing<frmAppend>(), dialog.data());
        EXPECT_FALSE(AppendOk);
        EXPECT_EQ(boxTexts(), (QStringList{c.computerAfter, "u", c.ip, "drop"}));
        EXPECT_EQ(UserEntries, before);
        // The settings file must not even be created: a refused registration stops before the
        // writing step.
        EXPECT_FALSE(QFileInfo::exists(IniPath()));
        EXPECT_TRUE(boxes->boxes().isEmpty()) << "nothing is said";
    }
}

TEST_F(frmAppendTest, RegisterWritesTheEntry)
{
    const struct {
        const char* name;
        QString computer, user, ip, folder;
        // With 0 register searches the list by computer name. The last case gives 4 and so names
        // the entry to overwrite, whatever is listed there.
        int updateIndex;
        int index; // the entry written; 5 is a new one
        UserEntry written;
        // The box shows the trimmed folder with its separator once one has been stored. A blank
        // folder is stored empty, but the box keeps its blanks.
        QString folderBox; // the folder box afterwards
    } cases[] = {
        {"a new user: trimmed, proper case, port from the address, separator added",
         " taro-PC ",
         " Taro ",
         " 192.168.1.23 ",
         " //Srv/drop ",
         0,
         5,
         {"Taro-pc", "Taro", "192.168.1.23", "1023", "//Srv/drop/"},
         "//Srv/drop/"},
        {"a folder written with backslashes gets a backslash",
         "pc-x",
         "x",
         "10.0.0.7",
         "\\\\Srv\\drop",
         0,
         5,
         {"Pc-x", "x", "10.0.0.7", "1007", "\\\\Srv\\drop\\"},
         "\\\\Srv\\drop\\"},
        {"a folder that ends in a separator stays",
         "pc-x",
         "x",
         "10.0.0.7",
         "//Srv/drop/",
         0,
         5,
         {"Pc-x", "x", "10.0.0.7", "1007", "//Srv/drop/"},
         "//Srv/drop/"},
        {"an empty folder",
         "pc-x",
         "x",
         "10.0.0.7",
         "   ",
         0,
         5,
         {"Pc-x", "x", "10.0.0.7", "1007", ""},
         "   "},
        {"an address whose last part is too long gives no port",
         "pc-x",
         "x",
         "10.0.0.1234",
         "",
         0,
         5,
         {"Pc-x", "x", "10.0.0.1234", "", ""},
         ""},
        {"a user listed in the same case is updated in place",
         "pc-b",
         "bb",
         "10.0.0.8",
         "",
         0,
         3,
         {"Pc-b", "bb", "10.0.0.8", "1008", ""},
         ""},
        {"the update command's entry is taken by its number",
         "PC-C",
         "c",
         "10.0.0.9",
         "",
         4,
         4,
         {"Pc-c", "c", "10.0.0.9", "1009", ""},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier rounds append or change entries, so the list has to start over with five
        // entries, 0 to 4, before the expected indexes hold.
        prepare();
        // The dialog turns "PC-C" into "Pc-c", which does not equal this entry. Only the index
        // given in UpdateIndex can lead the last case to it.
        UserEntries[4].ComputerName = "PC-C"; // in other case than the dialog's proper case
        openDialog();
        dialog->UpdateIndex = c.updateIndex;
        setBoxes(c.computer, c.user, c.ip, c.folder);
        // This is a copy, not a reference, because register may change or grow the list.
        const UserEntry own = UserEntries[0];
        AppendOk = false;

        dialog->cmdAppend->click();

        EXPECT_TRUE(AppendOk);
        EXPECT_EQ(Existing<frmAppend>(), nullptr);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->txtComputer->text(), ProperCase(c.computer)) << "the box keeps the proper case";
        EXPECT_EQ(dialog->txtAddFolderName->text(), c.folderBox);
        // UserUBound() is the highest index and not the count: 4 after an update in place, 5 after
        // a new entry.
        ASSERT_EQ(UserUBound(), c.index == 5 ? 5 : 4);
        EXPECT_EQ(UserEntries[c.index], c.written);
        EXPECT_EQ(UserEntries[0], own) << "not the own computer";
        // Reading the file back shows that the entry was saved and not just kept in memory. Keys
        // are the index padded to three digits, so entry 5 is read as "005".
        EXPECT_EQ(Profile::parse(readFileBytes(IniPath()))
                      .read("ComputerName", QString::number(c.index).rightJustified(3, u'0')),
                  c.written.ComputerName);
        // The deletes are flushed last because the checks above still read the hidden dialog's
        // boxes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(frmAppendTest, ANameInOtherCaseIsNotFoundByTheAddCommand)
{
    UserEntries[4].ComputerName = "PC-C";
    openDialog();
    setBoxes("pc-c", "c", "10.0.0.9", "");
    dialog->cmdAppend->click();
    // The name search minds case: "Pc-c" is not equal to the listed "PC-C", so a sixth entry is
    // appended instead of the old one being changed.
    EXPECT_EQ(entryNames(), (QStringList{"Mypc", "Mypc", "Pc-a", "Pc-b", "PC-C", "Pc-c"}));
}

TEST_F(frmAppendTest, RegisteringTheOwnComputerChangesEntryZeroAndTheLabels)
{
    // The port is read before registering, so that the last check can show that the socket was not
    // bound again, even though the entry's port becomes 1044.
    const quint16 bound = Control<UdpSocket>(window, "tcpServer")->LocalPort();
    openDialog();
    setBoxes("mypc", "新しい私", "10.0.0.44", "//Mypc/drop");
    dialog->cmdAppend->click();
    // "mypc" becomes "Mypc" and so matches the own row, entry 1. The same values must also reach
    // entry 0, from which a stale copy would otherwise remain.
    const UserEntry expected{"Mypc", "新しい私", "10.0.0.44", "1044", "//Mypc/drop/"};
    EXPECT_EQ(UserEntries[1], expected);
    EXPECT_EQ(UserEntries[0], expected);
    EXPECT_EQ(labels(), (QStringList{"新しい私(Mypc)", "10.0.0.44", "1044"}));
    EXPECT_EQ(Control<UdpSocket>(window, "tcpServer")->LocalPort(), bound) << "the socket keeps its port";
}

TEST_F(frmAppendTest, TheFiveUserSectionsAreWrittenByteExact)
{
    // The file starts with an unrelated section, an outdated name and a folder for entry 000,
    // which now has none. Three of the five user sections are missing.
    ASSERT_TRUE(writeFileBytes(IniPath(), "[Option]\r\n"
                                          "Log=1\r\n"
                                          "\r\n"
                                          "[ComputerName]\r\n"
                                          "000=Old\r\n"
                                          "001=Mypc\r\n"
                                          "\r\n"
                                          "[AddFolderName]\r\n"
                                          "000=/gone/\r\n"));
    // Only entries 0 and 1 are kept, so the new user becomes 002.
    UserEntries.resize(2);
    openDialog();
    setBoxes("pc-b", "花子", "10.0.0.7", "//Srv/b");
    dialog->cmdAppend->click();

    // Sections that exist keep their place and have their keys replaced, while missing ones are
    // added at the end. [Option] stays as it was. Empty values are not written, so the old folder
    // of 000 disappears and [AddFolderName] holds only 002. The user name is stored in Shift-JIS,
    // two bytes for each of its characters.
    EXPECT_EQ(readFileBytes(IniPath()), QByteArray("[Option]\r\n"
                                                   "Log=1\r\n"
                                                   "\r\n"
                                                   "[ComputerName]\r\n"
                                                   "000=Mypc\r\n"
                                                   "001=Mypc\r\n"
                                                   "002=Pc-b\r\n"
                                                   "\r\n"
                                                   "[AddFolderName]\r\n"
                                                   "002=//Srv/b/\r\n"
                                                   "[UserName]\r\n"
                                                   "000=me\r\n"
                                                   "001=me\r\n"
                                                   "002=\x89\xD4\x8E\x71\r\n"
                                                   "[IPAddress]\r\n"
                                                   "000=127.0.0.1\r\n"
                                                   "001=127.0.0.1\r\n"
                                                   "002=10.0.0.7\r\n"
                                                   "[LocalPort]\r\n"
                                                   "000=" +
                                                   ownPort.toLatin1() +
                                                   "\r\n"
                                                   "001=" +
                                                   ownPort.toLatin1() +
                                                   "\r\n"
                                                   "002=1007\r\n"));
}

TEST_F(frmAppendTest, UserSectionsAreNotWrittenOverAFileThatCannotBeRead)
{
    // A directory in the file's place exists but cannot be read as a file. Writing must then
    // report false and leave it there.
    ASSERT_TRUE(QDir().mkpath(IniPath()));
    EXPECT_FALSE(WriteUserSections());
    EXPECT_TRUE(QFileInfo(IniPath()).isDir());
}

// ---------------------------------------------------------------- browsing and look-up

TEST_F(frmAppendTest, FolderBrowseFillsOrEmptiesTheFolderBox)
{
    // The second answer is empty and plays the cancelled browse.
    answerBrowses({"//Pc1/share/drop", ""});
    openDialog();
    dialog->cmdAddFolderName->click();
    EXPECT_EQ(dialog->txtAddFolderName->text(), "//Pc1/share/drop/");
    dialog->cmdAddFolderName->click(); // cancelled
    EXPECT_EQ(dialog->txtAddFolderName->text(), "") << "a cancelled browse empties the box";
    ASSERT_EQ(browses.size(), 2);
    EXPECT_EQ(browses[0].title, "添付ﾌｧｲﾙ送信先共有ﾌｫﾙﾀﾞを選択して下さい");
    EXPECT_EQ(browses[0].flags, 1);
}

TEST_F(frmAppendTest, ComputerBrowseTakesTheNameAndLooksUpItsAddress)
{
    // The computer box gets the browsed name in proper case, and an empty user box gets the same
    // text. Cancelling keeps even the old address.
    const struct {
        const char* name;
        const char* userBefore;
        const char* browsed;
        QStringList boxesAfter;
    } cases[] = {
        {"an empty user box takes the name", "", "taro-pc", {"Taro-pc", "Taro-pc", "10.1.2.3", "f"}},
        {"a typed user name stays", "hanako", "taro-pc", {"Taro-pc", "hanako", "10.1.2.3", "f"}},
        {"cancelled: nothing changes", "", "", {"old", "", "1.1.1.1", "f"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        browses.clear();
        answerBrowses({c.browsed});
        answerLookups({{"taro-pc", "10.1.2.3"}});
        openDialog();
        setBoxes("old", c.userBefore, "1.1.1.1", "f");
        // Starting from true shows that the command itself sets the flag to false, also when the
        // browse is cancelled.
        DialogOk = true;

        dialog->cmdRemoteName->click();

        EXPECT_FALSE(DialogOk);
        ASSERT_EQ(browses.size(), 1);
        EXPECT_EQ(browses[0].title, "共有ﾌｫﾙﾀﾞを選択してください");
        EXPECT_EQ(browses[0].flags, 0x1000);
        EXPECT_EQ(boxTexts(), c.boxesAfter);
        EXPECT_EQ(lookedUp(), *c.browsed ? QStringList{"taro-pc"} : QStringList{})
            << "the name is looked up as the browse returned it";
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // The command leaves the dialog open, so it is closed and destroyed here to give the next
        // case a new one.
        dialog->cmdEnd->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(frmAppendTest, AddressLookupShowsTheWaitTextThenTheAddress)
{
    const struct {
        const char* name;
        const char* computer;
        const char* ipAfter;
        QStringList asked;
    } cases[] = {
        {"the name as typed, blanks included", " taro ", "10.1.2.3", {" taro "}},
        {"a name that does not resolve leaves the box empty", "ghost", "", {"ghost"}},
        {"a blank computer box looks nothing up", "   ", "1.1.1.1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerLookups({{" taro ", "10.1.2.3"}});
        openDialog();
        setBoxes(c.computer, "", "1.1.1.1", "");
        QStringList seenAtYields;
        {
            // The hook reads the address box whenever the command yields. The surrounding block
            // limits it to this one click, since it refers to variables of this round.
            const ScopedHook yieldHook(SetYieldHook, [&] { seenAtYields << dialog->txtIpAddress->text(); });
            dialog->cmdRemoteIP->click();
        }

        EXPECT_EQ(dialog->txtIpAddress->text(), c.ipAfter);
        if (!c.asked.isEmpty()) {
            // value(0) gives an empty string when nothing was recorded, so a missing yield shows
            // as a failed check and not as a crash.
            EXPECT_EQ(seenAtYields.value(0), frmAppend::LookupWaitText) << "painted before the look-up";
            EXPECT_EQ(seenAtYields.size(), 2);
        } else {
            EXPECT_TRUE(seenAtYields.isEmpty());
        }
        EXPECT_EQ(lookedUp().mid(lookedUp().size() - c.asked.size()), c.asked);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the pointer is back to normal";
        EXPECT_TRUE(dialog->isEnabled());
        dialog->cmdEnd->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---------------------------------------------------------------- focus

TEST_F(frmAppendTest, EnteringABoxSelectsItsTextAndLeavingTheComputerBoxFillsTheUser)
{
    openDialog();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    setBoxes("pc-x", "", "10.0.0.1", "//Srv/x/");
    for (QLineEdit* box :
         {dialog->txtComputer, dialog->txtUser, dialog->txtIpAddress, dialog->txtAddFolderName}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // An empty box would pass the selection check with nothing selected. The user box is still
        // empty at its turn, because the computer box loses the focus only on the next line.
        if (box->text().isEmpty())
            box->setText("typed");
        // The focus is parked on a button first, so that the box really receives a focus-in event,
        // even if it already had the focus.
        dialog->cmdEnd->setFocus(Qt::MouseFocusReason);
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(box->hasFocus());
        EXPECT_EQ(box->selectedText(), box->text());
    }

    // Leaving the computer box copies its text, unchanged, into an empty user box only.
    dialog->txtUser->setText("   ");
    dialog->txtComputer->setText("pc-x ");
    dialog->txtComputer->setFocus(Qt::MouseFocusReason);
    dialog->txtIpAddress->setFocus(Qt::MouseFocusReason);
    // Three blanks count as an empty user box, and the copied name keeps its trailing blank.
    EXPECT_EQ(dialog->txtUser->text(), "pc-x ");
    dialog->txtComputer->setText("pc-y");
    dialog->txtComputer->setFocus(Qt::TabFocusReason);
    dialog->txtIpAddress->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(dialog->txtUser->text(), "pc-x ") << "a user name already there is never replaced";
}
