#pragma once
// The program's pictures, drawn at run time: the image list keys of the user list, the tray and the
// attachment list, and the toolbar buttons by their key texts.
#include <QIcon>
#include <QString>
#include <QStringList>

namespace Pictures {

// "Leaf", "User", "NormalIcon", "RecvIcon", "Archive", "Closed", "Tel", "NoUser", "Fuzai".
QStringList ImageKeys();
// "Exit", "Send", ... "Help", in toolbar order. ToolbarImage also draws "Open", "UnPack" and "Trash" (the
// archive window's buttons), and "Move", "AllMove" and "LhaDown" with "Recv" and "DeComp" (the received-
// files window's).
QStringList ToolbarKeys();
// A null icon for an unknown key.
QIcon Image(const QString& key);
QIcon ToolbarImage(const QString& key);

} // namespace Pictures
