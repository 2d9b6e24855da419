/*
 * Puts a folder question to a replacement function when one is set, otherwise to the current
 * Dialogs object or a NetworkBrowseDialog. Both routes answer with plain text, where an empty one
 * means cancelled.
 */
#include "platform/FolderPickers.h"

#include "platform/Dialogs.h"
#include "platform/NetworkBrowseDialog.h"

#include <QDialog>

namespace FolderPickers {

namespace {

FolderPicker& folderPickerSlot()
{
    // Built on the first call, so a picker can be set or asked for at any time, even during static
    // initialisation.
    static FolderPicker picker;
    return picker;
}

NetworkPicker& networkPickerSlot()
{
    static NetworkPicker picker;
    return picker;
}

} // namespace

QString PickFolder(QWidget* owner, const QString& title)
{
    if (const FolderPicker& picker = folderPickerSlot())
        return picker(owner, title);
    const Dialogs::FolderAnswer answer = Dialogs::current().pickFolder({owner, title, QString()});
    return answer.accepted ? answer.folder : QString();
}

QString PickNetwork(QWidget* owner, const QString& title, int flags)
{
    if (const NetworkPicker& picker = networkPickerSlot())
        return picker(owner, title, flags);
    NetworkBrowseDialog dialog(owner, title, flags);
    return dialog.exec() == QDialog::Accepted ? dialog.choice() : QString();
}

void SetFolderPicker(FolderPicker picker) { folderPickerSlot() = std::move(picker); }

void SetNetworkPicker(NetworkPicker picker) { networkPickerSlot() = std::move(picker); }

} // namespace FolderPickers
