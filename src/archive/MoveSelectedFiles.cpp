/*
 * Moves the entries behind the selected rows into a picked folder, in four stages: read the rows,
 * probe the target for the same names, settle refusals and clashes, then hand all remaining paths
 * to one FileOperationOnPaths call. The answers of the overwrite dialog travel through the shared
 * MoveState object. Rows, texts, entries, names and probed types are parallel lists, and later
 * stages carry only indices into them. After each dialog the list is checked again, because it may
 * be gone.
 */
#include "archive/MoveSelectedFiles.h"

#include "archive/clsPrivate.h"
#include "archive/frmFileOverWrite.h"
#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "platform/AnsiCodec.h"
#include "platform/MsgBox.h"
#include "platform/FileOperations.h"
#include "platform/FolderPickers.h"
#include "platform/FolderProbe.h"

#include <QPointer>
#include <QTreeWidget>

namespace TalveskB {

namespace {

const QString MoveFailedText = QStringLiteral("ﾌｧｲﾙを移動できませんでした");

QByteArray lastElement(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// A path directly under the root, or without any slash, gives "/".
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The added slash keeps "/a/bc" from counting as below "/a/b"; the root already ends in one.
bool isAtOrBelow(const QByteArray& path, const QByteArray& folder)
{
    return path == folder || path.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

// Why an entry cannot go into the target folder ("" when it can).
QString refusal(const FolderProbe::KeptEntry& entry, const QByteArray& target, FolderProbe::EntryType there)
{
    using FolderProbe::EntryType;
    if (entry.ownType == EntryType::None)
        return QStringLiteral("ﾌｧｲﾙが見つかりません");
    if (folderOf(entry.path) == target)
        return QStringLiteral("移動先が元のﾌｫﾙﾀﾞです");
    const bool folder = entry.ownType == EntryType::Folder;
    if (folder && isAtOrBelow(target, entry.path))
        return QStringLiteral("ﾌｫﾙﾀﾞをその中へは移動できません");
    if (!folder && there == EntryType::Folder)
        return QStringLiteral("移動先に同じ名前のﾌｫﾙﾀﾞがあります");
    if (folder && there != EntryType::None && there != EntryType::Folder)
        return QStringLiteral("移動先に同じ名前のﾌｧｲﾙがあります");
    return {};
}

} // namespace

QList<QTreeWidgetItem*> MoveSelectedFiles(QWidget* window, QTreeWidget* list, bool booAddFolder,
                                          const QString& folder)
{
    // Becomes null when the list is destroyed, which can happen while a dialog runs its event
    // loop. The row pointers must not be followed after that.
    const QPointer<QTreeWidget> guard(list);
    const QList<QTreeWidgetItem*> rows = SelectedRows(list);
    if (rows.isEmpty())
        return {};
    // Copied now so that the warnings below can name an entry without touching its row.
    QStringList texts;
    for (const QTreeWidgetItem* row : rows)
        texts.append(row->text(0));
    const QVector<FolderProbe::KeptEntry> entries = RowEntries(rows, booAddFolder, folder);
    if (RefuseRowsOutside(rows, entries, folder))
        return {};

    const QString answer =
        BrowseForFolder(window, CSIDL_DESKTOP, MoveFolderTitle, FolderPickers::BIF_RETURNONLYFSDIRS);
    if (answer.isEmpty() || !guard)
        return {};
    const QString target = AddBackslash(answer);
    QVector<QByteArray> names;
    for (const FolderProbe::KeptEntry& e : entries)
        names.append(lastElement(e.path));
    const FolderProbe::NamesProbe there = FolderProbe::ProbeNames(target, names);
    if (!there.answered || there.resolved.isEmpty()) {
        WarnOperationFailed(MoveFailedText, target,
                            there.answered ? FileOperations::ErrDestination : FileOperations::ErrTimeout);
        return {};
    }

    // Rows that cannot go there are named in one warning before any question; the rest go on.
    QVector<qsizetype> candidates;
    QString refused;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString why = refusal(entries[i], there.resolved, there.types[i]);
        if (why.isEmpty())
            candidates.append(i);
        else
            refused += QStringLiteral("\r\n") + texts[i] + QStringLiteral(" (") + why + u')';
    }
    if (!refused.isEmpty()) {
        MsgBox::show(QStringLiteral("次のﾌｧｲﾙは移動できません") + refused,
                     MsgBox::vbOKOnly + MsgBox::vbExclamation);
        if (!guard)
            return {};
    }

    clsPrivate& state = MoveState();
    // MoveSkip does double duty: it is the answer "skip" and also the state in which the next
    // clash asks.
    state.SetMoveMode(clsPrivate::MoveSkip);
    state.SetMoveOk(false);
    QVector<qsizetype> queued;
    for (const qsizetype i : candidates) {
        if (there.types[i] == FolderProbe::EntryType::None) {
            queued.append(i);
            state.SetMoveOk(true);
            continue;
        }
        if (state.MoveMode() == clsPrivate::MoveSkip) {
            OverWriteFileName = target + AnsiCodec::decodeFileName(names[i]);
            frmFileOverWrite::Ask(window);
            if (!guard)
                return {};
        }
        const short mode = state.MoveMode();
        // Cancel ends only the questions: rows queued before it are still moved.
        if (mode == clsPrivate::MoveCancel)
            break;
        // If the first clash is answered with overwrite and the second with overwrite all, the
        // second answer stays set and a third clash is queued without a question.
        if (mode == clsPrivate::MoveOverwrite || mode == clsPrivate::MoveOverwriteAll) {
            queued.append(i);
            state.SetMoveOk(true);
            if (mode == clsPrivate::MoveOverwrite)
                state.SetMoveMode(clsPrivate::MoveSkip); // the next clash asks again
        }
    }
    // MoveOk is set exactly when a row is queued, so queued.front() below has an element to
    // return.
    if (!state.MoveOk())
        return {};

    QVector<QByteArray> sources;
    for (const qsizetype i : queued)
        sources.append(entries[i].path);
    const FileOperations::Result result = FileOperations::FileOperationOnPaths(
        FileOperations::FO_MOVE, sources, target, FileOperations::FOF_NOCONFIRMATION | FileOperations::FOF_ALLOWUNDO);
    QList<QTreeWidgetItem*> moved;
    // Finished counts sources from the front of the queue. With 5 queued and 2 finished, the first
    // two rows are returned and a failure names the third.
    for (qsizetype k = 0; k < std::min<qsizetype>(result.finished, queued.size()); ++k)
        moved.append(rows[queued[k]]);
    if (result.code != FileOperations::NoError)
        WarnOperationFailed(MoveFailedText, texts[queued.value(result.finished, queued.front())],
                            result.code);
    // The collected pointers are worthless once the list is gone, so the caller then gets none.
    return guard ? moved : QList<QTreeWidgetItem*>();
}

} // namespace TalveskB
