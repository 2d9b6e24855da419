#pragma once
// The main window's received pane and its password lock, and the commands on the received text (copy,
// print, reply editing, clear, font); what they share with the received-message window is in
// ReceivedText.h.
#include "mainwindow/ReceivedText.h"

#include <QObject>
#include <QString>

class QAction;
class QFrame;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace TalveskB {

class PageHost;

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
// True while the pane's text is hidden.
bool ReceivedPaneLocked();
// The password prompt and, when it succeeds, the unlock of the received pane.
void UnlockReceivedPane();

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

} // namespace TalveskB
