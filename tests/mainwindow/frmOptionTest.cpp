/*
 * Tests the options dialog through its real controls: settings, which are global strings, go in, a
 * button is clicked, and the globals, the main window's timers and the user list are read back.
 * The dialog loads the settings while it is built, so they must be set before openDialog, and
 * table-driven tests build a new dialog per row. Prompts, pickers, sound and message boxes are
 * replaced by fakes that record what was asked. Tests of the options command itself go through
 * runOptions, which gets its callback into the modal dialog.
 */
#include "MainWindowFixture.h"

#include "core/AttachIcons.h"
#include "core/Settings.h"
#include "mainwindow/TabStrip.h"
#include "support/UserListView.h"
#include "mainwindow/frmOption.h"
#include "messaging/UserDirectory.h"
#include "platform/CaretBlink.h"
#include "platform/HostResolver.h"
#include "platform/MsgBox.h"
#include "platform/FolderPickers.h"
#include "platform/Sound.h"
#include "platform/Timer.h"
#include "support/FakeDialogs.h"
#include "support/FakeMsgBox.h"
#include "support/FakePasswordPrompt.h"
#include "support/MainControls.h"
#include "support/ScopedHook.h"
#include "support/ScopedNetwork.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace TalveskB;

namespace {

const UserEntry Own{QStringLiteral("Taro-pc"), QStringLiteral("taro"), QStringLiteral("192.168.1.5"),
                    QStringLiteral("1005"), QStringLiteral("//TARO-PC/box/")};
const UserEntry Other{QStringLiteral("Hanako-pc"), QStringLiteral("hanako"), QStringLiteral("192.168.1.6"),
                      QStringLiteral("1006"), QString()};

// The settings that show as a check box with three states, and the on/off ones, by box.
struct BoxSetting {
    const char* box;
    // Points at the global itself, so one table serves both to set a value before loading and to
    // read it after OK.
    QString* setting;
};
const std::vector<BoxSetting> StateBoxes = {
    {"chkSendCheck", &SendCheck},
    {"chkDohoNoCheck", &DohoNoCheck},
    {"chkCommon", &Common},
    {"chkMessageRecv", &MessageRecv},
    {"chkReceiveDialog", &ReceiveDialog},
    {"chkQuote", &Quote},
    {"chkSplash", &SplashLogo},
    {"chkLogin", &Login},
    {"chkReflesh", &Reflesh},
};
const std::vector<BoxSetting> OnOffBoxes = {{"chkLog", &Log},
                                            {"chkMinimized", &StartMode},
                                            {"chkPassword", &PasswordUsed},
                                            {"chkModemCheck", &ModemCheck}};

// Gives the number the settings use: 0 clear, 1 ticked, 2 grayed. Qt's own enum has 1 for partly
// checked and 2 for checked, so a plain cast would swap the two.
int stateOf(const QCheckBox* b)
{
    return b->checkState() == Qt::Checked ? 1 : b->checkState() == Qt::PartiallyChecked ? 2 : 0;
}

// The inverse of stateOf; a number other than 1 or 2 clears the box.
void setState(QCheckBox* b, int state)
{
    b->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// Every value the dialog may write, to tell that nothing changed.
QStringList optionValues()
{
    QStringList v{WaveFileName, Log,         StartMode,     SendMode,       Common,      SendCheck,
                  DohoNoCheck,  MessageRecv, ReceiveDialog, Quote,          QuoteString, PasswordUsed,
                  Password,     SplashLogo,  ModemCheck,    ModemCheckTime, ComNumber,   Login,
                  Reflesh,      NoStayText,  DefaultFolder};
    // The fields of the user entries are appended one after another, so an added or removed entry
    // changes the list's length as well.
    for (const UserEntry& e : UserEntries)
        v << e.ComputerName << e.UserName << e.IPAddress << e.LocalPort << e.AddFolderName;
    return v;
}

} // namespace

// Adds to the main window fixture a dialog whose outside effects are captured: askPassword answers
// with promptAnswer, and the sound backend only writes down its calls. The members below hold
// these records, and a test that loops resets the ones it counts.
class OptionsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // Runs first, so the values set below win over whatever the base set-up leaves.
        MainWindowTest::SetUp();
        Login = QStringLiteral("0");
        ModemCheckTime = QStringLiteral("60");
        // Entry 0 is the own identity and the own list row repeats it, so these three entries make
        // two rows.
        UserEntries = {Own, Own, Other};
        frmOption::hooks() = {};
        frmOption::hooks().askPassword = [this](QWidget* parent) {
            ++prompts;
            promptParent = parent;
            return promptAnswer;
        };
        // The first function stands for playing a file, the second for a beep; the mode is
        // appended to the path so that one string comparison covers both.
        Sound::SetBackend({[this](const QString& path, bool async) {
                               played << path + (async ? QStringLiteral(" async") : QStringLiteral(" sync"));
                               return true;
                           },
                           [this] { ++beeps; }});
        Sound::SetStopHook([this] { ++stops; });
    }

    void TearDown() override
    {
        // The QPointer is null once the dialog has gone, so deleting it again here does nothing.
        // Release is needed besides, as a dialog that a refused OK kept open is still the
        // registered instance.
        delete dialog.data();
        Release<frmOption>();
        MainWindowTest::TearDown();
    }

    // The functions put in by SetUp capture this fixture, so they must be emptied again and not be
    // called after it has gone.
    ScopedHook optionHooks{[] {
        frmOption::hooks() = {};
        Sound::SetBackend({});
        Sound::SetStopHook({});
    }};

    // The dialog over a placed main window, loaded from the settings as they are now.
    frmOption* openDialog()
    {
        // An existing window is kept, so a test can prepare its timers first. A test that needs
        // them set up anew deletes the window before calling this.
        if (!window)
            openPlaced();
        // An earlier dialog is not deleted here; it stays a child of the window, which is why the
        // loops delete theirs at the end of each round.
        dialog = new frmOption(window);
        return dialog;
    }

    template <class T>
    T* control(const char* name)
    {
        // The expectation does not stop the test, but it reports the missing name before a caller
        // uses the null pointer.
        T* c = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QCheckBox* box(const char* name) { return control<QCheckBox>(name); }

    // The options command with `inside` run while its dialog is open; the dialog is cancelled when
    // `inside` leaves it open.
    void runOptions(const std::function<void(frmOption*)>& inside, QAction* item = nullptr)
    {
        // Events may run before the dialog opens (the tray item restores the window first), so the
        // callback waits for it.
        QTimer poll;
        // Keeps `inside` from running twice.
        bool ran = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            frmOption* d = Existing<frmOption>();
            if (!d || !d->isVisible() || ran)
                return;
            // Set before the callback, which may itself run events or call ShowOptions.
            ran = true;
            poll.stop();
            inside(d);
            // Looked up again because `inside` may have closed the dialog by clicking OK or
            // Cancel.
            if (Existing<frmOption>())
                Existing<frmOption>()->cmdCancel->click();
        });
        // An interval of 0 fires whenever the event loop is idle, also in the loop the modal
        // dialog runs. That is how the callback gets in while the call below has not yet returned.
        poll.start(0);
        if (item)
            item->trigger();
        else
            ShowOptions();
        // Without this check a dialog that never opened would let the expectations inside the
        // callback go unchecked and the test pass.
        EXPECT_TRUE(ran) << "the dialog was shown";
        EXPECT_EQ(Existing<frmOption>(), nullptr) << "the dialog's instance is cleared";
    }

    FakeMsgBox msgBox;
    FakeDialogs pickers;
    // Becomes null when the dialog is deleted, also when its parent window takes it along.
    QPointer<frmOption> dialog;
    int prompts = 0;
    QWidget* promptParent = nullptr;
    bool promptAnswer = true;
    QStringList played;
    int beeps = 0;
    int stops = 0;
};

