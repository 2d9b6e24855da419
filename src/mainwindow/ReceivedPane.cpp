#include "mainwindow/ReceivedPane.h"

#include "archive/PackFileView.h"
#include "core/FormDesign.h"
#include "core/PaneText.h"
#include "core/QuoteText.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/PageHost.h"
#include "mainwindow/SendPage.h"
#include "mainwindow/TabStrip.h"
#include "mainwindow/TrayIcon.h"
#include "messaging/SendCommand.h"
#include "messaging/TrafficLog.h"
#include "messaging/UserDirectory.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/Timer.h"
#include "platform/Yield.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include <utility>

namespace TalveskB {

namespace {

// The refusal to print while the pane is locked (the other refusals are in the header).
const QString NoReceivedText = QStringLiteral("受信ﾒｯｾｰｼﾞはありません");
void critical(const QString& text) { MsgBox::show(text, MsgBox::vbOKOnly + MsgBox::vbCritical); }
void warning(const QString& text) { MsgBox::show(text, MsgBox::vbOKOnly + MsgBox::vbExclamation); }

bool locked(PageHost* form) { return form && form->Received().TextHidden(); }

// Entry 0 of the user table supplies the folder; an empty table gives an empty name, which callers
// treat as not set.
QString ownDropFolder() { return UserEntries.isEmpty() ? QString() : UserEntries[0].AddFolderName; }

// The pane's program text beside its widget. The widget's document holds the characters; a change that
// other code makes there (setPlainText, clear) makes the widget's text the pane's text from then on.
// Appended lines are the pane's text at once and go into the document before anything reads them: the
// pane's own readers, the widget's next event (a paint, a key, the mouse) or the window's next paint; and
// once they add up to WriteWaitingChars, when the program next waits for events, so that no write takes
// long however many messages come between two paints.
class PaneStore : public QObject {
public:
    static PaneStore* of(QPlainTextEdit* edit)
    {
        if (!edit)
            return nullptr;
        // The pane asked for last, without a search among its children (every message asks).
        static QPointer<PaneStore> last;
        if (last && last->m_edit == edit)
            return last.data();
        auto* found = dynamic_cast<PaneStore*>(
            edit->findChild<QObject*>(QStringLiteral("PaneStore"), Qt::FindDirectChildrenOnly));
        last = found ? found : new PaneStore(edit);
        return last.data();
    }

    QString text()
    {
        follow();
        write();
        return m_text.FromRaw(m_edit->document()->toRawText());
    }

    void set(const QString& text)
    {
        const QString shown = m_text.Set(text);
        const Editing editing(this);
        m_layoutPending = false;
        m_unwritten.clear();
        m_replace = false;
        m_edit->setPlainText(shown);
    }

    // Adds CR LF and the text at the end (the text alone on a blank pane, which it replaces). The pane's
    // text holds it at once; the document takes it when next read (write), and its layout, the scroll
    // bars and the repaint follow when the window is next painted (layoutNow).
    void append(const QString& text)
    {
        follow();
        if (m_text.Blank()) {
            m_unwritten = m_text.Set(text);
            m_replace = true;
        } else {
            m_unwritten += m_text.Append(text);
        }
        // An assistive tool reads the document without an event first.
        if (QAccessible::isActive())
            write();
        layoutLater();
    }

