#include "core/ShellFileOps.h"

#include "core/ListHelpers.h"
#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "platform/DesktopApps.h"
#include "platform/MsgBox.h"
#include "platform/NetworkPath.h"
#include "platform/ProgramFolder.h"
#include "platform/Shell.h"
#include "platform/Yield.h"

#include <QList>
#include <QPointer>
#include <QTreeWidget>

namespace TalveskB {

namespace {
QStringList splitSourceList(const QString& sourceList)
{
    return sourceList.split(QChar(0), Qt::SkipEmptyParts);
}
} // namespace

int FileOperation(QWidget* owner, int operation, const QString& sourceList, const QString& destination)
{
    const Shell::Result result = Shell::FileOperation(operation, splitSourceList(sourceList), destination,
                                                      Shell::FOF_NOCONFIRMATION | Shell::FOF_ALLOWUNDO);
    return result.code;
}

void FileOperationSelected(QWidget* form, QTreeWidget* list, int flags, int operation,
                           const QString& destination, bool addFolder)
{
    if (!list)
        return;
    QString prefix;
    if (addFolder) {
        if (UserEntries.isEmpty() || IsBlank(UserEntries[0].AddFolderName))
            return;
        prefix = AddBackslash(UserEntries[0].AddFolderName);
    }
    QList<QTreeWidgetItem*> rows;
    QStringList sources;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item && item->isSelected()) {
            rows.append(item);
            sources.append(prefix + item->text(0));
        }
    }
    if (rows.isEmpty())
        return;

    QPointer<QTreeWidget> guard(list);
    QPointer<QWidget> formGuard(form);
    const bool withDestination = operation == Shell::FO_MOVE || operation == Shell::FO_COPY;
    const Shell::Result result =
        Shell::FileOperation(operation, sources, withDestination ? destination : QString(), flags);
    if (result.code != Shell::NoError || result.aborted || !guard)
        return;
    // The rows worked on, last first; a row another handler removed meanwhile is no longer found.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const int index = guard->indexOfTopLevelItem(rows[i]);
        if (index >= 0)
            delete guard->takeTopLevelItem(index);
    }
    if (formGuard)
        SelectListItem(formGuard, 1);
}

QString BrowseForFolder(QWidget* owner, int root, const QString& title, int flags)
{
    if (root == CSIDL_NETWORK)
        return Shell::PickNetwork(owner, title, flags);
    return Shell::PickFolder(owner, title);
}

QString GetOpenCommand(const QString& extension) { return Shell::OpenCommandForExtension(extension); }

void ShellOpenFile(const QString& path)
{
    const QString hostPath = NetworkPath::ToHostPath(path);
    const Shell::Probe probe = Shell::ProbePath(hostPath);
    QStringList command;
    if (probe.isFolder) {
        if (const auto manager = Shell::FileManager())
            command = DesktopApps::CommandFor(*manager, hostPath);
        if (command.isEmpty())
            command = QStringList{QStringLiteral("xdg-open"), hostPath};
    } else {
        // A path that does not answer is typed by its name alone.
        auto app = Shell::ApplicationForFile(hostPath, probe.answered && probe.exists);
        if (!app)
            app = Shell::TextEditor();
        if (app)
            command = DesktopApps::CommandFor(*app, hostPath);
    }
    if (command.isEmpty() || !Shell::Launch(command.front(), command.mid(1), ProgramFolder::path()))
        MsgBox::show(QStringLiteral("関連づけられたﾌｧｲﾙが見つかりません\r\nﾌｧｲﾙ名 = ") + path,
                     MsgBox::vbOKOnly + MsgBox::vbExclamation);
    Yield();
}

} // namespace TalveskB
