#pragma once
// The desktop's applications for MIME types: desktop entries found through the mimeapps.list files and
// the mimeinfo.cache of the XDG folders, and the command line of an entry's Exec key.
#include <QMimeType>
#include <QString>
#include <QStringList>

#include <optional>

namespace DesktopApps {

struct Entry {
    QString id;       // desktop-file id, "org.example.Viewer.desktop"
    QString filePath; // where the entry was found
    QString name;
    QString exec;
    QString icon;
    bool terminal = false;
};

// The installed entry of a desktop-file id: the first file of that id in the application folders, when it
// is an application that is not hidden, has an Exec key and whose TryExec program (when given) exists.
std::optional<Entry> Find(const QString& id);

// The application for one MIME type name: the first installed default of the mimeapps.list files in
// their order, else the first installed association (added associations, then the installed entries'
// own MIME types), leaving out removed associations.
std::optional<Entry> ApplicationFor(const QString& mimeType);

// The application for a type, looked up by its name, its aliases, then its parent types.
std::optional<Entry> ApplicationForType(const QMimeType& type);

// The arguments of an Exec value: its escapes undone, then split at blanks with quoted arguments kept
// whole. Empty when a quote is left open.
QStringList SplitExec(const QString& exec);

// The command, program first, that opens one file with the entry: the file's field code (%f %F %u %U)
// becomes the path as one argument (appended when the line has none), %i the icon, %c the name, %k the
// entry's file, %% a percent sign; deprecated codes are dropped. A terminal application runs in
// x-terminal-emulator. Empty when the Exec value cannot be split.
QStringList CommandFor(const Entry& entry, const QString& file);

} // namespace DesktopApps
