#include "platform/FileIcons.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStyle>

namespace FileIcons {

namespace {
Source& sourceSlot()
{
    static Source source;
    return source;
}

QIcon styleIcon(QStyle::StandardPixmap which)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    return QApplication::style()->standardIcon(which);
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
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return {};

    const QString suffix = info.suffix().toUpper();
    if (info.isFile() && (suffix == QLatin1String("ICO") || suffix == QLatin1String("CUR"))) {
        QImageReader reader(path);
        if (reader.canRead())
            return QIcon(path);
    }

    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    QIcon icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    // A theme icon in a format no image plugin reads (SVG without the plugin) draws nothing.
    if (icon.isNull() || icon.pixmap(16, 16).isNull())
        icon = styleIcon(info.isDir() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    return icon;
}

void SetSource(Source source)
{
    sourceSlot() = std::move(source);
}

} // namespace FileIcons
