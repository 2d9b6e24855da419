/*
 * Follows a received message into its window: a slot is taken, a window is made for it, and the
 * fill sets its text, attachment rows, icons, font and lock state. Tests go through arrive(), or
 * call TakeReceiveSlot and ShowReceivedMessage themselves when they must act between the two. The
 * settings are globals of TalveskB that take effect during an arrival, so a test sets them before
 * it. Hooks record look-ups in the file system or run code in the middle of a fill. The last tests
 * quote text without any receive window.
 */
#include "ReceiveFixture.h"

#include "core/ImageList.h"
#include "core/TextHelpers.h"
#include "platform/FileIcons.h"
#include "platform/FolderProbe.h"
#include "platform/Twips.h"
#include "platform/WindowPlacement.h"
#include "support/DeadFolder.h"
#include "support/ScopedHook.h"
#include "support/ScopedNetwork.h"

#include <QAction>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

#include <vector>

using namespace TalveskB;

namespace {

// Rows come in the order the list holds them, so a comparison with this result checks the sorting
// as well: the field "b.txt,a.txt" has to come out as a.txt, b.txt.
QStringList rowTexts(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0);
    return rows;
}

// Finds the action by its object name. A key without an action reads as disabled.
bool enabled(const QToolBar* bar, const char* key)
{
    const QAction* a = bar->findChild<QAction*>(QLatin1String(key));
    return a && a->isEnabled();
}

// Maps each row's text to the icon key kept in its Qt::UserRole data. The map sorts by text, so
// these comparisons say nothing about the order of the rows, and two rows with the same text would
// become one entry.
QMap<QString, QString> rowKeys(const QTreeWidget* list)
{
    QMap<QString, QString> keys;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        keys[list->topLevelItem(i)->text(0)] = list->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return keys;
}

// Every path the file system is asked about, for the lifetime of the object: icon look-ups and probes.
struct FileSystemLookups {
    // Declared before the hooks that write to it, so it is constructed before them and outlives
    // them when the object is destroyed.
    QStringList paths;
    // Records the path and still answers with the desktop's icon, so the rows get the keys they
    // would have without the recording.
    ScopedHook source{FileIcons::SetSource, [this](const QString& path) {
                          paths << path;
                          return FileIcons::DesktopIcon(path);
                      }};
    ScopedHook probe{FolderProbe::SetProbeHook, [this](const QString& path) { paths << path; }};
};

// The process's current folder for the lifetime of the object.
struct CurrentFolder {
    // Initialized before the constructor's body changes the folder, so it holds the folder to go
    // back to.
    QString previous = QDir::currentPath();
    explicit CurrentFolder(const QString& folder) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(previous); }
    // A copy's destructor would move the process back while the first object is still in use.
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
};

} // namespace

// The expected rectangle is the one the fixture stores as DialogLeft, DialogTop, DialogWidth and
// DialogHeight, in twips.
TEST_F(ReceiveTest, FirstMessageFillsSlotZeroAtTheStoredPlace)
{
    frmReceive* w = arrive(display());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("00.ﾒｯｾｰｼﾞを受信しています"));
    EXPECT_EQ(w->SlotIndex, 0);
    EXPECT_EQ(w->Text(), display());
    // Text() keeps the message's CR LF line ends, while the text box hands back a bare LF for
    // each; hence the expected text goes through ToWidgetText.
    EXPECT_EQ(w->txtReceive->toPlainText(), ToWidgetText(display()));
    // One entry is in use and a blank one follows it: the arrays keep a free slot at their end, so
    // one message makes them two long.
    EXPECT_EQ(ReceiveSlots, (QStringList{QStringLiteral("0"), QString()}));
    EXPECT_EQ(ReceiveForms.size(), 2);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(WindowPlacement::OuterRectTwips(w), QRect(1500, 1200, 7500, 4500));
    EXPECT_TRUE(w->Activated);
    EXPECT_EQ(w->RestoreText, display());
    EXPECT_FALSE(ReceiveOpening);
}

