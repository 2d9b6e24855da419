#include "core/Pictures.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cstdlib>

// The launcher's SVG is the drawing the program paints as its window icon.
TEST(LauncherIcon, SvgIsThePaintedWindowIcon)
{
    QImageReader reader(QStringLiteral(TALVESK_SOURCE_DIR "/data/talvesk.svg"));
    ASSERT_TRUE(reader.canRead()) << "no SVG image plugin: install libqt6svg6 (scripts/deps.sh)";
    const QImage painted =
        Pictures::Image(QStringLiteral("NormalIcon")).pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    const int size = painted.width();
    ASSERT_GE(size, 32);
    reader.setScaledSize(painted.size());
    const QImage svg = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(svg.size(), painted.size());
    int differing = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb a = svg.pixel(x, y);
            const QRgb b = painted.pixel(x, y);
            const int d = std::abs(qAlpha(a) - qAlpha(b)) + std::abs(qRed(a) - qRed(b)) +
                          std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            if (d > 160)
                ++differing;
        }
    // Edges are smoothed a little differently by the two painters; the drawing is the same.
    EXPECT_LT(differing, size * size * 3 / 100) << differing << " of " << size * size << " pixels differ";
}
