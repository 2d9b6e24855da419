#include "core/AttachIcons.h"
#include "core/ImageList.h"
#include "core/PlayWave.h"
#include "platform/FileIcons.h"
#include "platform/Sound.h"
#include "support/IconFixtures.h"
#include "support/ScopedHook.h"
#include "support/ScopedNetwork.h"
#include "support/TestEnv.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>

using namespace TalveskB;

namespace {
// The order counts: these take positions 1 to 3, so the first picture a test adds is the fourth.
const QStringList BaseKeys{"Closed", "Leaf", "Archive"};

// Positions in the list start at 1, so the loop runs up to and including count().
QStringList keys(const ImageList* list)
{
    QStringList result;
    for (int i = 1; i <= list->count(); ++i)
        result << list->keyAt(i);
    return result;
}

// A form with the children the icon helpers reach by name, its attachment list reset, and the desktop
// icon source counted.
class AttachForm : public ::testing::Test {
protected:
    QWidget form;
    QTreeWidget* list = new QTreeWidget(&form);
    ImageList* base = new ImageList("ImgList", &form);
    ImageList* small = new ImageList("ImgListDummy", &form);
    ImageList* large = new ImageList("ImgListLargeDummy", &form);
    QTemporaryDir dir;
    QStringList asked;
    // Declared after the list it writes to, so it is destroyed first. The real lookup still
    // decides the icon.
    ScopedHook source{FileIcons::SetSource, [this](const QString& path) {
                          asked << path;
                          return FileIcons::DesktopIcon(path);
                      }};

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        list->setObjectName("lvwAddFile");
        // The base list must be filled before InitAttachList runs, since that call copies from it.
        for (const QString& key : BaseKeys)
            base->add(key, BasePicture(key));
        InitAttachList(&form);
    }

    QString file(const QString& name)
    {
        // The file has to exist on disk, because a name without a file gets no desktop icon and
        // ends as "Leaf".
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFileBytes(path, "content\n"));
        return path;
    }
    // The default 6 has bit 16 clear, and that bit is what marks a folder.
    QString key(const QString& path, const QString& extension, int attributes = 6)
    {
        return GetIconKey(&form, attributes, path, extension);
    }
};
} // namespace

TEST(BasePicture, FolderDocumentAndArchive)
{
    for (const QString& k : BaseKeys) {
        const QIcon icon = BasePicture(k);
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << k.toStdString();
        EXPECT_FALSE(icon.pixmap(32, 32).isNull()) << k.toStdString();
    }
    // The pictures are compared as rendered images because QIcon has no equality operator.
    EXPECT_NE(BasePicture("Archive").pixmap(16, 16).toImage(), BasePicture("Leaf").pixmap(16, 16).toImage());
    EXPECT_TRUE(BasePicture("User").isNull());
}

TEST_F(AttachForm, InitAttachListLeavesExactlyTheBasePicturesAndAnEmptyList)
{
    new QTreeWidgetItem(list, QStringList{"a.txt"});
    key(file("a.txt"), ".txt");
    key(file("p.exe"), ".exe");
    // Three base pictures, one for .TXT and one for .EXE make five, so the reset below has
    // something to remove.
    ASSERT_EQ(small->count(), 5);

    InitAttachList(&form);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(keys(small), BaseKeys);
    EXPECT_EQ(keys(large), BaseKeys);
    EXPECT_EQ(small->imageSize(), QSize(16, 16));
    EXPECT_EQ(large->imageSize(), QSize(32, 32));
    EXPECT_EQ(SmallIconList(list), small);
    EXPECT_EQ(LargeIconList(list), large);
    EXPECT_EQ(small->icon("Archive").pixmap(16, 16).toImage(),
              base->icon("Archive").pixmap(16, 16).toImage());
}

TEST_F(AttachForm, InitAttachListSkipsOnlyTheStepsOfAMissingChild)
{
    // Without the source list both caches are still emptied, but nothing refills them. The tree is
    // still linked to the small list.
    delete base;
    InitAttachList(&form);
    EXPECT_EQ(small->count(), 0);
    EXPECT_EQ(large->count(), 0);
    EXPECT_EQ(SmallIconList(list), small);

    delete list;
    // The cache was already empty, so one picture is added to make the reset visible.
    small->add("x", BasePicture("Leaf"));
    InitAttachList(&form);
    EXPECT_EQ(small->count(), 0) << "the caches are reset without the list";

    InitAttachList(nullptr);
}

