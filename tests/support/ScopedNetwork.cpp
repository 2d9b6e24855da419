/*
 * Builds a pretend network out of plain folders. The constructor redirects the process to them
 * through an environment variable, a settings entry and the network root, and the destructor puts
 * the variable and root back.
 */
#include "support/ScopedNetwork.h"

#include "core/Settings.h"
#include "platform/NetworkPath.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

// The old root is read in the initialiser list, before the body replaces it.
ScopedNetwork::ScopedNetwork() : m_previousRoot(NetworkPath::NetworkRoot())
{
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
        m_previousRuntime = old;
        // Keeps a variable that was set but empty apart from one that was unset.
        m_hadRuntime = true;
    }
    QDir().mkpath(networkRoot());
    QDir().mkpath(gvfsFolder());
    setenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path() + QStringLiteral("/runtime")).constData(), 1);
    ProgramFolder::ensure();
    TalveskB::WriteIni(QStringLiteral("Platform"), QStringLiteral("NetworkRoot"), networkRoot());
    NetworkPath::SetNetworkRoot(networkRoot());
}

ScopedNetwork::~ScopedNetwork()
{
    NetworkPath::SetNetworkRoot(m_previousRoot);
    if (m_hadRuntime)
        setenv("XDG_RUNTIME_DIR", m_previousRuntime.constData(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

QString ScopedNetwork::addShare(const QString& computer, const QString& share)
{
    const QString path = networkRoot() + u'/' + computer + u'/' + share;
    QDir().mkpath(path);
    return path;
}

QString ScopedNetwork::mountGvfs(const QString& mountText)
{
    // Text "server=pc1,share=drop" gives the folder "smb-share:server=pc1,share=drop".
    const QString path = gvfsFolder() + QStringLiteral("/smb-share:") + mountText;
    QDir().mkpath(path);
    return path;
}
