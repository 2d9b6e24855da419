/*
 * Drives the password dialog through its own widgets and checks what a caller can observe:
 * visibility, result code, recorded message boxes and the shared DialogOk flag. The dialog reads
 * the expected password from the shared Password value, so that value has to be in place before OK
 * is clicked. A match closes the dialog, a mismatch reports and leaves it open, and leaving any
 * other way tested here turns DialogOk false.
 */
#include "mainwindow/frmPassword.h"
#include "core/Settings.h"
#include "core/TalveskB.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "support/FakeMsgBox.h"
#include "support/TestEnv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

using namespace TalveskB;

namespace {

class PasswordPromptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Password holds a hash, while the tests type the plain text "secret"; storing the plain
        // text here would make the matching tries fail.
        Password = HashPassword(QStringLiteral("secret"));
        // Starting from true makes a cancel visible as a change to false, and shows that a wrong
        // try does not touch the flag.
        DialogOk = true;
    }
    void TearDown() override
    {
        // Both values outlive the fixture, so they are reset to keep one test's state out of the
        // next.
        Password.clear();
        DialogOk = false;
    }

    // googletest builds a new fixture for each test, so box counts start again with every test.
    FakeMsgBox boxes;
};

} // namespace

TEST_F(PasswordPromptTest, Controls)
{
    frmPassword prompt;
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("ﾊﾟｽﾜｰﾄﾞ"));
    EXPECT_EQ(prompt.Label1->text(), QStringLiteral("ﾊﾟｽﾜｰﾄﾞ(&P)"));
    EXPECT_EQ(prompt.Label1->buddy(), prompt.txtPassword);
    EXPECT_EQ(prompt.cmdCancel->text(), QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    EXPECT_EQ(prompt.cmdOk->text(), QStringLiteral("OK(&O)"));
    EXPECT_TRUE(prompt.cmdOk->isDefault());
    EXPECT_FALSE(prompt.cmdCancel->isDefault());
    EXPECT_EQ(prompt.txtPassword->echoMode(), QLineEdit::Password);
    // The mask character comes from the style and can differ by platform, so the widget's own
    // style is asked, with the widget passed along.
    EXPECT_EQ(prompt.txtPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                     prompt.txtPassword),
              '*');
    EXPECT_EQ(prompt.size(), QSize(Twips::toPixelsX(3600), Twips::toPixelsY(1080)));
    EXPECT_EQ(prompt.minimumSize(), prompt.maximumSize()) << "fixed size";
    const Qt::WindowFlags flags = prompt.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    // The design's place, or right of the label when the desktop's font makes the label wider.
    const QRect box = Twips::toPixels(1440, 120, 1095, 270);
    EXPECT_EQ(prompt.txtPassword->size(), box.size());
    EXPECT_EQ(prompt.txtPassword->y(), box.y());
    EXPECT_GE(prompt.txtPassword->x(), box.x());
    // QRect::right() is x + width - 1, so a label at x 8 and 90 wide ends at 97 and the entry must
    // start at 98 or later.
    EXPECT_GT(prompt.txtPassword->x(), prompt.findChild<QLabel*>(QStringLiteral("Label1"))->geometry().right());
    EXPECT_EQ(prompt.cmdOk->geometry(), Twips::toPixels(1800, 600, 1215, 375));
    EXPECT_EQ(prompt.cmdCancel->geometry(), Twips::toPixels(480, 600, 1095, 375));
    EXPECT_FALSE(prompt.Picture1->pixmap().isNull());

    prompt.show();
    QTest::keyClicks(prompt.txtPassword, QStringLiteral("abc"));
    EXPECT_EQ(prompt.txtPassword->displayText(), QStringLiteral("***"));
    const QString path = artifactsFolder() + QStringLiteral("/password.png");
    EXPECT_TRUE(prompt.grab().save(path));
}

TEST_F(PasswordPromptTest, WrongPasswordIsReportedAndThePromptStaysOpen)
{
    frmPassword prompt;
    prompt.show();
    for (int i = 0; i < 3; ++i) {
        prompt.txtPassword->setText(QStringLiteral("wrong"));
        prompt.cmdOk->click();
        EXPECT_TRUE(prompt.isVisible());
        // With the whole try selected, the next typing replaces it instead of adding to it.
        EXPECT_EQ(prompt.txtPassword->selectedText(), QStringLiteral("wrong")) << "the try is selected";
    }
    ASSERT_EQ(boxes.boxes().size(), 3);
    for (const FakeMsgBox::Box& b : boxes.boxes()) {
        EXPECT_EQ(b.text, QStringLiteral("ﾊﾟｽﾜｰﾄﾞが違います"));
        EXPECT_EQ(b.style, MsgBox::vbOKOnly + MsgBox::vbExclamation);
        EXPECT_EQ(b.title, QStringLiteral("たるべすく"));
    }
    EXPECT_TRUE(DialogOk) << "a wrong try leaves the caller's flag alone";

    prompt.txtPassword->setText(QStringLiteral("secret"));
    prompt.cmdOk->click();
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_TRUE(DialogOk);
    EXPECT_TRUE(prompt.txtPassword->text().isEmpty()) << "the typed text is not kept";
    // Still the three boxes from the loop: a correct entry adds none.
    EXPECT_EQ(boxes.boxes().size(), 3);
}

TEST_F(PasswordPromptTest, EveryOtherWayOutIsCancel)
{
    const std::function<void(frmPassword&)> ways[] = {
        [](frmPassword& p) { p.cmdCancel->click(); },
        [](frmPassword& p) { QTest::keyClick(p.txtPassword, Qt::Key_Escape); },
        [](frmPassword& p) { p.close(); },
    };
    for (const auto& way : ways) {
        // The previous pass left the flag false, which would let the check below succeed without
        // this way doing anything.
        DialogOk = true;
        frmPassword prompt;
        prompt.show();
        // The entry is correct on purpose, so the false flag can only come from the way out, not
        // from a mismatch.
        prompt.txtPassword->setText(QStringLiteral("secret"));
        way(prompt);
        EXPECT_FALSE(prompt.isVisible());
        EXPECT_FALSE(DialogOk);
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(PasswordPromptTest, EnterIsOk)
{
    frmPassword prompt;
    prompt.show();
    QTest::keyClicks(prompt.txtPassword, QStringLiteral("secret"));
    // The line edit passes Return on to the dialog, which clicks its default button, cmdOk.
    QTest::keyClick(prompt.txtPassword, Qt::Key_Return);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_TRUE(DialogOk);
}

TEST_F(PasswordPromptTest, WithoutAStoredPasswordOnlyAnEmptyEntryMatches)
{
    // Replaces the hash from SetUp and must come before the first click on OK.
    Password.clear();
    frmPassword prompt;
    prompt.show();
    // A single space must fail, which shows that the entry is not trimmed before it is compared.
    prompt.txtPassword->setText(QStringLiteral(" "));
    prompt.cmdOk->click();
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("ﾊﾟｽﾜｰﾄﾞが違います"));
    prompt.txtPassword->clear();
    prompt.cmdOk->click();
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_TRUE(DialogOk);
}