// ---------------------------------------------------------------- load

TEST_F(OptionsTest, LoadShowsSettingsAsBoxStates)
{
    struct Row {
        QString text;
        int state;  // a three-state box: the rounded number when it is a state, else clear
        bool onOff; // an on/off box: ticked for any number but 0
    };
    // Halves go to the even number: "1.5" and "2.5" both give 2, while "0.5" gives 0. An on/off
    // box looks at the unrounded number, so "0.5" still ticks it. "1x" counts as its leading 1,
    // and "5" and "-1" are numbers without a state.
    const Row rows[] = {
        {"0", 0, false},   {"1", 1, true},   {"2", 2, true},   {"5", 0, true},
        {"1.5", 2, true},  {"2.5", 2, true}, {"0.5", 0, true}, {"-1", 0, true},
        {"abc", 0, false}, {"", 0, false},   {" 1", 1, true},  {"1x", 1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        for (const BoxSetting& s : StateBoxes)
            *s.setting = r.text;
        for (const BoxSetting& s : OnOffBoxes)
            *s.setting = r.text;
        SendMode = r.text;
        openDialog();
        for (const BoxSetting& s : StateBoxes)
            EXPECT_EQ(stateOf(box(s.box)), r.state) << s.box;
        for (const BoxSetting& s : OnOffBoxes)
            EXPECT_EQ(stateOf(box(s.box)), r.onOff ? 1 : 0) << s.box;
        // SendMode follows the on/off rule, and the two option buttons are always opposites.
        EXPECT_EQ(dialog->optMode[1]->isChecked(), r.onOff);
        EXPECT_EQ(dialog->optMode[0]->isChecked(), !r.onOff);
        // The fields that depend on a check box must be right straight after loading, before any
        // click.
        EXPECT_EQ(dialog->txtPassword->isEnabled(), r.onOff);
        EXPECT_EQ(dialog->Label2->isEnabled(), r.onOff);
        EXPECT_EQ(dialog->cmbComPort->isEnabled(), r.onOff);
        EXPECT_EQ(dialog->txtModemCheck->isEnabled(), r.onOff);
        delete dialog.data();
    }
}

TEST_F(OptionsTest, LoadSelectsTheComPortAndFillsTheTexts)
{
    // The index is the port less 1, rounded after the subtraction: "2.6" gives 1.6 and so index 2,
    // but "1.5" gives 0.5, which goes to the even 0. An index outside 0 to 8 selects nothing, as
    // with "10" or "0".
    const std::pair<QString, int> ports[] = {{"0", -1}, {"1", 0},  {"9", 8},   {"10", -1}, {"x", -1},
                                             {"", -1},  {" 3", 2}, {"2.6", 2}, {"1.5", 0}, {"-1", -1}};
    for (const auto& [text, index] : ports) {
        ComNumber = text;
        openDialog();
        EXPECT_EQ(dialog->cmbComPort->currentIndex(), index) << text.toStdString();
        delete dialog.data();
    }

    WaveFileName = QStringLiteral("/snd/ring.wav");
    QuoteString = QStringLiteral(" > ");
    ModemCheckTime = QStringLiteral("120"); // longer than the box takes from typing
    Password = HashPassword(QStringLiteral("secret"));
    PasswordUsed = QStringLiteral("1");
    UserEntries[0].AddFolderName = QStringLiteral("\\\\TARO-PC\\box\\");
    // Seventeen characters, two more than the computer box takes from typing; loading must not cut
    // them.
    const QString longName = QStringLiteral("ABCDEFGHIJKLMNOPQ");
    UserEntries[0].ComputerName = longName;
    openDialog();
    EXPECT_EQ(dialog->TxtWavePath->text(), WaveFileName);
    EXPECT_EQ(dialog->txtQuote->text(), QStringLiteral(" > "));
    EXPECT_EQ(dialog->txtModemCheck->text(), QStringLiteral("120"));
    EXPECT_EQ(dialog->txtPassword->text(), QString()) << "the stored hash is never shown";
    EXPECT_EQ(dialog->txtComputer->text(), longName);
    EXPECT_EQ(dialog->txtUser->text(), Own.UserName);
    EXPECT_EQ(dialog->txtIpAddress->text(), Own.IPAddress);
    EXPECT_EQ(dialog->txtAddFolderName->text(), QStringLiteral("\\\\TARO-PC\\box\\"));
    QStringList items;
    for (int i = 0; i < dialog->cmbComPort->count(); ++i)
        items << dialog->cmbComPort->itemText(i);
    EXPECT_EQ(items, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_FALSE(dialog->cmbComPort->isEditable());
    // The tab strip counts its pages from 1, the Frame3 array from 0.
    EXPECT_EQ(dialog->TabStrip1->SelectedIndex(), 1);
    // The dialog is not on screen yet, so isVisible would be false for both frames; isVisibleTo
    // tells what showing the dialog would bring up.
    EXPECT_TRUE(dialog->Frame3[0]->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->Frame3[1]->isVisibleTo(dialog));

    // OK with nothing touched keeps the longer texts whole.
    dialog->cmdEnd->click();
    EXPECT_EQ(ModemCheckTime, QStringLiteral("120"));
    EXPECT_EQ(UserEntries[0].ComputerName, longName);
}

// ---------------------------------------------------------------- OK

TEST_F(OptionsTest, OkStoresEveryBoxStateAsItsDecimalText)
{
    for (int state : {0, 1, 2}) {
        SCOPED_TRACE(state);
        openDialog();
        for (const BoxSetting& s : StateBoxes)
            setState(box(s.box), state);
        // These two load as plain on/off boxes, but OK writes down a grayed state all the same, so
        // "2" can be stored. chkPassword is not part of this loop, as OK refuses to switch the
        // lock on without a password.
        setState(box("chkLog"), state);
        setState(box("chkMinimized"), state);
        // Option buttons have no third state, so states 1 and 2 both end up as "1".
        dialog->optMode[state == 0 ? 0 : 1]->setChecked(true);
        dialog->cmdEnd->click();
        EXPECT_EQ(Existing<frmOption>(), nullptr);
        for (const BoxSetting& s : StateBoxes)
            EXPECT_EQ(*s.setting, QString::number(state)) << s.box;
        EXPECT_EQ(Log, QString::number(state));
        EXPECT_EQ(StartMode, QString::number(state));
        EXPECT_EQ(SendMode, state == 0 ? QStringLiteral("0") : QStringLiteral("1"));
        delete dialog.data();
    }
}

TEST_F(OptionsTest, OkTakesTheTexts)
{
    openDialog();
    // Only the blanks at the ends are dropped; the one inside the file name stays.
    dialog->TxtWavePath->setText(QStringLiteral("  /snd/a b.wav  "));
    dialog->txtQuote->setText(QStringLiteral(" >> "));
    setState(dialog->chkModemCheck, 1);
    dialog->txtModemCheck->setText(QStringLiteral(" 7"));
    // Index 4 is the fifth item, port "5".
    dialog->cmbComPort->setCurrentIndex(4);
    dialog->cmdEnd->click();
    EXPECT_EQ(WaveFileName, QStringLiteral("/snd/a b.wav"));
    EXPECT_EQ(QuoteString, QStringLiteral(" >> ")) << "the prefix keeps its blanks";
    EXPECT_EQ(ModemCheckTime, QStringLiteral("7"));
    EXPECT_EQ(ComNumber, QStringLiteral("5"));
    EXPECT_EQ(ModemCheck, QStringLiteral("1"));
    EXPECT_EQ(NoStayText, QStringLiteral("ただいま席をはずしております")) << "not the dialog's";

    // Port "0" shows no port; OK then stores none.
    ComNumber = QStringLiteral("0");
    openDialog();
    dialog->cmdEnd->click();
    EXPECT_EQ(ComNumber, QString());
}

TEST_F(OptionsTest, OkArmsTheModemTimer)
{
    struct Row {
        bool ticked;
        QString typed;
        QString stored;
        bool enabled;
        int interval;
    };
    // Seconds become milliseconds up to 65, which gives 65000; from 66 on the interval is 60000.
    // Text that is no number gives 0 but leaves the timer enabled, and it is still stored as
    // typed. With the box unticked only the enabling changes, and the interval stays at 60000.
    const Row rows[] = {
        {true, "65", "65", true, 65000}, {true, "66", "66", true, 60000}, {true, "99", "99", true, 60000},
        {true, "", "", true, 0},         {true, "ab", "ab", true, 0},     {true, " 5", "5", true, 5000},
        {false, "5", "5", false, 60000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed.toStdString());
        ModemCheck = QStringLiteral("1");
        ModemCheckTime = QStringLiteral("60");
        calls.clear();
        // A new window arms its modem timer from the settings just put back, so no round starts
        // with the interval the previous one left.
        delete window.data();
        openDialog();
        ASSERT_EQ(Control<Timer>(window, "timModem")->Interval(), 60000);
        setState(dialog->chkModemCheck, r.ticked ? 1 : 0);
        dialog->txtModemCheck->setText(r.typed);
        dialog->cmdEnd->click();
        EXPECT_EQ(ModemCheckTime, r.stored);
        EXPECT_EQ(ModemCheck, r.ticked ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(Control<Timer>(window, "timModem")->Enabled(), r.enabled);
        EXPECT_EQ(Control<Timer>(window, "timModem")->Interval(), r.interval);
        // An odd time must not break off OK: the announcement to the other users still follows.
        EXPECT_EQ(calls, QStringList{"login"}) << "the remaining steps run";
        delete dialog.data();
    }
}

TEST_F(OptionsTest, OkSwitchesTheRefreshTimer)
{
    for (const QString& start : {QStringLiteral("0"), QStringLiteral("1")}) {
        for (int state : {0, 1, 2}) {
            Reflesh = start;
            openDialog();
            // Puts the timer in the state that belongs to the starting value, so the six rounds
            // cover switching on, switching off and leaving it as it was.
            Control<Timer>(window, "timReflesh")->setEnabled(start != QLatin1String("0"));
            setState(dialog->chkReflesh, state);
            dialog->cmdEnd->click();
            EXPECT_EQ(Control<Timer>(window, "timReflesh")->Enabled(), state != 0)
                << start.toStdString() << state;
            EXPECT_EQ(Control<Timer>(window, "timReflesh")->Interval(), 60000);
            delete dialog.data();
        }
    }
}

TEST_F(OptionsTest, OkRebuildsTheListAnnouncesAndMarksTheOwnRowPresent)
{
    openDialog();
    // The list is still empty after the window opened, so the rows found below were made by OK.
    ASSERT_EQ(UserListRowCount(window), 0);
    dialog->cmdEnd->click();
    ASSERT_EQ(UserListRowCount(window), 2);
    EXPECT_EQ(calls, QStringList{"login"}) << "with Login off too";
    EXPECT_EQ(UserRowIconKey(UserListRow(window, 0)), UserPresentKey);
    EXPECT_EQ(UserRowIconKey(UserListRow(window, 1)), UserAbsentKey);
    EXPECT_EQ(Existing<frmOption>(), nullptr);
    // OK hides the dialog but does not delete it; the instance is cleared while the QPointer is
    // still good.
    EXPECT_TRUE(dialog->isHidden());
}

TEST_F(OptionsTest, OkWritesTheOwnIdentity)
{
    // Builds the expected entry from a copy of Own, so each row below names only the fields that
    // differ.
    auto with = [](auto change) {
        UserEntry e = Own;
        change(e);
        return e;
    };
    struct Row {
        const char* box;
        QString typed;
        UserEntry expected;
    };
    const Row rows[] = {
        {"txtUser", "jiro", with([](UserEntry& e) { e.UserName = "jiro"; })},
        {"txtUser", "  jiro  ", with([](UserEntry& e) { e.UserName = "jiro"; })},
        {"txtComputer", "Jiro-pc", with([](UserEntry& e) { e.ComputerName = "Jiro-pc"; })},
        {"txtComputer", "   ", Own},
        {"txtComputer", "Taro-pc ", Own},
        {"txtIpAddress", "192.168.1.7", with([](UserEntry& e) {
             e.IPAddress = "192.168.1.7";
             e.LocalPort = "1007";
         })},
        {"txtAddFolderName", "//TARO-PC/in/", with([](UserEntry& e) { e.AddFolderName = "//TARO-PC/in/"; })},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.box) + " " + r.typed.toStdString());
        // OK edits the global list, so every round has to start from the original entries.
        UserEntries = {Own, Own, Other};
        openDialog();
        control<QLineEdit>(r.box)->setText(r.typed);
        dialog->cmdEnd->click();
        ASSERT_EQ(UserEntries.size(), 3);
        // The identity and its list row are written alike; a change to only one of them would
        // leave the user with two names.
        EXPECT_EQ(UserEntries[0], r.expected);
        EXPECT_EQ(UserEntries[1], r.expected);
        EXPECT_EQ(UserEntries[2], Other);
        delete dialog.data();
    }
}

TEST_F(OptionsTest, IdentityGoesToTheOwnRowWhereverItIs)
{
    // After a delete entry 1 is another user and the own row is entry 2.
    UserEntries = {Own, Other, Own};
    // OK has to look for the own row: writing to entry 1 by position would rename the other user.
    openDialog();
    dialog->txtUser->setText(QStringLiteral("jiro"));
    dialog->txtIpAddress->setText(QStringLiteral("192.168.1.9"));
    dialog->cmdEnd->click();
    EXPECT_EQ(UserEntries[1], Other);
    EXPECT_EQ(UserEntries[2].UserName, QStringLiteral("jiro"));
    EXPECT_EQ(UserEntries[2].LocalPort, QStringLiteral("1009"));
    EXPECT_EQ(UserEntries[0], UserEntries[2]);

    // A box equal to entry 0 changes no entry, even where the own row differs.
    UserEntry ownRow = Own;
    // Makes the own row differ from entry 0 so that an unwanted write would show.
    ownRow.UserName = QStringLiteral("old");
    UserEntries = {Own, ownRow, Other};
    openDialog();
    dialog->cmdEnd->click();
    EXPECT_EQ(UserEntries[1].UserName, QStringLiteral("old"));
}

// ---------------------------------------------------------------- the receive password

TEST_F(OptionsTest, ChangingOrSwitchingOffThePasswordTakesTheCurrentOne)
{
    const QString stored = HashPassword(QStringLiteral("old"));
    struct Row {
        const char* what;
        QString usedBefore;
        int boxState;
        QString typed;
        // The prompt is due when a password is stored and either a new one is typed or a lock that
        // was on is switched off. Ticking the lock with the stored password unchanged asks
        // nothing.
        bool asks;
    };
    const Row rows[] = {
        {"new password, lock on", "1", 1, "new", true},
        {"lock switched off", "1", 0, "", true},
        {"new password, lock off", "0", 0, "new", true},
        {"lock switched on with the stored password", "0", 1, "", false},
        {"nothing changed, lock on", "1", 1, "", false},
        {"nothing changed, lock off", "0", 0, "", false},
    };
    for (const Row& r : rows) {
        for (bool answer : {false, true}) {
            SCOPED_TRACE(std::string(r.what) + (answer ? ", right password" : ", prompt cancelled"));
            // A taken change of the round before may have replaced the password or the lock
            // setting, so both are put back.
            Password = stored;
            PasswordUsed = r.usedBefore;
            Log = QStringLiteral("0");
            prompts = 0;
            calls.clear();
            promptAnswer = answer;
            openDialog();
            setState(dialog->chkPassword, r.boxState);
            dialog->txtPassword->setText(r.typed);
            // Log has nothing to do with the password; it is changed along with it to show whether
            // a refused prompt holds back the other settings too.
            setState(dialog->chkLog, 1);
            dialog->cmdEnd->click();
            EXPECT_EQ(prompts, r.asks ? 1 : 0);
            // The change goes through when no prompt was due or the prompt was answered rightly;
            // the checks below depend on this one value.
            const bool taken = !r.asks || answer;
            if (r.asks) {
                EXPECT_EQ(promptParent, dialog.data());
            }
            EXPECT_EQ(Existing<frmOption>() == nullptr, taken) << "a refused change keeps the dialog open";
            EXPECT_EQ(Log, taken ? QStringLiteral("1") : QStringLiteral("0")) << "all or nothing";
            // Only an accepted OK announces the user, and it does so once.
            EXPECT_EQ(calls.size(), taken ? 1 : 0);
            EXPECT_EQ(PasswordUsed, taken ? QString::number(r.boxState) : r.usedBefore);
            // Only a typed text replaces the stored hash; switching the lock on or off leaves it
            // as it is.
            if (taken && !r.typed.isEmpty()) {
                EXPECT_TRUE(PasswordMatches(r.typed));
                EXPECT_NE(Password, r.typed) << "never in the clear";
            } else {
                EXPECT_EQ(Password, stored);
            }
            delete dialog.data();
            // After a refused OK the dialog is still the registered instance, and the next round
            // checks that very registration.
            Release<frmOption>();
        }
    }
}

TEST_F(OptionsTest, ThePasswordPromptGuardsTheLock)
{
    frmOption::hooks().askPassword = {}; // the real prompt
    FakePasswordPrompt prompt;
    Password = HashPassword(QStringLiteral("old"));
    PasswordUsed = QStringLiteral("1");

    openDialog();
    setState(dialog->chkPassword, 0);
    // Answers for the prompt are queued before the click, because the prompt opens and closes
    // inside it.
    prompt.queueCancel();
    dialog->cmdEnd->click();
    EXPECT_EQ(prompt.shown(), 1);
    EXPECT_EQ(PasswordUsed, QStringLiteral("1"));
    EXPECT_NE(Existing<frmOption>(), nullptr);

    // Both tries belong to one prompt: the wrong one brings a message box and leaves the prompt
    // open. The number of prompts shown therefore rises to 2, not 3.
    prompt.queueTries({QStringLiteral("wrong"), QStringLiteral("old")});
    dialog->cmdEnd->click();
    EXPECT_EQ(prompt.shown(), 2);
    EXPECT_EQ(msgBox.lastText(), QStringLiteral("ﾊﾟｽﾜｰﾄﾞが違います"));
    EXPECT_EQ(PasswordUsed, QStringLiteral("0"));
    // Switching the lock off keeps the password, so it can be switched on again later without
    // typing a new one.
    EXPECT_TRUE(PasswordMatches(QStringLiteral("old")));
    EXPECT_EQ(Existing<frmOption>(), nullptr);
}

TEST_F(OptionsTest, TheLockIsNotSwitchedOnWithoutAPassword)
{
    Password.clear();
    PasswordUsed = QStringLiteral("0");
    openDialog();
    setState(dialog->chkPassword, 1);
    dialog->cmdEnd->click();
    // The assertion stops the test here if there was no box, since its style is read from the list
    // below.
    ASSERT_EQ(msgBox.boxes().size(), 1);
    EXPECT_EQ(msgBox.lastText(), frmOption::NoPasswordText);
    EXPECT_EQ(msgBox.boxes()[0].style, MsgBox::vbOKOnly + MsgBox::vbExclamation);
    EXPECT_EQ(PasswordUsed, QStringLiteral("0"));
    EXPECT_NE(Existing<frmOption>(), nullptr);
    EXPECT_EQ(dialog->TabStrip1->SelectedIndex(), 2) << "the password page is shown";
    EXPECT_TRUE(calls.isEmpty());

    // With a password typed it is switched on; no current password means no prompt.
    dialog->txtPassword->setText(QStringLiteral("first"));
    // The same dialog is used again; the refused OK left the box ticked, so only the password was
    // missing.
    dialog->cmdEnd->click();
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(PasswordUsed, QStringLiteral("1"));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("first")));
    // Once a password is stored, an empty entry must not pass for it.
    EXPECT_FALSE(PasswordMatches(QString()));
}

