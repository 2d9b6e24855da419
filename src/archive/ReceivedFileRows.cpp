/*
 * Turns a reading of a folder, either full entries or just names with their types, into list rows,
 * folders first. Both builders share rowOf and inOrder, so equal names and types give equal order;
 * the names-only route leaves the cells to a later FillReceivedFileCells. MatchEntries links the
 * two readings: a row's source is an index into the names, and the positions it returns turn that
 * into an index into the entries.
 */
#include "archive/ReceivedFileRows.h"

#include "core/FileRowText.h"
#include "platform/AnsiCodec.h"

#include <QHash>

namespace TalveskB {

using FolderProbe::EntryType;

namespace {

ReceivedFileRow rowOf(const QByteArray& nameBytes, EntryType type, qsizetype source)
{
    ReceivedFileRow row;
    row.nameBytes = nameBytes;
    row.name = AnsiCodec::decodeFileName(nameBytes, &row.utf8);
    row.folder = type == EntryType::Folder;
    // True for a link, and also for an entry that was gone when looked at (EntryType::None).
    row.iconByName = !row.folder && type != EntryType::File;
    row.source = source;
    return row;
}

// Folders first, each group in name order.
QVector<ReceivedFileRow> inOrder(QVector<ReceivedFileRow>& folders, QVector<ReceivedFileRow>& files)
{
    const auto nameOf = [](const ReceivedFileRow& r) -> const QString& { return r.name; };
    SortByName(folders, nameOf);
    SortByName(files, nameOf);
    folders.reserve(folders.size() + files.size());
    for (ReceivedFileRow& row : files)
        folders.append(std::move(row));
    return std::move(folders);
}

} // namespace

void FillReceivedFileCells(ReceivedFileRow& row, const FolderProbe::FolderEntry& e)
{
    // Returns without clearing the cells, so they are empty only on a row that had none yet.
    if (row.folder || e.ownType == EntryType::None)
        return;
    row.date = FileDateText(e.ownModifiedMs);
    // A link has no mode bits of its own: only its name can give it a letter.
    row.attributes = e.ownType == EntryType::Link
                         ? (row.name.startsWith(u'.') ? QStringLiteral("H") : QString())
                         : AttributeLetters(row.name, e);
}

QVector<ReceivedFileRow> ReceivedFileRows(const QVector<FolderProbe::FolderEntry>& entries)
{
    QVector<ReceivedFileRow> folders, files;
    files.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const FolderProbe::FolderEntry& e = entries[i];
        ReceivedFileRow row = rowOf(e.nameBytes, e.ownType, i);
        FillReceivedFileCells(row, e);
        (row.folder ? folders : files).append(std::move(row));
    }
    return inOrder(folders, files);
}

std::optional<QVector<ReceivedFileRow>>
ReceivedFileRowsOfNames(const QVector<ChildFolders::FolderName>& names)
{
    QVector<ReceivedFileRow> folders, files;
    files.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Without its type a name can't be put in either group, so one such name gives up the
        // whole listing.
        if (names[i].type == EntryType::None)
            return std::nullopt;
        ReceivedFileRow row = rowOf(names[i].name, names[i].type, i);
        (row.folder ? folders : files).append(std::move(row));
    }
    return inOrder(folders, files);
}

std::optional<QVector<qsizetype>> MatchEntries(const QVector<ChildFolders::FolderName>& names,
                                               const QVector<FolderProbe::FolderEntry>& entries)
{
    // Equal sizes also keep entries[i] in range below. As a folder holds no name twice, finding
    // each name then proves that both readings hold the same names.
    if (names.size() != entries.size())
        return std::nullopt;
    QVector<qsizetype> positions(names.size());
    // Two readings of a folder that did not change give its names in the same order; only when they do
    // not is each name looked up.
    QHash<QByteArray, qsizetype> byName;
    for (qsizetype i = 0; i < names.size(); ++i) {
        qsizetype at = i;
        // The first name out of step builds the map, and from then on each name goes through it.
        // With names a, b, c and entries a, c, b, a matches directly, b is looked up at 2 and c at
        // 1, giving 0, 2, 1.
        if (byName.isEmpty() && entries[i].nameBytes != names[i].name) {
            byName.reserve(entries.size());
            for (qsizetype j = 0; j < entries.size(); ++j)
                byName.insert(entries[j].nameBytes, j);
        }
        if (!byName.isEmpty()) {
            const auto found = byName.constFind(names[i].name);
            if (found == byName.constEnd())
                return std::nullopt;
            at = *found;
        }
        // The row's group and icon were chosen from the type, so the same name with another type
        // is a disagreement too.
        if (entries[at].ownType != names[i].type)
            return std::nullopt;
        positions[i] = at;
    }
    return positions;
}

} // namespace TalveskB
