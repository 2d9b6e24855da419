#pragma once
// The desktop's applications for a test: desktop entries and associations written into the XDG folders
// the test main fixed for the whole process (the desktop library reads where they are only once), and
// emptied again when the object goes. The programs the entries name exist as stubs on PATH, so the
// desktop takes them for installed; they are never started (tests record launches). Every change waits
// until the desktop has seen it.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ScopedDesktop {
public:
    ScopedDesktop();
    ~ScopedDesktop();
    ScopedDesktop(const ScopedDesktop&) = delete;
    ScopedDesktop& operator=(const ScopedDesktop&) = delete;

    // A folder of this test's own, for programs named by a full path.
    QString root() const { return m_dir.path(); }
    // The applications folder of the data dir.
    QString applicationsFolder() const;
    // The user's configuration folder (XDG_CONFIG_HOME), which holds the user's mimeapps.list.
    QString configFolder() const;
    // Writes <id> into the applications folder; `extra` lines follow Exec in the [Desktop Entry] group.
    // The program of the Exec line becomes a stub on PATH (or at its full path under root()).
    void addApplication(const QString& id, const QString& exec, const QString& extra = QString());
    // Adds a line to the user's mimeapps.list in the given group.
    void addMimeAppsLine(const QString& group, const QString& mimeType, const QString& ids);
    // Adds a line to the system's mimeapps.list (XDG_CONFIG_DIRS), which the user's list overrides.
    void addSystemMimeAppsLine(const QString& group, const QString& mimeType, const QString& ids);
    // The application `id` becomes the default for the type.
    void setDefault(const QString& mimeType, const QString& id)
    {
        addMimeAppsLine(QStringLiteral("Default Applications"), mimeType, id);
    }
    // Writes a file of the desktop (an entry in a sub-folder, a cache, a desktop's own list).
    void writeFile(const QString& path, const QByteArray& bytes);

private:
    using Lines = QMap<QString, QStringList>; // group -> lines
    void writeLists();
    void clear() const;
    void settle();

    QTemporaryDir m_dir;
    QByteArray m_previousPath;
    Lines m_user;
    Lines m_system;
    int m_syncs = 0;
};
