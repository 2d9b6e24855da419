#pragma once
// The roots of the selection window's folder tree: "/", the home folder, what is mounted under /media
// and /run/media, and the shares GVfs has mounted. Taken from the mount table; no mounted folder is
// looked at, so one that no longer answers costs nothing here.
#include <QString>
#include <QVector>

namespace TalveskB {

struct DriveRoot {
    QString key;      // the host path with a final "/"
    QString text;     // "/", the folder's last name, or "//COMPUTER/share" for a GVfs share
    QString iconName; // the theme's drive icon
};

QVector<DriveRoot> DriveRoots();

} // namespace TalveskB
