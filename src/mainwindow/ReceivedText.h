#pragma once
// What the main window's received pane and a received-message window share of the received text: the
// refusals while it is locked, the password prompt, copying and printing it, the stored font, and the
// two notices the received-message window gives the main window.
#include <QFont>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace TalveskB {

// ---- Refusals of the received text's commands, the main pane's and a received-message window's ----
inline const QString LockedReplyText = QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますので返信できません");
inline const QString LockedClearText = QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますのでｸﾘｱできません");
inline const QString LockedFontText =
    QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますのでﾌｫﾝﾄの変更はできません");
inline const QString LockedFilesText =
    QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますので受信一覧を参照できません");
inline const QString NoDropFolderText = QStringLiteral("添付ﾌｧｲﾙ受信用ﾌｫﾙﾀﾞが指定されていません");

// ---- The password ----
// DialogOk on, the password prompt shown modally over parent; true when the right password was given.
bool AskPassword(QWidget* parent);

// ---- Printing and copying ----
// Blanks that fill the 567-twip left margin, for a blank of the given width; 0 for a width of 0.
int MarginBlankCount(int blankWidthTwips);
// The text with `blanks` blanks before each line (lines end with CR LF; a last line without it gets the
// blanks when it is not empty).
QString IndentLines(const QString& text, int blanks);
// Prints the received text on the printer: stored font, 1 cm from the top, the left margin in blanks as
// wide as indentFont's, no wrapping; a full page goes on on the next. A printer that cannot be opened
// prints nothing. Yields after the text and after the document.
void PrintReceivedText(const QString& received, const QFont& indentFont, QPrinter& printer);
// The print command of a received text, the main pane's or a received-message window's: refused while
// locked, a warning for a blank text, the question, then the text on the default printer with the margin
// of indentFont. The lock and the text are read again after the question, which lets messages in; an
// owner gone by then prints nothing.
void PrintReceivedCommand(QWidget* owner, const std::function<bool()>& locked,
                          const std::function<QString()>& text, const QFont& indentFont);
// The default printer through the hook; nullptr when there is none.
std::unique_ptr<QPrinter> DefaultPrinter();
// A received text, with LF line ends, to the clipboard; a blank text leaves the clipboard as it is.
void CopyReceivedText(const QString& text);

// ---- Fonts ----
// A settings text as a whole number, as the font dialog and the printer take sizes: a half goes to the
// even neighbour; nothing for a text that is no number.
std::optional<int> WholeFontSize(const QString& text);
// The font with exactly the style of a FontStyle code on ("1" bold, "2" italic, "3" underline,
// "4" strikethrough) and the other three off; "0" and any other code: no style.
QFont WithFontStyle(QFont font, const QString& code);
// The one code for the styles a font dialog handed back; the last of them that is on wins.
QString FontStyleCode(bool bold, bool italic, bool underline, bool strikethrough);
// The stored font for the printer: whole-number size, name and style; a part that cannot be taken
// keeps that of `base`.
QFont StoredPrinterFont(const QFont& base);

// With showDialog, the font dialog's result is stored in FontName, FontSize and FontStyle; then the stored
// font is applied to the main window's send text and log view.
void ApplyFont(QWidget* form, bool showDialog);

// Points where the commands reach the desktop; tests replace them. The font dialog is Dialogs::current()'s.
struct ReceivedPaneHooks {
    // The default printer; nullptr when there is none. Default: the system's default printer.
    std::function<std::unique_ptr<QPrinter>()> printer;
};
ReceivedPaneHooks& receivedPaneHooks();

// ---- The main window ----
// Shows the main window's received pane again and reverses the lock's controls.
void ShowReceivedPane();
// The waiting message counts as seen: blinking stops, the idle icon and tip come back, and with
// resetCaption the main window's caption is "たるべすく" again.
void ClearArrivalNotice(bool resetCaption);

} // namespace TalveskB
