#pragma once
// What the windows share in building their controls: placing a control by its design rectangle in
// twips, and the password box that shows every typed character as "*".
class QLineEdit;
class QWidget;

namespace TalveskB {

// Places a control from its design rectangle in twips (left, top, width, height).
void design(QWidget* w, int left, int top, int width, int height);

// A password box: what is typed is shown as "*", one for each character.
void MaskWithAsterisks(QLineEdit* box);

} // namespace TalveskB
