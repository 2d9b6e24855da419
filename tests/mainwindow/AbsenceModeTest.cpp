/*
 * Drives the absence mode of the main window through its menu items and its dialog, and reads the
 * outcome from the check mark of mnuPopUpNotStay, the global NoStayText and the calls recorded by
 * the fake tray. Two tests build the dialog with Instance and work on it directly. Two others open
 * it in its modal loop, where the opening call blocks, so they first queue their steps with
 * whenDialogOpen. NoStayText outlives a single test, so SetUp gives it a known value after the
 * base class has reset its own globals.
 */
#include "MainWindowFixture.h"

#include "core/TextHelpers.h"
#include "mainwindow/AbsenceMode.h"
#include "mainwindow/frmNoStay.h"
#include "support/MainControls.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace TalveskB;

namespace {

class AbsenceModeTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        NoStayText = QStringLiteral("ただいま席をはずしております");
    }
    void TearDown() override
    {
        // Goes before the base class deletes the main window, so a dialog left by a failed test is
        // not found by the next one through Existing. With no dialog this deletes a null pointer,
        // which does nothing.
        delete Existing<frmNoStay>();
        flushDeletes();
        MainWindowTest::TearDown();
    }
    // Runs the action once the dialog is up in its modal loop.
    static void whenDialogOpen(std::function<void(frmNoStay*)> action)
    {
        // The timer has no parent and frees itself after the dialog has been seen. Its timeouts
        // are delivered by the dialog's own event loop, so the action runs inside the call that
        // opened the dialog.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, action] {
            frmNoStay* d = Existing<frmNoStay>();
            if (!d || !d->isVisible())
                return;
            // Stopped before the action runs, because the action may process events and a further
            // timeout would start it a second time. The deletion is deferred because the timer is
            // still emitting the signal that runs this lambda.
            poll->stop();
            poll->deleteLater();
            action(d);
        });
        poll->start(5);
    }
    // With no call recorded this gives an empty string, so a comparison with an icon key fails
    // plainly instead of reading last() of an empty list.
    QString lastTrayKey() const { return tray.calls.isEmpty() ? QString() : tray.calls.last().key; }
    QString lastTrayTip() const { return tray.calls.isEmpty() ? QString() : tray.calls.last().tip; }
};

TEST_F(AbsenceModeTest, MenuItemSwitchesTheModeAndTheTrayIcon)
{
    frmServer* w = open();
    ASSERT_FALSE(Control<QAction>(w, "mnuPopUpNotStay")->isChecked()) << "the mode is off at every start";
    Control<QAction>(w, "mnuPopUpNotStay")->trigger();
    EXPECT_TRUE(Control<QAction>(w, "mnuPopUpNotStay")->isChecked());
    EXPECT_EQ(lastTrayKey(), QStringLiteral("Fuzai"));
    EXPECT_EQ(lastTrayTip(), QStringLiteral("現在不在ﾓｰﾄﾞで稼働しています"));
    Control<QAction>(w, "mnuPopUpNotStay")->trigger();
    EXPECT_FALSE(Control<QAction>(w, "mnuPopUpNotStay")->isChecked());
    EXPECT_EQ(lastTrayKey(), QStringLiteral("NormalIcon"));
    EXPECT_EQ(lastTrayTip(), IdleTrayTip());
    // The handler alone toggles as well.
    mnuPopUpNotStay_Click(w);
    EXPECT_TRUE(Control<QAction>(w, "mnuPopUpNotStay")->isChecked());
}

