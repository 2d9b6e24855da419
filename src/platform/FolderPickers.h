#pragma once
// The folder pickers: a folder of the file system, or a network folder or computer from the mounted
// shares. Tests replace them.
#include <QString>

#include <functional>

class QWidget;

namespace FolderPickers {

constexpr int BIF_RETURNONLYFSDIRS = 0x1;
constexpr int BIF_BROWSEFORCOMPUTER = 0x1000;
// A folder of the file system; "" when cancelled. Default: the desktop's folder dialog.
QString PickFolder(QWidget* owner, const QString& title);
// A network folder ("//COMPUTER/share/...") or, with BIF_BROWSEFORCOMPUTER, a computer name, from the
// mounted shares; "" when cancelled. Default: NetworkBrowseDialog.
QString PickNetwork(QWidget* owner, const QString& title, int flags);
using FolderPicker = std::function<QString(QWidget* owner, const QString& title)>;
using NetworkPicker = std::function<QString(QWidget* owner, const QString& title, int flags)>;
// Tests: replace the pickers; empty functions restore them.
void SetFolderPicker(FolderPicker picker);
void SetNetworkPicker(NetworkPicker picker);

} // namespace FolderPickers
