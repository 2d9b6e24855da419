/*
 * Calls SelectAllText on three kinds of text widget and reads each selection back, then passes a
 * button and a null pointer, which must do nothing.
 */
#include "core/TextBoxes.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace TalveskB;

TEST(TextBoxes, SelectAllTextSelectsEveryKindOfTextBox)
{
    QLineEdit line("192.168.0.10");
    SelectAllText(&line);
    EXPECT_EQ(line.selectedText(), "192.168.0.10");
    EXPECT_EQ(line.selectionStart(), 0);

    QTextEdit rich;
    rich.setPlainText("one\ntwo");
    SelectAllText(&rich);
    // Qt returns a paragraph separator where the text had a line feed, so comparing with
    // "one\ntwo" would fail.
    EXPECT_EQ(rich.textCursor().selectedText(), QString("one") + QChar(QChar::ParagraphSeparator) + "two");

    QPlainTextEdit plain;
    plain.setPlainText("abc");
    SelectAllText(&plain);
    EXPECT_EQ(plain.textCursor().selectionStart(), 0);
    EXPECT_EQ(plain.textCursor().selectionEnd(), 3);

    QPushButton button("OK");
    SelectAllText(&button); // no text selection: ignored
    SelectAllText(nullptr);
}