TEST_F(ReceiveTest, SlotCaptionsAndTheOffsetOfSlotsAboveZero)
{
    frmReceive* w0 = arrive(display());
    frmReceive* w1 = arrive(display());
    ASSERT_TRUE(w0 && w1);
    EXPECT_EQ(w1->windowTitle(), QStringLiteral("01.ﾒｯｾｰｼﾞを受信しています"));
    EXPECT_EQ(ReceiveForms.size(), 3);
    EXPECT_EQ(WindowPlacement::OuterRectTwips(w0), QRect(1500, 1200, 7500, 4500));
    // Slot 1 is moved by 300 twips both ways, 1500 to 1800 and 1200 to 1500; the size stays.
    EXPECT_EQ(WindowPlacement::OuterRectTwips(w1), QRect(1800, 1500, 7500, 4500));

    // Slot 0 again after its window closed: no offset, and the arrays keep their size.
    boxes.queue(MsgBox::vbCancel);
    w0->cmdEnd_Click();
    // Slots 0 and 2 are both free now, and the lower one is taken. Since the free slot at the end
    // is not used up, nothing is added.
    frmReceive* again = arrive(display());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->SlotIndex, 0);
    EXPECT_EQ(again->windowTitle(), QStringLiteral("00.ﾒｯｾｰｼﾞを受信しています"));
    EXPECT_EQ(WindowPlacement::OuterRectTwips(again), QRect(1500, 1200, 7500, 4500));
    EXPECT_EQ(ReceiveForms.size(), 3);
}

TEST_F(ReceiveTest, TextIsAppendedAfterALineEndOnlyToATextThatIsNotBlank)
{
    // A text of blanks counts as empty and is replaced, blanks included. Any other text gets a CR
    // LF before the new one even if it already ends in one, so " old\r\n" leads to an empty line
    // in between.
    const struct {
        QString before;
        QString after;
    } cases[] = {
        {QString(), QStringLiteral("new")},
        {QStringLiteral("   "), QStringLiteral("new")},
        {QStringLiteral("old"), QStringLiteral("old\r\nnew")},
        {QStringLiteral(" old\r\n"), QStringLiteral(" old\r\n\r\nnew")},
    };
    for (const auto& c : cases) {
        // The slot is taken by hand because the earlier text has to be in the window before the
        // fill, which arrive() leaves no room for.
        const int slot = TakeReceiveSlot(NewReceiveWindow);
        auto* w = qobject_cast<frmReceive*>(ReceiveForms[slot].data());
        ASSERT_NE(w, nullptr);
        w->SetText(c.before);
        ShowReceivedMessage(w, QStringLiteral("new"), QStringLiteral(" "), slot);
        EXPECT_EQ(w->Text(), c.after) << qPrintable(c.before);
    }
}

// The field is split at commas. Empty parts, "." and "..", and names with a slash, a backslash, a
// colon or a control character give no row; a leading blank stays part of the name.
TEST_F(ReceiveTest, AttachmentRowsArePlainNamesInTheOwnDropFolder)
{
    ASSERT_TRUE(writeFileBytes(dropFolder + QStringLiteral("a.txt"), "a"));
    ASSERT_TRUE(QDir().mkpath(dropFolder + QStringLiteral("sub")));
    const QString d = dropFolder;
    // The pane's width and the file commands follow the field, not the rows that come of it. A
    // blank field gives 120 twips and disabled commands, while ".." or ",," gives no row either
    // but still 1215 twips and enabled commands.
    const struct {
        QString field;
        QStringList rows;
        int paneWidth;
        bool fileItems;
    } cases[] = {
        {QStringLiteral(" "), {}, 120, false},
        {QString(), {}, 120, false},
        {QStringLiteral("a.txt"), {d + "a.txt"}, 1215, true},
        {QStringLiteral("b.txt,a.txt"), {d + "a.txt", d + "b.txt"}, 1215, true},
        {QStringLiteral("a.txt,"), {d + "a.txt"}, 1215, true},
        {QStringLiteral(" a.txt"), {d + " a.txt"}, 1215, true},
        {QStringLiteral("..,.,x/y,x\\y,c:z,../a.txt,a.txt"), {d + "a.txt"}, 1215, true},
        {QStringLiteral("a") + QChar(1) + QStringLiteral("b,") + QChar(0) + QStringLiteral(",ok"),
         {d + "ok"},
         1215,
         true},
        {QStringLiteral(".."), {}, 1215, true},
        {QStringLiteral(",,"), {}, 1215, true},
    };
    for (const auto& c : cases) {
        frmReceive* w = arrive(display(), c.field);
        ASSERT_NE(w, nullptr);
        const QString field = c.field;
        EXPECT_EQ(rowTexts(w->lvwAddFile), c.rows) << qPrintable(field);
        EXPECT_EQ(RecvAddFileWidth, c.paneWidth) << qPrintable(field);
        EXPECT_EQ(w->lvwAddFile->width(), Twips::toPixelsX(c.paneWidth)) << qPrintable(field);
        for (QAction* a : {w->mnuFileOpen, w->mnuFileMove, w->mnuFileDelete})
            EXPECT_EQ(a->isEnabled(), c.fileItems) << qPrintable(field + a->objectName());
    }
}

