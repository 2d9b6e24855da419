/*
 * Checks that the search animation starts, stops and gives way quietly when its file cannot be
 * read, and that the picture list has an icon for the keys the trees ask for.
 */
#include "attach/TreePictures.h"

#include "core/ImageList.h"

#include <QLabel>
#include <QMovie>
#include <gtest/gtest.h>

using namespace TalveskB;

TEST(SearchAnimation, PlaysTheOwnAnimationAndNothingWhenItCannotBeRead)
{
    QLabel label;
    label.show();
    ASSERT_TRUE(StartSearchAnimation(&label));
    const QMovie* movie = label.movie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->state(), QMovie::Running);
    EXPECT_GT(movie->frameCount(), 1);
    EXPECT_TRUE(label.isVisible());
    StopSearchAnimation(&label);
    EXPECT_EQ(movie->state(), QMovie::NotRunning);
    EXPECT_FALSE(label.isVisible());

    const QString saved = SearchAnimationFile;
    // The file name is a global, so the destructor puts it back however the test ends. It holds a
    // reference, so saved has to be declared before it.
    struct Restore {
        const QString& saved;
        ~Restore() { SearchAnimationFile = saved; }
    } restore{saved};
    SearchAnimationFile = QStringLiteral(":/attach/none.gif");
    QLabel other;
    other.show();
    EXPECT_FALSE(StartSearchAnimation(&other));
    EXPECT_FALSE(other.isVisible()) << "no animation, the window goes on";
}

TEST(TreePictures, EveryKeyTheTreesUse)
{
    ImageList list(QStringLiteral("imgDriveImage"));
    AddTreePictures(&list);
    // Each key is reported on its own, so one run names all pictures that are missing.
    for (const char* key :
         {"ClosedFolder", "OpenFolder", "NetWork", "NetWorkComputer", "NetWorkDomain", "NetWorkGroup"})
        EXPECT_FALSE(list.icon(QLatin1String(key)).isNull()) << key;
}