TEST_F(OptionsTest, PasswordBoxEnablesWithItsCheckBoxAndMasksItsText)
{
    openDialog();
    EXPECT_FALSE(dialog->txtPassword->isEnabled());
    // A click goes through the same signals as a user's, which a plain change of the state might
    // not.
    dialog->chkPassword->click();
    EXPECT_TRUE(dialog->txtPassword->isEnabled());
    EXPECT_TRUE(dialog->Label2->isEnabled());
    EXPECT_EQ(dialog->txtPassword->echoMode(), QLineEdit::Password);
    dialog->chkPassword->click();
    EXPECT_FALSE(dialog->txtPassword->isEnabled());
    EXPECT_FALSE(dialog->Label2->isEnabled());

    dialog->chkModemCheck->click();
    EXPECT_TRUE(dialog->cmbComPort->isEnabled());
    EXPECT_TRUE(dialog->txtModemCheck->isEnabled());
    dialog->chkModemCheck->click();
    EXPECT_FALSE(dialog->cmbComPort->isEnabled());

    // A grayed box is set by the program only; a click clears it and the next one ticks it.
    setState(dialog->chkSendCheck, 2);
    // A plain three-state QCheckBox would go from grayed to checked, so this pins down the order
    // the dialog uses instead.
    dialog->chkSendCheck->click();
    EXPECT_EQ(stateOf(dialog->chkSendCheck), 0);
    dialog->chkSendCheck->click();
    EXPECT_EQ(stateOf(dialog->chkSendCheck), 1);
}

