#include "platform/FileIcons.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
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
    // The theme is searched once per type and kind: lists ask for many files of the same types.
    static QHash<QString, QIcon> byType;
    const QString key = mime.name() + (info.isDir() ? QStringLiteral("/") : QString());
    if (const auto it = byType.constFind(key); it != byType.constEnd())
        return *it;
    QIcon icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    // A theme icon in a format no image plugin reads (SVG without the plugin) draws nothing.
    if (icon.isNull() || icon.pixmap(16, 16).isNull())
        icon = styleIcon(info.isDir() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    byType.insert(key, icon);
    return icon;
}

void SetSource(Source source)
{
    sourceSlot() = std::move(source);
}

} // namespace FileIcons
