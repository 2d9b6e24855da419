#include "messaging/AttachQueue.h"

#include "core/PathHelpers.h"
#include "core/SourceList.h"
#include "core/TextHelpers.h"
#include "messaging/UserListColumns.h"
#include "messaging/UserRows.h"
#include "platform/ChildFolders.h"
#include "platform/FileOperations.h"
#include "platform/FolderProbe.h"
#include "platform/ProgramFolder.h"
#include "platform/SmbCopy.h"

#include <QDir>
#include <QPointer>
#include <QSet>

namespace TalveskB {

QString QueueRoot() { return AddBackslash(ProgramFolder::path()) + QStringLiteral("Send"); }

bool IsQueueFolderName(const QString& computerName)
{
    if (IsBlank(computerName) || computerName == QLatin1String(".") || computerName == QLatin1String(".."))
        return false;
    // A separator in the name would make the joined path point below or outside the queue root:
    // "a\b" would mean b inside a.
    for (const QChar c : computerName)
        if (c.unicode() < 32 || c.unicode() == 127 || QStringLiteral("\\/:*?\"<>|").contains(c))
            return false;
    return true;
}

QString QueueFolderPath(const QString& computerName)
{
    if (!IsQueueFolderName(computerName))
        return {};
    return AddBackslash(QueueRoot()) + computerName;
}

void QueueAttachments(QWidget* owner, const QString& computerName, const QStringList& sources)
{
    if (!IsQueueFolderName(computerName) || !ChildFolders::MakeChildFolder(QueueRoot(), computerName))
        return;
    FileOperation(owner, FileOperations::FO_COPY, sources, QueueFolderPath(computerName));
}

void SendPendingFiles(UserRows* lst)
{
    if (!lst)
        return;
    QPointer<UserRows> list(lst);
    const QString root = QueueRoot();
    // The queue folders there are, read again after each delivery (which lets events run): a row
    // without one is passed over without looking into the file system.
    const auto queueFolders = [&root] {
        const QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        return QSet<QString>(names.begin(), names.end());
    };
    QSet<QString> folders = queueFolders();
    const int count = list->Count();
    for (int i = 0; i < count && !folders.isEmpty(); ++i) {
        if (!list || i >= list->Count())
            return;
        const UserRow row = list->At(i);
        const QString name = row.ComputerName;
        const QString dropFolder = row.AddFolderName;
        if (!folders.contains(name) || !IsQueueFolderName(name))
            continue;
        const QStringList queued = ChildFolders::EntriesInChildFolder(root, name);
        if (queued.isEmpty() || IsBlank(dropFolder))
            continue;
        if (!SmbCopy::FolderAnswers(dropFolder))
            return; // unreachable: this row and the rest wait for the next refresh
        const bool delivered = FileOperation(list->Owner(), FileOperations::FO_COPY, queued, dropFolder) == 0;
        if (delivered) {
            // Delivered whole: what was delivered goes for good, folders with their contents.
            FileOperations::FileOperation(FileOperations::FO_DELETE, queued, QString(),
                                          FileOperations::FOF_NOCONFIRMATION);
            DiscardQueueFolder(name);
        }
        folders = queueFolders();
    }
}

void DiscardQueueFolder(const QString& computerName)
{
    if (IsQueueFolderName(computerName))
        ChildFolders::DiscardChildFolder(QueueRoot(), computerName);
}

void DiscardQueueFolders(UserRows* lst)
{
    if (!lst)
        return;
    for (int i = 0; i < lst->Count(); ++i)
        DiscardQueueFolder(lst->At(i).ComputerName);
}

} // namespace TalveskB