// ---------------------------------------------------------------- Cancel and the options command

TEST_F(OptionsTest, CancelTakesNothing)
{
    Password = HashPassword(QStringLiteral("old"));
    PasswordUsed = QStringLiteral("1");
    openDialog();
    // Taken after the settings were prepared and before a control is touched; both kinds of
    // cancelling are compared with it.
    const QStringList before = optionValues();
    // Going through the children by type reaches every check box the dialog has, including ones
    // added later.
    for (QCheckBox* b : dialog->findChildren<QCheckBox*>())
        b->click();
    dialog->optMode[1]->setChecked(true);
    for (QLineEdit* t : dialog->findChildren<QLineEdit*>())
        t->setText(QStringLiteral("192.168.9.9"));
    dialog->cmbComPort->setCurrentIndex(3);
    dialog->cmdCancel->click();
    EXPECT_EQ(optionValues(), before);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(Existing<frmOption>(), nullptr);
    // The list is filled by OK alone, so it must still be empty here.
    EXPECT_EQ(UserListRowCount(window), 0);

    // Esc and a close by the window manager are a Cancel too.
    openDialog();
    dialog->txtUser->setText(QStringLiteral("jiro"));
    // QDialog sends both the Esc key and a closed window through reject, so this one call stands
    // for the two.
    dialog->reject();
    EXPECT_EQ(optionValues(), before);
    EXPECT_EQ(Existing<frmOption>(), nullptr);
}