    // What the layout would have told the pane of the lines added since: the document's new size (the
    // scroll bars) and the area to repaint.
    void layoutNow()
    {
        write();
        if (!m_layoutPending)
            return;
        m_layoutPending = false;
        QTextDocument* document = m_edit->document();
        if (QAbstractTextDocumentLayout* layout = document->documentLayout()) {
            emit layout->documentSizeChanged(layout->documentSize());
            emit layout->update(QRectF(0., -document->documentMargin(), 1e9, 1e9));
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Whatever the widget handles may read its text, except being shown or hidden and a request to
        // repaint later: the paint follows those.
        if ((watched == m_edit || watched == m_edit->viewport()) && !waitsForPaint(event->type()))
            write();
        // A show after the first: what the widget does on it (its scroll bars, which lay out the lines in
        // view) waits for the window's paint like the layout of added lines.
        if (watched == m_edit && event->type() == QEvent::Show && !event->spontaneous()) {
            if (!m_shownBefore) {
                m_shownBefore = true;
                return false;
            }
            layoutLater();
            return true;
        }
        // Before the window paints (its update request) and, should it paint otherwise, before the pane
        // does.
        if (m_layoutPending && ((event->type() == QEvent::UpdateRequest && watched == m_window.data()) ||
                                (event->type() == QEvent::Paint && watched == m_edit->viewport())))
            layoutNow();
        return false;
    }

private:
    static bool waitsForPaint(QEvent::Type type)
    {
        return type == QEvent::Show || type == QEvent::Hide || type == QEvent::ShowToParent ||
               type == QEvent::HideToParent || type == QEvent::UpdateLater;
    }

    explicit PaneStore(QPlainTextEdit* edit) : QObject(edit), m_edit(edit)
    {
        setObjectName(QStringLiteral("PaneStore"));
        follow();
        edit->viewport()->installEventFilter(this);
        edit->installEventFilter(this);
        m_shownBefore = edit->isVisible();
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (m_unwritten.size() >= WriteWaitingChars)
                    write();
            });
    }

    // The lines not yet written into the document: at its end, or as its whole text when the pane was
    // blank.
    void write()
    {
        if (m_unwritten.isEmpty() && !m_replace)
            return;
        const QString added = std::exchange(m_unwritten, QString());
        const Editing editing(this);
        if (std::exchange(m_replace, false)) {
            m_edit->setPlainText(added);
            return;
        }
        QTextDocument* document = m_edit->document();
        const bool undo = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(false);
        {
            // In one edit block the cursor leaves its place on the line unmeasured (no layout).
            const QSignalBlocker quiet(document->documentLayout());
            QTextCursor end(document);
            end.beginEditBlock();
            end.movePosition(QTextCursor::End);
            end.insertText(added);
            end.endEditBlock();
        }
        document->setUndoRedoEnabled(undo);
    }

    void layoutLater()
    {
        // Asked for since the last paint: the viewport is still to be repainted.
        const bool asked = m_layoutPending;
        m_layoutPending = true;
        QWidget* window = m_edit->window();
        if (window != m_window.data()) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = window;
            window->installEventFilter(this);
        } else if (asked) {
            return;
        }
        m_edit->viewport()->update();
    }

    // Marks changes as the pane's own for as long as it lives. The flag is a plain bool, so these
    // objects must not be nested.
    struct Editing {
        explicit Editing(PaneStore* s) : store(s) { store->m_editing = true; }
        ~Editing()
        {
            store->m_editing = false;
            // Follows along if the widget has a different document by now; otherwise it does
            // nothing.
            store->watch();
        }
        PaneStore* store;
    };

    // Watches the widget's document for changes made by others.
    void watch()
    {
        QTextDocument* document = m_edit->document();
        if (document == m_document)
            return;
        disconnect(m_changed);
        m_document = document;
        m_changed = connect(document, &QTextDocument::contentsChange, this, [this] {
            if (m_editing)
                return;
            // The widget's text is the pane's from now on, lines not yet written included.
            m_foreign = true;
            m_unwritten.clear();
            m_replace = false;
        });
    }

    void follow()
    {
        if (m_document != m_edit->document()) {
            m_foreign = true;
            m_unwritten.clear();
            m_replace = false;
        }
        if (!m_foreign)
            return;
        layoutNow();
        m_text.Adopt(m_edit->document()->toRawText());
        m_foreign = false;
        watch();
    }

    static constexpr qsizetype WriteWaitingChars = 8192;

    QPlainTextEdit* m_edit;
    PaneText m_text;
    QString m_unwritten; // appended in the widget's form, not yet in the document
    bool m_replace = false; // m_unwritten replaces the document's text (it was blank)
    QPointer<QTextDocument> m_document;
    QMetaObject::Connection m_changed;
    QPointer<QWidget> m_window; // watched for its update requests
    bool m_editing = false;
    bool m_foreign = true;
    bool m_layoutPending = false;
    bool m_shownBefore = false; // its first show goes through: the widget's own first-show work
};

