/*
 * Asks one SharedIconsStyle for standard icons and compares them with those of a separately
 * created style of the same name: a repeated request must give the same cache key, and the
 * 16-pixel images must match.
 */
#include "core/SharedIconsStyle.h"

#include <QApplication>
#include <QImage>
#include <QStyleFactory>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

TEST(SharedIconsStyle, StandardPicturesAreMadeOnceAndLookAsTheStyleDrawsThem)
{
    const QString name = QApplication::style()->name();
    SharedIconsStyle shared(name);
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(name));
    QToolBar bar;
    for (const auto picture : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_DirClosedIcon,
                               QStyle::SP_FileIcon, QStyle::SP_MessageBoxWarning}) {
        const QIcon first = shared.standardIcon(picture, nullptr, &bar);
        EXPECT_EQ(shared.standardIcon(picture, nullptr, &bar).cacheKey(), first.cacheKey()) << picture;
        EXPECT_EQ(first.pixmap(16).toImage(),
                  plain->standardIcon(picture, nullptr, &bar).pixmap(16).toImage())
            << picture;
    }
    // This request comes before the bar's direction changes, so the shared style already has a
    // left-pointing picture made when the right-to-left one is wanted. Without it the last
    // comparison would pass even if direction were ignored.
    shared.standardIcon(QStyle::SP_ArrowBack, nullptr, &bar);
    bar.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(shared.standardIcon(QStyle::SP_ArrowBack, nullptr, &bar).pixmap(16).toImage(),
              plain->standardIcon(QStyle::SP_ArrowBack, nullptr, &bar).pixmap(16).toImage())
        << "a picture drawn for the other direction is not the one made for the first";
}
