/*
 * Covers how unsent text and its attachment rows live through a restart. The exit command writes
 * both to the file at UnsentMessage::Path(), text first and then one "~file:" line for each row,
 * encoded in CP932; the next open() reads the file, fills the window and deletes it. Some tests go
 * round through the window, others call Write and Take directly or place the bytes themselves. The
 * write adds one line end after the text and the load takes one away, which keeps repeated
 * restarts from changing the text.
 */
#include "MainWindowFixture.h"

#include "core/Settings.h"
#include "mainwindow/UnsentMessage.h"
#include "platform/NetworkPath.h"
#include "support/MainControls.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTreeWidget>

using namespace TalveskB;

namespace {

// Collects the first column of the top-level rows in list order, so comparisons also check the
// order.
QStringList rowTexts(QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0);
    return rows;
}

} // namespace

using UnsentMessageTest = MainWindowTest;

TEST_F(UnsentMessageTest, ShutDownWritesTextAndRowsAndTheNextLoadRestoresThem)
{
    const QString existing = folder.dataHome() + QStringLiteral("/送付.txt");
    ASSERT_TRUE(writeFileBytes(existing, "x"));
    // This path is never created: its row is written on exit and dropped on load.
    const QString missing = folder.dataHome() + QStringLiteral("/gone.txt");

    frmServer* w = openPlaced();
    // The second line looks like an attachment line except for its upper case, and the text has no
    // line end after its last line.
    w->SetSendText(QStringLiteral("こんにちは\r\n~FILE:upper\r\n２行目"));
    w->AddFileRow(existing, QStringLiteral("Leaf"));
    w->AddFileRow(missing, QStringLiteral("Leaf"));
    w->mnuEnd_Click();
    // The window pointer turns null once the pending deletion has run, so this has to come before
    // the check.
    flushDeletes();
    ASSERT_TRUE(window.isNull()) << "the exit command unloads the window";

    // The escapes are the CP932 bytes of the text and of the file name. The line end after the
    // last text line is added by the write, and the row of the file that does not exist is written
    // too, so existence is not tested at this point.
    const QByteArray expected = QByteArray("\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\r\n"
                                           "~FILE:upper\r\n"
                                           "\x82\x51\x8d\x73\x96\xda\r\n"
                                           "~file:") +
                                QFile::encodeName(folder.dataHome()) +
                                "/\x91\x97\x95\x74.txt\r\n~file:" + QFile::encodeName(folder.dataHome()) +
                                "/gone.txt\r\n";
    EXPECT_EQ(readFileBytes(UnsentMessage::Path()), expected);

    frmServer* again = open();
    EXPECT_EQ(again->SendText(), QStringLiteral("こんにちは\r\n~FILE:upper\r\n２行目"))
        << "the text comes back as it was; other case of the marker stays text";
    EXPECT_EQ(rowTexts(Control<QTreeWidget>(again, "lvwAddFile")), QStringList{existing})
        << "only rows of existing files";
    // With a restored row the attachment pane is opened to 1215; the tests without rows expect
    // 120.
    EXPECT_EQ(AddFileWidth, 1215);
    // The restored row is also selected, and it is the sole selection.
    ASSERT_EQ(Control<QTreeWidget>(again, "lvwAddFile")->selectedItems().size(), 1);
    EXPECT_EQ(Control<QTreeWidget>(again, "lvwAddFile")->selectedItems().first()->text(0), existing);
    EXPECT_FALSE(QFileInfo::exists(UnsentMessage::Path())) << "the load deletes the file";
}

