/*
 * Runs FontPicker::Show with its real modal dialog. Show does not return until the dialog closes,
 * so each test queues a timer beforehand that acts from inside the dialog's event loop. Accepting
 * must return the font under its original name, and cancelling or losing the owner must return the
 * preset.
 */
#include "platform/FontPicker.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers the font dialog as soon as it is open.
void answerDialog(bool accept)
{
    // A zero timer fires only when events are processed, which here happens once Show has entered
    // its loop.
    QTimer::singleShot(0, [accept] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

} // namespace

TEST(FontPicker, AWindowsNameSurvivesTheDialog)
{
    InstallFontSubstitutions();
    QFont preset(QStringLiteral("ＭＳ ゴシック"));
    preset.setPointSize(12);
    preset.setUnderline(true);
    // Without a real substitution the name would survive trivially and the test would prove
    // nothing.
    ASSERT_NE(QFontInfo(preset).family(), preset.family()) << "the name maps to an installed face";

    answerDialog(true);
    const QFont accepted = FontPicker::Show(nullptr, preset);
    EXPECT_EQ(accepted.family(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(accepted.pointSize(), 12);
    EXPECT_TRUE(accepted.underline());

    answerDialog(false);
    const QFont cancelled = FontPicker::Show(nullptr, preset);
    EXPECT_EQ(cancelled, preset);
}

TEST(FontPicker, AnOwnerUnloadedWhileTheDialogIsOpenEndsIt)
{
    auto* owner = new QWidget;
    QFont preset(QStringLiteral("DejaVu Sans"));
    // The owner is destroyed under the open dialog, so nothing may use it after the loop ends.
    QTimer::singleShot(0, [owner] { delete owner; });
    EXPECT_EQ(FontPicker::Show(owner, preset), preset);
}
