#include "core/ColumnWidths.h"
#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>

using namespace TalveskB;

namespace {

enum class Path { Added, Shaped };

struct Family {
    const char* id;
    QString name;
    Path path; // the path the family's usual faces take
    bool required; // installed on every machine the tests run on
};

// The families the lists show or may meet, and the program's own names for them (substituted by the
// tests' set-up as by the program's): the IPA faces have no kerning or positioning and only
// substitutions of other glyphs; the others kern.
const Family families[] = {
    {"IPAGothic", "IPAGothic", Path::Added, true},
    {"IPAPGothic", "IPAPGothic", Path::Added, true},
    {"IPAMincho", "IPAMincho", Path::Added, true},
    {"IPAPMincho", "IPAPMincho", Path::Added, true},
    {"WindowFont", WindowFontName, Path::Added, true},
    {"FixedFont", FixedFontName, Path::Added, true},
    {"SerifFont", SerifFontName, Path::Added, true},
    {"LiberationSans", "Liberation Sans", Path::Shaped, true},
    {"LiberationSerif", "Liberation Serif", Path::Shaped, true},
    {"LiberationMono", "Liberation Mono", Path::Shaped, true},
    {"LatinSerifFont", LatinSerifFontName, Path::Shaped, true},
    {"DejaVuSans", "DejaVu Sans", Path::Shaped, false},
    {"DejaVuSansMono", "DejaVu Sans Mono", Path::Shaped, false},
};

std::string testName(const testing::TestParamInfo<Family>& info)
{
    return std::string(info.param.id) + (info.param.path == Path::Added ? "_Added" : "_Shaped");
}

QStringList texts()
{
    QStringList all;
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        all << QString(QChar(c));
    all << QString() << "AV" << "To" << "fi" << "ffi" << "fl" << "WAVE" << "Ta." << "Yo," << "LT" << "V."
        << "192.168.100.254" << "10.0.0.1:2425" << "2425" << "0.0.0.0" << "1,234,567" << "Taro-pc"
        << "PC0001" << " lead" << "trail " << "  " << "a  b" << "\\\\server\\share\\x.txt";
    std::mt19937 random(20270104);
    std::uniform_int_distribution<int> character(0x20, 0x7E), length(2, 80);
    for (int i = 0; i < 60; ++i) {
        QString text;
        for (int n = length(random); n > 0; --n)
            text.append(QChar(char16_t(character(random))));
        all << text;
    }
    return all;
}

int shaped(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

class AsciiAdvancesOf : public testing::TestWithParam<Family> {};

TEST_P(AsciiAdvancesOf, AddedAdvancesAreTheShapedOnesAndOnlyFontsThatCannotShapeAsciiAddThem)
{
    const Family& family = GetParam();
    // The program's names are those of the faces they are substituted by.
    if (!QFontDatabase::hasFamily(QFont::substitute(family.name))) {
        if (family.required)
            FAIL() << family.id << " is not installed";
        GTEST_SKIP() << family.id << " is not installed";
    }
    const QStringList all = texts();
    struct Size {
        bool pixels;
        qreal size;
    };
    const Size sizes[] = {{true, 9}, {true, 12}, {true, 13}, {true, 16}, {true, 21},
                          {false, 7.5}, {false, 9}, {false, 10.5}, {false, 12}};
    int added = 0;
    for (const Size& size : sizes) {
        for (const int face : {0, 1, 2, 3}) {
            for (const qreal spacing : {0.0, 0.5, 2.0}) {
                QFont font(family.name);
                if (size.pixels)
                    font.setPixelSize(int(size.size));
                else
                    font.setPointSizeF(size.size);
                font.setBold(face & 1);
                font.setItalic(face & 2);
                if (spacing != 0)
                    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
                SCOPED_TRACE(testing::Message() << font.toString().toStdString());
                const AsciiAdvances advances(font);
                // Spacing of the font's own is left to the shaper.
                if (spacing != 0) {
                    EXPECT_FALSE(advances.Exact());
                } else if (family.path == Path::Shaped) {
                    EXPECT_FALSE(advances.Exact()) << "a kerning font adds up its advances";
                } else if (!font.bold()) {
                    EXPECT_TRUE(advances.Exact()) << "the IPA faces add up their advances";
                }
                if (!advances.Exact()) {
                    EXPECT_EQ(advances.Advance(u"x"), -1);
                    continue;
                }
                ++added;
                for (const QString& text : all)
                    ASSERT_EQ(advances.Advance(text), shaped(font, text)) << '"' << text.toStdString() << '"';
                // Anything beyond printable ASCII is measured whole.
                for (const QString& other : {QStringLiteral("caf\u00E9"), QStringLiteral("a\tb"),
                                             QStringLiteral("\u5229\u7528\u8005"), QStringLiteral("x\u007F")})
                    EXPECT_EQ(advances.Advance(other), -1) << other.toStdString();
            }
        }
    }
    if (family.path == Path::Added) {
        EXPECT_GT(added, 0);
    }
    std::cout << family.id << " (" << QFontInfo(QFont(family.name)).family().toStdString() << "): " << added << " of " << std::size(sizes) * 12
              << " faces, sizes and spacings added up their advances\n";
}

INSTANTIATE_TEST_SUITE_P(Families, AsciiAdvancesOf, testing::ValuesIn(families), testName);

TEST(AsciiAdvances, DefaultAndSpacedFontsAddNothing)
{
    EXPECT_FALSE(AsciiAdvances().Exact());
    EXPECT_EQ(AsciiAdvances().Advance(u"abc"), -1);
    const struct {
        const char* what;
        void (*change)(QFont&);
    } changes[] = {
        {"word spacing", [](QFont& f) { f.setWordSpacing(3); }},
        {"percentage letter spacing", [](QFont& f) { f.setLetterSpacing(QFont::PercentageSpacing, 110); }},
        {"capitals", [](QFont& f) { f.setCapitalization(QFont::AllUppercase); }},
        {"small capitals", [](QFont& f) { f.setCapitalization(QFont::SmallCaps); }},
        {"stretch", [](QFont& f) { f.setStretch(QFont::Condensed); }},
    };
    for (const auto& change : changes) {
        QFont font("IPAPGothic");
        font.setPixelSize(13);
        ASSERT_TRUE(AsciiAdvances(font).Exact()) << change.what;
        change.change(font);
        const AsciiAdvances advances(font);
        EXPECT_FALSE(advances.Exact()) << change.what;
        EXPECT_EQ(advances.Advance(u"Taro pc"), -1) << change.what;
    }
}

} // namespace
