#pragma once
// The icon the desktop shows for a file. Tests can replace the source to count or answer the look-ups.
#include <QIcon>
#include <QString>

#include <functional>

namespace FileIcons {

// The icon for the file at a host path through the current source; a null icon when there is none
// (a file that does not exist, such as the name of an archive member).
QIcon IconForFile(const QString& path);

// The desktop's own answer: the theme icon of the file's MIME type (its generic icon when the theme has
// no specific one, the style's file or folder icon when the theme has neither). Icon and cursor files
// (.ICO, .CUR), Windows programs (.EXE: their first icon group) and animated cursors (.ANI: their first
// frame) show their own picture when ProgramIcons can read one; a program is never run. The file is
// looked at on a thread of its own for at most LookTimeoutMs: a file on a mount that does not answer gets
// no icon.
constexpr int LookTimeoutMs = 3000;
QIcon DesktopIcon(const QString& path);

using Source = std::function<QIcon(const QString& path)>;
// Replaces the source of IconForFile; an empty function restores DesktopIcon.
void SetSource(Source source);
// Tests: runs on the look-up's thread before the file is looked at (block in it to play a dead mount);
// an empty function removes it.
void SetLookHook(std::function<void(const QString& path)> hook);

} // namespace FileIcons