// Covers the three kinds of entry: a folder gets "Closed", a name that does not exist gets "Leaf",
// and an existing file gets a key that is at least not the folder's.
TEST_F(ReceiveTest, AttachmentIconsComeFromTheWindowsCaches)
{
    ASSERT_TRUE(writeFileBytes(dropFolder + QStringLiteral("a.txt"), "a"));
    ASSERT_TRUE(QDir().mkpath(dropFolder + QStringLiteral("sub")));
    frmReceive* w = arrive(display(), QStringLiteral("sub,a.txt,gone.xyz"));
    ASSERT_NE(w, nullptr);
    QMap<QString, QString> keys;
    for (int i = 0; i < w->lvwAddFile->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = w->lvwAddFile->topLevelItem(i);
        keys[row->text(0)] = row->data(0, Qt::UserRole).toString();
        EXPECT_FALSE(row->icon(0).isNull()) << qPrintable(row->text(0));
    }
    EXPECT_EQ(keys.value(dropFolder + QStringLiteral("sub")), QStringLiteral("Closed"));
    EXPECT_NE(keys.value(dropFolder + QStringLiteral("a.txt")), QStringLiteral("Closed"));
    EXPECT_EQ(keys.value(dropFolder + QStringLiteral("gone.xyz")), QStringLiteral("Leaf"));
    // The key stored in a row must be one the window's image list holds, or it would name no
    // picture.
    for (const QString& key : keys)
        EXPECT_TRUE(w->ImgListLargeDummy->contains(key)) << qPrintable(key);
}

