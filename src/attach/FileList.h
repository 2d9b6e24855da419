#pragma once
// The file list and the selection list of the attachment selection window.
#include <QString>

namespace TalveskB {

// Item data of the file list's and the selection list's rows.
constexpr int RowPathRole = 0x0100;    // Qt::UserRole: the host path the row stands for ("" none)
constexpr int RowIconKeyRole = 0x0101; // the icon's key in the window's caches

// Fills the window's file list with the contents of a folder (with or without its final "/"): folders
// first, then files; an unreadable folder gives an empty list.
void ShowFileList(const QString& folder);

// True when the selection list holds DefaultFolder followed by the candidate (a file row's name, or a
// folder row's name and "/*.*"), compared exactly.
bool IsInSelectList(const QString& candidate);

} // namespace TalveskB
