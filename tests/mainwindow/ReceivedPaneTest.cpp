/*
 * Covers the pane that collects received messages: its text, the password lock over it, and the
 * copy, print, font, reply and clear commands. A message is put in with arrive, which locks the
 * pane unless PasswordUsed is "0", or with SetReceivedText and AppendReceivedText, which these
 * tests use to fill it without a lock. Commands are then run through the real buttons and menu
 * items. Prompts, boxes, font dialogs and printers are fakes that take queued answers and keep
 * what they were asked. Much state is global (PasswordUsed, MessageWaiting, FontName and others),
 * so tests set what they depend on.
 */
#include "MainWindowFixture.h"

#include "core/Settings.h"
#include "mainwindow/ReceivedPane.h"
#include "mainwindow/TabStrip.h"
#include "mainwindow/frmPassword.h"
#include "messaging/UserDirectory.h"
#include "platform/MsgBox.h"
#include "platform/Timer.h"
#include "support/UserListView.h"
#include "support/FakeDialogs.h"
#include "support/FakeMsgBox.h"
#include "support/FakePasswordPrompt.h"
#include "support/MainControls.h"
#include "support/PrintedPdf.h"
#include "support/ScopedHook.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

using namespace TalveskB;

namespace {

// The plain password that is typed into the fake prompt; SetUp stores its hash.
const QString Secret = QStringLiteral("secret");

// Runs events for `ms` milliseconds.
void spin(int ms)
{
    // A nested loop also waits for events, unlike a single processEvents call, so work done when
    // the program goes idle and paints gets its turn.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A plain widget like the pane, given the pane's whole text at once and shown: what the pane's scroll bars
// must come to once it has painted.
struct WholeTextPane {
    // The widget is a member and not copied, so its scroll bars can be read as long as this object
    // lives.
    QPlainTextEdit widget;
    explicit WholeTextPane(const QPlainTextEdit* pane)
    {
        // Font, wrapping, both scroll bars and size all decide how many lines and columns fit. If
        // one of them differed from the pane, the maxima would differ without any fault in the
        // pane.
        widget.setFont(pane->font());
        widget.setLineWrapMode(QPlainTextEdit::NoWrap);
        widget.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        widget.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        widget.resize(pane->size());
        widget.setPlainText(pane->toPlainText());
        widget.show();
        // Scroll bar ranges settle only after layout and paint, so the widget is given time before
        // it is read.
        spin(200);
    }
};

class ReceivedPaneTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Password = HashPassword(Secret);
        PasswordUsed = QStringLiteral("1");
        // Entry 0 is the user's own. The reply and received-files commands are refused while its
        // folder is blank, so it is filled in for the other tests.
        UserEntries[0].AddFolderName = folder.dataHome() + QStringLiteral("/drop/");
        receivedPaneHooks() = {};
        // No test reaches a real printer or the real font dialog.
        receivedPaneHooks().printer = [this]() -> std::unique_ptr<QPrinter> {
            // Counted before the path is looked at, so a request that gets no printer counts too.
            ++printers;
            // An empty pdfPath plays a machine without a default printer.
            if (pdfPath.isEmpty())
                return nullptr;
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdfPath);
            return p;
        };
    }

    // The printer hook captures this fixture, so it must not stay set after the test.
    ScopedHook paneHooks{[] { receivedPaneHooks() = {}; }};

    // As the data-arrival handler takes a message into the pane.
    static void arrive(frmServer* w, const QString& text)
    {
        // Messages are joined by CR LF, with none before the first: "one" and then "two" give
        // "one\r\ntwo".
        const QString old = ReceivedText(w);
        SetReceivedText(w, old.isEmpty() ? text : old + QStringLiteral("\r\n") + text);
        // The text goes in before the lock, and a pane that is already locked takes further text
        // and stays locked.
        if (PasswordUsed != QLatin1String("0"))
            LockReceivedPane();
    }

    static QAction* button(frmServer* w, const char* key)
    {
        return Control<QToolBar>(w, "tolBar")->findChild<QAction*>(QLatin1String(key));
    }

    // The lock shows in five places that must agree: the state itself, the hidden text widget, the
    // toolbar's Password and Copy buttons, and the Copy menu item. Password is enabled exactly
    // when the two Copy commands are not.
    static void expectLocked(frmServer* w, bool locked)
    {
        EXPECT_EQ(ReceivedPaneLocked(), locked);
        // isHidden and not isVisible: open does not show the window, and a child of an unshown
        // window is never visible, locked or not.
        EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOutPut")->isHidden(), locked);
        EXPECT_EQ(button(w, "Password")->isEnabled(), locked);
        EXPECT_EQ(button(w, "Copy")->isEnabled(), !locked);
        EXPECT_EQ(Control<QAction>(w, "mnuFileCopy")->isEnabled(), !locked);
    }

    FakeMsgBox boxes;
    FakePasswordPrompt prompt;
    int printers = 0;
    QString pdfPath;
    FakeDialogs dialogs;
};

// The texts of the recorded boxes in the order they appeared, for comparing a whole run at once.
QStringList texts(const FakeMsgBox& boxes)
{
    QStringList t;
    for (const FakeMsgBox::Box& b : boxes.boxes())
        t << b.text;
    return t;
}

} // namespace

// ---------------------------------------------------------------- the pane's text

TEST_F(ReceivedPaneTest, PaneKeepsItsCrLfTextAndTheWidgetShowsLf)
{
    frmServer* w = open();
    // The text mixes CR LF with a lone CR. The widget shows both as a line break, while
    // ReceivedText gives each back as it came, so the widget's text alone cannot be the source.
    SetReceivedText(w, QStringLiteral("a\r\nb\rc"));
    EXPECT_EQ(ReceivedText(w), QStringLiteral("a\r\nb\rc")) << "the text as it came";
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOutPut")->toPlainText(), QStringLiteral("a\nb\nc"));

    Control<QPlainTextEdit>(w, "txtOutPut")->setPlainText(QStringLiteral("x\ny"));
    EXPECT_EQ(ReceivedText(w), QStringLiteral("x\r\ny")) << "text put into the widget directly is read back";
}

