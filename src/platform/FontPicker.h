#pragma once
// The font dialog. Cancel is no error: the dialog then hands back the font it was opened with.
#include <QFont>

#include <functional>

class QWidget;

namespace FontPicker {

// Shows the dialog modally over parent, preset with the font, and returns the chosen font (the preset
// on Cancel). A choice that is the face the preset's name maps to keeps the preset's name, so a Windows
// font name stays as it was stored.
QFont Show(QWidget* parent, const QFont& preset);

// Replaces the real dialog (tests); an empty function restores it.
using Handler = std::function<QFont(QWidget* parent, const QFont& preset)>;
void SetHandler(Handler handler);

} // namespace FontPicker
