#pragma once
// The attachment queue: one folder per recipient under "Send" in the program folder, named by the
// computer name of the recipient's row in the user list, filled when a copy into the recipient's drop
// folder fails, delivered at a refresh and discarded when the user is deleted and at shut-down. Nothing
// else records the queue: its content is the content of the folders.
#include <QString>
#include <QStringList>

class QWidget;

namespace TalveskB {

class UserRows;

// "Send" under the program folder.
QString QueueRoot();

// A row's computer-name text names a queue folder only as a single folder name: not blank, not "." or
// "..", without \ / : * ? " < > | or control characters.
bool IsQueueFolderName(const QString& computerName);

// The queue folder of a computer-name text; "" when the text names none.
QString QueueFolderPath(const QString& computerName);

// Queues attachments for a recipient whose drop folder could not take them: the queue folder is created
// (one level) when missing and the attachments' paths copied into it. A name without a queue folder, or
// a queue folder that is not a real folder in "Send", queues nothing.
void QueueAttachments(QWidget* owner, const QString& computerName, const QStringList& sources);

// Delivers the queue of every row of the user list, first to last (rows added meanwhile wait): the files
// and folders directly in the row's queue folder (no links) are copied into its drop folder in one copy,
// folders whole with links inside them copied as links, and the queue folder is removed with everything
// delivered only when the whole copy succeeded. A row with nothing queued or a blank drop folder is
// passed over; a drop folder that cannot be listed ends the delivery for this row and all after it.
void SendPendingFiles(UserRows* lst);

// Deletes every file in the queue folder of a computer-name text and removes the folder when it is then
// empty. Only a real folder directly in "Send" is touched; links are removed, never followed.
void DiscardQueueFolder(const QString& computerName);

// Shut-down: the queue folder of every row of the user list is discarded.
void DiscardQueueFolders(UserRows* lst);

} // namespace TalveskB
