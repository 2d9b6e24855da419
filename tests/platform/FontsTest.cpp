#include "platform/Fonts.h"

#include <QFont>
#include <QFontInfo>
#include <QStringList>
#include <gtest/gtest.h>

TEST(Fonts, WindowsNamesResolveToInstalledFaces)
{
    InstallFontSubstitutions();
    const struct {
        const char* name;
        QStringList faces;
    } cases[] = {
        {"ＭＳ Ｐゴシック", {QStringLiteral("IPAPGothic")}},
        {"ＭＳ ゴシック", {QStringLiteral("IPAGothic")}},
        {"ＭＳ Ｐ明朝", {QStringLiteral("IPAPMincho")}},
        {"ＭＳ 明朝", {QStringLiteral("IPAMincho")}},
        {"Times New Roman",
         {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"), QStringLiteral("Nimbus Roman"),
          QStringLiteral("DejaVu Serif")}},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QFont font(name);
        EXPECT_EQ(font.family(), name) << "the program keeps the Windows name";
        QString face = QFontInfo(font).family();
        face = face.left(face.indexOf(QStringLiteral(" ["))); // without the foundry
        EXPECT_TRUE(c.faces.contains(face)) << c.name << " -> " << qPrintable(face);
    }
}