TEST_F(AttachForm, FolderIsClosedWhateverItsName)
{
    EXPECT_EQ(key(dir.path(), "", 16), "Closed");
    EXPECT_EQ(key(dir.filePath("archive.d.zip"), ".zip", 16), "Closed");
    // 0x11 is 16 + 1: other bits beside 16 do not matter, and neither does the .exe extension.
    EXPECT_EQ(key("/nowhere/x.exe", ".exe", 0x11), "Closed");
    EXPECT_EQ(key("", ".zip", 16), "Closed");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(small->count(), 3);
}

TEST_F(AttachForm, FilesOfOneExtensionShareOneImagePair)
{
    // The key is "k" plus the extension in upper case, so both spellings meet in one entry.
    EXPECT_EQ(key(file("a.txt"), ".txt"), "k.TXT");
    EXPECT_EQ(key(file("B.TXT"), ".TXT"), "k.TXT");
    EXPECT_EQ(asked.size(), 1) << "the desktop is asked once per extension";
    EXPECT_EQ(keys(small), (QStringList{"Closed", "Leaf", "Archive", "k.TXT"}));
    EXPECT_EQ(keys(large), keys(small));
    EXPECT_EQ(small->icon("k.TXT").availableSizes(), QList<QSize>{QSize(16, 16)});
    EXPECT_EQ(large->icon("k.TXT").availableSizes(), QList<QSize>{QSize(32, 32)});

    EXPECT_EQ(key(file("README"), ""), "k");
    EXPECT_EQ(key(file("Makefile"), ""), "k");
    EXPECT_EQ(asked.size(), 2) << "files without an extension share \"k\"";
}

TEST_F(AttachForm, ProgramAndIconFilesGetAnImagePairEach)
{
    const QString program = file("tool.exe");
    // The number is the list's count after adding: 3 base pictures + 1 = 4. The same file asked
    // again therefore gets a new key.
    EXPECT_EQ(key(program, ".exe"), "k.EXE4");
    EXPECT_EQ(key(file("Other.EXE"), ".EXE"), "k.EXE5");
    EXPECT_EQ(key(program, ".exe"), "k.EXE6") << "asked every time";
    EXPECT_EQ(key(file("c.cur"), ".cur"), "k.CUR7");
    EXPECT_EQ(key(file("a.ani"), ".ani"), "k.ANI8");
    EXPECT_EQ(asked.size(), 5);
    EXPECT_EQ(keys(small),
              (QStringList{"Closed", "Leaf", "Archive", "k.EXE4", "k.EXE5", "k.EXE6", "k.CUR7", "k.ANI8"}));
    EXPECT_EQ(keys(large), keys(small));
}

TEST_F(AttachForm, IconFileShowsItsOwnPicture)
{
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString path = dir.filePath("red.ico");
    ASSERT_TRUE(red.save(path, "ICO"));
    EXPECT_EQ(key(path, ".ico"), "k.ICO4");
    const QImage shown = small->icon("k.ICO4").pixmap(16, 16).toImage();
    // The centre pixel proves that the picture came from inside the file and is not a general one
    // for .ico.
    EXPECT_EQ(QColor(shown.pixel(8, 8)), QColor(Qt::red));
}

// A program shows the first icon group inside it, an animated cursor its first frame; a damaged program
// the type's icon, still as an image pair of its own.
TEST_F(AttachForm, ProgramsAndAnimatedCursorsShowTheirOwnPicture)
{
    using namespace IconFixtures;
    const QString program = dir.filePath("tool.exe");
    ASSERT_TRUE(writeFileBytes(program, TinyProgram({BitmapImage(16, 0xFF00FF00)})));
    const QString cursor = dir.filePath("wait.ANI");
    ASSERT_TRUE(writeFileBytes(cursor, AnimatedCursor(IconFile({BitmapImage(32, 0xFFFF0000)}, 2))));
    const QString broken = dir.filePath("broken.exe");
    ASSERT_TRUE(writeFileBytes(broken, QByteArray("MZ") + QByteArray(100, '\xff')));
    EXPECT_EQ(key(program, ".exe"), "k.EXE4");
    EXPECT_EQ(key(cursor, ".ANI"), "k.ANI5");
    EXPECT_EQ(key(broken, ".exe"), "k.EXE6");
    const auto colour = [&](const char* k, int side) {
        const QImage shown = (side == 16 ? small : large)->icon(k).pixmap(side, side).toImage();
        return QColor(shown.pixel(side / 2, side / 2));
    };
    EXPECT_EQ(colour("k.EXE4", 16), QColor(Qt::green));
    EXPECT_EQ(colour("k.EXE4", 32), QColor(Qt::green));
    EXPECT_EQ(colour("k.ANI5", 16), QColor(Qt::red));
    EXPECT_NE(colour("k.EXE6", 16), QColor(Qt::green));
}