TEST_F(ReceiveTest, AttachmentRowsJoinTheDropFolderAsTypedAndLookAtItsHostPath)
{
    ScopedNetwork net;
    const QString share = net.addShare(QStringLiteral("PC1"), QStringLiteral("drop"));
    const QString typed = folder.dataHome() + QStringLiteral("/typed");
    for (const QString& d : {share, typed}) {
        ASSERT_TRUE(QDir().mkpath(d + QStringLiteral("/sub")));
        ASSERT_TRUE(writeFileBytes(d + QStringLiteral("/a.txt"), "a"));
    }
    // What a join without a separator would find instead.
    ASSERT_TRUE(QDir().mkpath(typed + QStringLiteral("a.txt")));
    // The kinds are swapped on purpose: next to the folder, "typeda.txt" is a directory and
    // "typedsub" a file. A join that forgot the separator would find these and give a.txt the
    // folder's key.
    ASSERT_TRUE(writeFileBytes(typed + QStringLiteral("sub"), "s"));

    // The separator is added only where the folder does not end in one, and it is of the folder's
    // own kind: "\\PC1\drop" gets a backslash, the others a slash.
    const struct {
        QString folder, rowPrefix, hostPrefix;
    } cases[] = {
        {typed, typed + u'/', typed + u'/'},
        {typed + u'/', typed + u'/', typed + u'/'},
        {QStringLiteral("//PC1/drop/"), QStringLiteral("//PC1/drop/"), share + u'/'},
        {QStringLiteral("//PC1/drop"), QStringLiteral("//PC1/drop/"), share + u'/'},
        {QStringLiteral("\\\\PC1\\drop"), QStringLiteral("\\\\PC1\\drop\\"), share + u'/'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        UserEntries[0].AddFolderName = c.folder;
        FileSystemLookups lookups;
        frmReceive* w = arrive(display(), QStringLiteral("sub,a.txt"));
        ASSERT_NE(w, nullptr);
        const QMap<QString, QString> expected{
            {c.rowPrefix + QStringLiteral("a.txt"), QStringLiteral("k.TXT")},
            {c.rowPrefix + QStringLiteral("sub"), QStringLiteral("Closed")}};
        EXPECT_EQ(rowKeys(w->lvwAddFile), expected);
        for (const QString& path : lookups.paths)
            EXPECT_TRUE(path.startsWith(c.hostPrefix)) << path.toStdString();
        // The loop above also passes when nothing was recorded; this makes sure that a look-up
        // took place.
        EXPECT_TRUE(lookups.paths.contains(c.hostPrefix + QStringLiteral("a.txt")));
    }
}

TEST_F(ReceiveTest, WithABlankDropFolderNoAttachmentRowTouchesTheFileSystem)
{
    // Names that a path relative to the current folder would find.
    const QString current = folder.dataHome() + QStringLiteral("/current");
    // These make a wrong look-up visible: a bare "sub" or "a.txt" would be found here through the
    // process's current folder.
    ASSERT_TRUE(QDir().mkpath(current + QStringLiteral("/sub")));
    ASSERT_TRUE(writeFileBytes(current + QStringLiteral("/a.txt"), "a"));
    CurrentFolder inCurrent(current);
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        UserEntries[0].AddFolderName = blank;
        FileSystemLookups lookups;
        frmReceive* w = arrive(display(), QStringLiteral("sub,a.txt,b.zip"));
        ASSERT_NE(w, nullptr);
        // With nothing looked at, the key can come only from the name. So "sub" is "Leaf" although
        // a directory of that name exists here, and b.zip is "Archive" by its extension.
        const QMap<QString, QString> expected{{QStringLiteral("a.txt"), QStringLiteral("Leaf")},
                                              {QStringLiteral("b.zip"), QStringLiteral("Archive")},
                                              {QStringLiteral("sub"), QStringLiteral("Leaf")}};
        EXPECT_EQ(rowKeys(w->lvwAddFile), expected) << '"' << blank.toStdString() << '"';
        EXPECT_TRUE(lookups.paths.isEmpty()) << lookups.paths.join(u' ').toStdString();
    }
}

// Three attachments must cost one probe, not three, because each wait for a folder that does not
// answer would hold up the fill.
TEST_F(ReceiveTest, ADropFolderThatDoesNotAnswerIsAskedOnce)
{
    ASSERT_TRUE(writeFileBytes(dropFolder + QStringLiteral("a.txt"), "a"));
    QStringList asked;
    const ScopedHook source(FileIcons::SetSource, [&asked](const QString& path) {
        asked << path;
        return FileIcons::DesktopIcon(path);
    });
    DeadFolder dead(dropFolder);
    frmReceive* w = arrive(display(), QStringLiteral("a.txt,b.zip,c.txt"));
    ASSERT_NE(w, nullptr);
    // a.txt does exist, yet it gets "Leaf" like a missing file: once the folder fails its probe,
    // the keys come from the names alone.
    const QMap<QString, QString> expected{{dropFolder + QStringLiteral("a.txt"), QStringLiteral("Leaf")},
                                          {dropFolder + QStringLiteral("b.zip"), QStringLiteral("Archive")},
                                          {dropFolder + QStringLiteral("c.txt"), QStringLiteral("Leaf")}};
    EXPECT_EQ(rowKeys(w->lvwAddFile), expected);
    EXPECT_EQ(dead.probes(), 1);
    // The icon source must not be asked either, since that would go to the same folder again after
    // the failed probe.
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u' ').toStdString();
}

