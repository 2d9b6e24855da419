#pragma once
// The send command and what it is made of: the recipients' rows, the message's fields, the attachments
// that may go, and the ticks of the user list.
#include <QString>
#include <QStringList>

#include "messaging/UserRows.h"

namespace TalveskB {

class MessengerWindow;
class SendView;
class WindowHost;

// Check-box states of user-list rows, as SetAllUserChecks takes them.
constexpr int UserCheckOff = 0x1000;
constexpr int UserCheckOn = 0x2000;

// A row counts as ticked unless its check box is plainly unticked.
bool IsUserRowTicked(const UserRow& row);

// The name a recipient row goes by: its user name trimmed, or its computer name trimmed when the user
// name is blank.
QString RecipientName(const UserRow& row);

// Field RecipientList of a message: "name(COMPUTER)" per row (the computer name in upper case), joined
// by ","; one blank when there are none.
QString RecipientListField(const QList<UserRow>& rows);

// Field AttachmentList of a message: the part of each path after its last separator, joined by ",";
// parts that are blank are left out; one blank when none remains.
QString AttachmentListField(const QStringList& paths);

// A file name the attach command takes: one without CR, LF, "," or "\", which would break the
// datagram's fields or the name of the copy a Windows peer receives.
bool IsAttachableFileName(const QString& name);
// The attach command's box for a path whose name it refuses.
void ShowAttachRefused(const QString& path);
// Appends one path (a file, or a folder when folder) to the attachment list with its icon, or refuses
// it with ShowAttachRefused when its name is not attachable. True when the row was added.
bool AddAttachment(MessengerWindow* form, const QString& path, bool folder);

// The send command: one message to every ticked row of the user list, or with the broadcast box ticked
// to every row but the own computer's; attachments are copied into each recipient's drop folder (queued
// under "Send" when that fails). A send started while another one runs is ignored.
void cmdSend_Click(WindowHost* host, SendView* view);
void cmdSend_Click(MessengerWindow* form);
// True while the send loop of cmdSend_Click runs.
bool SendLoopRunning();

// Every row of the list gets the state: UserCheckOn ticks, UserCheckOff unticks.
void SetAllUserChecks(UserRows* list, int lngState);
// The same on the main window's user list.
void SetAllUserChecks(int lngState);
// The rows of the computer selected and ticked, every other row unselected and unticked.
void TickOnlyComputer(UserRows& list, const QString& computerName);

} // namespace TalveskB
