/*
 * Tests message boxes at two levels: FakeMsgBox, which records each box and answers from a queue,
 * and the real QMessageBox behind show(). The real box blocks in its modal loop, so whenBoxOpens
 * is called first and presses a button from a timer while show() waits. The box in use is shared
 * by the whole program, so a fake must be gone before a real box can appear, and a test that
 * removes the box puts it back.
 */
#include "platform/MsgBox.h"

#include "platform/DesktopServices.h"
#include "support/FakeMsgBox.h"
#include "support/ScopedHook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace MsgBox;

// Two answers are queued for three boxes; the third falls back to OK.
TEST(FakeMsgBox, GivesQueuedAnswersInOrderThenOk)
{
    FakeMsgBox fake;
    fake.queue(vbCancel);
    fake.queue(vbOK);
    EXPECT_EQ(show(QStringLiteral("one"), vbOKCancel + vbQuestion), vbCancel);
    EXPECT_EQ(show(QStringLiteral("two"), vbOKCancel + vbExclamation, QStringLiteral("題")), vbOK);
    EXPECT_EQ(show(QStringLiteral("three")), vbOK);
    EXPECT_EQ(fake.pendingAnswers(), 0);

    ASSERT_EQ(fake.boxes().size(), 3);
    EXPECT_EQ(fake.boxes()[0].text, QStringLiteral("one"));
    EXPECT_EQ(fake.boxes()[0].style, vbOKCancel + vbQuestion);
    // An omitted title is recorded as the program's default title, and an omitted style as OK
    // only.
    EXPECT_EQ(fake.boxes()[0].title, QStringLiteral("たるべすく"));
    EXPECT_EQ(fake.boxes()[1].title, QStringLiteral("題"));
    EXPECT_EQ(fake.boxes()[2].style, vbOKOnly);
    EXPECT_EQ(fake.lastText(), QStringLiteral("three"));
}

// A box takes its answer before the callback runs. The outer box therefore gets the first one,
// Cancel, and the inner box opened from the callback gets OK, although the inner one returns
// first.
TEST(FakeMsgBox, BoxesShownWhileABoxIsOpenTakeTheNextAnswers)
{
    FakeMsgBox fake;
    fake.queue(vbCancel);
    fake.queue(vbOK);
    int inner = 0;
    fake.setOnShow([&](const FakeMsgBox::Box& box) {
        if (box.text == QStringLiteral("outer"))
            inner = show(QStringLiteral("inner"), vbOKCancel);
    });
    EXPECT_EQ(show(QStringLiteral("outer"), vbOKCancel), vbCancel);
    EXPECT_EQ(inner, vbOK);
    ASSERT_EQ(fake.boxes().size(), 2);
    EXPECT_EQ(fake.boxes()[1].text, QStringLiteral("inner"));
}

namespace {

// Runs `act` on the message box once it is open in its modal loop.
void whenBoxOpens(std::function<void(QMessageBox*)> act)
{
    // Polls instead of firing once, since the box may not be up at the first tick; ticks without
    // an active message box do nothing. It has no parent and deletes itself after its one use.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before acting, so that no further tick can act on the same box if `act` runs
            // an event loop.
            timer->stop();
            timer->deleteLater();
            act(box);
        }
    });
    timer->start();
}

// One real box: the style asked for, the icon and buttons it must show, what is done to it and the
// answer show() must give.
struct RealBoxCase {
    int style;
    QMessageBox::Icon icon;
    bool hasCancel;
    enum { ClickOk, ClickCancel, PressEscape } action;
    int expected;
};

} // namespace

