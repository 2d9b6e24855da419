/*
 * Prints and copies a received text, runs the password prompt and applies the stored font.
 * PrintReceivedCommand tests the lock and the text, asks the user, gets a printer from
 * DefaultPrinter and hands the text to PrintReceivedText, which indents it and draws it page by
 * page. The fonts rest on the shared settings FontName, FontSize and FontStyle: ApplyFont writes
 * them from the font dialog and puts them on the send box and the log, and StoredPrinterFont reads
 * them for paper. The prompt, the print question and the font dialog let other events run, so
 * windows are held in a QPointer and tested again afterwards.
 */
#include "mainwindow/ReceivedText.h"

#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/frmPassword.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "platform/Yield.h"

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
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

namespace TalveskB {

namespace {

const QString LockedPrintText = QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますので印刷できません");
const QString NothingToPrintText = QStringLiteral("印刷する受信ﾒｯｾｰｼﾞはありません");
const QString PrintQuestionText = QStringLiteral("受信ﾒｯｾｰｼﾞを印刷します よろしいですか");
const QString NoPrinterText = QStringLiteral("既定のﾌﾟﾘﾝﾀが設定されていないので印刷できません");

// The left and top print margins.
constexpr int PrintMarginTwips = 567;

void critical(const QString& text) { MsgBox::show(text, MsgBox::vbOKOnly + MsgBox::vbCritical); }
void warning(const QString& text) { MsgBox::show(text, MsgBox::vbOKOnly + MsgBox::vbExclamation); }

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
    // Fractions such as 10.5 are kept; zero and negative sizes give nothing, because setPointSizeF
    // needs a size above 0.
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
    // A name that is not installed still counts when one of the replacements Qt holds for it is
    // installed.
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

std::unique_ptr<QPrinter> systemDefaultPrinter()
{
    // A null info means the system names no default printer; the nullptr travels through
    // DefaultPrinter to PrintReceivedCommand, which then warns.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

} // namespace

ReceivedPaneHooks& receivedPaneHooks()
{
    // Built on the first call and shared from then on, so a hook set through the reference holds
    // for later prints.
    static ReceivedPaneHooks h;
    return h;
}

// ---------------------------------------------------------------- the password

bool AskPassword(QWidget* parent)
{
    // The flag starts on and is turned off below for a vanished prompt or any result but Accepted;
    // the shared DialogOk and the return value therefore agree.
    DialogOk = true;
    QPointer<frmPassword> prompt = new frmPassword(parent);
    prompt->setWindowModality(Qt::ApplicationModal);
    const int result = prompt->exec();
    // The owner may have gone while the prompt was open, and the prompt with it: that counts as Cancel.
    if (!prompt || result != QDialog::Accepted)
        DialogOk = false;
    // When the parent has already deleted the prompt, the QPointer is null and this delete does
    // nothing, so the prompt is not freed twice.
    delete prompt.data();
    return DialogOk;
}

// ---------------------------------------------------------------- printing

int MarginBlankCount(int blankWidthTwips)
{
    // The division drops the remainder: blanks 90 twips wide give 567 / 90 = 6, and a blank wider
    // than 567 gives 0. The test keeps a width of 0 from dividing by zero.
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
        // Each round copies one line with its CR LF. With two blanks, "a\r\n\r\nb" becomes "
        // a\r\n  \r\n  b": an empty line inside the text is padded too, but nothing is added after
        // a final CR LF.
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
    // The blank is measured in screen pixels with indentFont, not with the printer font, and then
    // turned into twips; the text is drawn at x = 0, so these blanks are the whole left margin.
    const double blankTwips = QFontMetricsF(indentFont).horizontalAdvance(u' ') * Twips::perPixelX();
    const int blanks = MarginBlankCount(int(std::nearbyint(blankTwips)));
    const QString text = IndentLines(received, blanks);

    {
        QPainter painter;
        if (painter.begin(&printer)) {
            painter.setFont(font);
            // Measured for the printer, so line height and ascent are in the same device dots as
            // the page height.
            const QFontMetricsF metrics(font, &printer);
            const double lineHeight = metrics.lineSpacing();
            const double pageHeight = printer.height();
            QStringList lines = ToWidgetText(text).split(u'\n');
            // The line end after the text moves the print position only; it starts no page.
            while (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            // Twips are 1440 to the inch, so at 600 dots per inch the first line starts at 567 *
            // 600 / 1440 = 236.25 dots. Pages after the first start at 0.
            double y = PrintMarginTwips * printer.resolution() / 1440.0;
            for (const QString& line : lines) {
                if (y > 0 && y + lineHeight > pageHeight) {
                    printer.newPage();
                    y = 0;
                }
                // drawText takes the baseline, while y is the top of the line; without the ascent
                // the first line of a later page would be cut off.
                painter.drawText(QPointF(0, y + metrics.ascent()), line);
                y += lineHeight;
            }
            Yield();
            painter.end();
        }
    }
    // The inner block has ended the painter by now, so the document is closed before other events
    // run. This line is also reached when the printer could not be opened.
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
    // The owner can be deleted while the question is open. The test after it comes before locked()
    // and text() are called again, so neither callback runs for a window that is gone; a null
    // owner ends there too.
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
    // The caller owns the printer; a hook that returns nullptr is taken as "no printer" and does
    // not fall back to the system's.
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
    // Tested after rounding, so 32767.4 passes as 32767 while 32767.5 rounds to 32768 and gives
    // nothing; this also keeps the conversion to int in range.
    if (whole < -32768 || whole > 32767)
        return std::nullopt;
    return int(whole);
}

QFont WithFontStyle(QFont font, const QString& code)
{
    // All four are set, on or off, so a style already on in the font passed in does not survive
    // beside the stored one.
    font.setBold(code == QLatin1String("1"));
    font.setItalic(code == QLatin1String("2"));
    font.setUnderline(code == QLatin1String("3"));
    font.setStrikeOut(code == QLatin1String("4"));
    return font;
}

QString FontStyleCode(bool bold, bool italic, bool underline, bool strikethrough)
{
    // Only one style fits in the code: bold with underline gives "3", and the bold is lost when
    // WithFontStyle reads it back.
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
    // Sizes are whole here, unlike on screen: "10.5" prints at 10 and "11.5" at 12. "0.4" rounds
    // to 0 and leaves the size of base.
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
    // Both widgets are found by object name, so these names must match those set where the widgets
    // are made. Either may be absent and is then skipped.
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
        // A font sized in pixels reports a point size of -1; the stored size then stays as it was.
        if (chosen.pointSizeF() > 0)
            FontSize = QString::number(chosen.pointSizeF());
        if (answer.accepted)
            FontName = chosen.family();
        FontStyle = FontStyleCode(chosen.bold(), chosen.italic(), chosen.underline(), chosen.strikeOut());
        // The settings are stored before this test, so the choice is kept even if the window
        // closed meanwhile; send and log would then point to deleted widgets.
        if (!self)
            return;
    }

    if (send)
        send->setFont(storedFont(send->font()));
    if (log) {
        // The text there now gets the font; text the view loads later takes the view's font.
        log->setFont(storedFont(log->font()));
        // Merging changes only the properties set in the format, so others, such as text colours,
        // stay. The separate cursor leaves the view's own cursor alone until moveCursor sends it
        // to the start.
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
