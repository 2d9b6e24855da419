#pragma once
// The Windows font names the program and its settings use map to installed metric-compatible faces, so
// texts laid out in twips fit as they do on Windows: the Japanese ones to the IPA fonts (fonts-ipafont),
// "Times New Roman", "Arial" and "Courier New" to the Liberation fonts (fonts-liberation2). The settings
// keep the names.
#include <QFont>
#include <QString>

void InstallFontSubstitutions();

// The faces the windows are designed in.
inline const QString WindowFontName = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString FixedFontName = QStringLiteral("ＭＳ ゴシック");
inline const QString SerifFontName = QStringLiteral("ＭＳ Ｐ明朝");
inline const QString LatinSerifFontName = QStringLiteral("Times New Roman");

// A font of the family at the size in points, bold when asked.
QFont MakeFont(const QString& family, double points, bool bold = false);
