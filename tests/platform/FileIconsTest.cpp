/*
 * Checks which paths get a desktop icon and that the source of icons can be swapped. DesktopIcon
 * is asked directly about files in a temporary folder, while IconForFile goes through whatever
 * source SetSource has installed.
 */
#include "platform/FileIcons.h"
#include "support/ScopedHook.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileIcons, ExistingFilesGetAnIconMissingOnesNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = dir.filePath("a.txt");
    const QString bare = dir.filePath("noext");
    const QString fakeIcon = dir.filePath("fake.ico"); // not a picture: falls back to its type's icon
    for (const QString& path : {text, bare, fakeIcon})
        ASSERT_TRUE(writeFileBytes(path, "hello\n"));

    for (const QString& path : {text, bare, fakeIcon, dir.path()})
        EXPECT_FALSE(FileIcons::DesktopIcon(path).pixmap(16, 16).isNull()) << path.toStdString();
    // An empty path, a missing file and a bare name that does not exist give a null icon, not a
    // generic one.
    for (const QString& path : {QString(), dir.filePath("gone.txt"), QStringLiteral("member.txt")})
        EXPECT_TRUE(FileIcons::DesktopIcon(path).isNull()) << path.toStdString();
}

TEST(FileIcons, IconFileShowsItsOwnPicture)
{
    QTemporaryDir dir;
    QImage blue(32, 32, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    // The capitals check that the extension is recognised whatever its case. The blue centre pixel
    // then shows that the picture was loaded, not an icon for the type.
    const QString path = dir.filePath("Blue.ICO");
    ASSERT_TRUE(blue.save(path, "ICO"));
    const QImage shown = FileIcons::DesktopIcon(path).pixmap(32, 32).toImage();
    EXPECT_EQ(QColor(shown.pixel(16, 16)), QColor(Qt::blue));
}

TEST(FileIcons, SourceCanBeReplacedAndRestored)
{
    // Declared outside the block because the hook's lambda fills it by reference and it is read
    // again after the hook is gone.
    QStringList asked;
    {
        const ScopedHook source(FileIcons::SetSource, [&](const QString& path) {
            asked << path;
            return QIcon();
        });
        EXPECT_TRUE(FileIcons::IconForFile("/").isNull());
        EXPECT_EQ(asked, QStringList{"/"});
    }
    EXPECT_FALSE(FileIcons::IconForFile("/").isNull());
    // Still one entry: the second call went to the restored source.
    EXPECT_EQ(asked.size(), 1);
}
