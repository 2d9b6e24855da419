#include "mainwindow/ReceivedPane.h"

#include "archive/PackFileView.h"
#include "core/FormDesign.h"
#include "core/PaneText.h"
#include "core/QuoteText.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/TabStrip.h"
#include "mainwindow/TrayIcon.h"
#include "mainwindow/frmPassword.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/PageHost.h"
#include "mainwindow/SendPage.h"
#include "messaging/SendCommand.h"
#include "messaging/UserDirectory.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/Timer.h"
#include "platform/Twips.h"
#include "platform/Yield.h"

#include <QAction>
#include <QFrame>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include <cmath>

namespace TalveskB {

namespace {

// The refusal to print while the pane is locked (the other refusals are in the header).
const QString LockedPrintText = QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますので印刷できません");
const QString NoReceivedText = QStringLiteral("受信ﾒｯｾｰｼﾞはありません");
const QString NothingToPrintText = QStringLiteral("印刷する受信ﾒｯｾｰｼﾞはありません");
const QString PrintQuestionText = QStringLiteral("受信ﾒｯｾｰｼﾞを印刷します よろしいですか");
const QString NoPrinterText = QStringLiteral("既定のﾌﾟﾘﾝﾀが設定されていないので印刷できません");

// The left and top print margins.
constexpr int PrintMarginTwips = 567;

void critical(const QString& text) { MsgBox::show(text, MsgBox::vbOKOnly + MsgBox::vbCritical); }
void warning(const QString& text) { MsgBox::show(text, MsgBox::vbOKOnly + MsgBox::vbExclamation); }

bool locked(PageHost* form) { return form && form->Received().TextHidden(); }

QString ownDropFolder() { return UserEntries.isEmpty() ? QString() : UserEntries[0].AddFolderName; }

// A size text as a number, blanks around it allowed.
std::optional<double> numberText(const QString& text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(Trim(text), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The font size the send box and the log view take: any positive number.
std::optional<double> pointSize(const QString& text)
{
    const std::optional<double> v = numberText(text);
    if (!v || *v <= 0)
        return std::nullopt;
    return v;
}

// A face name the system can show, itself or through a substitution.
bool fontFamilyAvailable(const QString& name)
{
    if (IsBlank(name))
        return false;
    if (QFontDatabase::hasFamily(name))
        return true;
    for (const QString& s : QFont::substitutes(name))
        if (QFontDatabase::hasFamily(s))
            return true;
    return false;
}

// The stored font over `base`: size, name and style; a part that cannot be taken keeps base's.
QFont storedFont(const QFont& base)
{
    QFont f = base;
    if (const std::optional<double> size = pointSize(FontSize))
        f.setPointSizeF(*size);
    if (fontFamilyAvailable(FontName))
        f.setFamily(FontName);
    return WithFontStyle(f, FontStyle);
}

// The pane's program text beside its widget. The widget's document holds the characters; a change that
// other code makes there (setPlainText, clear) makes the widget's text the pane's text from then on.
class PaneStore : public QObject {
public:
    static PaneStore* of(QPlainTextEdit* edit)
    {
        if (!edit)
            return nullptr;
        auto* found = dynamic_cast<PaneStore*>(
            edit->findChild<QObject*>(QStringLiteral("PaneStore"), Qt::FindDirectChildrenOnly));
        return found ? found : new PaneStore(edit);
    }

    QString text()
    {
        follow();
        return m_text.FromRaw(m_edit->document()->toRawText());
    }

    void set(const QString& text)
    {
        const QString shown = m_text.Set(text);
        const Editing editing(this);
        m_edit->setPlainText(shown);
    }

    // Adds CR LF and the text at the end (the text alone on a blank pane, which it replaces).
    void append(const QString& text)
    {
        follow();
        if (m_text.Blank()) {
            set(text);
            return;
        }
        const QString added = m_text.Append(text);
        const Editing editing(this);
        QTextDocument* document = m_edit->document();
        const bool undo = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(false);
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        end.insertText(added);
        document->setUndoRedoEnabled(undo);
    }

private:
    explicit PaneStore(QPlainTextEdit* edit) : QObject(edit), m_edit(edit)
    {
        setObjectName(QStringLiteral("PaneStore"));
        follow();
    }

    struct Editing {
        explicit Editing(PaneStore* s) : store(s) { store->m_editing = true; }
        ~Editing()
        {
            store->m_editing = false;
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
            if (!m_editing)
                m_foreign = true;
        });
    }

    void follow()
    {
        if (m_document != m_edit->document())
            m_foreign = true;
        if (!m_foreign)
            return;
        m_text.Adopt(m_edit->document()->toRawText());
        m_foreign = false;
        watch();
    }

    QPlainTextEdit* m_edit;
    PaneText m_text;
    QPointer<QTextDocument> m_document;
    QMetaObject::Connection m_changed;
    bool m_editing = false;
    bool m_foreign = true;
};

std::unique_ptr<QPrinter> systemDefaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

} // namespace

ReceivedPaneHooks& receivedPaneHooks()
{
    static ReceivedPaneHooks h;
    return h;
}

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

bool AskPassword(QWidget* parent)
{
    DialogOk = true;
    QPointer<frmPassword> prompt = new frmPassword(parent);
    prompt->setWindowModality(Qt::ApplicationModal);
    const int result = prompt->exec();
    // The owner may have gone while the prompt was open, and the prompt with it: that counts as Cancel.
    if (!prompt || result != QDialog::Accepted)
        DialogOk = false;
    delete prompt.data();
    return DialogOk;
}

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

// ---------------------------------------------------------------- printing

int MarginBlankCount(int blankWidthTwips)
{
    return blankWidthTwips > 0 ? PrintMarginTwips / blankWidthTwips : 0;
}

QString IndentLines(const QString& text, int blanks)
{
    if (blanks <= 0)
        return text;
    const QString pad(blanks, u' ');
    const QString eol = QStringLiteral("\r\n");
    QString out;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype end = text.indexOf(eol, pos);
        if (end < 0) {
            if (pos < text.size())
                out += pad + text.mid(pos);
            break;
        }
        out += pad + text.mid(pos, end + eol.size() - pos);
        pos = end + eol.size();
    }
    return out;
}

void PrintReceivedText(const QString& received, const QFont& indentFont, QPrinter& printer)
{
    const QFont font = StoredPrinterFont(QFont());
    const double blankTwips = QFontMetricsF(indentFont).horizontalAdvance(u' ') * Twips::perPixelX();
    const int blanks = MarginBlankCount(int(std::nearbyint(blankTwips)));
    const QString text = IndentLines(received, blanks);

    {
        QPainter painter;
        if (painter.begin(&printer)) {
            painter.setFont(font);
            const QFontMetricsF metrics(font, &printer);
            const double lineHeight = metrics.lineSpacing();
            const double pageHeight = printer.height();
            QStringList lines = ToWidgetText(text).split(u'\n');
            // The line end after the text moves the print position only; it starts no page.
            while (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            double y = PrintMarginTwips * printer.resolution() / 1440.0;
            for (const QString& line : lines) {
                if (y > 0 && y + lineHeight > pageHeight) {
                    printer.newPage();
                    y = 0;
                }
                painter.drawText(QPointF(0, y + metrics.ascent()), line);
                y += lineHeight;
            }
            Yield();
            painter.end();
        }
    }
    Yield();
}

void PrintReceivedCommand(QWidget* owner, const std::function<bool()>& locked,
                          const std::function<QString()>& text, const QFont& indentFont)
{
    if (locked()) {
        critical(LockedPrintText);
        return;
    }
    if (IsBlank(text())) {
        warning(NothingToPrintText);
        return;
    }
    QPointer<QWidget> self(owner);
    if (MsgBox::show(PrintQuestionText, MsgBox::vbOKCancel + MsgBox::vbQuestion) != MsgBox::vbOK)
        return;
    if (!self)
        return;
    // A message that arrived while the question was open may have locked the text.
    if (locked()) {
        critical(LockedPrintText);
        return;
    }
    // Without a default printer the user is told, not left waiting for a page.
    if (const std::unique_ptr<QPrinter> printer = DefaultPrinter())
        PrintReceivedText(text(), indentFont, *printer);
    else
        warning(NoPrinterText);
}

std::unique_ptr<QPrinter> DefaultPrinter()
{
    return receivedPaneHooks().printer ? receivedPaneHooks().printer() : systemDefaultPrinter();
}

void CopyReceivedText(const QString& text)
{
    if (IsBlank(text))
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The desktop's text has LF line ends.
    clipboard->setText(ToWidgetText(text));
}

// ---------------------------------------------------------------- fonts

std::optional<int> WholeFontSize(const QString& text)
{
    const std::optional<double> v = numberText(text);
    if (!v)
        return std::nullopt;
    // Rounding to nearest, a half to the even neighbour.
    const double whole = std::nearbyint(*v);
    if (whole < -32768 || whole > 32767)
        return std::nullopt;
    return int(whole);
}

QFont WithFontStyle(QFont font, const QString& code)
{
    font.setBold(code == QLatin1String("1"));
    font.setItalic(code == QLatin1String("2"));
    font.setUnderline(code == QLatin1String("3"));
    font.setStrikeOut(code == QLatin1String("4"));
    return font;
}

QString FontStyleCode(bool bold, bool italic, bool underline, bool strikethrough)
{
    QString code = QStringLiteral("0");
    if (bold)
        code = QStringLiteral("1");
    if (italic)
        code = QStringLiteral("2");
    if (underline)
        code = QStringLiteral("3");
    if (strikethrough)
        code = QStringLiteral("4");
    return code;
}

QFont StoredPrinterFont(const QFont& base)
{
    QFont f = base;
    if (const std::optional<int> size = WholeFontSize(FontSize); size && *size > 0)
        f.setPointSize(*size);
    if (fontFamilyAvailable(FontName))
        f.setFamily(FontName);
    return WithFontStyle(f, FontStyle);
}

void ApplyFont(QWidget* form, bool showDialog)
{
    if (!form)
        return;
    auto* send = form->findChild<QPlainTextEdit*>(QStringLiteral("txtSendData"));
    auto* log = form->findChild<QTextEdit*>(QStringLiteral("rtxLog"));

    if (showDialog) {
        QFont initial = send ? send->font() : QFont();
        if (!FontName.isEmpty())
            initial.setFamily(FontName);
        const std::optional<int> whole = WholeFontSize(FontSize);
        if (whole && *whole > 0)
            initial.setPointSize(*whole);
        initial = WithFontStyle(initial, FontStyle);
        Dialogs::FontRequest request;
        request.owner = form;
        request.font = initial;
        request.flags = Dialogs::ScreenFonts;
        QPointer<QWidget> self(form);
        const Dialogs::FontAnswer answer = Dialogs::current().pickFont(request);
        // Cancel and a failed dialog hand back what the dialog was opened with.
        const QFont chosen = answer.accepted ? answer.font : initial;
        if (chosen.pointSizeF() > 0)
            FontSize = QString::number(chosen.pointSizeF());
        if (answer.accepted)
            FontName = chosen.family();
        FontStyle = FontStyleCode(chosen.bold(), chosen.italic(), chosen.underline(), chosen.strikeOut());
        if (!self)
            return;
    }

    if (send)
        send->setFont(storedFont(send->font()));
    if (log) {
        // The text there now gets the font; text the view loads later takes the view's font.
        log->setFont(storedFont(log->font()));
        QTextCursor all(log->document());
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setFontWeight(FontStyle == QLatin1String("1") ? QFont::Bold : QFont::Normal);
        format.setFontItalic(FontStyle == QLatin1String("2"));
        format.setFontUnderline(FontStyle == QLatin1String("3"));
        format.setFontStrikeOut(FontStyle == QLatin1String("4"));
        if (const std::optional<double> size = pointSize(FontSize))
            format.setFontPointSize(*size);
        if (fontFamilyAvailable(FontName))
            format.setFontFamilies(QStringList{FontName});
        all.mergeCharFormat(format);
        log->moveCursor(QTextCursor::Start);
    }
}

} // namespace TalveskB
