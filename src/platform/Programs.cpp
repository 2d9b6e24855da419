/*
 * Picks programs through MIME types and starts them. The lookups turn a path, an extension or a
 * fixed type name into a query to DesktopApps, which yields an entry or nothing, while
 * IsProgramFile stops at the type itself. Launch stands apart: it takes a ready command and hands
 * it to the function stored by SetLauncher or, without one, to QProcess.
 */
#include "platform/Programs.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>

#include <algorithm>
#include <iterator>

namespace Programs {

namespace {

// The static is built on first use, so a call made during another file's static initialisation
// still finds a valid, empty function.
Launcher& launcherSlot()
{
    static Launcher launcher;
    return launcher;
}

} // namespace

std::optional<DesktopApps::Entry> ApplicationForFile(const QString& hostPath, bool readContent)
{
    QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(hostPath, readContent ? QMimeDatabase::MatchDefault
                                                                    : QMimeDatabase::MatchExtension);
    return DesktopApps::ApplicationForType(type);
}

bool IsProgramFile(const QString& hostPath, bool readContent)
{
    // Each type stands for its subtypes too (the scripts of every language are application/x-executable).
    static const char* const programTypes[] = {
        "application/x-executable",
        "application/x-sharedlib",
        "application/x-shellscript",
        "application/x-desktop",
        "application/x-java-archive",
        "application/java-archive",
        "application/vnd.appimage",
        "application/x-iso9660-appimage",
        "application/x-ms-dos-executable",
        "application/x-msdownload",
        "application/x-msi",
        "application/x-ms-shortcut",
        "application/x-bat",
        "application/x-ms-ne-executable",
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(
        hostPath, readContent ? QMimeDatabase::MatchDefault : QMimeDatabase::MatchExtension);
    // inherits() is also true for the type itself, so exact matches need no separate test.
    return std::any_of(std::begin(programTypes), std::end(programTypes),
                       [&](const char* name) { return type.inherits(QLatin1String(name)); });
}

std::optional<DesktopApps::Entry> TextEditor()
{
    return DesktopApps::ApplicationFor(QStringLiteral("text/plain"));
}

std::optional<DesktopApps::Entry> FileManager()
{
    return DesktopApps::ApplicationFor(QStringLiteral("inode/directory"));
}

QString OpenCommandForExtension(const QString& extension)
{
    // A lone "." has no extension to look up and is refused with the empty text.
    if (extension.size() < 2 || !extension.startsWith(u'.'))
        return {};
    // The database matches whole file names, so ".txt" is asked for as "file.txt"; MatchExtension
    // never opens that file.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + extension, QMimeDatabase::MatchExtension);
    // An unknown extension yields the default type, application/octet-stream, which says nothing
    // about the file.
    if (!type.isValid() || type.isDefault())
        return {};
    const std::optional<DesktopApps::Entry> app = DesktopApps::ApplicationForType(type);
    return app ? app->exec : QString();
}

bool Launch(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    if (program.isEmpty())
        return false;
    // A replacement gets the working folder as given; the check for a missing folder applies to
    // the real start alone.
    if (const Launcher& launcher = launcherSlot())
        return launcher(program, arguments, workingFolder);
    // A working folder that is gone would stop the start; the program then starts where we are.
    return QProcess::startDetached(program, arguments,
                                   QFileInfo(workingFolder).isDir() ? workingFolder : QString());
}

void SetLauncher(Launcher launcher) { launcherSlot() = std::move(launcher); }

} // namespace Programs