TEST_F(UnsentMessageTest, TextAndRowsSurviveEveryRestartUnchanged)
{
    const QString file = folder.dataHome() + QStringLiteral("/a.txt");
    ASSERT_TRUE(writeFileBytes(file, "x"));
    // The text and rows before the exit stand beside those expected after it. They differ in the
    // last case alone, where attachments without text are lost although the file exists.
    const struct {
        const char* name;
        QString text;
        QStringList rows;
        QString textAfter; // what every later start shows
        QStringList rowsAfter;
    } cases[] = {
        {"one line", QStringLiteral("abc"), {}, QStringLiteral("abc"), {}},
        {"a final line end", QStringLiteral("abc\r\n"), {}, QStringLiteral("abc\r\n"), {}},
        {"empty lines inside and at the end",
         QStringLiteral("\r\na\r\n\r\nb\r\n\r\n"),
         {file},
         QStringLiteral("\r\na\r\n\r\nb\r\n\r\n"),
         {file}},
        {"only a line break", QStringLiteral("\r\n"), {}, QStringLiteral("\r\n"), {}},
        {"the marker in other case",
         QStringLiteral("~FILE:x\r\n~File:"),
         {file},
         QStringLiteral("~FILE:x\r\n~File:"),
         {file}},
        {"empty text", QString(), {}, QString(), {}},
        {"attachments only: not kept", QString(), {file}, QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmServer* w = open();
        w->SetSendText(c.text);
        for (const QString& row : c.rows)
            w->AddFileRow(row, QStringLiteral("Leaf"));
        // Three rounds expose drift that one round could miss: if the load kept the added line
        // end, "abc" would gain one more at each start.
        for (int start = 1; start <= 3; ++start) {
            w->mnuEnd_Click();
            flushDeletes();
            ASSERT_TRUE(window.isNull());
            w = open();
            EXPECT_EQ(w->SendText(), c.textAfter) << "start " << start;
            EXPECT_EQ(rowTexts(Control<QTreeWidget>(w, "lvwAddFile")), c.rowsAfter) << "start " << start;
        }
        // Frees this window without the exit command, so that the next case opens its own. The
        // last load has already deleted the file.
        delete w;
    }
}

TEST_F(UnsentMessageTest, WhatIsWritten)
{
    struct Case {
        const char* name;
        QString text;
        QStringList rows;
        bool written;
        QByteArray bytes;
    };
    // Spaces alone count as nothing to keep, even with an attachment, while a lone line break is
    // kept and comes out as two with the added one. Blanks around real text are not trimmed. The
    // last case checks a character that becomes the two bytes 81 60 next to a backslash that stays
    // one byte.
    const Case cases[] = {
        {"blank text with attachments", QStringLiteral("   "), {QStringLiteral("/a")}, false, {}},
        {"empty text", QString(), {}, false, {}},
        {"only line breaks", QStringLiteral("\r\n"), {}, true, "\r\n\r\n"},
        {"text without rows", QStringLiteral(" a "), {}, true, " a \r\n"},
        {"wave dash and backslash", QStringLiteral("～\\"), {}, true, "\x81\x60\\\r\n"},
    };
    for (const Case& c : cases) {
        // Removes what the case before wrote, so that the existence check speaks for this case
        // alone.
        QFile::remove(UnsentMessage::Path());
        // The return value must agree with whether a file appears.
        EXPECT_EQ(UnsentMessage::Write(c.text, c.rows), c.written) << c.name;
        EXPECT_EQ(QFileInfo::exists(UnsentMessage::Path()), c.written) << c.name;
        if (c.written) {
            EXPECT_EQ(readFileBytes(UnsentMessage::Path()), c.bytes) << c.name;
        }
    }
}

TEST_F(UnsentMessageTest, AttachmentLinesNamingFoldersOrNothingAreDropped)
{
    const QString file = folder.dataHome() + QStringLiteral("/a.txt");
    ASSERT_TRUE(writeFileBytes(file, "x"));
    // Four attachment lines stand between two text lines: a folder, a real file, a path that does
    // not exist and an empty name. The last line has no line end.
    const QByteArray bytes = "line\r\n~file:" + QFile::encodeName(folder.dataHome()) +
                             "\r\n~file:" + QFile::encodeName(file) + "\r\n~file:/no/such\r\n~file:\r\nlast";
    ASSERT_TRUE(writeFileBytes(UnsentMessage::Path(), bytes));

    frmServer* w = open();
    // Attachment lines leave the text even when they give no row, and text after them still
    // belongs to the message, so the two outer lines close up.
    EXPECT_EQ(w->SendText(), QStringLiteral("line\r\nlast"));
    EXPECT_EQ(rowTexts(Control<QTreeWidget>(w, "lvwAddFile")), QStringList{file});
}

TEST_F(UnsentMessageTest, NoFileLeavesEverythingEmpty)
{
    frmServer* w = open();
    EXPECT_TRUE(w->SendText().isEmpty());
    EXPECT_EQ(Control<QTreeWidget>(w, "lvwAddFile")->topLevelItemCount(), 0);
    EXPECT_EQ(AddFileWidth, 120);
}

TEST_F(UnsentMessageTest, TextOnlyFileKeepsThePaneCollapsed)
{
    // Two line ends are stored and one comes back: the last one is the write's own, the other
    // belongs to the text.
    ASSERT_TRUE(writeFileBytes(UnsentMessage::Path(), "\x82\xa0\r\n\r\n"));
    frmServer* w = open();
    EXPECT_EQ(w->SendText(), QStringLiteral("あ\r\n"));
    EXPECT_EQ(AddFileWidth, 120);
    EXPECT_FALSE(QFileInfo::exists(UnsentMessage::Path()));
}

TEST_F(UnsentMessageTest, NetworkAttachmentsAreLookedAtThroughTheirHostPath)
{
    const QString root = folder.dataHome() + QStringLiteral("/net");
    // The share is imitated by folders under the network root: //PC1/share/a.txt is looked for at
    // PC1/share/a.txt below it.
    ASSERT_TRUE(writeFileBytes(root + QStringLiteral("/PC1/share/a.txt"), "x"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/PC1/share/sub")));
    NetworkPath::SetNetworkRoot(root);

    // The first two entries name the same file, once with slashes and once with backslashes. The
    // third is a folder and the fourth does not exist.
    const QStringList rows{QStringLiteral("//PC1/share/a.txt"), QStringLiteral("\\\\PC1\\share\\a.txt"),
                           QStringLiteral("//PC1/share/sub"), QStringLiteral("//PC1/share/gone.txt")};
    // The text must not be blank, or nothing would be written and Take would have nothing to
    // return.
    ASSERT_TRUE(UnsentMessage::Write(QStringLiteral("text"), rows));
    const std::optional<UnsentMessage::Restored> restored = UnsentMessage::Take();
    ASSERT_TRUE(restored.has_value());
    // The host path serves for the lookup alone; both spellings come back unchanged and are not
    // merged as duplicates.
    EXPECT_EQ(restored->attachments, rows.mid(0, 2)) << "files of a share come back as written; folders and "
                                                        "missing files drop";
}
