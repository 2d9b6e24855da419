#pragma once
// What the rest of the program uses of the received-message windows.
#include "core/QuoteText.h"

#include <QString>

class QPlainTextEdit;
class QWidget;

namespace TalveskB {

// An attachment name from the network names a file of the own drop folder only when it is one plain
// name: not empty, "." or "..", without separators, drive colon, control characters or NUL. Only such
// names get a row.
bool IsPlainFileName(const QString& name);

// Lets the main window open received-message windows (SetReceiveWindowMaker); start-up calls it.
void RegisterReceiveWindows();

// A new received-message window (frmReceive) for a slot; its owner is the slot array.
QWidget* NewReceiveWindow();

// Fills and shows one new received-message window with its slot number. The window keeps the slot number
// from here on. sender: the computer name of the message's sender, whose user-list rows the window's
// reply ticks; the data-arrival handler passes it (an empty text leaves the window's sender as it is).
// Each attachment row is the own drop folder, a separator and the name; with a blank drop folder it is
// the name alone, and no row looks at the file system.
// Yields after each attachment row and at its end, so further messages may fill other windows meanwhile.
void ShowReceivedMessage(QWidget* window, const QString& displayText, const QString& attachmentField,
                         int slot, const QString& sender = QString());

// Gives a received-message window the sender of its message, for callers that learn it only after
// ShowReceivedMessage. A window without a sender ticks LastSender when it is answered.
void SetReceivedMessageSender(QWidget* window, const QString& sender);

// Sets the target's whole text to the quoted text of the source.
void QuoteText(const QPlainTextEdit* source, QPlainTextEdit* target);

} // namespace TalveskB
