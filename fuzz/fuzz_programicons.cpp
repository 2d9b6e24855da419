// libFuzzer target: arbitrary bytes, or a small program, animated cursor or icon file overwritten in part,
// read by the icon reader as each kind. What comes back is an icon file whose directory stays inside it,
// with at most the allowed images, that reads back to itself, and that the image reader decodes.
#include "../tests/support/IconFixtures.h"
#include "FuzzSupport.h"
#include "platform/ProgramIcons.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

struct Environment {
    int argc = 1;
    char name[20] = "fuzz_programicons";
    char* argv[2] = {name, nullptr};
    QGuiApplication* app = nullptr;

    Environment()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QGuiApplication(argc, argv);
    }
};

QByteArray seed(int which)
{
    using namespace IconFixtures;
    switch (which) {
    case 0:
        return TinyProgram({BitmapImage(16, 0xFF0000FF), BitmapImage(32, 0xFF00FF00)});
    case 1:
        return AnimatedCursor(IconFile({BitmapImage(16, 0xFFFF0000)}, 2),
                              IconFile({BitmapImage(16, 0xFF00FF00)}));
    default:
        return IconFile({BitmapImage(16, 0xFFFF0000), BitmapImage(8, 0xFF000000)});
    }
}

quint32 le(const QByteArray& b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uchar(b[at + i]);
    return v;
}

void checkIconFile(const QByteArray& icon)
{
    if (icon.isEmpty())
        return;
    check(icon.size() >= 6 && le(icon, 0, 2) == 0 && le(icon, 2, 2) == 1);
    const quint32 count = le(icon, 4, 2);
    check(count >= 1 && count <= quint32(ProgramIcons::MaxImages));
    check(qint64(icon.size()) >= 6 + 16 * qint64(count));
    for (quint32 i = 0; i < count; ++i) {
        const quint32 size = le(icon, 6 + 16 * i + 8, 4), at = le(icon, 6 + 16 * i + 12, 4);
        check(size <= ProgramIcons::MaxImageBytes && at <= quint32(icon.size()) && size <= icon.size() - at);
    }
    check(ProgramIcons::IconFile(icon, ProgramIcons::Kind::IconFile) == icon);
    QBuffer buffer;
    buffer.setData(icon);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    for (int i = 0; i < std::min(reader.imageCount(), ProgramIcons::MaxImages); ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        check(image.isNull() ||
              (image.width() <= ProgramIcons::MaxSide && image.height() <= ProgramIcons::MaxSide));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Environment* env = new Environment;
    (void)env;
    // The first byte picks a seed (or none: the input itself), the next two where the rest overwrites it.
    QByteArray bytes;
    if (size >= 3 && data[0] % 4 < 3) {
        bytes = seed(data[0] % 4);
        const qsizetype at = qsizetype(data[1] | data[2] << 8) % bytes.size();
        const QByteArray rest(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
        bytes.replace(at, std::min<qsizetype>(rest.size(), bytes.size() - at), rest);
    } else {
        bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    for (const ProgramIcons::Kind kind :
         {ProgramIcons::Kind::Program, ProgramIcons::Kind::AnimatedCursor, ProgramIcons::Kind::IconFile})
        checkIconFile(ProgramIcons::IconFile(bytes, kind));
    return 0;
}
