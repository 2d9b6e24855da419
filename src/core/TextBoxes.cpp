/*
 * Selects all text by trying the three text box classes in turn; a null pointer matches none of
 * them and does nothing.
 */
#include "core/TextBoxes.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace TalveskB {

void SelectAllText(QWidget* textBox)
{
    if (auto* line = qobject_cast<QLineEdit*>(textBox))
        line->selectAll();
    else if (auto* edit = qobject_cast<QTextEdit*>(textBox))
        edit->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(textBox))
        plain->selectAll();
}

} // namespace TalveskB
