#include "platform/FileIcons.h"

#include "platform/BoundedCall.h"
#include "platform/ProgramIcons.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QMimeDatabase>
#include <QPixmap>
#include <QStyle>

#include <sys/stat.h>

namespace FileIcons {

namespace {
Source& sourceSlot()
{
    static Source source;
    return source;
}

std::function<void(const QString&)>& lookHookSlot()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

QIcon styleIcon(QStyle::StandardPixmap which)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    return QApplication::style()->standardIcon(which);
}

// What the file's icon is made from, found on a thread of its own: nothing there touches a widget.
struct Look {
    bool exists = false;
    bool folder = false;
    QString mimeName, iconName, genericIconName;
    QList<QImage> pictures; // the file's own icon (program, icon, cursor, animated cursor)
};

// The images of an icon file's bytes, each checked by ProgramIcons before.
QList<QImage> decodeIconFile(const QByteArray& iconFile)
{
    QList<QImage> images;
    if (iconFile.isEmpty())
        return images;
    QBuffer buffer;
    buffer.setData(iconFile);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const int count = std::min(reader.imageCount(), ProgramIcons::MaxImages);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        QImage image = reader.read();
        if (!image.isNull())
            images.append(std::move(image));
    }
    return images;
}

Look lookAt(const QString& path, std::chrono::steady_clock::time_point deadline)
{
    Look look;
    const QByteArray bytes = QFile::encodeName(path);
    struct stat st;
    if (::stat(bytes.constData(), &st) != 0)
        return look;
    look.exists = true;
    look.folder = S_ISDIR(st.st_mode);
    const QFileInfo info(path);
    ProgramIcons::Kind kind;
    if (S_ISREG(st.st_mode) && ProgramIcons::KindOfExtension(QLatin1Char('.') + info.suffix(), kind)) {
        ProgramIcons::FileSource source(bytes);
        if (source.isOpen())
            look.pictures = decodeIconFile(ProgramIcons::IconFile(source, kind, deadline));
    }
    // By the name alone where the content is not to be opened (a pipe would block the open) or was read
    // already.
    static const QMimeDatabase db;
    const bool byName = !S_ISREG(st.st_mode) || !look.pictures.isEmpty();
    const QMimeType mime = byName && !look.folder ? db.mimeTypeForFile(info, QMimeDatabase::MatchExtension)
                                                  : db.mimeTypeForFile(info);
    look.mimeName = mime.name();
    look.iconName = mime.iconName();
    look.genericIconName = mime.genericIconName();
    return look;
}
} // namespace

QIcon IconForFile(const QString& path)
{
    if (const Source& source = sourceSlot())
        return source(path);
    return DesktopIcon(path);
}

QIcon DesktopIcon(const QString& path)
{
    if (path.isEmpty())
        return {};
    const std::function<void(const QString&)> hook = lookHookSlot();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LookTimeoutMs);
    const std::optional<Look> look = BoundedCall::Run<Look>(
        [path, hook, deadline] {
            if (hook)
                hook(path);
            return lookAt(path, deadline);
        },
        LookTimeoutMs);
    if (!look || !look->exists)
        return {};

    if (!look->pictures.isEmpty()) {
        QIcon own;
        for (const QImage& picture : look->pictures)
            own.addPixmap(QPixmap::fromImage(picture));
        return own;
    }

    // The theme is searched once per type and kind: lists ask for many files of the same types.
    static QHash<QString, QIcon> byType;
    const QString key = look->mimeName + (look->folder ? QStringLiteral("/") : QString());
    if (const auto it = byType.constFind(key); it != byType.constEnd())
        return *it;
    QIcon icon = QIcon::fromTheme(look->iconName, QIcon::fromTheme(look->genericIconName));
    // A theme icon in a format no image plugin reads (SVG without the plugin) draws nothing.
    if (icon.isNull() || icon.pixmap(16, 16).isNull())
        icon = styleIcon(look->folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    byType.insert(key, icon);
    return icon;
}

void SetSource(Source source)
{
    sourceSlot() = std::move(source);
}

void SetLookHook(std::function<void(const QString& path)> hook) { lookHookSlot() = std::move(hook); }

} // namespace FileIcons
