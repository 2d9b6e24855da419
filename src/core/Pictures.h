#pragma once
// The program's pictures, drawn at run time: the image list keys of the user list, the tray and the
// attachment list, and the toolbar buttons by their key texts.
#include "core/ListHelpers.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>

namespace Pictures {

// "Leaf", "User", "NormalIcon", "RecvIcon", "Archive", "Closed", "Tel", "NoUser", "Fuzai".
QStringList ImageKeys();
// The main window's toolbar buttons in order: "Exit", "Send", ... "Help", each with its tool tip; their
// keys are their pictures' keys.
std::span<const TalveskB::ToolButtonSpec> MainToolbarButtons();
// The keys of MainToolbarButtons, in toolbar order. ToolbarImage also draws "Open", "UnPack" and "Trash" (the
// archive window's buttons), and "Move", "AllMove" and "LhaDown" with "Recv" and "DeComp" (the received-
// files window's).
QStringList ToolbarKeys();
// A null icon for an unknown key.
QIcon Image(const QString& key);
QIcon ToolbarImage(const QString& key);
// An icon that `make` gives when it is first painted or measured, for pictures that cost to draw and may
// never be shown; every copy shares it. `make` must give a picture.
QIcon Deferred(std::function<QIcon()> make);

} // namespace Pictures
