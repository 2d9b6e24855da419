#pragma once
// The user commands wired to the main window: the File menu's user items, the list popup menu, and the
// user list's double click (update), Delete key (delete) and right button (popup menu). The toolbar and
// the refresh timer call the commands directly.
class QAction;
class QMenu;
class QObject;
class QTreeView;

namespace TalveskB {

// What the user commands are wired to.
struct UserCommandControls {
    QObject* window;
    QTreeView* list;
    QMenu* listPopup;
    QAction *userAppend, *userUpdate, *userDelete, *userReflesh;
    QAction *popupMyComputer, *popupAdd, *popupUpdate, *popupDelete;
};

// Called once by the main window.
void ConnectUserCommands(const UserCommandControls& controls);

} // namespace TalveskB