TEST_F(ReceiveTest, LockStateFollowsPasswordUsed)
{
    // Of these values only "0" leaves the window open. An empty setting locks it like "1", so a
    // missing value does not show the text.
    const struct {
        QString passwordUsed;
        bool locked;
    } cases[] = {{QStringLiteral("0"), false}, {QStringLiteral("1"), true}, {QString(), true}};
    for (const auto& c : cases) {
        PasswordUsed = c.passwordUsed;
        frmReceive* w = arrive(display(), QStringLiteral("a.txt"));
        ASSERT_NE(w, nullptr);
        const QString what = QStringLiteral("PasswordUsed=") + c.passwordUsed;
        EXPECT_EQ(w->Locked(), c.locked) << qPrintable(what);
        // isHidden() tells whether the text box itself was hidden, whatever the state of its
        // parents, which isVisible() would mix in.
        EXPECT_EQ(w->txtReceive->isHidden(), c.locked) << qPrintable(what);
        // The password button works the other way round from the rest: it is enabled just while
        // the window is locked, as the way to open it.
        EXPECT_EQ(enabled(w->tolBar, "Password"), c.locked) << qPrintable(what);
        for (const char* key : {"Copy", "Exit"})
            EXPECT_EQ(enabled(w->tolBar, key), !c.locked) << qPrintable(what + key);
        EXPECT_EQ(w->mnuFileEnd->isEnabled(), !c.locked) << qPrintable(what);
        EXPECT_EQ(w->mnuFileCopy->isEnabled(), !c.locked) << qPrintable(what);
        EXPECT_EQ(w->cmdSend->isEnabled(), !c.locked) << qPrintable(what);
        EXPECT_EQ(w->cmdEnd->isEnabled(), !c.locked) << qPrintable(what);
        // The attachment list and its commands stay usable.
        EXPECT_FALSE(w->lvwAddFile->isHidden()) << qPrintable(what);
        EXPECT_TRUE(w->mnuFileOpen->isEnabled()) << qPrintable(what);
        // The whole text is kept while it is hidden.
        EXPECT_EQ(w->RestoreText, display()) << qPrintable(what);
    }
}

TEST_F(ReceiveTest, TheLoadAppliesTheStoredFontWithOneStyle)
{
    // Sizes are rounded to whole points with halves going to the even number: 10.5 becomes 10 and
    // 11.5 becomes 12. A size that is no number falls back to 9. The style picks a single
    // attribute, 1 to 4 for bold, italic, underline and strike-out, and both 0 and 7 give none.
    const struct {
        QString size, style;
        int points;
        bool bold, italic, underline, strikeOut;
    } cases[] = {
        {QStringLiteral("12"), QStringLiteral("0"), 12, false, false, false, false},
        {QStringLiteral("10.5"), QStringLiteral("1"), 10, true, false, false, false},
        {QStringLiteral("11.5"), QStringLiteral("2"), 12, false, true, false, false},
        {QStringLiteral("9"), QStringLiteral("3"), 9, false, false, true, false},
        {QStringLiteral("9"), QStringLiteral("4"), 9, false, false, false, true},
        {QStringLiteral("x"), QStringLiteral("7"), 9, false, false, false, false},
    };
    for (const auto& c : cases) {
        FontSize = c.size;
        FontStyle = c.style;
        FontName = QStringLiteral("ＭＳ ゴシック");
        frmReceive* w = arrive(display());
        ASSERT_NE(w, nullptr);
        const QFont f = w->txtReceive->font();
        const QString what = c.size + u'/' + c.style;
        EXPECT_EQ(f.family(), QStringLiteral("ＭＳ ゴシック")) << qPrintable(what);
        EXPECT_EQ(f.pointSize(), c.points) << qPrintable(what);
        EXPECT_EQ(f.bold(), c.bold) << qPrintable(what);
        EXPECT_EQ(f.italic(), c.italic) << qPrintable(what);
        EXPECT_EQ(f.underline(), c.underline) << qPrintable(what);
        EXPECT_EQ(f.strikeOut(), c.strikeOut) << qPrintable(what);
    }
}

// The yield hook runs inside the first window's fill and lets a whole second message arrive there.
// Each window must end with its own text and caption, so a fill may not depend on state that a
// nested fill changes.
TEST_F(ReceiveTest, AMessageArrivingDuringAFillTakesTheNextSlot)
{
    ASSERT_TRUE(writeFileBytes(dropFolder + QStringLiteral("a.txt"), "a"));
    frmReceive* nested = nullptr;
    bool once = true;
    const ScopedHook yieldHook(SetYieldHook, [&] {
        if (!once)
            return;
        // Cleared before the nested arrival, whose own fill yields as well: set afterwards, the
        // hook would start one arrival inside another without end.
        once = false;
        nested = arrive(display(QStringLiteral("second")));
    });
    frmReceive* first = arrive(display(), QStringLiteral("a.txt,b.txt"));
    SetYieldHook({});
    ASSERT_TRUE(first && nested);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("00.ﾒｯｾｰｼﾞを受信しています"));
    EXPECT_EQ(nested->windowTitle(), QStringLiteral("01.ﾒｯｾｰｼﾞを受信しています"));
    EXPECT_EQ(first->Text(), display());
    EXPECT_EQ(nested->Text(), display(QStringLiteral("second")));
    EXPECT_EQ(first->lvwAddFile->topLevelItemCount(), 2);
    EXPECT_EQ(ReceiveSlots, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QString()}));
    // The flag has to be down after both fills, the nested one having ended inside the outer one.
    EXPECT_FALSE(ReceiveOpening);
}

