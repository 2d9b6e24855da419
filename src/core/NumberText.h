#pragma once
// Numbers read from settings texts.
#include <QRect>
#include <QString>

#include <optional>

namespace TalveskB {

// The number at the start of the text: leading blanks, an optional sign, digits, an optional fraction
// and exponent ("2x" gives 2, " 1.5" gives 1.5); a text that does not begin with a number gives 0, a number
// beyond the range of a double gives +-infinity.
double LeadingNumber(const QString& text);

// On/off settings read as whole numbers: true only when the text (blanks around it allowed) is a number
// that rounds to 0; any other text, one that is no number included, counts as on.
bool WholeNumberIsZero(const QString& text);

// A placement setting (twips) read as a whole number, a half rounded to the even one: false, and value
// untouched, for a text that is no number.
bool WholeTwips(const QString& text, int* value);
// The window rectangle of four placement settings (left, top, width, height), each read as WholeTwips
// reads it; nullopt when one of them is no number.
std::optional<QRect> StoredRectTwips(const QString& left, const QString& top, const QString& width,
                                     const QString& height);

} // namespace TalveskB
