#pragma once
// The rows of the received-files list for one listing of the drop folder: folders first, then files,
// each group in name order (FileRowText), with the date and attribute cells of the file rows. Plain logic
// over FolderProbe::ReadFolder's entries; the received-files window shows the rows.
//
// The rows can also be made in two steps, so that the window orders them while the entries are still
// being looked at: first from the folder's names and the types that come with them
// (ChildFolders::StartReadingNames), then their cells from the entries once these are read. Both ways give
// the same rows when the two readings agree (MatchEntries).
#include "platform/ChildFolders.h"
#include "platform/FolderProbe.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

namespace TalveskB {

struct ReceivedFileRow {
    QString name;            // the row text: the name as it reads (AnsiCodec::decodeFileName)
    QByteArray nameBytes;    // the name as it is on disk, which the commands act on
    bool utf8 = true;        // the name is UTF-8: its text reaches the entry
    bool folder = false;     // a real folder; a link, whatever it leads to, is a file row
    QString date;            // file rows: the entry's own local time (FileDateText); "" when it is gone
    QString attributes;      // file rows: "H" for a leading dot, "R" when the user may not write the file
    bool iconByName = false; // links and what is neither file nor folder: the icon comes from the name alone
    qsizetype source = -1;   // the position of the row's name in the listing it was made from
};

QVector<ReceivedFileRow> ReceivedFileRows(const QVector<FolderProbe::FolderEntry>& entries);

// The rows of a listing of names, in their order, their cells not filled yet; nullopt when a name came
// without its type (the file system gives none).
std::optional<QVector<ReceivedFileRow>>
ReceivedFileRowsOfNames(const QVector<ChildFolders::FolderName>& names);

// For each name of such a listing, the position of its entry in a reading of the same folder; nullopt
// when the two disagree (the folder changed in between): not the same names, or a name whose entry is of
// another type or was gone before it could be looked at.
std::optional<QVector<qsizetype>> MatchEntries(const QVector<ChildFolders::FolderName>& names,
                                               const QVector<FolderProbe::FolderEntry>& entries);

// The date and attribute cells of a row from its entry (none for a folder or an entry that is gone).
void FillReceivedFileCells(ReceivedFileRow& row, const FolderProbe::FolderEntry& entry);

} // namespace TalveskB
