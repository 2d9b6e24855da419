#pragma once
// The rows of the selection window's file list for one folder listing: folders first, then files, each
// group in the locale's name order (case-blind, ties by the exact name), with the size, type, date and
// attribute cells. Plain logic over FolderProbe::ReadFolder's entries; the window shows the rows.
#include "core/FileRowText.h"
#include "platform/FolderProbe.h"

#include <QString>
#include <QVector>

namespace TalveskB {

// The type cell of every folder row.
inline const QString FolderTypeName = QStringLiteral("ファイル フォルダ");

struct ContentRow {
    QString name; // the row text
    QString path; // listed folder, "/" and the name; "" when the name is no text the host can open
    bool folder = false;
    QString size;       // "<DIR>" for a folder, the size in bytes with digit groups for a file
    QString type;       // FolderTypeName, or GetFileTypeName of the name
    QString date;       // folder: the locale's short date and time; file: yy/MM/dd HH:mm:ss
    QString attributes; // "H" for a name with a leading dot, "R" when the user may not write it
    QString dosName;    // always empty: the host has no short names
    QString marker;     // "1" for a folder, "0" for a file
};

// The rows of the entries of folder (a host path, with or without its final "/"). Links to folders are
// folders; a broken link is a file row with empty size, type, date and attribute cells. A folder that is
// not addressable (its path is no text) gives rows without a path.
QVector<ContentRow> FolderContentRows(const QString& folder, const QVector<FolderProbe::FolderEntry>& entries,
                                      bool addressable = true);

// The type name of a file name: the comment, in the user's language, of the MIME type its name matches;
// with no match "XYZ ﾌｧｲﾙ" for the extension .xyz, and "ﾌｧｲﾙ" for a name without extension.
QString GetFileTypeName(const QString& name);

// Sizes in bytes with the locale's digit groups, 0 included.
QString SizeText(qint64 bytes);
// Local time of a folder row in the locale's short form.
QString FolderDateText(qint64 modifiedMs);

} // namespace TalveskB
