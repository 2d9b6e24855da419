/*
 * Carries out file actions on the rows of a list: it turns rows into folder entries, checks that
 * they lie in the list's folder, and then opens, moves, copies or deletes them. Rows, entries and
 * paths are parallel lists, paired by index from the selection to the removal of finished rows.
 * RefuseRowsOutside has to pass before an entry's path is used. The remaining functions pick
 * folders and open a path with a desktop application. Refusals and failures are mostly told to the
 * user in a message box rather than returned.
 */
#include "core/ShellFileOps.h"

#include "core/ListHelpers.h"
#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/DesktopApps.h"
#include "platform/FileOperations.h"
#include "platform/FolderPickers.h"
#include "platform/FolderProbe.h"
#include "platform/MsgBox.h"
#include "platform/NetworkPath.h"
#include "platform/ProgramFolder.h"
#include "platform/Programs.h"
#include "platform/Yield.h"

#include <QFile>
#include <QList>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>

namespace TalveskB {

// LoadSettings makes entry 0 in any case; the test covers a call before it has run.
QString OwnDropFolder() { return UserEntries.isEmpty() ? QString() : UserEntries[0].AddFolderName; }

QList<QTreeWidgetItem*> SelectedRows(const QTreeWidget* list)
{
    QList<QTreeWidgetItem*> rows;
    if (!list)
        return rows;
    // Walks the list from top to bottom, so the rows come in the order shown, whatever order they
    // were selected in.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = list->topLevelItem(i); item->isSelected())
            rows.append(item);
    return rows;
}

QVector<FolderProbe::KeptEntry> RowEntries(const QList<QTreeWidgetItem*>& rows, bool addFolder,
                                           const QString& folder)
{
    QVector<FolderProbe::RowEntry> named;
    named.reserve(rows.size());
    for (const QTreeWidgetItem* row : rows) {
        // The name's own bytes are preferred to the shown text, because a file name that is not
        // valid in the current encoding does not survive the way to text and back.
        const QVariant bytes = row->data(0, RowNameBytesRole);
        const QString text = row->text(0);
        if (addFolder) {
            named.append({folder, bytes.isValid() ? bytes.toByteArray() : QFile::encodeName(text)});
        } else {
            // Without addFolder the row shows a full path, which is split into folder and name:
            // "/a/b/c.txt" has 10 characters and its name 5, so the folder part is the first 5,
            // "/a/b/".
            const QString name = GetFileName(text);
            named.append({text.left(text.size() - name.size()), QFile::encodeName(name)});
        }
    }
    return FolderProbe::KeptEntries(folder, named);
}

// True means the user has been told and the caller must stop. One row outside the folder refuses
// the whole selection, so no part of it is acted on.
bool RefuseRowsOutside(const QList<QTreeWidgetItem*>& rows, const QVector<FolderProbe::KeptEntry>& entries,
                       const QString& folder)
{
    QString names;
    for (qsizetype i = 0; i < rows.size() && i < entries.size(); ++i) {
        if (entries[i].inside)
            continue;
        // A folder that does not answer says nothing about where the row lies, so it gets its own
        // message at once and the names gathered so far are dropped.
        if (!entries[i].answered) {
            MsgBox::show(QStringLiteral("ﾌｫﾙﾀﾞが応答しません\r\nﾌｫﾙﾀﾞ名 = ") + folder,
                         MsgBox::vbOKOnly + MsgBox::vbExclamation);
            return true;
        }
        // Gathered so that many refused rows give one message instead of one each.
        names += QStringLiteral("\r\nﾌｧｲﾙ名 = ") + rows[i]->text(0);
    }
    if (names.isEmpty())
        return false;
    MsgBox::show(QStringLiteral("一覧のﾌｫﾙﾀﾞにないﾌｧｲﾙは扱えません") + names,
                 MsgBox::vbOKOnly + MsgBox::vbExclamation);
    return true;
}

QString OpenablePath(QTreeWidgetItem* row, bool addFolder, const QString& folder)
{
    const QString text = row->text(0);
    const QVector<FolderProbe::KeptEntry> entries = RowEntries({row}, addFolder, folder);
    if (RefuseRowsOutside({row}, entries, folder))
        return {};
    const FolderProbe::KeptEntry& entry = entries[0];
    // Ends without a message, unlike the refusals above and below; callers see the same empty text
    // for all of them.
    if (entry.ownType == FolderProbe::EntryType::None || entry.target.isEmpty())
        return {};
    bool utf8 = false;
    const QString target = AnsiCodec::decodeFileName(entry.target, &utf8);
    // What is returned is the target, not the row's own path, so a link is judged by where it
    // leads. The name must be UTF-8 because the result is text, and other bytes might not turn
    // back into the same file name.
    if (entry.targetInside && utf8)
        return target;
    MsgBox::show((entry.targetInside ? QStringLiteral("ﾌｧｲﾙ名がUTF-8でないﾌｧｲﾙは開けません")
                                     : QStringLiteral("ﾌｫﾙﾀﾞの外を指すﾘﾝｸは開けません")) +
                     QStringLiteral("\r\nﾌｧｲﾙ名 = ") + text,
                 MsgBox::vbOKOnly + MsgBox::vbExclamation);
    return {};
}

namespace {
QString reasonText(int code)
{
    switch (code) {
    case FileOperations::ErrSourceMissing:
        return QStringLiteral("ﾌｧｲﾙが見つかりません");
    case FileOperations::ErrDestination:
        return QStringLiteral("移動先のﾌｫﾙﾀﾞを使えません");
    case FileOperations::ErrSameFile:
        return QStringLiteral("移動元と移動先が同じです");
    case FileOperations::ErrTimeout:
        return QStringLiteral("ﾌｫﾙﾀﾞが応答しません");
    case FileOperations::ErrKindClash:
        return QStringLiteral("同じ名前のﾌｫﾙﾀﾞとﾌｧｲﾙがあります");
    case FileOperations::ErrIo:
        return QStringLiteral("読み書きできませんでした");
    case FileOperations::ErrCancelled:
        return QStringLiteral("中止しました");
    // Codes without a case of their own still give the user a general reason.
    default:
        return QStringLiteral("処理できませんでした");
    }
}
} // namespace

void WarnOperationFailed(const QString& what, const QString& entry, int code)
{
    MsgBox::show(what + QStringLiteral("\r\nﾌｧｲﾙ名 = ") + entry + QStringLiteral("\r\n理由 = ") +
                     reasonText(code),
                 MsgBox::vbOKOnly + MsgBox::vbExclamation);
}

void FileOperationSelected(QWidget* form, QTreeWidget* list, int flags, int operation,
                           const QString& destination, bool addFolder, const QString& folder)
{
    const QList<QTreeWidgetItem*> rows = SelectedRows(list);
    if (rows.isEmpty())
        return;
    // The texts are copied before the operation starts, since rows may be gone from the list by
    // the time a message needs their names.
    QStringList texts;
    for (const QTreeWidgetItem* row : rows)
        texts.append(row->text(0));
    const QVector<FolderProbe::KeptEntry> entries = RowEntries(rows, addFolder, folder);
    if (RefuseRowsOutside(rows, entries, folder))
        return;
    QVector<QByteArray> paths;
    for (const FolderProbe::KeptEntry& entry : entries)
        paths.append(entry.path);

    // Other handlers can run during the operation and may destroy the list or the form; the guards
    // turn null then, and the steps after it are skipped.
    QPointer<QTreeWidget> guard(list);
    QPointer<QWidget> formGuard(form);
    // Other operations, such as a delete, are given an empty destination whatever the caller
    // passed.
    const bool withDestination = operation == FileOperations::FO_MOVE || operation == FileOperations::FO_COPY;
    const FileOperations::Result result = FileOperations::FileOperationOnPaths(
        operation, paths, withDestination ? destination : QString(), flags, form);
    // The rows of the entries done, last first; a row another handler removed meanwhile is no longer found.
    if (guard) {
        for (qsizetype i = std::min<qsizetype>(result.finished, rows.size()) - 1; i >= 0; --i) {
            // The pointer is only compared until it is found, so a row already deleted is not
            // touched.
            const int index = guard->indexOfTopLevelItem(rows[i]);
            if (index >= 0)
                delete guard->takeTopLevelItem(index);
        }
    }
    if (result.finished > 0 && formGuard)
        SelectListItem(formGuard, 1);
    // A stopped operation is reported by what was done so far, not as a failure. A cancel without
    // that mark stays silent, since the user asked for it.
    if (result.stopped) {
        MsgBox::show(FileOperations::StoppedText(operation, texts, result),
                     MsgBox::vbOKOnly + MsgBox::vbInformation);
    } else if (result.code != FileOperations::NoError && result.code != FileOperations::ErrCancelled) {
        const QString what =
            operation == FileOperations::FO_DELETE ? QStringLiteral("ﾌｧｲﾙを削除できませんでした")
            : operation == FileOperations::FO_MOVE ? QStringLiteral("ﾌｧｲﾙを移動できませんでした")
                                                   : QStringLiteral("ﾌｧｲﾙを処理できませんでした");
        // The count of finished entries is also the index of the one that failed: after 2
        // finished, texts[2] names the third. value() gives an empty text if the index is past the
        // end.
        WarnOperationFailed(what, texts.value(result.finished), result.code);
    }
}

QString BrowseForFolder(QWidget* owner, int root, const QString& title, int flags)
{
    // Only the network picker takes the flags; any other root opens the general folder picker.
    if (root == CSIDL_NETWORK)
        return FolderPickers::PickNetwork(owner, title, flags);
    return FolderPickers::PickFolder(owner, title);
}

QString GetOpenCommand(const QString& extension) { return Programs::OpenCommandForExtension(extension); }

void ShellOpenFile(const QString& path)
{
    // Probing and launching use the host path, while the message at the end shows the path as the
    // caller gave it.
    const QString hostPath = NetworkPath::ToHostPath(path);
    const FolderProbe::Probe probe = FolderProbe::ProbePath(hostPath);
    QStringList command;
    if (probe.isFolder) {
        if (const auto manager = Programs::FileManager())
            command = DesktopApps::CommandFor(*manager, hostPath);
        // Covers both no file manager found and one that yields no command.
        if (command.isEmpty())
            command = QStringList{QStringLiteral("xdg-open"), hostPath};
    } else {
        // A path that does not answer is typed by its name alone. A program is shown, never run: it opens
        // in the text editor like a file without an association.
        const bool readContent = probe.answered && probe.exists;
        std::optional<DesktopApps::Entry> app;
        // Left unset for a program file, which sends it to the text editor below.
        if (!Programs::IsProgramFile(hostPath, readContent))
            app = Programs::ApplicationForFile(hostPath, readContent);
        if (!app)
            app = Programs::TextEditor();
        if (app)
            command = DesktopApps::CommandFor(*app, hostPath);
    }
    // The emptiness test must come first, as front() needs an element. The first item is the
    // program, the rest its arguments.
    if (command.isEmpty() || !Programs::Launch(command.front(), command.mid(1), ProgramFolder::path()))
        MsgBox::show(QStringLiteral("関連づけられたﾌｧｲﾙが見つかりません\r\nﾌｧｲﾙ名 = ") + path,
                     MsgBox::vbOKOnly + MsgBox::vbExclamation);
    Yield();
}

} // namespace TalveskB