TEST_F(OptionsTest, TheModemWatchPausesWhileTheDialogIsOpen)
{
    for (const QString& modem : {QStringLiteral("1"), QStringLiteral("0")}) {
        SCOPED_TRACE(modem.toStdString());
        ModemCheck = modem;
        // The timer gets its starting state when the window is opened, so each value of ModemCheck
        // needs a new one.
        delete window.data();
        openPlaced();
        const bool on = modem == QLatin1String("1");
        ASSERT_EQ(Control<Timer>(window, "timModem")->Enabled(), on);
        runOptions([](frmOption* d) {
            // The lambda captures nothing, so it reaches the main window through its registered
            // instance.
            EXPECT_FALSE(Control<Timer>(Existing<frmServer>(), "timModem")->Enabled());
            d->cmdCancel->click();
        });
        EXPECT_EQ(Control<Timer>(window, "timModem")->Enabled(), on)
            << "Cancel puts the watch back as it was";
        // A window opened with the watch off has never been given an interval, and the command
        // must not give it one.
        EXPECT_EQ(Control<Timer>(window, "timModem")->Interval(), on ? 60000 : 0);
    }
}

TEST_F(OptionsTest, BlinkingPausesAroundTheDialogAndResumesWhenAMessageWaits)
{
    openPlaced();
    // Sets the flag and the timer together, as they would be before the command. The check after
    // the dialog expects CaretBlinkTime() and not the 100 given here, so resuming has to set the
    // interval itself.
    auto blink = [this](bool waiting) {
        MessageWaiting = waiting;
        Control<Timer>(window, "timBlink")->setInterval(waiting ? 100 : 0);
        Control<Timer>(window, "timBlink")->setEnabled(waiting);
    };

    blink(true);
    runOptions(
        [](frmOption*) { EXPECT_FALSE(Control<Timer>(Existing<frmServer>(), "timBlink")->Enabled()); });
    EXPECT_TRUE(Control<Timer>(window, "timBlink")->Enabled());
    EXPECT_EQ(Control<Timer>(window, "timBlink")->Interval(), CaretBlinkTime());

    blink(false);
    runOptions([](frmOption*) {});
    EXPECT_FALSE(Control<Timer>(window, "timBlink")->Enabled());

    // A message that arrives while the dialog is open starts the blinking afterwards.
    blink(false);
    runOptions([this](frmOption* d) {
        // The flag changes while the dialog is open, so the command must read it after the dialog
        // has closed and not rely on what it saw before.
        MessageWaiting = true;
        d->cmdEnd->click();
    });
    EXPECT_TRUE(Control<Timer>(window, "timBlink")->Enabled());
    EXPECT_EQ(Control<Timer>(window, "timBlink")->Interval(), CaretBlinkTime());
}

