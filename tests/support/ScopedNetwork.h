#pragma once
// A network of shares for a test: a network root (the mappings' root, also written as NetworkRoot into
// the settings of the current program folder, so a ScopedProgramFolder must be alive) and a GVfs mount folder
// (XDG_RUNTIME_DIR), both in a temporary folder, for the lifetime of the object.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class ScopedNetwork {
public:
    ScopedNetwork();
    ~ScopedNetwork();
    ScopedNetwork(const ScopedNetwork&) = delete;
    ScopedNetwork& operator=(const ScopedNetwork&) = delete;

    QString networkRoot() const { return m_dir.path() + QStringLiteral("/smb"); }
    QString gvfsFolder() const { return m_dir.path() + QStringLiteral("/runtime/gvfs"); }
    // <network root>/computer/share, created; returns its path.
    QString addShare(const QString& computer, const QString& share);
    // A GVfs mount folder named from the given mount text ("server=pc1,share=drop"); returns its path.
    QString mountGvfs(const QString& mountText);

private:
    QTemporaryDir m_dir;
    QString m_previousRoot;
    QByteArray m_previousRuntime;
    bool m_hadRuntime = false;
};
