#include "platform/ProgramIcons.h"

#include "platform/FileIcons.h"
#include "support/IconFixtures.h"
#include "support/ScopedHook.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace IconFixtures;
using ProgramIcons::Kind;

namespace {

constexpr quint32 Blue = 0xFF0000FF, Red = 0xFFFF0000;

// The colour in the middle of the first image of an icon file; invalid when it holds none.
QColor firstColour(const QByteArray& iconFile)
{
    QBuffer buffer;
    buffer.setData(iconFile);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage image = reader.read();
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}

// The colour in the middle of the icon the desktop shows for the file, at 16 pixels.
QColor shownColour(const QString& path)
{
    const QImage shown = FileIcons::DesktopIcon(path).pixmap(16, 16).toImage();
    return shown.isNull() ? QColor() : QColor(shown.pixel(8, 8));
}

QByteArray damaged(QByteArray bytes, const std::function<void(QByteArray&)>& damage)
{
    damage(bytes);
    return bytes;
}

} // namespace

// A tiny program with one icon group gives that group's icons; every damage of the headers, directories,
// entries or images gives no icon, and nothing is read outside the file.
TEST(ProgramIcons, ProgramsFirstIconGroupOrNothing)
{
    using L = ProgramLayout;
    const QByteArray program = TinyProgram({BitmapImage(16, Blue), BitmapImage(32, Blue)});
    const QByteArray icon = ProgramIcons::IconFile(program, Kind::Program);
    ASSERT_FALSE(icon.isEmpty());
    EXPECT_EQ(firstColour(icon), QColor(Qt::blue));
    EXPECT_EQ(uchar(icon[4]), 2) << "both images of the group";

    // One image in its group is damaged: the other stays.
    const QByteArray oneBad = TinyProgram({BitmapImage(16, Blue).left(60), BitmapImage(32, Blue)});
    EXPECT_EQ(uchar(ProgramIcons::IconFile(oneBad, Kind::Program)[4]), 1);

    const std::pair<const char*, QByteArray> none[] = {
        {"empty", QByteArray()},
        {"no MZ", damaged(program, [](QByteArray& b) { b[0] = 'X'; })},
        {"PE header outside the file", damaged(program, [](QByteArray& b) { put32(b, 0x3C, 0x7FFFFFF0); })},
        {"no PE signature", damaged(program, [](QByteArray& b) { b[L::PeHeader] = 'X'; })},
        {"unknown optional header", damaged(program, [](QByteArray& b) { put16(b, L::Optional, 0x999); })},
        {"no resource directory", damaged(program, [](QByteArray& b) { put32(b, L::ResourceDirectory, 0); })},
        {"resources outside every section",
         damaged(program, [](QByteArray& b) { put32(b, L::ResourceDirectory, 0x900000); })},
        {"section beyond the file",
         damaged(program, [](QByteArray& b) { put32(b, L::SectionTable + 20, 0x7FFFFF00); })},
        {"too many sections", damaged(program, [](QByteArray& b) { put16(b, L::PeHeader + 6, 0xFFFF); })},
        {"type count past the directories",
         damaged(program, [](QByteArray& b) { put16(b, L::TypeCount, 0xFFFF); })},
        {"icon names point outside",
         damaged(program, [](QByteArray& b) { put32(b, L::Section + 20, 0xFFFFFFF0); })},
        {"image data beyond the file", damaged(program,
                                               [](QByteArray& b) {
                                                   put32(b, L::DataEntries, 0x10FFFF00);
                                                   put32(b, L::DataEntries + 16, 0x10FFFF00);
                                               })},
        {"image sizes past the limit",
         damaged(program,
                 [](QByteArray& b) {
                     put32(b, L::DataEntries + 4, ProgramIcons::MaxImageBytes + 1);
                     put32(b, L::DataEntries + 20, ProgramIcons::MaxImageBytes + 1);
                 })},
        {"group names no icon", damaged(program,
                                        [](QByteArray& b) {
                                            put32(b, L::IconNames + 16, 7);
                                            put32(b, L::IconNames + 24, 8);
                                        })},
        {"cut in the resources", program.left(L::Section + 100)},
        {"an image too big", TinyProgram({BitmapImage(16, Blue).replace(4, 4, le32(100000))})},
        {"an image whose rows are missing", TinyProgram({BitmapImage(32, Blue).left(200)})},
        {"no images", TinyProgram({})},
    };
    for (const auto& [what, bytes] : none)
        EXPECT_TRUE(ProgramIcons::IconFile(bytes, Kind::Program).isEmpty()) << what;

    // The resources are read by their ranges: far into a big file they are found all the same, since
    // only the bytes asked for count against the limit.
    QByteArray far = program;
    const qsizetype padding = ProgramIcons::MaxReadBytes + 4096;
    far.insert(L::Section, QByteArray(padding, '\0'));
    put32(far, L::SectionTable + 20, quint32(L::Section + padding));
    EXPECT_EQ(firstColour(ProgramIcons::IconFile(far, Kind::Program)), QColor(Qt::blue));
}