// Once the program first waits for events: the pane's fonts loaded and a message's lines shaped, unseen,
// so that the first message does not wait for that. Most of what it holds afterwards (about 2 MB) is the
// pane font's file mapped by FreeType: the auto-hinter reads the glyphs of the face's metrics at its first
// glyph, and every read maps the 64 KB around it. Any first line in that font costs the same, whatever
// its text.
void WarmUpPane(QPlainTextEdit* pane)
{
    // Its time line as the display text writes it, so that the zone and the time's format are known by
    // then too.
    const QString sample = QStringLiteral("送信者　：taro(TARO)\n受信時刻：") +
                           LongTimeText(Clock::timeOfDay()) +
                           QStringLiteral("\n受信者　：hanako(HANAKO),\n添付　　： \n\n"
                                          "お疲れさまです。ABC xyz 0123456789\n__");
    // A document of the pane's own kind and font, laid out as the pane lays its lines out.
    QTextDocument document;
    document.setDefaultFont(pane->document()->defaultFont());
    document.setDefaultTextOption(pane->document()->defaultTextOption());
    auto* layout = new QPlainTextDocumentLayout(&document);
    document.setDocumentLayout(layout);
    document.setPlainText(sample);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        layout->blockBoundingRect(block);
}

} // namespace

// ---------------------------------------------------------------- the pane's text

QString PaneTextOf(QPlainTextEdit* pane)
{
    PaneStore* store = PaneStore::of(pane);
    return store ? store->text() : QString();
}

void SetPaneTextOf(QPlainTextEdit* pane, const QString& text)
{
    if (PaneStore* store = PaneStore::of(pane))
        store->set(text);
}

void AppendPaneTextOf(QPlainTextEdit* pane, const QString& text)
{
    if (PaneStore* store = PaneStore::of(pane))
        store->append(text);
}

QString ReceivedText(PageHost* form) { return form ? form->Received().Text() : QString(); }

void SetReceivedText(PageHost* form, const QString& text)
{
    if (form)
        form->SetReceived(text);
}

void AppendReceivedText(PageHost* form, const QString& text)
{
    if (form)
        form->AppendReceived(text);
}

// ---------------------------------------------------------------- the lock

void LockReceivedPane()
{
    if (PageHost* f = MainPageHost())
        f->Received().ShowText(false);
}

void ShowReceivedPane()
{
    if (PageHost* f = MainPageHost())
        f->Received().ShowText(true);
}

bool ReceivedPaneLocked() { return locked(MainPageHost()); }

void UnlockReceivedPane()
{
    if (AskPassword(MainPageHost() ? MainPageHost()->Window() : nullptr))
        ShowReceivedPane();
}

// ---------------------------------------------------------------- commands

void cmdRecv_Click(PageHost* form)
{
    if (IsBlank(ReceivedText(form))) {
        MsgBox::show(NoReceivedText, MsgBox::vbOKOnly + MsgBox::vbInformation);
        return;
    }
    // Offered whenever the text is hidden, so a pane locked before PasswordUsed was switched off can
    // still be opened.
    if (!locked(form))
        return;
    UnlockReceivedPane();
}

void tolBarPassword_Click(PageHost* form)
{
    if (locked(form))
        UnlockReceivedPane();
}

void cmdRecvClear_Click(PageHost* form)
{
    if (!form)
        return;
    if (locked(form)) {
        critical(LockedClearText);
        return;
    }
    form->Tray().StopBlinkTimer();
    SetReceivedText(form, QString());
    ClearArrivalNotice(true);
}

void mnuFileAllRecv_Click(PageHost* form)
{
    if (locked(form)) {
        critical(LockedFilesText);
        return;
    }
    if (IsBlank(ownDropFolder())) {
        warning(NoDropFolderText);
        return;
    }
    ShowReceivedFiles();
}

void mnuFileCopy_Click(PageHost* form)
{
    // The menu item and the toolbar button are disabled while the text is hidden; a call that comes
    // in nevertheless copies nothing.
    if (!form || locked(form))
        return;
    CopyReceivedText(ReceivedText(form));
}

void mnuFilePrint_Click(PageHost* form)
{
    if (!form)
        return;
    PrintReceivedCommand(
        form->Window(), [form] { return locked(form); }, [form] { return ReceivedText(form); },
        form->Window()->font());
}

