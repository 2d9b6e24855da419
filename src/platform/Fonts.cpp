#include "platform/Fonts.h"

void InstallFontSubstitutions()
{
    QFont::insertSubstitution(WindowFontName, QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(FixedFontName, QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(SerifFontName, QStringLiteral("IPAPMincho"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
    QFont::insertSubstitution(LatinSerifFontName, QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

QFont MakeFont(const QString& family, double points, bool bold)
{
    QFont f(family);
    // Takes fractions of a point, such as 10.5; Qt requires a size above zero.
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}
