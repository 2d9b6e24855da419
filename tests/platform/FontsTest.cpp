/*
 * Checks that a font requested by its Windows name keeps that name while its glyphs come from a
 * substitute face of the same metrics.
 */
#include "platform/Fonts.h"
#include "support/FontFaces.h"

#include <QFont>
#include <gtest/gtest.h>

TEST(Fonts, WindowsNamesResolveToMetricCompatibleFaces)
{
    // Has to run before the fonts are resolved below.
    InstallFontSubstitutions();
    const struct {
        const char* name;
        const char* face;
        const char* package;
    } cases[] = {
        {"ＭＳ Ｐゴシック", "IPAPGothic", "fonts-ipafont"},
        {"ＭＳ ゴシック", "IPAGothic", "fonts-ipafont"},
        {"ＭＳ Ｐ明朝", "IPAPMincho", "fonts-ipafont"},
        {"ＭＳ 明朝", "IPAMincho", "fonts-ipafont"},
        {"Times New Roman", "Liberation Serif", "fonts-liberation2"},
        {"Arial", "Liberation Sans", "fonts-liberation2"},
        {"Courier New", "Liberation Mono", "fonts-liberation2"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QFont font(name);
        // family() gives the requested name, not the face found, so the two are checked
        // separately.
        EXPECT_EQ(font.family(), name) << "the program keeps the Windows name";
        EXPECT_TRUE(ResolvesTo(font, QString::fromLatin1(c.face), c.package));
    }
}
