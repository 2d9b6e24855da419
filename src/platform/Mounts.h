#pragma once
// The file systems mounted for this process, read from its mount table (/proc/self/mountinfo); the
// mounted folders themselves are never looked at, so a mount that no longer answers costs nothing here.
#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

namespace Mounts {

struct Mount {
    QString point; // the mount point, a host path
    QString type;  // the file-system type ("ext4", "fuse.gvfsd-fuse")
};

// The mounts of a mountinfo text, in its order; lines that are not mountinfo lines are passed over.
QVector<Mount> Parse(const QByteArray& mountInfo);

// The mounts of this process.
QVector<Mount> Table();

// Tests: gives the mount table text instead of reading it; an empty function restores the real table.
void SetSource(std::function<QByteArray()> source);

} // namespace Mounts