TEST_F(OptionsTest, TheCommandRefreshesTheOwnLabels)
{
    openPlaced();
    runOptions([](frmOption* d) {
        d->txtUser->setText(QStringLiteral("jiro"));
        d->txtIpAddress->setText(QStringLiteral("192.168.1.8"));
        d->cmdEnd->click();
    });
    // The label is put together as user(computer): only the user was changed, so the old computer
    // name stays in the brackets.
    EXPECT_EQ(Control<QLabel>(window, "lblMyComputer")->text(), QStringLiteral("jiro(Taro-pc)"));
    EXPECT_EQ(Control<QLabel>(window, "lblMyIPAddress")->text(), QStringLiteral("192.168.1.8"));
    // The port was not typed; it follows from the address, 1000 plus 8.
    EXPECT_EQ(Control<QLabel>(window, "lblLocalPort")->text(), QStringLiteral("1008"));
}

TEST_F(OptionsTest, MenuAndTrayItemsOpenTheDialog)
{
    openPlaced();
    int opened = 0;
    runOptions(
        [&opened](frmOption* d) {
            // The counter is checked after the command returns, which shows that the menu item
            // really led to the dialog.
            ++opened;
            EXPECT_TRUE(d->isModal());
            EXPECT_EQ(d->windowTitle(), frmOption::Caption);
        },
        Control<QAction>(window, "mnuSound"));
    EXPECT_EQ(opened, 1);

    // The window starts out minimized because a modal dialog over a hidden parent could be missed;
    // the tray item has to bring the window back first.
    window->Minimize();
    ASSERT_TRUE(window->isMinimized());
    runOptions(
        [&opened](frmOption*) {
            ++opened;
            EXPECT_FALSE(Existing<frmServer>()->isMinimized()) << "the tray item restores the window first";
        },
        Control<QAction>(window, "mnuPopUpSound"));
    EXPECT_EQ(opened, 2);

    // A second options command while the dialog is open opens no second dialog.
    runOptions([](frmOption* d) {
        // This nested call must return at once. A second modal loop here would keep the callback
        // from ever reaching its checks.
        ShowOptions();
        EXPECT_EQ(Existing<frmOption>(), d);
        EXPECT_EQ(Existing<frmServer>()->findChildren<frmOption*>().size(), 1);
    });
}

// ---------------------------------------------------------------- the dialog's buttons

TEST_F(OptionsTest, WaveBrowseTestAndStop)
{
    openDialog();
    dialog->TxtWavePath->setText(QStringLiteral("/snd/old.wav"));
    // One answer is queued, so the first click gets a file and the second finds none left, which
    // counts as a cancelled picker.
    pickers.queueFile(QStringLiteral("/snd/ring.wav"));
    dialog->Command8->click();
    EXPECT_EQ(dialog->TxtWavePath->text(), QStringLiteral("/snd/ring.wav"));
    ASSERT_EQ(pickers.fileRequests.size(), 1);
    // Refers into the list of requests, which a further click may enlarge, so it must not be used
    // after the next one.
    const Dialogs::FileRequest& asked = pickers.fileRequests[0];
    EXPECT_EQ(asked.owner, dialog.data());
    EXPECT_EQ(asked.title, QStringLiteral("WAVEﾌｧｲﾙの参照"));
    EXPECT_EQ(asked.nameFilters.size(), 1);
    EXPECT_TRUE(asked.nameFilters.value(0).startsWith(QStringLiteral("Wave Files (*.wav)")));
    EXPECT_EQ(asked.filterIndex, 0);
    // The path already in the box is not passed on to the picker.
    EXPECT_EQ(asked.fileName, QString());
    EXPECT_FALSE(asked.save);

    dialog->Command8->click(); // cancelled
    EXPECT_EQ(dialog->TxtWavePath->text(), QStringLiteral("/snd/ring.wav"));
    EXPECT_TRUE(msgBox.boxes().isEmpty());

    // Blanks alone count as no file: nothing is played and there is no beep either.
    dialog->TxtWavePath->setText(QStringLiteral("   "));
    dialog->CmdWaveStart->click();
    EXPECT_TRUE(played.isEmpty());
    EXPECT_EQ(beeps, 0);
    // The test button plays the text with its leading blank, whereas OK trims the path before
    // storing it.
    dialog->TxtWavePath->setText(QStringLiteral(" /snd/ring.wav"));
    dialog->CmdWaveStart->click();
    EXPECT_EQ(played, QStringList{" /snd/ring.wav async"}) << "the text as typed, asynchronously";

    dialog->CmdWaveEnd->click();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(played.size(), 1);
    EXPECT_EQ(beeps, 0) << "stopping plays nothing";
    EXPECT_EQ(dialog->CmdWaveStart->toolTip(), QStringLiteral("ﾃｽﾄ"));
    EXPECT_EQ(dialog->CmdWaveEnd->toolTip(), QStringLiteral("ｽﾄｯﾌﾟ"));
}

