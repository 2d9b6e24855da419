/*
 * Builds the list rows in one pass over the folder entries, sorting each entry into a folder or a
 * file group. Each group is then put in name order on its own, and the files are appended behind
 * the folders.
 */
#include "archive/ReceivedFileRows.h"

#include "core/FileRowText.h"
#include "platform/AnsiCodec.h"

namespace TalveskB {

QVector<ReceivedFileRow> ReceivedFileRows(const QVector<FolderProbe::FolderEntry>& entries)
{
    using FolderProbe::EntryType;
    QVector<ReceivedFileRow> folders, files;
    files.reserve(entries.size());
    for (const FolderProbe::FolderEntry& e : entries) {
        ReceivedFileRow row;
        row.nameBytes = e.nameBytes;
        row.name = AnsiCodec::decodeFileName(e.nameBytes, &row.utf8);
        row.folder = e.ownType == EntryType::Folder;
        if (row.folder) {
            folders.append(std::move(row));
            // Folder rows leave here, so their date and attribute cells stay empty; the row has
            // been moved from and must not be used further.
            continue;
        }
        row.iconByName = e.ownType != EntryType::File;
        if (e.ownType != EntryType::None) {
            row.date = FileDateText(e.ownModifiedMs);
            // A link has no mode bits of its own: only its name can give it a letter.
            row.attributes = e.ownType == EntryType::Link
                                 ? (row.name.startsWith(u'.') ? QStringLiteral("H") : QString())
                                 : AttributeLetters(row.name, e);
        }
        files.append(std::move(row));
    }
    // The spelled-out reference return type matters: without it the lambda would copy the string
    // on each call.
    const auto nameOf = [](const ReceivedFileRow& r) -> const QString& { return r.name; };
    SortByName(folders, nameOf);
    SortByName(files, nameOf);
    folders.reserve(folders.size() + files.size());
    for (ReceivedFileRow& row : files)
        folders.append(std::move(row));
    return folders;
}

} // namespace TalveskB