// The window goes away at a yield in the middle of its fill, so the fill has to notice this after
// yielding and not touch the window again.
TEST_F(ReceiveTest, AWindowUnloadedDuringItsFillIsLeftAlone)
{
    const int slot = TakeReceiveSlot(NewReceiveWindow);
    // The QPointer turns null when the window is deleted. A later yield then deletes a null
    // pointer, which does nothing.
    QPointer<QWidget> w = qobject_cast<QWidget*>(ReceiveForms[slot].data());
    const ScopedHook yieldHook(SetYieldHook, [&] { delete w.data(); });
    ShowReceivedMessage(w, display(), QStringLiteral("a.txt,b.txt"), slot);
    SetYieldHook({});
    EXPECT_TRUE(w.isNull());
}

TEST_F(ReceiveTest, QuoteTextPrefixesEveryLine)
{
    // The prefix goes at the start and after each CR LF that has text behind it, so "a\r\nb\r\n"
    // gets two prefixes and none after its last line end. An empty text still gets one. A CR or LF
    // alone ends no line: "a\rb\nc" is quoted once. With "0" the text comes back unchanged, while
    // both "1" and "2" quote with whatever prefix is set.
    const struct {
        QString quote, prefix, source, result;
    } cases[] = {
        {QStringLiteral("1"), QStringLiteral("> "), QStringLiteral("a\r\nb\r\n"),
         QStringLiteral("> a\r\n> b\r\n")},
        {QStringLiteral("1"), QStringLiteral("> "), QStringLiteral("a\r\nb"), QStringLiteral("> a\r\n> b")},
        {QStringLiteral("1"), QStringLiteral("> "), QStringLiteral("a\r\n\r\n__"),
         QStringLiteral("> a\r\n> \r\n> __")},
        {QStringLiteral("1"), QStringLiteral("> "), QStringLiteral("\r\n"), QStringLiteral("> \r\n")},
        {QStringLiteral("1"), QStringLiteral("> "), QString(), QStringLiteral("> ")},
        {QStringLiteral("1"), QStringLiteral("> "), QStringLiteral("abc"), QStringLiteral("> abc")},
        {QStringLiteral("1"), QStringLiteral("> "), QStringLiteral("a\rb\nc"), QStringLiteral("> a\rb\nc")},
        {QStringLiteral("2"), QStringLiteral(" | "), QStringLiteral("x\r\ny"),
         QStringLiteral(" | x\r\n | y")},
        {QStringLiteral("0"), QStringLiteral("> "), QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb")},
        {QStringLiteral("0"), QStringLiteral("> "), QString(), QString()},
    };
    for (const auto& c : cases) {
        Quote = c.quote;
        QuoteString = c.prefix;
        EXPECT_EQ(QuoteText(c.source), c.result) << qPrintable(c.quote + u'|' + c.source);
    }
}

// A text box separates its lines with a bare LF, which the string form of QuoteText does not take
// as a line end. The text-box form has to bridge this, or only "one" would get a prefix.
TEST_F(ReceiveTest, QuoteTextBetweenTextBoxesReplacesTheTarget)
{
    Quote = QStringLiteral("1");
    QPlainTextEdit source, target;
    source.setPlainText(QStringLiteral("one\ntwo\n"));
    target.setPlainText(QStringLiteral("draft"));
    QuoteText(&source, &target);
    // The draft is gone: the quoted text takes the target's place and is not added to it.
    EXPECT_EQ(target.toPlainText(), QStringLiteral("> one\n> two\n"));
    QuoteText(nullptr, &target); // nothing to read: the target keeps its text
    EXPECT_EQ(target.toPlainText(), QStringLiteral("> one\n> two\n"));
}