TEST_F(OptionsTest, DropFolderBrowseAddsOneSeparator)
{
    QString answer;
    QStringList asked;
    const ScopedHook networkPicker(
        FolderPickers::SetNetworkPicker, [&](QWidget* owner, const QString& title, int flags) {
            // Each request is written down as one string, beginning with 1 when the dialog is the
            // owner and ending with the flags.
            asked << QStringLiteral("%1 %2 %3").arg(owner == dialog.data()).arg(title).arg(flags);
            return answer;
        });
    openDialog();
    // The added separator matches the style of the path, a slash or a backslash, and one that is
    // already there is not doubled. The cancelled row expects what the row before it left in the
    // box, so the order counts.
    const std::pair<QString, QString> rows[] = {
        {"//PC1/box", "//PC1/box/"},
        {"\\\\PC1\\box", "\\\\PC1\\box\\"},
        {"//PC1/box/", "//PC1/box/"},
        {"", "//PC1/box/"}, // cancelled: unchanged
    };
    for (const auto& [picked, shown] : rows) {
        answer = picked;
        dialog->cmdAddFolderName->click();
        EXPECT_EQ(dialog->txtAddFolderName->text(), shown) << picked.toStdString();
    }
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[0], QStringLiteral("1 添付ﾌｧｲﾙ送信先共有ﾌｫﾙﾀﾞを選択して下さい 1"));
}

TEST_F(OptionsTest, AddressLookupShowsTheAddressOrNothing)
{
    QStringList names;
    const ScopedHook lookup(HostResolver::SetLookupHook, [&names](const QString& name) {
        names << name;
        // Answers only to the name with its trailing blank, so a lookup that trimmed the text
        // would find nothing.
        return name == QLatin1String("Jiro-pc ") ? QStringLiteral("192.168.1.42") : QString();
    });
    openDialog();
    QStringList shownAtYield;
    // The wait text is there only while the click is being handled, so it is caught when the
    // dialog yields; after the click it has been overwritten.
    const ScopedHook yieldHook(SetYieldHook, [&] {
        if (dialog)
            shownAtYield << dialog->txtIpAddress->text();
    });
    dialog->txtComputer->setText(QStringLiteral("Jiro-pc "));
    dialog->cmdRemoteIP->click();
    EXPECT_EQ(dialog->txtIpAddress->text(), QStringLiteral("192.168.1.42"));
    // value(0) gives an empty string if there was no yield, so the check fails without reading
    // past the list.
    EXPECT_EQ(shownAtYield.value(0), frmOption::LookupWaitText);
    // Override cursors are stacked in Qt, so a null here means that each one set was also taken
    // back.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the pointer is back to normal";

    dialog->txtComputer->setText(QStringLiteral("nowhere"));
    dialog->cmdRemoteIP->click();
    // A failed lookup empties the box, also dropping the address found before, so an old address
    // cannot be taken for the new computer.
    EXPECT_EQ(dialog->txtIpAddress->text(), QString()) << "never the wait text";
    EXPECT_EQ(names, (QStringList{"Jiro-pc ", "nowhere"})) << "the name as typed";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialog->isEnabled());
}

TEST_F(OptionsTest, LeavingTheComputerBoxFillsABlankUserBox)
{
    openDialog();
    auto leave = [this] {
        // The dialog is not shown, so it gets no real focus changes; the event is sent to the box
        // by hand.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(dialog->txtComputer, &out);
    };
    dialog->txtComputer->setText(QStringLiteral(" Jiro-pc"));
    // Blanks alone count as an empty user box and are replaced.
    dialog->txtUser->setText(QStringLiteral("  "));
    leave();
    EXPECT_EQ(dialog->txtUser->text(), QStringLiteral(" Jiro-pc")) << "untrimmed";

    dialog->txtUser->setText(QStringLiteral("jiro"));
    dialog->txtComputer->setText(QStringLiteral("Saburo-pc"));
    leave();
    EXPECT_EQ(dialog->txtUser->text(), QStringLiteral("jiro"));

    dialog->txtUser->clear();
    // With both boxes blank nothing is copied, so the user box stays empty and does not receive
    // the three blanks.
    dialog->txtComputer->setText(QStringLiteral("   "));
    leave();
    EXPECT_EQ(dialog->txtUser->text(), QString());
}

TEST_F(OptionsTest, TextBoxesSelectTheirTextOnFocus)
{
    openDialog();
    for (QLineEdit* t :
         {dialog->TxtWavePath, dialog->txtQuote, dialog->txtPassword, dialog->txtModemCheck,
          dialog->txtComputer, dialog->txtUser, dialog->txtIpAddress, dialog->txtAddFolderName}) {
        t->setText(QStringLiteral("ab"));
        // Clears any selection, so the one found below can only come from the focus event.
        t->deselect();
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(t, &in);
        // Lets work that was put off until after the focus event run before the selection is read;
        // with a mouse click Qt would otherwise place the cursor after the selection was made.
        QCoreApplication::processEvents();
        EXPECT_EQ(t->selectedText(), QStringLiteral("ab")) << t->objectName().toStdString();
    }
}

