#pragma once
// The desktop's applications for MIME types, as GIO finds them (its mimeapps.list files, desktop entries
// and MIME caches), and the argument list that opens one file with such an application.
#include <QMimeType>
#include <QString>
#include <QStringList>

#include <optional>

namespace DesktopApps {

struct Entry {
    QString id;       // desktop-file id, "org.example.Viewer.desktop"
    QString filePath; // where the entry was found
    QString name;
    QString exec; // the command line of its Exec key, field codes included
    QString icon;
    bool terminal = false;
};

// The installed entry of a desktop-file id, when it is an application that is not hidden and whose
// program (TryExec, else the first word of Exec) is there.
std::optional<Entry> Find(const QString& id);

// The desktop's default application for one MIME type name; a hidden entry does not count.
std::optional<Entry> ApplicationFor(const QString& mimeType);

// The application for a type, looked up by its name, its aliases, then its parent types.
std::optional<Entry> ApplicationForType(const QMimeType& type);

// The command, program first, that opens one file with the entry: the command line split as the desktop
// splits it (quotes and escapes, never a shell); the file's field code (%f %F %u %U) becomes the path as
// one argument (appended when the line has none), %i the icon, %c the name, %k the entry's file, %% a
// percent sign; deprecated codes are dropped. A terminal application runs in x-terminal-emulator. Empty
// when the command line cannot be split.
QStringList CommandFor(const Entry& entry, const QString& file);

} // namespace DesktopApps
