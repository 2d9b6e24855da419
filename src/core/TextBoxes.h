#pragma once
// Helpers for the windows' text boxes.
class QWidget;

namespace TalveskB {

// Selects the whole text of a QLineEdit, QTextEdit or QPlainTextEdit; any other widget is left alone.
void SelectAllText(QWidget* textBox);

} // namespace TalveskB
