#pragma once
// The attachment list `lvwAddFile` on the main window's send page: opening an attachment, removing
// attachments, the Delete key and the popup menu `mnuPopUpTempMenu` on the right button.
#include <Qt>

class QAction;
class QTreeWidget;
class frmServer;

namespace TalveskB {

// Key code of the Delete key.
constexpr int vbKeyDelete = 46;

// The open command: the first selected row is opened, a folder in the file manager, a file with the
// program the desktop associates with it. A path that cannot be looked at opens nothing, silently.
void mnuPopUpTempOpen_Click(frmServer* form);

// The remove command: every selected row goes; an emptied list is reset and its pane collapsed,
// otherwise row 1 is selected and the list gets the focus.
void mnuPopUpTempDelete_Click(frmServer* form);

// Events of the list.
void lvwAddFile_MouseDown(frmServer* form, Qt::MouseButtons buttons);
// After a press and release: the popup menu at the pointer when the press was of the right button alone.
void lvwAddFile_Click(frmServer* form);
void lvwAddFile_DblClick(frmServer* form);
// Delete (vbKeyDelete) runs the remove command; other keys do nothing here.
void lvwAddFile_KeyDown(frmServer* form, int KeyCode);

// Connects the list's mouse and key events and the popup items to the commands above.
void ConnectAttachPane(frmServer* form, QTreeWidget* list, QAction* open, QAction* remove);

} // namespace TalveskB
