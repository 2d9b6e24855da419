#pragma once
// The main window's received pane and its password lock, the commands on the received text (copy,
// print, reply editing, clear) and the program's font.
#include <QFont>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QWidget;

namespace TalveskB {

class PageHost;

// ---- Refusals of the received text's commands, the main pane's and a received-message window's ----
inline const QString LockedReplyText = QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますので返信できません");
inline const QString LockedClearText = QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますのでｸﾘｱできません");
inline const QString LockedFontText =
    QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますのでﾌｫﾝﾄの変更はできません");
inline const QString LockedFilesText =
    QStringLiteral("ﾊﾟｽﾜｰﾄﾞにより保護されていますので受信一覧を参照できません");
inline const QString NoDropFolderText = QStringLiteral("添付ﾌｧｲﾙ受信用ﾌｫﾙﾀﾞが指定されていません");

// ---- The pane's text ----
// The text of a received pane widget (a QPlainTextEdit), as the functions below keep it.
QString PaneTextOf(QPlainTextEdit* pane);
void SetPaneTextOf(QPlainTextEdit* pane, const QString& text);
void AppendPaneTextOf(QPlainTextEdit* pane, const QString& text);
// The same on the main window's pane.
// The pane keeps its text with CR LF line ends; the widget shows it with LF and holds its characters. A
// text that other code put into the widget directly is read back from the widget.
QString ReceivedText(PageHost* form);
void SetReceivedText(PageHost* form, const QString& text);
// The pane's text followed by CR LF and the text (the text alone when the pane is blank), added at the
// end of what the widget shows: its cost does not grow with what the pane already holds.
void AppendReceivedText(PageHost* form, const QString& text);

// ---- The lock (on the main window) ----
// Hides the received text of the main window's pane (PasswordUsed on): the pane, the copy menu item and
// the toolbar's "Copy" are locked, the toolbar's "Password" enabled.
void LockReceivedPane();
// Shows the received pane's text again and reverses the lock's controls.
void ShowReceivedPane();
// True while the pane's text is hidden.
bool ReceivedPaneLocked();
// The password prompt and, when it succeeds, the unlock of the received pane.
void UnlockReceivedPane();
// DialogOk on, the password prompt shown modally over parent; true when the right password was given.
bool AskPassword(QWidget* parent);

// ---- Commands of the main window ----
// "受信(&R)": tells of an empty pane, else unlocks a hidden pane.
void cmdRecv_Click(PageHost* form);
// "受信ｸﾘｱ(&C)": empties the pane and ends the arrival notice; refused while locked.
void cmdRecvClear_Click(PageHost* form);
// The toolbar's "Password": unlocks the pane while it is hidden.
void tolBarPassword_Click(PageHost* form);
// The received-files window.
void mnuFileAllRecv_Click(PageHost* form);
// The received text to the clipboard.
void mnuFileCopy_Click(PageHost* form);
// The received text on the default printer, after a question.
void mnuFilePrint_Click(PageHost* form);
// The received text, quoted, into the send text, with the last sender ticked in the user list.
void mnuFileRecvEdit_Click(PageHost* form);
// The send pane's clear, then the received pane's.
void mnuFileClear_Click(PageHost* form);
// The send command.
void mnuFileSend_Click(PageHost* form);
// The font dialog and the font applied; refused while locked.
void mnuOptionFont_Click(PageHost* form);

// The menu items of the commands above.
struct ReceivedPaneMenus {
    QAction *mnuFileSend, *mnuFileRecvEdit, *mnuFileAllRecv, *mnuFileCopy, *mnuFileClear, *mnuFilePrint,
        *mnuOptionFont;
};

// The receive page: its two buttons and the received text `txtOutPut`.
class ReceivedPane : public QObject {
public:
    ReceivedPane(PageHost* host, QFrame* page);

    QPushButton* cmdRecv;
    QPushButton* cmdRecvClear;
    QPlainTextEdit* txtOutPut;

    // The text (CR LF line ends), setting it and adding a text at its end.
    QString Text() const;
    void SetText(const QString& text);
    void Append(const QString& text);
    // True while the text is hidden (the lock); hiding it (with the copy commands off and the toolbar's
    // "Password" on) or showing it again.
    bool TextHidden() const;
    void ShowText(bool shown);
    // Connects the page's buttons and the menu items to their commands.
    void Connect(const ReceivedPaneMenus& menus);

private:
    PageHost* m_host;
    QAction* m_copy = nullptr;
};

// ---- Printing ----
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

} // namespace TalveskB
