#pragma once
// Network folders, written //COMPUTER/share/rest or \\COMPUTER\share\rest, become host paths only where
// a file is touched, through this one mapping: the GVfs mount of the share when one is mounted, else
// <network root>/COMPUTER/share/rest, the layout of an SMB automounter. The network root is given by the
// settings (default /smb). A folder whose share is neither mounted nor under the network root has no host
// path: the file operations reach it over SMB (SmbCopy).
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace NetworkPath {

// True for a text that begins with "//" or "\\" (either separator, both characters the same kind).
bool IsNetworkPath(const QString& text);

// True for a network folder that names a computer and a share and stays inside that share:
// //COMPUTER/share[/rest] or \\COMPUTER\share[\rest] (either separator after the first two), with no "." or
// ".." element anywhere.
bool IsNetworkFolder(const QString& text);

// The host path of a network-folder text; any other text comes back unchanged. In the mapped part "\"
// becomes "/"; a trailing separator stays.
QString ToHostPath(const QString& text);

// The host path of a network-folder text when GVfs has its share mounted or the network root holds a
// folder of its share (looked at within a bounded time, so a dead automount counts as none); nullopt when
// neither does. Any other text comes back as ToHostPath gives it.
std::optional<QString> MappedHostPath(const QString& text);

// Sets the network root the mappings use: "" gives the default /smb; a trailing "/" is dropped.
void SetNetworkRoot(const QString& root);
// The network root without a trailing "/".
QString NetworkRoot();
// The folder under which GVfs mounts shares ($XDG_RUNTIME_DIR/gvfs, else /run/user/<uid>/gvfs).
QString GvfsFolder();

// One mounted share.
struct Share {
    QString computer;
    QString share;
    QString hostPath;
};
// The shares GVfs has mounted, from the names of the folders under GvfsFolder().
QVector<Share> GvfsShares();

// The network-folder text ("//COMPUTER/share/rest") of a host path under a GVfs share or the network
// root; "" for any other path.
QString FromHostPath(const QString& hostPath);

} // namespace NetworkPath
