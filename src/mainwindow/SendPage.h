#pragma once
// The main window's send page commands besides the send: send-clear and attach, and the broadcast box
// `chkDoho`, whose change ticks or unticks every row of the user list.
class frmServer;

namespace TalveskB {

// Empties the send text and the attachment list, unticks the broadcast box and every row, collapses
// the attachment pane.
void cmdSendClear_Click(frmServer* form);
// Adds what is picked to the attachment list, AddFileBusy on meanwhile: with Common "0" a file from the
// open-file dialog, otherwise the files and folders of the own selection window (it sets DialogOk on OK).
void cmdAddFile_Click(frmServer* form);
// The broadcast box changed: every row is ticked or unticked with it.
void chkDoho_Click(frmServer* form);

} // namespace TalveskB
