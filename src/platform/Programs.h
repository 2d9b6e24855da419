#pragma once
// The programs for files: the desktop's application for a file, the text editor and the file manager,
// which files are programs themselves, and the starting of programs, always with an argument list and
// never through a shell.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "platform/DesktopApps.h"

namespace Programs {

// The application for a file: the MIME type from the name and, when readContent, the content.
std::optional<DesktopApps::Entry> ApplicationForFile(const QString& hostPath, bool readContent);
// Whether the file's MIME type (found as above) is one of a program: executables and shared libraries,
// scripts, desktop entries, Java archives, AppImages and Windows programs. Such a file is opened in the
// text editor, never with an application that would run it.
bool IsProgramFile(const QString& hostPath, bool readContent);
// The desktop's default text editor (the application for text/plain).
std::optional<DesktopApps::Entry> TextEditor();
// The file manager (the application for inode/directory).
std::optional<DesktopApps::Entry> FileManager();
// The open command of an extension ("." included): the Exec line of the application for the type of
// that extension, "" when there is none.
QString OpenCommandForExtension(const QString& extension);

// Starts a program detached with an argument list, never through a shell; false when it cannot start.
bool Launch(const QString& program, const QStringList& arguments, const QString& workingFolder);
using Launcher =
    std::function<bool(const QString& program, const QStringList& arguments, const QString& workingFolder)>;
// Tests: replaces the starting of programs; an empty function restores it.
void SetLauncher(Launcher launcher);

} // namespace Programs
