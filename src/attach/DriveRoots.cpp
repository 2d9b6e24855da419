/*
 * Builds the tree's roots in display order: "/", the home folder, removable mounts in mount-table
 * order, then GVfs shares. One pass over the table both collects the removable mounts and notes
 * whether GVfs is mounted.
 */
#include "attach/DriveRoots.h"

#include "platform/Mounts.h"
#include "platform/NetworkPath.h"

#include <QDir>
#include <QFileInfo>

namespace TalveskB {

namespace {

QString withSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

// The folder must end in "/", so that "/media/usb" passes while "/media" and "/mediaother" fail.
bool isBelow(const QString& path, const QString& folder)
{
    return path.startsWith(folder) && path.size() > folder.size();
}

} // namespace

QVector<DriveRoot> DriveRoots()
{
    QVector<DriveRoot> roots;
    const auto add = [&roots](const QString& path, const QString& text, const QString& icon) {
        // Cleaning and then adding one "/" makes equal paths compare equal; the first root with a
        // key wins and keeps its text and icon.
        const QString key = withSlash(QDir::cleanPath(path));
        for (const DriveRoot& r : roots)
            if (r.key == key)
                return;
        roots.append({key, text, icon});
    };
    add(QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("drive-harddisk"));
    const QString home = QDir::cleanPath(QDir::homePath());
    if (home.startsWith(u'/'))
        add(home, QFileInfo(home).fileName(), QStringLiteral("user-home"));

    // Cleaned like the mount points below, because the two are compared as plain strings.
    const QString gvfs = QDir::cleanPath(NetworkPath::GvfsFolder());
    bool gvfsMounted = false;
    for (const Mounts::Mount& m : Mounts::Table()) {
        const QString point = QDir::cleanPath(m.point);
        if (isBelow(point, QStringLiteral("/media/")) || isBelow(point, QStringLiteral("/run/media/")))
            add(point, QFileInfo(point).fileName(), QStringLiteral("drive-removable-media"));
        gvfsMounted = gvfsMounted || point == gvfs;
    }
    if (gvfsMounted)
        for (const NetworkPath::Share& s : NetworkPath::GvfsShares())
            add(s.hostPath, QStringLiteral("//") + s.computer + u'/' + s.share,
                QStringLiteral("folder-remote"));
    return roots;
}

} // namespace TalveskB
