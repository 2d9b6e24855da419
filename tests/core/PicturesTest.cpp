/*
 * Checks that icons drawn on demand cannot be told apart from icons that hold ready-made pixmaps.
 * A reference icon is filled from the tested icon's own pixmaps at four sizes, and both are then
 * asked for the same sizes and modes through size queries, pixmaps and direct painting. The
 * reference therefore checks scaling and mode effects, not whether the artwork itself is right.
 * The deferred icon is checked in the same way, with a counter that shows when its factory runs.
 */
#include "core/Pictures.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The picture as an icon that holds its four sizes as pixmaps, the way Qt serves such an icon.
QIcon withAllSizes(const QIcon& picture)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(picture.pixmap(size));
    return icon;
}

QImage painted(const QIcon& icon, const QSize& size, QIcon::Mode mode)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so without this fill two equal icons could compare
    // unequal where they paint nothing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    icon.paint(&p, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode);
    return image;
}

} // namespace

TEST(Pictures, EachSizeAndLookIsThatOfAnIconHoldingTheFourSizes)
{
    QStringList keys = Pictures::ImageKeys() + Pictures::ToolbarKeys();
    keys << QStringLiteral("Open") << QStringLiteral("UnPack") << QStringLiteral("Trash");
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const QIcon drawn =
            Pictures::ImageKeys().contains(key) ? Pictures::Image(key) : Pictures::ToolbarImage(key);
        ASSERT_FALSE(drawn.isNull());
        EXPECT_EQ(drawn.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}}));
        const QIcon reference = withAllSizes(drawn);
        // Sizes below, between and above the four held ones, so that the choice of source pixmap
        // and any scaling must agree as well.
        for (const int size : {8, 12, 16, 20, 22, 24, 30, 32, 40, 48, 64}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                SCOPED_TRACE(testing::Message() << "size " << size << ", mode " << int(mode));
                EXPECT_EQ(drawn.actualSize(QSize(size, size), mode),
                          reference.actualSize(QSize(size, size), mode));
                EXPECT_EQ(drawn.pixmap(size, mode).toImage(), reference.pixmap(size, mode).toImage());
                // The target is three pixels taller than wide, so centring the picture has to
                // match too.
                EXPECT_EQ(painted(drawn, QSize(size, size + 3), mode),
                          painted(reference, QSize(size, size + 3), mode));
            }
        }
    }
    EXPECT_TRUE(Pictures::Image(QStringLiteral("NoSuchKey")).isNull());
}

// A deferred icon makes its picture only when it is first painted or measured, once for every copy, and
// then answers as the picture it made does.
TEST(Pictures, DeferredIconIsMadeAtFirstUseOnceForAllCopies)
{
    int made = 0;
    const QIcon picture = withAllSizes(Pictures::Image(QStringLiteral("User")));
    const QIcon deferred = Pictures::Deferred([&made, picture] {
        ++made;
        return picture;
    });
    const QIcon copy = deferred;
    EXPECT_FALSE(copy.isNull());
    EXPECT_EQ(made, 0) << "nothing made before it is shown";

    // Asking for the sizes is the first use here, so the factory runs once although only the copy
    // was asked.
    EXPECT_EQ(copy.availableSizes(), picture.availableSizes());
    EXPECT_EQ(made, 1);
    for (const int size : {16, 20, 32}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(deferred.actualSize(QSize(size, size)), picture.actualSize(QSize(size, size)));
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected}) {
            EXPECT_EQ(deferred.pixmap(size, mode).toImage(), picture.pixmap(size, mode).toImage());
            EXPECT_EQ(painted(copy, QSize(size, size + 3), mode),
                      painted(picture, QSize(size, size + 3), mode));
        }
    }
    // Detaching gives this icon its own engine, yet the counter must stay at 1: the clone takes
    // over the made picture.
    QIcon detached = copy;
    detached.detach(); // a clone of the engine
    EXPECT_EQ(detached.pixmap(24).toImage(), picture.pixmap(24).toImage());
    EXPECT_EQ(made, 1);

    // A picture added to one copy is that copy's alone.
    QPixmap red(64, 64);
    red.fill(Qt::red);
    QIcon added = copy;
    added.addPixmap(red);
    EXPECT_EQ(added.pixmap(64).toImage(), red.toImage());
    EXPECT_EQ(deferred.pixmap(64).toImage(), picture.pixmap(64).toImage());
    EXPECT_EQ(copy.pixmap(64).toImage(), picture.pixmap(64).toImage());
    EXPECT_EQ(made, 1);
}