TEST_F(OptionsTest, TypingLimits)
{
    // The time box is enabled only with the modem check on, and a disabled box takes no keys.
    ModemCheck = QStringLiteral("1");
    openDialog();
    dialog->show();
    dialog->txtModemCheck->clear();
    // The limits apply to typing alone: the third digit is dropped here, and 15 of the 17
    // characters below are kept. QLineEdit's own maxLength would not do, as it cuts text set by
    // the program as well.
    QTest::keyClicks(dialog->txtModemCheck, QStringLiteral("123"));
    EXPECT_EQ(dialog->txtModemCheck->text(), QStringLiteral("12"));
    dialog->txtComputer->clear();
    QTest::keyClicks(dialog->txtComputer, QStringLiteral("ABCDEFGHIJKLMNOPQ"));
    EXPECT_EQ(dialog->txtComputer->text(), QStringLiteral("ABCDEFGHIJKLMNO"));
    // A longer text the program put in can still be shortened.
    dialog->txtModemCheck->setText(QStringLiteral("1234"));
    // Moves the cursor to the end without selecting, so that Backspace takes away one character
    // and not the whole text.
    dialog->txtModemCheck->end(false);
    QTest::keyClick(dialog->txtModemCheck, Qt::Key_Backspace);
    EXPECT_EQ(dialog->txtModemCheck->text(), QStringLiteral("123"));
}

// ---------------------------------------------------------------- the window

TEST_F(OptionsTest, PagesCaptionsAndScreenshots)
{
    openDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ｵﾌﾟｼｮﾝ"));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_TRUE(dialog->cmdEnd->isDefault());
    EXPECT_EQ(dialog->cmdEnd->text(), QStringLiteral("OK(&O)"));
    EXPECT_EQ(dialog->cmdCancel->text(), QStringLiteral("ｷｬﾝｾﾙ(&A)"));
    EXPECT_EQ(dialog->TabStrip1->tabCaption(1), QStringLiteral("ｵﾌﾟｼｮﾝ 1"));
    EXPECT_EQ(dialog->TabStrip1->tabCaption(2), QStringLiteral("ｵﾌﾟｼｮﾝ 2"));
    EXPECT_EQ(dialog->TabStrip1->tabCaption(3), QStringLiteral("ﾕｰｻﾞ情報"));
    EXPECT_EQ(dialog->lblAddFolderName->text(), QStringLiteral("共有ﾌｫﾙﾀﾞ名(例：\\\\ABCDE\\MailBox)(&T)"));
    EXPECT_EQ(dialog->txtComputer->font().family(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_TRUE(dialog->txtComputer->font().bold());
    EXPECT_EQ(dialog->txtIpAddress->font(), dialog->txtComputer->font());
    // These names are what findChild goes by. An element of an array has its index at the end, so
    // "Frame30" is Frame3[0].
    for (const char* name : {"Frame30", "Frame31", "Frame32", "optMode0", "optMode1", "Frame1", "Frame2",
                             "Frame4", "Frame5", "fraMode", "Command8", "cmdRemoteIP", "cmdAddFolderName"})
        EXPECT_NE(dialog->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;

    dialog->show();
    QCoreApplication::processEvents();
    for (int page = 1; page <= 3; ++page) {
        dialog->TabStrip1->Select(page);
        // Exactly one frame may be visible, since the pages share the dialog; here isVisible is
        // right, as the dialog has been shown.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dialog->Frame3[i]->isVisible(), i == page - 1) << page;
        // Every control of the page lies inside it.
        const QRect area = dialog->Frame3[page - 1]->rect();
        // Only direct children are checked because a widget's geometry is relative to its parent;
        // that of a nested control would be measured against the wrong area.
        for (QWidget* w : dialog->Frame3[page - 1]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(area.contains(w->geometry())) << w->objectName().toStdString();
        // Lets pending layout and paint events finish, so the picture shows the page just
        // selected.
        QCoreApplication::processEvents();
        ASSERT_TRUE(dialog->grab().save(artifactsFolder() + QStringLiteral("/options-%1.png").arg(page)));
    }
}

// The user information page says when the own drop folder has no network form: peers cannot deliver
// into it. A network folder, a folder on a mounted share and a blank box say nothing.
TEST_F(OptionsTest, ADropFolderWithoutANetworkFormIsPointedOut)
{
    ScopedNetwork net;
    // Gives a folder path on a mounted share, which looks local but has a network name behind it.
    const QString share = net.addShare(QStringLiteral("NAS"), QStringLiteral("drop"));
    openDialog();
    QLabel* warning = control<QLabel>("lblNoNetworkForm");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->parentWidget(), dialog->txtAddFolderName->parentWidget()) << "on the same page";
    EXPECT_EQ(warning->text(),
              QStringLiteral("このﾌｫﾙﾀﾞにはﾈｯﾄﾜｰｸ上の名前がないため、他のﾕｰｻﾞからは添付ﾌｧｲﾙを受け取れません"));
    // Paths on the own disk bring up the note, in Unix and in drive letter form alike. The mounted
    // share and the \\PC1 path have a network form, and the empty text stands for no folder at
    // all.
    const std::pair<QString, bool> rows[] = {
        {"/home/taro/drop/", true}, {share + "/in/", false}, {"\\\\PC1\\box\\", false},
        {"C:\\drop\\", true},       {"", false},
    };
    for (const auto& [folder, shown] : rows) {
        dialog->txtAddFolderName->setText(folder);
        // The dialog is not shown yet, so isVisible would be false for every row; isHidden tells
        // whether the label itself was hidden.
        EXPECT_EQ(!warning->isHidden(), shown) << folder.toStdString();
    }
    dialog->txtAddFolderName->setText(QStringLiteral("/home/taro/drop/"));
    dialog->show();
    dialog->TabStrip1->Select(3);
    QCoreApplication::processEvents();
    EXPECT_TRUE(warning->isVisible());
    EXPECT_TRUE(dialog->Frame3[2]->rect().contains(warning->geometry()));
    // The note must not cover the box it speaks about, which a check against the page's area alone
    // would not notice.
    EXPECT_FALSE(warning->geometry().intersects(dialog->txtAddFolderName->geometry()));
    ASSERT_TRUE(dialog->grab().save(artifactsFolder() + QStringLiteral("/options-3-no-network-form.png")));
}