TEST_F(AbsenceModeTest, DialogControls)
{
    open();
    // NoStayText keeps its lines apart with CR LF while the edit control works with a bare LF, so
    // the text is expected back in converted form below.
    NoStayText = QStringLiteral("line1\r\nline2");
    frmNoStay* d = Instance<frmNoStay>();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("不在通知文書設定"));
    EXPECT_EQ(d->cmdNoStay->text(), QStringLiteral("不在ﾓｰﾄﾞ(&F)"));
    EXPECT_EQ(d->cmdCancel->text(), QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    EXPECT_EQ(d->cmdOk->text(), QStringLiteral("OK(&O)"));
    EXPECT_TRUE(d->cmdOk->isDefault());
    EXPECT_FALSE(d->cmdCancel->isDefault());
    EXPECT_EQ(d->txtNoStay->toPlainText(), QStringLiteral("line1\nline2"));
    EXPECT_EQ(d->txtNoStay->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(d->txtNoStay->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(d->Line1->frameShape(), QFrame::HLine);
    EXPECT_EQ(d->minimumSize(), d->maximumSize()) << "fixed border";
    const Qt::WindowFlags flags = d->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Left to right: absence mode, cancel, OK.
    EXPECT_LT(d->cmdNoStay->x(), d->cmdCancel->x());
    EXPECT_LT(d->cmdCancel->x(), d->cmdOk->x());
    EXPECT_GT(d->cmdOk->y(), d->Line1->y());
    EXPECT_GT(d->Line1->y(), d->txtNoStay->y());
    // grab() paints the dialog although it was not shown here; the check covers the saving of the
    // picture, not what it looks like.
    EXPECT_TRUE(d->grab().save(artifactsFolder() + QStringLiteral("/nostay.png")));
}

TEST_F(AbsenceModeTest, Buttons)
{
    frmServer* w = open();
    // A row presses one button with the mode off or on beforehand. cmdOk stores the text and
    // leaves the mode as it was, cmdCancel drops the text, and cmdNoStay stores it and switches
    // the mode on. The last row starts with the mode on and ends with it on, so cmdNoStay sets the
    // mode and does not toggle it. Stored text gains CR LF: "out\n" becomes "out\r\n".
    const struct {
        const char* name;
        bool modeBefore;
        const char* typed;
        const char* textAfter;
        bool modeAfter;
    } cases[] = {
        {"cmdOk", false, "back at 3\nsee you", "back at 3\r\nsee you", false},
        {"cmdOk", true, "", "", true},
        {"cmdCancel", false, "changed", "ただいま席をはずしております", false},
        {"cmdNoStay", false, "out\n", "out\r\n", true},
        {"cmdNoStay", true, "still out", "still out", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << c.modeBefore);
        NoStayText = QStringLiteral("ただいま席をはずしております");
        Control<QAction>(w, "mnuPopUpNotStay")->setChecked(c.modeBefore);
        // Cleared after the start mode is set, so that what is recorded from here on comes from
        // the button. The cmdOk and cmdCancel rows rely on finding nothing.
        tray.calls.clear();
        // A QPointer becomes null when its object is destroyed, which lets the end of the loop
        // tell a deleted dialog from one that is merely no longer registered.
        QPointer<frmNoStay> d = Instance<frmNoStay>();
        d->txtNoStay->setPlainText(QString::fromUtf8(c.typed));
        d->findChild<QPushButton*>(QLatin1String(c.name))->click();
        EXPECT_EQ(NoStayText, QString::fromUtf8(c.textAfter));
        EXPECT_EQ(Control<QAction>(w, "mnuPopUpNotStay")->isChecked(), c.modeAfter);
        if (QLatin1String(c.name) == QLatin1String("cmdNoStay")) {
            EXPECT_EQ(lastTrayKey(), QStringLiteral("Fuzai"));
            EXPECT_EQ(lastTrayTip(), QStringLiteral("現在不在ﾓｰﾄﾞで稼働しています"));
        } else {
            EXPECT_TRUE(tray.calls.isEmpty());
        }
        // The dialog must be out of reach right after the click, while the object itself may still
        // wait for a deferred deletion. flushDeletes carries that out, and then d has to be null.
        EXPECT_EQ(Existing<frmNoStay>(), nullptr) << "every button unloads the dialog";
        flushDeletes();
        EXPECT_TRUE(d.isNull());
    }
}

TEST_F(AbsenceModeTest, EscapeDoesNotCloseTheDialog)
{
    frmServer* w = open();
    bool openAfterEscape = false;
    // The state after Escape is sampled inside the modal loop, as the dialog is gone once the
    // opening call returns. The click on cmdCancel ends the loop; without it the test would hang.
    whenDialogOpen([&](frmNoStay* d) {
        QTest::keyClick(d, Qt::Key_Escape);
        openAfterEscape = Existing<frmNoStay>() == d && d->isVisible();
        d->cmdCancel->click();
    });
    mnuPopUpNotStaySet_Click(w);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(Existing<frmNoStay>(), nullptr);
}

TEST_F(AbsenceModeTest, OpeningFromTheTrayShowsTheWindowWhileTheDialogIsOpen)
{
    frmServer* w = openPlaced();
    for (const bool minimized : {true, false}) {
        SCOPED_TRACE(minimized);
        if (minimized) {
            w->Minimize();
        } else {
            WindowPlacement::SetState(w, WindowPlacement::State::Normal);
            w->show();
        }
        Yield();
        // Checked first because the comparison after the dialog closes proves nothing unless the
        // window really started in this state.
        ASSERT_EQ(w->isMinimized(), minimized);
        bool normalMeanwhile = false;
        // The flag is taken while the dialog is up. From a minimized start the window must be
        // normal here and minimized again after the dialog has closed; from a normal start it
        // stays normal throughout.
        whenDialogOpen([&](frmNoStay* d) {
            normalMeanwhile = !w->isMinimized() && w->isVisible();
            d->cmdOk->click();
        });
        Control<QAction>(w, "mnuPopUpNotStaySet")->trigger();
        EXPECT_TRUE(normalMeanwhile);
        Yield();
        EXPECT_EQ(w->isMinimized(), minimized) << "the window goes back where it was";
        EXPECT_EQ(Existing<frmNoStay>(), nullptr);
    }
}

} // namespace
