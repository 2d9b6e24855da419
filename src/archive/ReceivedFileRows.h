#pragma once
// The rows of the received-files list for one listing of the drop folder: folders first, then files,
// each group in name order (FileRowText), with the date and attribute cells of the file rows. Plain logic
// over FolderProbe::ReadFolder's entries; the received-files window shows the rows.
#include "platform/FolderProbe.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace TalveskB {

struct ReceivedFileRow {
    QString name;            // the row text: the name as it reads (AnsiCodec::decodeFileName)
    QByteArray nameBytes;    // the name as it is on disk, which the commands act on
    bool utf8 = true;        // the name is UTF-8: its text reaches the entry
    bool folder = false;     // a real folder; a link, whatever it leads to, is a file row
    QString date;            // file rows: the entry's own local time (FileDateText); "" when it is gone
    QString attributes;      // file rows: "H" for a leading dot, "R" when the user may not write the file
    bool iconByName = false; // links and what is neither file nor folder: the icon comes from the name alone
};

QVector<ReceivedFileRow> ReceivedFileRows(const QVector<FolderProbe::FolderEntry>& entries);

} // namespace TalveskB