void mnuFileRecvEdit_Click(PageHost* form)
{
    if (!form)
        return;
    if (locked(form)) {
        critical(LockedReplyText);
        return;
    }
    if (IsBlank(ownDropFolder())) {
        warning(NoDropFolderText);
        return;
    }
    WindowPortPtr<PageHost> self(form, form->WindowObject());
    form->SetSendText(QuoteText(ReceivedText(form)));
    form->SelectTab(1);
    if (!self)
        return;
    form->BringFrameToFront(0);
    Yield();
    if (!self)
        return;
    TickOnlyComputer(form->Users(), LastSender);
    ClearArrivalNotice(true);
}

void mnuFileClear_Click(PageHost* form)
{
    if (!form)
        return;
    WindowPortPtr<PageHost> self(form, form->WindowObject());
    // The send pane's clear is the Click handler of cmdSendClear.
    form->Send().ClickSendClear();
    if (!self)
        return;
    cmdRecvClear_Click(form);
}

void mnuFileSend_Click(PageHost* form)
{
    if (!form)
        return;
    // The send command is the Click handler of cmdSend.
    form->Send().ClickSend();
}

void mnuOptionFont_Click(PageHost* form)
{
    if (locked(form)) {
        critical(LockedFontText);
        return;
    }
    ApplyFont(form ? form->Window() : nullptr, true);
}

ReceivedPane::ReceivedPane(PageHost* host, QFrame* page) : QObject(page), m_host(host)
{
    cmdRecv = PageButton(page, "cmdRecv", QStringLiteral("受信(&R)"), 1095, 375);
    cmdRecvClear = PageButton(page, "cmdRecvClear", QStringLiteral("受信ｸﾘｱ(&C)"), 1095, 375,
                              QStringLiteral("受信ﾒｯｾｰｼﾞをｸﾘｱします"));
    txtOutPut = new QPlainTextEdit(page);
    txtOutPut->setObjectName(QStringLiteral("txtOutPut"));
    txtOutPut->setReadOnly(true);
    txtOutPut->setFont(MakeFont(FixedFontName, 9));
    txtOutPut->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtOutPut->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOutPut->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    design(cmdRecv, 120, 240, 1095, 375);
    design(txtOutPut, 120, 655, 5160, 3545);
    PaneStore::of(txtOutPut); // from before its first show, which it tells from the later ones
    RunWhenIdle(txtOutPut, {}, [pane = txtOutPut] { WarmUpPane(pane); });
}

QString ReceivedPane::Text() const { return PaneTextOf(txtOutPut); }

void ReceivedPane::SetText(const QString& text) { SetPaneTextOf(txtOutPut, text); }

void ReceivedPane::Append(const QString& text) { AppendPaneTextOf(txtOutPut, text); }

bool ReceivedPane::TextHidden() const { return txtOutPut->isHidden(); }

void ReceivedPane::ShowText(bool shown)
{
    if (shown)
        txtOutPut->show();
    m_host->EnableToolbarButton(QStringLiteral("Password"), !shown);
    m_host->EnableToolbarButton(QStringLiteral("Copy"), shown);
    if (m_copy)
        m_copy->setEnabled(shown);
    if (!shown)
        txtOutPut->hide();
}

void ReceivedPane::Connect(const ReceivedPaneMenus& c)
{
    PageHost* form = m_host;
    auto run = [form](void (*command)(PageHost*)) { return [form, command] { command(form); }; };
    m_copy = c.mnuFileCopy;
    connect(cmdRecv, &QPushButton::clicked, this, run(&cmdRecv_Click));
    connect(cmdRecvClear, &QPushButton::clicked, this, run(&cmdRecvClear_Click));
    connect(c.mnuFileSend, &QAction::triggered, this, run(&mnuFileSend_Click));
    connect(c.mnuFileRecvEdit, &QAction::triggered, this, run(&mnuFileRecvEdit_Click));
    connect(c.mnuFileAllRecv, &QAction::triggered, this, run(&mnuFileAllRecv_Click));
    connect(c.mnuFileCopy, &QAction::triggered, this, run(&mnuFileCopy_Click));
    connect(c.mnuFileClear, &QAction::triggered, this, run(&mnuFileClear_Click));
    connect(c.mnuFilePrint, &QAction::triggered, this, run(&mnuFilePrint_Click));
    connect(c.mnuOptionFont, &QAction::triggered, this, run(&mnuOptionFont_Click));
}

} // namespace TalveskB