// An animated cursor gives its first frame; frames that are no icons, a cut file and chunk sizes past the
// file give nothing. Icon and cursor files are checked image by image.
TEST(ProgramIcons, AnimatedCursorsFirstFrameAndIconFiles)
{
    const QByteArray redFrame = IconFile({BitmapImage(32, Red)}, 2);
    const QByteArray ani = AnimatedCursor(redFrame, IconFile({BitmapImage(32, Blue)}, 2));
    EXPECT_EQ(firstColour(ProgramIcons::IconFile(ani, Kind::AnimatedCursor)), QColor(Qt::red));
    const std::pair<const char*, QByteArray> none[] = {
        {"raw frames", AnimatedCursor(redFrame, {}, false)},
        {"no RIFF", damaged(ani, [](QByteArray& b) { b[0] = 'X'; })},
        {"no ACON", damaged(ani, [](QByteArray& b) { b[8] = 'X'; })},
        {"cut", ani.left(ani.size() / 2)},
        {"chunk past the file", damaged(ani, [](QByteArray& b) { put32(b, 16, 0xFFFFFFF0); })},
        {"frame that is no icon file", AnimatedCursor(QByteArray(64, 'x'))},
    };
    for (const auto& [what, bytes] : none)
        EXPECT_TRUE(ProgramIcons::IconFile(bytes, Kind::AnimatedCursor).isEmpty()) << what;

    EXPECT_EQ(firstColour(ProgramIcons::IconFile(redFrame, Kind::IconFile)), QColor(Qt::red)) << "a cursor";
    const QByteArray hugeEntry =
        damaged(IconFile({BitmapImage(16, Red)}), [](QByteArray& b) { put32(b, 14, 0x7FFFFFF0); });
    EXPECT_TRUE(ProgramIcons::IconFile(hugeEntry, Kind::IconFile).isEmpty());
    // An image stored as PNG, as newer programs hold their large icons.
    QImage green(48, 48, QImage::Format_ARGB32);
    green.fill(Qt::green);
    QByteArray png;
    {
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(green.save(&out, "PNG"));
    }
    EXPECT_EQ(firstColour(ProgramIcons::IconFile(TinyProgram({png}), Kind::Program)), QColor(Qt::green));
    const QByteArray wide = IconFile({BitmapImage(16, Red).replace(4, 4, le32(257))});
    EXPECT_TRUE(ProgramIcons::IconFile(wide, Kind::IconFile).isEmpty()) << "wider than 256 pixels";
}

// The desktop icon of such files on disk: their own picture, or their type's icon when they hold none
// (the program is only read); and a file on a mount that does not answer gets no icon within the time.
TEST(ProgramIcons, DesktopIconsOfProgramsAndCursorsOnDisk)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("Tool.EXE");
    ASSERT_TRUE(writeFileBytes(program, TinyProgram({BitmapImage(16, Blue)})));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    const QString broken = dir.filePath("broken.exe");
    ASSERT_TRUE(writeFileBytes(broken, TinyProgram({BitmapImage(16, Blue)}).left(0x300)));
    const QString cursor = dir.filePath("busy.ani");
    ASSERT_TRUE(writeFileBytes(cursor, AnimatedCursor(IconFile({BitmapImage(32, Red)}, 2))));
    EXPECT_EQ(shownColour(program), QColor(Qt::blue));
    EXPECT_EQ(shownColour(cursor), QColor(Qt::red));
    const QColor fallback = shownColour(broken);
    EXPECT_TRUE(fallback.isValid()) << "the type's icon";
    EXPECT_NE(fallback, QColor(Qt::blue));

    const auto released = std::make_shared<std::atomic<bool>>(false);
    const ScopedHook dead(FileIcons::SetLookHook, [released](const QString&) {
        for (int i = 0; i < 200 && !released->load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(FileIcons::DesktopIcon(program).isNull());
    EXPECT_GE(clock.elapsed(), FileIcons::LookTimeoutMs - 100);
    EXPECT_LT(clock.elapsed(), FileIcons::LookTimeoutMs + 2000);
    released->store(true);
}
