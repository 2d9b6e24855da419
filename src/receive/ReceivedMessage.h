#pragma once
// What the rest of the program uses of the received-message windows.
#include <QString>

class QPlainTextEdit;
class QWidget;

namespace TalveskB {

// A new received-message window (frmReceive) for a slot; its owner is the slot array.
QWidget* NewReceiveWindow();

// Fills and shows one new received-message window with its slot number.
void ShowReceivedMessage(QWidget* window, const QString& displayText, const QString& attachmentField, int slot);

// The source text with QuoteString before each line when Quote is not "0"; unchanged otherwise.
QString QuoteText(const QString& source);
// Sets the target's whole text to the quoted text of the source.
void QuoteText(const QPlainTextEdit* source, QPlainTextEdit* target);

} // namespace TalveskB