TEST(MsgBox, RealBoxShowsPlainTextWithTheStyleAndAnswers)
{
    const RealBoxCase cases[] = {
        {vbOKCancel + vbQuestion, QMessageBox::Question, true, RealBoxCase::ClickCancel, vbCancel},
        {vbOKCancel + vbInformation, QMessageBox::Information, true, RealBoxCase::ClickOk, vbOK},
        {vbOKCancel + vbExclamation, QMessageBox::Warning, true, RealBoxCase::PressEscape, vbCancel},
        {vbOKOnly + vbExclamation, QMessageBox::Warning, false, RealBoxCase::PressEscape, vbOK},
        {vbCritical, QMessageBox::Critical, false, RealBoxCase::ClickOk, vbOK},
        {vbOKOnly, QMessageBox::NoIcon, false, RealBoxCase::ClickOk, vbOK},
    };
    // Looks like markup on purpose: shown as rich text, the tags would vanish and the words change
    // style.
    const QString text = QStringLiteral("<b>送信</b> & <i>ﾃｽﾄ</i>");
    for (const RealBoxCase& c : cases) {
        SCOPED_TRACE(c.style);
        // Most checks sit in the callback, so this proves that it ran. Capturing locals by
        // reference works because show() does not return before the box is closed.
        bool seen = false;
        whenBoxOpens([&](QMessageBox* box) {
            seen = true;
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->text(), text);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("たるべすく"));
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_NE(box->button(QMessageBox::Ok), nullptr);
            EXPECT_EQ(box->button(QMessageBox::Cancel) != nullptr, c.hasCancel);
            switch (c.action) {
            case RealBoxCase::ClickOk:
                box->button(QMessageBox::Ok)->click();
                break;
            case RealBoxCase::ClickCancel:
                box->button(QMessageBox::Cancel)->click();
                break;
            // Escape answers Cancel when there is such a button, and OK when OK is the only one.
            case RealBoxCase::PressEscape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            }
        });
        EXPECT_EQ(show(text, c.style), c.expected);
        EXPECT_TRUE(seen);
    }
}

// The same scheme for a box without an OK button, where Escape must still mean Cancel.
TEST(MsgBox, RealRetryCancelBoxAnswersRetryOrCancel)
{
    enum Action { ClickRetry, ClickCancel, PressEscape };
    const struct {
        Action action;
        int expected;
    } cases[] = {{ClickRetry, vbRetry}, {ClickCancel, vbCancel}, {PressEscape, vbCancel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.action));
        bool seen = false;
        whenBoxOpens([&](QMessageBox* box) {
            seen = true;
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            ASSERT_NE(box->button(QMessageBox::Retry), nullptr);
            ASSERT_NE(box->button(QMessageBox::Cancel), nullptr);
            EXPECT_EQ(box->button(QMessageBox::Ok), nullptr);
            // Retry is the default button, so Enter retries. The cast brings both pointers to one
            // type for the comparison.
            EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Retry));
            if (c.action == ClickRetry)
                box->button(QMessageBox::Retry)->click();
            else if (c.action == ClickCancel)
                box->button(QMessageBox::Cancel)->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        EXPECT_EQ(show(QStringLiteral("'/media/usb/'\rx"), vbRetryCancel + vbExclamation), c.expected);
        EXPECT_TRUE(seen);
    }
}

TEST(MsgBox, RealBoxKeepsAGivenTitle)
{
    QString title;
    // The title is copied out while the box is open, as it is checked only after show() has
    // returned.
    whenBoxOpens([&](QMessageBox* box) {
        title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    show(QStringLiteral("x"), vbInformation, QStringLiteral("ﾊﾞｰｼﾞｮﾝ"));
    EXPECT_EQ(title, QStringLiteral("ﾊﾞｰｼﾞｮﾝ"));
}

TEST(MsgBox, FakeRemovesItselfWhenDestroyed)
{
    {
        // The inner scope ends the fake's life before the real box is tried; otherwise the second
        // show() would be recorded and never open.
        FakeMsgBox fake;
        show(QStringLiteral("faked"));
        EXPECT_EQ(fake.boxes().size(), 1);
    }
    bool realShown = false;
    whenBoxOpens([&](QMessageBox* box) {
        realShown = true;
        box->button(QMessageBox::Ok)->click();
    });
    show(QStringLiteral("real"));
    EXPECT_TRUE(realShown);
}

// With no box to ask, show() answers by itself: OK if that is the only button, otherwise Cancel,
// so nothing is deleted or retried unasked.
TEST(MsgBox, WithoutTheDesktopBoxTheAnswerIsTheSafeOne)
{
    // Declared before the box is removed and run at the end of the test, so later tests find the
    // desktop box again.
    const ScopedHook restore([] { DesktopServices::Install(); });
    MsgBox::setBox({});
    EXPECT_EQ(MsgBox::show(QStringLiteral("note"), MsgBox::vbOKOnly + MsgBox::vbInformation), MsgBox::vbOK);
    EXPECT_EQ(MsgBox::show(QStringLiteral("delete?"), MsgBox::vbOKCancel + MsgBox::vbQuestion),
              MsgBox::vbCancel);
    EXPECT_EQ(MsgBox::show(QStringLiteral("again?"), MsgBox::vbRetryCancel), MsgBox::vbCancel);
}