TEST_F(AttachForm, NetworkFolderTextsAreAskedAtTheirHostPath)
{
    ScopedProgramFolder folder;
    ScopedNetwork net;
    const QString share = net.addShare("PC1", "drop");
    ASSERT_TRUE(writeFileBytes(share + "/a.txt", "a"));
    ASSERT_TRUE(writeFileBytes(share + "/p.exe", "p"));
    EXPECT_EQ(key("//PC1/drop/a.txt", ".txt"), "k.TXT");
    // The number is 5 because k.TXT already took the fourth place. Both slash styles lead to the
    // same share.
    EXPECT_EQ(key("\\\\PC1\\drop\\p.exe", ".exe"), "k.EXE5");
    EXPECT_EQ(asked, QStringList({share + "/a.txt", share + "/p.exe"}));
}

TEST_F(AttachForm, FileWithoutIconIsLeafUnlessItsExtensionIsCached)
{
    // Archive members: names that are no file on disk.
    EXPECT_EQ(key("member.txt", ".txt"), "Leaf");
    EXPECT_EQ(key(dir.filePath("gone.txt"), ".txt"), "Leaf");
    EXPECT_EQ(key("sub/setup.exe", ".exe"), "Leaf");
    EXPECT_EQ(small->count(), 3) << "nothing is added without an icon";

    // Once a real .txt file has filled the cache, a name without a file finds the entry by its
    // extension.
    key(file("a.txt"), ".txt");
    EXPECT_EQ(key("member.txt", ".txt"), "k.TXT");
}

TEST_F(AttachForm, EmptyPathIsChosenByTheExtension)
{
    for (const char* ext :
         {".ZIP", ".zip", ".LZH", ".CAB", ".ARJ", ".TAR", ".TGZ", ".TAZ", ".GZ", ".Z", ".RAR"})
        EXPECT_EQ(key("", ext), "Archive") << ext;
    // ".ZIPX" shows that the whole extension has to match, not just its beginning.
    for (const char* ext : {".TXT", "", ".ZIPX", ".EXE"})
        EXPECT_EQ(key("", ext), "Leaf") << ext;
    EXPECT_TRUE(asked.isEmpty());

    // A cached picture for the extension wins over the general "Archive".
    key(file("x.zip"), ".zip");
    EXPECT_EQ(key("", ".ZIP"), "k.ZIP");
}

TEST_F(AttachForm, FormWithoutCachesGivesLeaf)
{
    // Deleting a child takes it off the form, so the lookup by name finds no cache to add to.
    delete small;
    delete large;
    EXPECT_EQ(key(file("a.txt"), ".txt"), "Leaf");
    EXPECT_EQ(key("", ".zip"), "Archive");
    EXPECT_EQ(GetIconKey(nullptr, 6, "/tmp", ".txt"), "Leaf");
}

namespace {
// Records the sound calls for the lifetime of the object; play answers as told.
struct SoundRecorder {
    QStringList played;
    QList<bool> async;
    int beeps = 0;
    // The callbacks hold this, so the object must stay where it was built. playable is copied
    // because the parameter ends with the constructor.
    explicit SoundRecorder(bool playable = true)
        : backend(Sound::SetBackend, {[this, playable](const QString& path, bool a) {
                                          played << path;
                                          async << a;
                                          return playable;
                                      },
                                      [this] { ++beeps; }})
    {}
    // Declared last so that the lists exist before the hook can write to them and outlive it.
    ScopedHook backend;
};
} // namespace

TEST(PlayWave, PlaysTheFileAsAsked)
{
    SoundRecorder sound;
    PlayWave("/tmp/ring.wav", true);
    PlayWave("/tmp/ring.wav", false);
    EXPECT_EQ(sound.played, (QStringList{"/tmp/ring.wav", "/tmp/ring.wav"}));
    EXPECT_EQ(sound.async, (QList<bool>{true, false}));
    EXPECT_EQ(sound.beeps, 0);
}

TEST(PlayWave, UnplayableFileSoundsTheDefault)
{
    SoundRecorder sound(false);
    PlayWave("/tmp/broken.wav", true);
    // The refused play leads to exactly one beep.
    EXPECT_EQ(sound.beeps, 1);
}
