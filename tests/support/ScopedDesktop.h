#pragma once
// Points the XDG folders (config home and dirs, data dirs, current desktop) at a temporary folder for the
// lifetime of the object, with helpers that install applications and associations there.
#include <QString>

#include <memory>

class ScopedDesktop {
public:
    ScopedDesktop();
    ~ScopedDesktop();
    ScopedDesktop(const ScopedDesktop&) = delete;
    ScopedDesktop& operator=(const ScopedDesktop&) = delete;

    QString root() const;
    // The applications folder of the data dir.
    QString applicationsFolder() const;
    // Writes <id> into the applications folder; `extra` lines follow Exec in the [Desktop Entry] group.
    void addApplication(const QString& id, const QString& exec, const QString& extra = QString());
    // Adds a line to the user's mimeapps.list (config home) in the given group.
    void addMimeAppsLine(const QString& group, const QString& mimeType, const QString& ids);
    // The application `id` becomes the default for the type.
    void setDefault(const QString& mimeType, const QString& id)
    {
        addMimeAppsLine(QStringLiteral("Default Applications"), mimeType, id);
    }

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};