TEST_F(ReceivedPaneTest, PeerTextIsPlainText)
{
    frmServer* w = open();
    // Were this taken as rich text, the widget would show "bold" without its tags.
    SetReceivedText(w, QStringLiteral("<b>bold</b>"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOutPut")->toPlainText(), QStringLiteral("<b>bold</b>"));
}

// Appended lines are the pane's text at once, in the widget's text by the time the widget handles its next
// event or the window paints, and in its scroll bars and paint once the window has painted, as if the
// whole text had been set.
TEST_F(ReceivedPaneTest, AppendedTextIsThereAtOnceAndLaidOutByThePaint)
{
    PasswordUsed = QStringLiteral("0");
    frmServer* w = openPlaced();
    w->ShowReceivePage();
    auto* pane = Control<QPlainTextEdit>(w, "txtOutPut");
    // Kept to show at the end that 60 appended messages did not move the view.
    const int top = pane->verticalScrollBar()->value();
    QString all;
    // Each message makes three lines, the middle one i * 2 characters wide, from 0 up to 118. So
    // both the height and the widest line keep growing, and stale scroll bar ranges would show.
    for (int i = 0; i < 60; ++i) {
        const QString message =
            QStringLiteral("送信者　：%1\r\n").arg(i) + QString(i * 2, u'x') + QStringLiteral("\r\n__");
        AppendReceivedText(w, message);
        all = all.isEmpty() ? message : all + QStringLiteral("\r\n") + message;
        const QString shown = QString(all).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Before the pane is read: a key the widget handles itself sees every line, and so does the
        // widget once events have run.
        if (i % 3 == 0) {
            // sendEvent hands the key straight to the widget without running the event loop, so
            // the pane has no chance to catch up first. Ctrl+A then selects what the document
            // holds at that moment.
            QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
            QCoreApplication::sendEvent(pane, &selectAll);
            // selectedText parts lines with U+2029 where toPlainText has a line feed.
            ASSERT_EQ(pane->textCursor().selectedText(), QString(shown).replace(u'\n', QChar(0x2029)));
        } else if (i % 3 == 1) {
            QCoreApplication::processEvents();
            ASSERT_EQ(pane->toPlainText(), shown);
        }
        // For i = 2, 5, 8 and so on this is the first look at the pane after the append, with
        // neither a key nor events before it.
        ASSERT_EQ(ReceivedText(w), all);
        ASSERT_EQ(pane->toPlainText(), shown);
        // At i = 0, 20 and 40 events run for 100 ms, so the window can paint and later messages
        // are added to text that is already laid out.
        if (i % 20 == 0) {
            QElapsedTimer spell;
            spell.start();
            while (spell.elapsed() < 100)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    EXPECT_EQ(ReceivedText(w), all);

    WholeTextPane whole(pane);
    const QPlainTextEdit& same = whole.widget;
    // Without a scrollable range, the comparisons below would pass with 0 against 0.
    ASSERT_GT(same.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(pane->verticalScrollBar()->maximum(), same.verticalScrollBar()->maximum());
    EXPECT_EQ(pane->horizontalScrollBar()->maximum(), same.horizontalScrollBar()->maximum());
    EXPECT_EQ(pane->verticalScrollBar()->value(), top) << "the pane does not scroll by itself";
}

// Lines that pile up unseen (the receive page hidden, nothing painted, nothing read) go into the widget's
// document once they make a few kilobytes and the program waits for events, so that none of its writes
// grows with the time the page stays hidden.
TEST_F(ReceivedPaneTest, ManyLinesUnseenAreWrittenWhenTheProgramWaits)
{
    PasswordUsed = QStringLiteral("0");
    frmServer* w = openPlaced();
    w->ShowSendPage();
    auto* pane = Control<QPlainTextEdit>(w, "txtOutPut");
    // Lets the page change settle, so that the messages below meet an idle program with the pane
    // out of sight.
    spin(50);
    ASSERT_FALSE(pane->isVisible());
    QString all;
    // The loop neither reads the pane nor runs events. The 400 messages come to about 22,000
    // characters, well beyond a few kilobytes.
    for (int i = 0; i < 400; ++i) {
        const QString message = QStringLiteral("送信者　：%1\r\n").arg(i) + QString(40, u'x') + QStringLiteral("\r\n__");
        AppendReceivedText(w, message);
        all = all.isEmpty() ? message : all + QStringLiteral("\r\n") + message;
    }
    spin(20);
    // The widget is read before ReceivedText, so this sees what was written while waiting for
    // events and not what a read of the pane's text may bring in.
    EXPECT_EQ(pane->toPlainText(), QString(all).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(ReceivedText(w), all);
}

// The receive page brought to the front after messages came in while it was hidden: with the program
// idle before (the page made ready unseen) or not, it stays hidden until then, and once the window has
// painted its scroll bars are those of a widget given the whole text and shown.
TEST_F(ReceivedPaneTest, PageShownAfterMessagesWhileHiddenIsLaidOutByThePaint)
{
    PasswordUsed = QStringLiteral("0");
    struct Case {
        bool idleFirst;
        int messages;
    };
    // One message needs no scrolling and 40 do. Each is tried with the window idle beforehand and
    // with the messages following at once upon opening.
    for (const Case c : {Case{true, 1}, Case{true, 40}, Case{false, 1}, Case{false, 40}}) {
        SCOPED_TRACE(testing::Message() << "idle first " << c.idleFirst << ", messages " << c.messages);
        frmServer* w = openPlaced();
        auto* pane = Control<QPlainTextEdit>(w, "txtOutPut");
        auto* page = pane->parentWidget();
        // Without this wait the messages arrive before the program has been idle since the window
        // opened.
        if (c.idleFirst)
            spin(100);
        // Checked before and after the messages: neither the idle time nor an arrival may bring
        // the receive page up.
        EXPECT_FALSE(page->isVisible());
        for (int i = 0; i < c.messages; ++i)
            AppendReceivedText(w, QStringLiteral("送信者　：%1\r\n").arg(i) + QString(i * 3, u'x') +
                                      QStringLiteral("\r\n__"));
        EXPECT_FALSE(page->isVisible());
        w->ShowReceivePage();
        EXPECT_TRUE(pane->isVisible());
        spin(200);

        WholeTextPane whole(pane);
        const QPlainTextEdit& same = whole.widget;
        // One message is three short lines and may fit, so a range above 0 is required only of the
        // 40 messages, which make 120 lines.
        if (c.messages > 1) {
            ASSERT_GT(same.verticalScrollBar()->maximum(), 0);
        }
        EXPECT_EQ(pane->verticalScrollBar()->maximum(), same.verticalScrollBar()->maximum());
        EXPECT_EQ(pane->horizontalScrollBar()->maximum(), same.horizontalScrollBar()->maximum());
        EXPECT_EQ(pane->verticalScrollBar()->value(), same.verticalScrollBar()->value());
        EXPECT_EQ(pane->horizontalScrollBar()->value(), same.horizontalScrollBar()->value());

        // Away and back again: the same.
        w->ShowSendPage();
        // Events run while the page is away, so hiding is complete before it is shown again.
        spin(50);
        w->ShowReceivePage();
        spin(100);
        EXPECT_EQ(pane->verticalScrollBar()->maximum(), same.verticalScrollBar()->maximum());
        // Each case has a window of its own. It is deleted before the next one opens, after the
        // comparison widget's last use.
        delete w;
        window = nullptr;
    }
}

// ---------------------------------------------------------------- lock and unlock

TEST_F(ReceivedPaneTest, ArrivalLocksAndTheRightPasswordUnlocks)
{
    frmServer* w = open();
    // A new pane starts unlocked although a password is in use; it is the arrival that locks it.
    EXPECT_FALSE(ReceivedPaneLocked());
    arrive(w, QStringLiteral("hello"));
    expectLocked(w, true);
    EXPECT_EQ(ReceivedText(w), QStringLiteral("hello")) << "the hidden pane keeps its text";

    // The queued tries are what the fake prompt enters, in this order, when it is next shown.
    prompt.queueTries({Secret});
    Control<QPushButton>(w, "cmdRecv")->click();
    EXPECT_EQ(prompt.shown(), 1);
    expectLocked(w, false);
    EXPECT_TRUE(DialogOk);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(ReceivedPaneTest, WrongTriesAreReportedUntilTheRightOne)
{
    frmServer* w = open();
    arrive(w, QStringLiteral("hello"));
    // Three wrong entries and then the right one. The prompt stays up between them, so there are
    // three boxes but one showing.
    prompt.queueTries({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), Secret});
    Control<QPushButton>(w, "cmdRecv")->click();
    EXPECT_EQ(texts(boxes), QStringList(3, QStringLiteral("ﾊﾟｽﾜｰﾄﾞが違います")));
    for (const FakeMsgBox::Box& b : boxes.boxes())
        EXPECT_EQ(b.style, MsgBox::vbOKOnly + MsgBox::vbExclamation);
    EXPECT_EQ(prompt.shown(), 1) << "one prompt, three wrong tries";
    expectLocked(w, false);
}

TEST_F(ReceivedPaneTest, WrongPasswordThenCancelLeavesTheLock)
{
    frmServer* w = open();
    arrive(w, QStringLiteral("hello"));
    // One wrong try and nothing after it: the prompt then ends without the right password, so the
    // wrong entry is reported once and DialogOk is false.
    prompt.queueTries({QStringLiteral("nope")});
    Control<QPushButton>(w, "cmdRecv")->click();
    EXPECT_EQ(texts(boxes), QStringList{QStringLiteral("ﾊﾟｽﾜｰﾄﾞが違います")});
    expectLocked(w, true);
    EXPECT_FALSE(DialogOk);

    // Cancelled with no entry made. The count of shown prompts rises to 2 while the number of
    // boxes stays at 1.
    prompt.queueCancel();
    Control<QPushButton>(w, "cmdRecv")->click();
    EXPECT_EQ(prompt.shown(), 2);
    expectLocked(w, true);
    EXPECT_EQ(boxes.boxes().size(), 1) << "a cancelled prompt says nothing";
}

TEST_F(ReceivedPaneTest, MessageArrivingWhileThePromptIsOpenIsShownByTheUnlock)
{
    frmServer* w = open();
    arrive(w, QStringLiteral("one"));
    // The second message locks a pane that is already locked, while the prompt for it is open. The
    // password given afterwards must still unlock it, with both messages there.
    prompt.setOnShow([w](frmPassword*) { arrive(w, QStringLiteral("two")); });
    prompt.queueTries({Secret});
    UnlockReceivedPane();
    expectLocked(w, false);
    EXPECT_EQ(ReceivedText(w), QStringLiteral("one\r\ntwo"));
}

TEST_F(ReceivedPaneTest, NoStoredPasswordAnEmptyEntryUnlocks)
{
    // The arrival still locks with no password stored, as the lock goes by PasswordUsed. The empty
    // entry is then the right one.
    Password.clear();
    frmServer* w = open();
    arrive(w, QStringLiteral("hello"));
    expectLocked(w, true);
    prompt.queueTries({QString()});
    Control<QPushButton>(w, "cmdRecv")->click();
    expectLocked(w, false);
}

TEST_F(ReceivedPaneTest, RecvButtonOnAnEmptyOrVisiblePane)
{
    frmServer* w = open();
    Control<QPushButton>(w, "cmdRecv")->click();
    EXPECT_EQ(texts(boxes), QStringList{QStringLiteral("受信ﾒｯｾｰｼﾞはありません")});
    EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbOKOnly + MsgBox::vbInformation);

    // LockReceivedPane is called directly, as an arrival would also leave text in the pane.
    LockReceivedPane(); // hidden, yet empty
    Control<QPushButton>(w, "cmdRecv")->click();
    EXPECT_EQ(boxes.boxes().size(), 2) << "the empty test comes first, locked or not";
    EXPECT_EQ(prompt.shown(), 0);

    ShowReceivedPane();
    // Blanks around a text do not make it empty; only a text of nothing but blanks does, as the
    // last step shows.
    SetReceivedText(w, QStringLiteral("  text  "));
    Control<QPushButton>(w, "cmdRecv")->click();
    EXPECT_EQ(boxes.boxes().size(), 2) << "a visible pane with text: nothing";
    EXPECT_EQ(prompt.shown(), 0);

    SetReceivedText(w, QStringLiteral("   "));
    Control<QPushButton>(w, "cmdRecv")->click();
    EXPECT_EQ(boxes.boxes().size(), 3) << "blanks count as empty";
}

TEST_F(ReceivedPaneTest, UnlockIsOfferedWhileHiddenEvenAfterPasswordUsedWentOff)
{
    frmServer* w = open();
    arrive(w, QStringLiteral("hello"));
    // Switched off after the arrival has locked the pane. The button goes by the lock and not by
    // the setting, or the text would stay hidden with no way to reach it.
    PasswordUsed = QStringLiteral("0");
    prompt.queueTries({Secret});
    Control<QPushButton>(w, "cmdRecv")->click();
    EXPECT_EQ(prompt.shown(), 1);
    expectLocked(w, false);
}

TEST_F(ReceivedPaneTest, ToolbarPasswordUnlocksOnlyAHiddenPane)
{
    frmServer* w = open();
    // In contrast to cmdRecv, which reports an empty pane, this command says nothing when there is
    // nothing to unlock.
    tolBarPassword_Click(w);
    EXPECT_EQ(prompt.shown(), 0) << "nothing while the pane is visible";

    LockReceivedPane(); // no blank test for the toolbar key
    prompt.queueTries({Secret});
    tolBarPassword_Click(w);
    EXPECT_EQ(prompt.shown(), 1);
    expectLocked(w, false);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(ReceivedPaneTest, AskPasswordForAReceivedMessageWindow)
{
    open();
    // The prompt can belong to a window other than the main one. The answer comes back as the
    // return value and in the global DialogOk, and the two must agree, also when a cancel follows
    // a success.
    QWidget owner;
    prompt.queueTries({Secret});
    EXPECT_TRUE(AskPassword(&owner));
    EXPECT_TRUE(DialogOk);
    prompt.queueCancel();
    EXPECT_FALSE(AskPassword(&owner));
    EXPECT_FALSE(DialogOk);
    EXPECT_EQ(prompt.shown(), 2);
}

TEST_F(ReceivedPaneTest, AskPasswordSurvivesItsOwnerGoingAway)
{
    open();
    // Made with new because the callback deletes it while the prompt is open. A child dialog dies
    // with its parent, so AskPassword must not touch the prompt afterwards, and returns false.
    auto* owner = new QWidget;
    prompt.setOnShow([owner](frmPassword*) { delete owner; });
    EXPECT_FALSE(AskPassword(owner));
}

// ---------------------------------------------------------------- refusals while locked

TEST_F(ReceivedPaneTest, CommandsRefusedWhileLocked)
{
    // One command with the refusal it must give; the wording differs in its ending.
    struct Case {
        const char* name;
        std::function<void(frmServer*)> run;
        QString text;
    };
    const Case cases[] = {
        {"cmdRecvClear", [](frmServer* w) { Control<QPushButton>(w, "cmdRecvClear")->click(); },
         QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますのでｸﾘｱできません")},
        {"mnuFileAllRecv", [](frmServer* w) { Control<QAction>(w, "mnuFileAllRecv")->trigger(); },
         QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますので受信一覧を参照できません")},
        {"mnuFilePrint", [](frmServer* w) { Control<QAction>(w, "mnuFilePrint")->trigger(); },
         QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますので印刷できません")},
        {"mnuFileRecvEdit", [](frmServer* w) { Control<QAction>(w, "mnuFileRecvEdit")->trigger(); },
         QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますので返信できません")},
        {"mnuOptionFont", [](frmServer* w) { Control<QAction>(w, "mnuOptionFont")->trigger(); },
         QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますのでﾌｫﾝﾄの変更はできません")},
    };

    // With a path set the printer hook would deliver a printer, so a count of 0 below means that
    // the refusal came before a printer was asked for.
    pdfPath = folder.dataHome() + QStringLiteral("/out.pdf");
    frmServer* w = open();
    // The draft, the title and MessageWaiting are things these commands change when they do run.
    // They are set here so that a refusal which still did part of the work would show.
    w->SetSendText(QStringLiteral("draft"));
    w->setWindowTitle(QStringLiteral("03.ﾒｯｾｰｼﾞを受信しています"));
    MessageWaiting = true;
    arrive(w, QStringLiteral("secret text"));
    for (const Case& c : cases) {
        const int before = int(boxes.boxes().size());
        c.run(w);
        // Exactly one box more for each command: refused once, with no question before or after
        // it.
        ASSERT_EQ(boxes.boxes().size(), before + 1) << c.name;
        EXPECT_EQ(boxes.lastText(), c.text) << c.name;
        EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbOKOnly + MsgBox::vbCritical) << c.name;
        EXPECT_TRUE(c.text.startsWith(QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますので"))) << c.name;
    }
    EXPECT_EQ(ReceivedText(w), QStringLiteral("secret text"));
    EXPECT_EQ(w->SendText(), QStringLiteral("draft"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("03.ﾒｯｾｰｼﾞを受信しています"));
    EXPECT_TRUE(MessageWaiting);
    EXPECT_EQ(printers, 0);
    EXPECT_FALSE(QFileInfo::exists(pdfPath));
    EXPECT_TRUE(dialogs.fontRequests.isEmpty()) << "no font dialog";
    expectLocked(w, true);
}

// ---------------------------------------------------------------- copy

TEST_F(ReceivedPaneTest, CopyPutsTheWholeTextOnTheClipboard)
{
    frmServer* w = open();
    // Without the password in use the arrival leaves the pane open and Copy enabled.
    PasswordUsed = QStringLiteral("0");
    arrive(w, QStringLiteral("  line 1\r\nline 2  "));
    Control<QAction>(w, "mnuFileCopy")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("  line 1\nline 2  "))
        << "untrimmed, with the desktop's line ends";
}

TEST_F(ReceivedPaneTest, CopyOfABlankPaneLeavesTheClipboard)
{
    frmServer* w = open();
    // A known clipboard content, so the copy of a blank pane is seen to leave it alone and not to
    // empty it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    SetReceivedText(w, QStringLiteral("   "));
    Control<QAction>(w, "mnuFileCopy")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(ReceivedPaneTest, CopyIsDisabledWhileLocked)
{
    frmServer* w = open();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    arrive(w, QStringLiteral("hidden"));
    EXPECT_FALSE(Control<QAction>(w, "mnuFileCopy")->isEnabled());
    EXPECT_FALSE(button(w, "Copy")->isEnabled());
    Control<QAction>(w, "mnuFileCopy")->trigger(); // a disabled item does not run
    // The handler has to test the lock itself, because a direct call does not pass through the
    // disabled menu item.
    mnuFileCopy_Click(w);                          // nor does a direct call copy hidden text
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "copy is disabled, not refused";

    prompt.queueTries({Secret});
    // Unlocking enables the same menu item again, and the text that arrived while hidden is
    // copied.
    Control<QPushButton>(w, "cmdRecv")->click();
    Control<QAction>(w, "mnuFileCopy")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hidden"));
}

// ---------------------------------------------------------------- print

TEST_F(ReceivedPaneTest, PrintsToThePrinterAfterTheQuestion)
{
    pdfPath = folder.dataHome() + QStringLiteral("/received.pdf");
    frmServer* w = open();
    PasswordUsed = QStringLiteral("0");
    arrive(w, QStringLiteral("first line\r\nsecond line"));
    // No answer is queued for the question, and the fake's own answer lets the printing go ahead.
    Control<QAction>(w, "mnuFilePrint")->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("受信ﾒｯｾｰｼﾞを印刷します よろしいですか"));
    EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbOKCancel + MsgBox::vbQuestion);
    EXPECT_EQ(printers, 1);
    const QByteArray pdf = readFileBytes(pdfPath);
    // The printer is released by the time the command returns, so the PDF can be read as a
    // finished file.
    EXPECT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(ReceivedPaneTest, PrintCancelledBlankOrWithoutPrinter)
{
    pdfPath = folder.dataHome() + QStringLiteral("/received.pdf");
    frmServer* w = open();
    PasswordUsed = QStringLiteral("0");

    SetReceivedText(w, QStringLiteral("  "));
    Control<QAction>(w, "mnuFilePrint")->trigger();
    EXPECT_EQ(texts(boxes), QStringList{QStringLiteral("印刷する受信ﾒｯｾｰｼﾞはありません")});
    EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbOKOnly + MsgBox::vbExclamation);

    // Appended to the two blanks, so the pane now holds "  \r\ntext" and no longer counts as
    // blank.
    arrive(w, QStringLiteral("text"));
    boxes.queue(MsgBox::vbCancel);
    Control<QAction>(w, "mnuFilePrint")->trigger();
    EXPECT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(printers, 0) << "Cancel ends the command";
    EXPECT_FALSE(QFileInfo::exists(pdfPath));

    pdfPath.clear(); // no default printer: nothing printed, and the user is told after the question
    Control<QAction>(w, "mnuFilePrint")->trigger();
    EXPECT_EQ(printers, 1);
    // The four boxes are the blank-pane notice, the cancelled question, the second question and
    // the missing-printer notice. The question comes before the printer is asked for.
    ASSERT_EQ(boxes.boxes().size(), 4) << texts(boxes).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.boxes().last().text, QStringLiteral("既定のﾌﾟﾘﾝﾀが設定されていないので印刷できません"));
    EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbOKOnly + MsgBox::vbExclamation);
}

TEST_F(ReceivedPaneTest, PrintRefusedWhenAMessageLockedThePaneDuringTheQuestion)
{
    pdfPath = folder.dataHome() + QStringLiteral("/received.pdf");
    frmServer* w = open();
    SetReceivedText(w, QStringLiteral("visible"));
    // Brings a message in while the question is on screen. The text is tested because the refusal
    // that follows is a box too and would otherwise bring in another one.
    boxes.setOnShow([w](const FakeMsgBox::Box& b) {
        if (b.text.startsWith(QStringLiteral("受信ﾒｯｾｰｼﾞを印刷します")))
            arrive(w, QStringLiteral("new and hidden"));
    });
    Control<QAction>(w, "mnuFilePrint")->trigger();
    // The lock is tested again after the answer: a check made only before the question would print
    // the text that has just been hidden.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますので印刷できません"));
    EXPECT_EQ(printers, 0);
    EXPECT_FALSE(QFileInfo::exists(pdfPath));
}

TEST_F(ReceivedPaneTest, PrintedTextGoesOnToNewPagesWithoutATrailingEmptyOne)
{
    pdfPath = folder.dataHome() + QStringLiteral("/long.pdf");
    frmServer* w = open();
    // Set up like the printers the hook makes, so its page height and resolution give the number
    // of lines the tested printer will hold.
    QPrinter probe(QPrinter::HighResolution);
    probe.setOutputFormat(QPrinter::PdfFormat);
    probe.setOutputFileName(folder.dataHome() + QStringLiteral("/probe.pdf"));
    const QFontMetricsF metrics(StoredPrinterFont(QFont()), &probe);
    // The top margin is 567 units of 1440 to the inch: at 1200 dots per inch, 567 * 1200 / 1440 =
    // 472.5 dots.
    const double top = 567 * probe.resolution() / 1440.0;
    // Cut to whole lines, as a line that fits only in part belongs to the next page. The count
    // follows the font and resolution found at run time and is not a fixed number.
    const int firstPage = int((probe.height() - top) / metrics.lineSpacing());
    ASSERT_GT(firstPage, 10);

    QStringList lines;
    for (int i = 0; i < firstPage; ++i)
        lines << QStringLiteral("line %1").arg(i);
    // A page filled to its end, then the line end: one page.
    SetReceivedText(w, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // The temporary printer lives to the end of this statement, so the PDF is complete before the
    // next line reads it. pdfPath must be set, or the hook returns null.
    PrintReceivedText(ReceivedText(w), w->font(), *receivedPaneHooks().printer());
    EXPECT_EQ(PdfPages(readFileBytes(pdfPath)), 1);

    // One line more starts a second page.
    lines << QStringLiteral("overflow");
    SetReceivedText(w, lines.join(QStringLiteral("\r\n")));
    PrintReceivedText(ReceivedText(w), w->font(), *receivedPaneHooks().printer());
    EXPECT_EQ(PdfPages(readFileBytes(pdfPath)), 2);
}

TEST_F(ReceivedPaneTest, LeftMarginInBlanks)
{
    // The width of one blank and how many whole ones fit into 567: 567 / 60 = 9.45 gives 9, 567 /
    // 100 gives 5, and 568 is already too wide and gives 0. A width of 0 or less gives 0 and must
    // not be divided by.
    const std::pair<int, int> cases[] = {{60, 9}, {0, 0}, {567, 1}, {568, 0}, {100, 5}, {1, 567}, {-5, 0}};
    for (const auto& [width, blanks] : cases)
        EXPECT_EQ(MarginBlankCount(width), blanks) << width;

    struct Indent {
        QString text;
        QString indented;
    };
    // Only CR LF starts a new line here; the lone LF and CR in the last row get no indent after
    // them. Nothing is added after a final CR LF, so "a\r\n" does not gain a line of blanks, but
    // an empty line that ends in CR LF is indented.
    const Indent indents[] = {
        {QString(), QString()},
        {QStringLiteral("a"), QStringLiteral("  a")},
        {QStringLiteral("a\r\nb"), QStringLiteral("  a\r\n  b")},
        {QStringLiteral("a\r\n"), QStringLiteral("  a\r\n")},
        {QStringLiteral("\r\n\r\n"), QStringLiteral("  \r\n  \r\n")},
        {QStringLiteral("a\nb\rc"), QStringLiteral("  a\nb\rc")},
    };
    for (const Indent& c : indents)
        EXPECT_EQ(IndentLines(c.text, 2), c.indented) << c.text.toStdString();
    EXPECT_EQ(IndentLines(QStringLiteral("a\r\nb"), 0), QStringLiteral("a\r\nb"));
}

TEST_F(ReceivedPaneTest, PrinterFontFromTheSettings)
{
    struct Case {
        const char* size;
        const char* name;
        const char* style;
        int points;
        QString family;
        bool bold, italic, underline, strikeOut;
    };
    // Whatever a setting cannot supply is taken from this font: a family that is not found keeps
    // DejaVu Sans, and the sizes "abc" and "0" keep 7.
    const QFont base(QStringLiteral("DejaVu Sans"), 7);
    // 10.5 becomes 10 and 11.5 becomes 12, as halves go to the even number. The blanks around 12
    // are dropped, and style "5" is no known code and gives a plain font.
    const Case cases[] = {
        {"10.5", "IPAGothic", "1", 10, QStringLiteral("IPAGothic"), true, false, false, false},
        {"11.5", "ＭＳ 明朝", "2", 12, QStringLiteral("ＭＳ 明朝"), false, true, false, false},
        {" 12 ", "IPAMincho", "5", 12, QStringLiteral("IPAMincho"), false, false, false, false},
        {"abc", "No Such Face 123", "4", 7, QStringLiteral("DejaVu Sans"), false, false, false, true},
        {"0", "", "3", 7, QStringLiteral("DejaVu Sans"), false, false, true, false},
    };
    for (const Case& c : cases) {
        FontSize = QString::fromUtf8(c.size);
        FontName = QString::fromUtf8(c.name);
        FontStyle = QString::fromUtf8(c.style);
        const QFont f = StoredPrinterFont(base);
        EXPECT_EQ(f.pointSize(), c.points) << c.size;
        EXPECT_EQ(f.family(), c.family) << c.name;
        EXPECT_EQ(f.bold(), c.bold) << c.style;
        EXPECT_EQ(f.italic(), c.italic) << c.style;
        EXPECT_EQ(f.underline(), c.underline) << c.style;
        EXPECT_EQ(f.strikeOut(), c.strikeOut) << c.style;
    }
}

// ---------------------------------------------------------------- fonts

TEST_F(ReceivedPaneTest, FontStyleCodes)
{
    struct Code {
        const char* code;
        bool bold, italic, underline, strikeOut;
    };
    const Code codes[] = {
        {"0", false, false, false, false}, {"1", true, false, false, false},
        {"2", false, true, false, false},  {"3", false, false, true, false},
        {"4", false, false, false, true},  {"5", false, false, false, false},
        {"", false, false, false, false},  {"12", false, false, false, false},
    };
    // Begins with all four attributes on, so each code has to clear the others as well as set its
    // own.
    QFont all;
    all.setBold(true);
    all.setItalic(true);
    all.setUnderline(true);
    all.setStrikeOut(true);
    for (const Code& c : codes) {
        const QFont f = WithFontStyle(all, QString::fromLatin1(c.code));
        EXPECT_EQ(f.bold(), c.bold) << c.code;
        EXPECT_EQ(f.italic(), c.italic) << c.code;
        EXPECT_EQ(f.underline(), c.underline) << c.code;
        EXPECT_EQ(f.strikeOut(), c.strikeOut) << c.code;
    }

    // The other direction: attributes chosen together must be reduced to the single code that can
    // be stored.
    struct Choice {
        bool bold, italic, underline, strikeOut;
        const char* code;
    };
    // Where several are set the highest code wins, in the order strikethrough, underline, italic,
    // bold. So bold with italic gives "2", bold with underline "3", and all four "4".
    const Choice choices[] = {
        {false, false, false, false, "0"}, {true, false, false, false, "1"}, {false, true, false, false, "2"},
        {false, false, true, false, "3"},  {false, false, false, true, "4"}, {true, true, false, false, "2"},
        {false, false, true, true, "4"},   {true, true, true, true, "4"},    {true, false, true, false, "3"},
    };
    for (const Choice& c : choices)
        EXPECT_EQ(FontStyleCode(c.bold, c.italic, c.underline, c.strikeOut), QLatin1String(c.code)) << c.code;
}

TEST_F(ReceivedPaneTest, WholeFontSizeRoundsHalvesToEven)
{
    // The whole text must be a number: "12pt" gives nothing and not 12. Blanks around it are
    // allowed, 10.6 rounds up as usual, and 99999 is refused as a size.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"10.5", 10},       {"11.5", 12},           {"9", 9},
        {" 12 ", 12},       {"10.6", 11},           {"abc", std::nullopt},
        {"", std::nullopt}, {"12pt", std::nullopt}, {"99999", std::nullopt},
    };
    for (const auto& [text, size] : cases)
        EXPECT_EQ(WholeFontSize(QString::fromLatin1(text)), size) << text;
}

TEST_F(ReceivedPaneTest, LoadAppliesTheStoredFont)
{
    // Set before open, since the window reads them while it loads.
    FontName = QStringLiteral("IPAMincho");
    FontSize = QStringLiteral("10.5");
    FontStyle = QStringLiteral("3");
    frmServer* w = open();
    const QFont f = Control<QPlainTextEdit>(w, "txtSendData")->font();
    EXPECT_EQ(f.family(), QStringLiteral("IPAMincho"));
    // The load keeps the half point. It is the font command that makes the size whole.
    EXPECT_DOUBLE_EQ(f.pointSizeF(), 10.5);
    EXPECT_TRUE(f.underline());
    EXPECT_FALSE(f.bold());
    EXPECT_EQ(Control<QTextEdit>(w, "rtxLog")->font().family(), QStringLiteral("IPAMincho"));
    EXPECT_TRUE(dialogs.fontRequests.isEmpty()) << "the load shows no dialog";
}

namespace {

// A font as the user would leave the dialog, with the four attributes set one by one so that a
// test can combine them.
QFont chosenFont(const QString& family, int points, bool bold, bool italic, bool underline, bool strikeOut)
{
    QFont f(family, points);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    return f;
}

} // namespace

TEST_F(ReceivedPaneTest, FontCommandStoresOneStyleAndAppliesIt)
{
    frmServer* w = open();
    // The log has to hold some text, as its font is also checked on the characters and not just on
    // the widget.
    Control<QTextEdit>(w, "rtxLog")->setPlainText(QStringLiteral("log line"));
    // Bold and italic together, which one style code cannot hold. The controls must then show the
    // italic that was stored and not the font as chosen.
    dialogs.queueFont(chosenFont(QStringLiteral("IPAGothic"), 12, true, true, false, false));
    Control<QAction>(w, "mnuOptionFont")->trigger();
    ASSERT_EQ(dialogs.fontRequests.size(), 1);
    EXPECT_EQ(dialogs.fontRequests[0].owner, w);
    EXPECT_EQ(dialogs.fontRequests[0].flags, 1u) << "screen fonts";
    EXPECT_EQ(FontName, QStringLiteral("IPAGothic"));
    EXPECT_EQ(FontSize, QStringLiteral("12"));
    EXPECT_EQ(FontStyle, QStringLiteral("2")) << "bold and italic store italic";

    const QFont send = Control<QPlainTextEdit>(w, "txtSendData")->font();
    EXPECT_EQ(send.family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(send.pointSize(), 12);
    EXPECT_TRUE(send.italic());
    EXPECT_FALSE(send.bold());
    QTextCursor c(Control<QTextEdit>(w, "rtxLog")->document());
    // charFormat describes the character before the cursor, so position 3 reads the "g" of "log
    // line".
    c.setPosition(3);
    const QTextCharFormat logFormat = c.charFormat();
    EXPECT_TRUE(logFormat.fontItalic());
    EXPECT_NE(logFormat.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(logFormat.fontPointSize(), 12);
    EXPECT_EQ(logFormat.fontFamilies().toStringList(), QStringList{QStringLiteral("IPAGothic")});
    // The whole log was reformatted, yet the user's own cursor must show no selection and stay at
    // the start.
    EXPECT_FALSE(Control<QTextEdit>(w, "rtxLog")->textCursor().hasSelection());
    EXPECT_EQ(Control<QTextEdit>(w, "rtxLog")->textCursor().position(), 0);
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOutPut")->font().family(), QStringLiteral("ＭＳ ゴシック"))
        << "the pane keeps its font";
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOutPut")->font().pointSize(), 9);

    // The dialog opens with the stored font; underline and strikethrough store strikethrough.
    dialogs.queueFont(chosenFont(QStringLiteral("IPAGothic"), 12, false, false, true, true));
    Control<QAction>(w, "mnuOptionFont")->trigger();
    ASSERT_EQ(dialogs.fontRequests.size(), 2);
    // The font the dialog was opened with the second time. It is italic only, so it was built from
    // the stored code "2" and not from the font chosen before, which was bold too.
    const QFont shown = dialogs.fontRequests[1].font;
    EXPECT_EQ(shown.family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(shown.pointSize(), 12);
    EXPECT_TRUE(shown.italic());
    EXPECT_FALSE(shown.bold() || shown.underline() || shown.strikeOut());
    EXPECT_EQ(FontStyle, QStringLiteral("4"));
    EXPECT_TRUE(Control<QPlainTextEdit>(w, "txtSendData")->font().strikeOut());
    EXPECT_FALSE(Control<QPlainTextEdit>(w, "txtSendData")->font().underline());
    EXPECT_FALSE(Control<QPlainTextEdit>(w, "txtSendData")->font().italic());
    // The old italic must be gone from the characters: a new format merely added to the old one
    // would leave both.
    c.setPosition(3);
    EXPECT_FALSE(c.charFormat().fontItalic());
    EXPECT_TRUE(c.charFormat().fontStrikeOut());
}

TEST_F(ReceivedPaneTest, CancelledOrFailedFontDialogStoresTheWholeSizeItOpenedWith)
{
    // A cancel, an error and a dialog that never came up must all end alike.
    const Dialogs::Answer outcomes[] = {FakeDialogs::Cancelled(), FakeDialogs::Failed(Dialogs::NoFonts),
                                        FakeDialogs::NotShown()};
    for (const Dialogs::Answer& outcome : outcomes) {
        // Set anew in each round, because the round before has already changed FontSize to "10".
        FontName = QStringLiteral("ＭＳ Ｐゴシック");
        FontSize = QStringLiteral("10.5");
        FontStyle = QStringLiteral("3");
        frmServer* w = open();
        dialogs.queueFontOutcome(outcome);
        Control<QAction>(w, "mnuOptionFont")->trigger();
        ASSERT_FALSE(dialogs.fontRequests.isEmpty());
        EXPECT_EQ(dialogs.fontRequests.last().font.pointSize(), 10) << "opened at the whole size";
        // Although nothing was chosen, the size is rewritten: 10.5 was made 10 to open the dialog,
        // and that 10 is stored and applied. Name and style stay as they were.
        EXPECT_EQ(FontSize, QStringLiteral("10"));
        EXPECT_EQ(FontName, QStringLiteral("ＭＳ Ｐゴシック"));
        EXPECT_EQ(FontStyle, QStringLiteral("3"));
        EXPECT_EQ(Control<QPlainTextEdit>(w, "txtSendData")->font().pointSize(), 10);
        EXPECT_TRUE(Control<QPlainTextEdit>(w, "txtSendData")->font().underline());
        delete w;
    }
}

TEST_F(ReceivedPaneTest, UnknownFaceOrSizeKeepsThatProperty)
{
    frmServer* w = open();
    const QFont before = Control<QPlainTextEdit>(w, "txtSendData")->font();
    FontName = QStringLiteral("No Such Face 123");
    FontSize = QStringLiteral("big");
    FontStyle = QStringLiteral("1");
    // Called directly with values that match no face and no size. Each property is judged by
    // itself, so two bad ones do not stop the bold style from being applied.
    ApplyFont(w, false);
    const QFont after = Control<QPlainTextEdit>(w, "txtSendData")->font();
    EXPECT_EQ(after.family(), before.family());
    EXPECT_EQ(after.pointSizeF(), before.pointSizeF());
    EXPECT_TRUE(after.bold()) << "the style is still taken";
}

// ---------------------------------------------------------------- reply editing

TEST_F(ReceivedPaneTest, ReplyEditingQuotesAndTicksTheSender)
{
    frmServer* w = open();
    PasswordUsed = QStringLiteral("0");
    UserEntries.append({QStringLiteral("ALPHA"), QStringLiteral("a"), QStringLiteral("127.0.0.2"),
                        QStringLiteral("1002"), QString()});
    UserEntries.append({QStringLiteral("Beta-PC"), QStringLiteral("b"), QStringLiteral("127.0.0.3"),
                        QStringLiteral("1003"), QString()});
    UserEntries.append({QStringLiteral("GAMMA"), QStringLiteral("c"), QStringLiteral("127.0.0.4"),
                        QStringLiteral("1004"), QString()});
    FillUserList(&w->Messages());
    // Entry 0, the user's own, is not listed, so row 0 is ALPHA, row 1 Beta-PC and row 2 GAMMA.
    ASSERT_EQ(UserListRowCount(w), 3);
    // A tick and a selection on the wrong user, so that the command has to clear them as well as
    // mark the sender.
    UserListRow(w, 0)->setCheckState(0, Qt::Checked);
    UserListRow(w, 0)->setSelected(true);
    // Differs from the entry "Beta-PC" in case and in the blanks around it, and must still match
    // it.
    LastSender = QStringLiteral(" beta-pc ");
    arrive(w, QStringLiteral("Hi\r\nthere\r\n"));
    w->SetSendText(QStringLiteral("old draft"));
    // Starts from tab 2, so the change to tab 1, the send page, can be seen.
    Control<TabStrip>(w, "tabStrip")->Select(2);
    MessageWaiting = true;
    BlinkOn = true;
    w->setWindowTitle(QStringLiteral("00.ﾒｯｾｰｼﾞを受信しています"));

    struct Case {
        const char* quote;
        QString sendText;
    };
    // The draft is replaced and not added to, and the second round replaces the first. With
    // quoting on, each line gets "> ", but nothing follows the final CR LF.
    const Case cases[] = {
        {"0", QStringLiteral("Hi\r\nthere\r\n")},
        {"1", QStringLiteral("> Hi\r\n> there\r\n")},
    };
    for (const Case& c : cases) {
        Quote = QLatin1String(c.quote);
        Control<QAction>(w, "mnuFileRecvEdit")->trigger();
        EXPECT_EQ(w->SendText(), c.sendText) << c.quote;
    }
    EXPECT_EQ(ReceivedText(w), QStringLiteral("Hi\r\nthere\r\n")) << "the pane stays";
    EXPECT_EQ(Control<TabStrip>(w, "tabStrip")->SelectedIndex(), 1);
    EXPECT_FALSE(Control<QFrame>(w, "fraFrame0")->isHidden());
    EXPECT_TRUE(Control<QFrame>(w, "fraFrame2")->isHidden());
    // Only row 1, the sender, may end up ticked and selected.
    for (int i = 0; i < 3; ++i) {
        const bool sender = i == 1;
        EXPECT_EQ(UserListRow(w, i)->checkState(0),
                  sender ? Qt::Checked : Qt::Unchecked)
            << i;
        EXPECT_EQ(UserListRow(w, i)->isSelected(), sender) << i;
    }
    EXPECT_EQ(w->windowTitle(), QStringLiteral("たるべすく"));
    EXPECT_FALSE(MessageWaiting);
    EXPECT_FALSE(BlinkOn);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(ReceivedPaneTest, ReplyEditingBeforeAnyMessage)
{
    frmServer* w = open();
    UserEntries.append({QStringLiteral("ALPHA"), QStringLiteral("a"), QStringLiteral("127.0.0.2"),
                        QStringLiteral("1002"), QString()});
    FillUserList(&w->Messages());
    UserListRow(w, 0)->setCheckState(0, Qt::Checked);
    w->SetSendText(QStringLiteral("old"));
    Quote = QStringLiteral("1");
    Control<QAction>(w, "mnuFileRecvEdit")->trigger();
    // An empty text still gets one prefix here, unlike IndentLines, which leaves an empty text
    // empty.
    EXPECT_EQ(w->SendText(), QStringLiteral("> ")) << "only the quote prefix";
    // With no sender in the list to tick, the earlier tick is still taken away.
    EXPECT_EQ(UserListRow(w, 0)->checkState(0), Qt::Unchecked);
    Quote = QStringLiteral("0");
    Control<QAction>(w, "mnuFileRecvEdit")->trigger();
    EXPECT_EQ(w->SendText(), QString());
}

TEST_F(ReceivedPaneTest, ReplyEditingNeedsTheOwnDropFolder)
{
    frmServer* w = open();
    // Two blanks count as no folder. It is changed after open, so the command reads the entry at
    // the time it runs.
    UserEntries[0].AddFolderName = QStringLiteral("  ");
    SetReceivedText(w, QStringLiteral("Hi"));
    w->SetSendText(QStringLiteral("draft"));
    Control<QAction>(w, "mnuFileRecvEdit")->trigger();
    EXPECT_EQ(texts(boxes), QStringList{QStringLiteral("添付ﾌｧｲﾙ受信用ﾌｫﾙﾀﾞが指定されていません")});
    EXPECT_EQ(boxes.boxes().last().style, MsgBox::vbOKOnly + MsgBox::vbExclamation);
    // The refusal comes before the send text is touched.
    EXPECT_EQ(w->SendText(), QStringLiteral("draft"));

    Control<QAction>(w, "mnuFileAllRecv")->trigger();
    EXPECT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("添付ﾌｧｲﾙ受信用ﾌｫﾙﾀﾞが指定されていません"));
}

// ---------------------------------------------------------------- clear

TEST_F(ReceivedPaneTest, ClearAsksNothingAndEndsTheArrivalNotice)
{
    frmServer* w = open();
    PasswordUsed = QStringLiteral("0");
    arrive(w, QStringLiteral("message"));
    // The blink timer runs as it would after a message came in, so the test can see that the clear
    // stops it.
    Control<Timer>(w, "timBlink")->setInterval(500);
    Control<Timer>(w, "timBlink")->setEnabled(true);
    MessageWaiting = true;
    BlinkOn = true;
    w->setWindowTitle(QStringLiteral("00.ﾒｯｾｰｼﾞを受信しています"));
    w->SetSendText(QStringLiteral("draft"));
    Control<QPushButton>(w, "cmdRecvClear")->click();
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "no question";
    EXPECT_EQ(ReceivedText(w), QString());
    EXPECT_TRUE(Control<QPlainTextEdit>(w, "txtOutPut")->toPlainText().isEmpty());
    EXPECT_FALSE(Control<Timer>(w, "timBlink")->isTicking());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("たるべすく"));
    EXPECT_FALSE(MessageWaiting);
    EXPECT_FALSE(BlinkOn);
    // The tray must go back to its normal icon, as the clear may come while the other one is
    // showing.
    EXPECT_EQ(TrayIconData.key, QStringLiteral("NormalIcon"));
    EXPECT_EQ(w->SendText(), QStringLiteral("draft")) << "the send pane is not touched";

    w->setWindowTitle(QStringLiteral("x"));
    Control<QPushButton>(w, "cmdRecvClear")->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("たるべすく")) << "even with no message waiting";
}

TEST_F(ReceivedPaneTest, ClearBothPanesRunsTheSendClearFirst)
{
    frmServer* w = open();
    QStringList order;
    // Stands in for the button's clearing and notes when it ran. The menu command has to click the
    // button for this to be called.
    QObject::connect(Control<QPushButton>(w, "cmdSendClear"), &QPushButton::clicked, w, [&order, w] {
        order << QStringLiteral("send clear");
        w->SetSendText(QString());
    });
    boxes.setOnShow([&order](const FakeMsgBox::Box& b) { order << b.text; });
    w->SetSendText(QStringLiteral("draft"));
    arrive(w, QStringLiteral("hidden"));
    Control<QAction>(w, "mnuFileClear")->trigger();
    // The send side is cleared although the receive side is then refused: the lock covers only the
    // received text.
    EXPECT_EQ(order, (QStringList{QStringLiteral("send clear"),
                                  QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますのでｸﾘｱできません")}));
    EXPECT_EQ(w->SendText(), QString());
    EXPECT_EQ(ReceivedText(w), QStringLiteral("hidden"));

    prompt.queueTries({Secret});
    Control<QPushButton>(w, "cmdRecv")->click();
    // The notes of the first round are dropped, so the list below holds just what the second
    // command did.
    order.clear();
    Control<QAction>(w, "mnuFileClear")->trigger();
    EXPECT_EQ(order, QStringList{QStringLiteral("send clear")});
    EXPECT_EQ(ReceivedText(w), QString());
}

TEST_F(ReceivedPaneTest, SendMenuRunsTheSendButton)
{
    frmServer* w = open();
    int sends = 0;
    // Counts clicks of the button itself, so the menu item must go through it, and once only.
    QObject::connect(Control<QPushButton>(w, "cmdSend"), &QPushButton::clicked, w, [&sends] { ++sends; });
    Control<QAction>(w, "mnuFileSend")->trigger();
    EXPECT_EQ(sends, 1);
}

TEST_F(ReceivedPaneTest, ReceivedFilesCommandWhileUnlocked)
{
    frmServer* w = open();
    // Put in directly and not with arrive, so the pane stays unlocked although PasswordUsed is
    // "1". With the drop folder also set, no refusal applies.
    SetReceivedText(w, QStringLiteral("x"));
    Control<QAction>(w, "mnuFileAllRecv")->trigger();
    EXPECT_TRUE(boxes.boxes().isEmpty());
}
