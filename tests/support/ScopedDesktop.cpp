/*
 * Builds a small desktop for tests out of real files: application entries, MIME default lists, and
 * stub programs at the front of PATH. The folders come from the XDG variables, which must already
 * point to test folders, because clear() deletes their contents. Every public change ends in
 * settle(), which blocks until the desktop library has caught up, so a test can query it right
 * afterwards. The lists are held in memory and written out whole each time.
 */
#include "support/ScopedDesktop.h"

#include "platform/DesktopApps.h"
#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QString firstDir(const char* variable)
{
    // The variable may hold several folders separated by colons; the first is used, and an unset
    // variable gives an empty string.
    return QFile::decodeName(qgetenv(variable)).split(u':', Qt::SkipEmptyParts).value(0);
}

const QString SyncType = QStringLiteral("x-talvesk/desktop-sync");
const QString SyncProgram = QStringLiteral("talvesk-desktop-sync");

QByteArray listText(const QMap<QString, QStringList>& lines)
{
    QByteArray text;
    // Writes each group as a "[group]" line followed by its entries, one per line.
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        text += '[' + it.key().toUtf8() + "]\n" + it.value().join(u'\n').toUtf8() + '\n';
    return text;
}

void makeStub(const QString& path)
{
    // The stub does nothing and succeeds; it exists so that the program an entry names can be
    // found.
    writeFileBytes(path, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

ScopedDesktop::ScopedDesktop() : m_previousPath(qgetenv("PATH"))
{
    QDir().mkpath(root() + QStringLiteral("/bin"));
    makeStub(root() + QStringLiteral("/bin/") + SyncProgram);
    // The stub folder goes first, so a stub wins over an installed program of the same name.
    qputenv("PATH", QFile::encodeName(root() + QStringLiteral("/bin")) + ':' + m_previousPath);
    // Removes what an earlier test left before the first settle() writes its own entry.
    clear();
    settle();
}

ScopedDesktop::~ScopedDesktop()
{
    // The lists are emptied first because settle() writes them out again. PATH comes back last, as
    // the sync entry's program is found through it.
    m_user.clear();
    m_system.clear();
    clear();
    settle();
    qputenv("PATH", m_previousPath);
}

QString ScopedDesktop::applicationsFolder() const
{
    return firstDir("XDG_DATA_DIRS") + QStringLiteral("/applications");
}

QString ScopedDesktop::configFolder() const { return firstDir("XDG_CONFIG_HOME"); }

void ScopedDesktop::addApplication(const QString& id, const QString& exec, const QString& extra)
{
    // Takes the program without its arguments: "viewer %f" gives "viewer", which gets a stub in
    // bin. A path below root() gets its stub in place, and any other path is left alone.
    const QString program = QProcess::splitCommand(exec).value(0);
    if (!program.isEmpty() && !program.contains(u'/'))
        makeStub(root() + QStringLiteral("/bin/") + program);
    else if (program.startsWith(root() + u'/'))
        makeStub(program);
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n").arg(id, exec);
    if (!extra.isEmpty())
        text += extra + u'\n';
    // writeFile() also settles, so the entry is known on return.
    writeFile(applicationsFolder() + u'/' + id, text.toUtf8());
}

void ScopedDesktop::addMimeAppsLine(const QString& group, const QString& mimeType, const QString& ids)
{
    m_user[group].append(mimeType + u'=' + ids);
    writeLists();
    settle();
}

void ScopedDesktop::addSystemMimeAppsLine(const QString& group, const QString& mimeType, const QString& ids)
{
    m_system[group].append(mimeType + u'=' + ids);
    writeLists();
    settle();
}

void ScopedDesktop::writeFile(const QString& path, const QByteArray& bytes)
{
    writeFileBytes(path, bytes);
    settle();
}

void ScopedDesktop::writeLists()
{
    writeFileBytes(firstDir("XDG_CONFIG_DIRS") + QStringLiteral("/mimeapps.list"), listText(m_system));
    // The sync line goes into a copy; in m_user itself, the lines of earlier rounds would pile up.
    Lines user = m_user;
    user[QStringLiteral("Default Applications")].append(
        SyncType + QStringLiteral("=talvesk-sync-%1.desktop").arg(m_syncs));
    writeFileBytes(configFolder() + QStringLiteral("/mimeapps.list"), listText(user));
}

// Every entry, list and cache a test may have left, in the folders the desktop reads.
void ScopedDesktop::clear() const
{
    // The applications folder is emptied completely, but in the configuration folders only the
    // MIME lists go and other files stay.
    QDir(applicationsFolder()).removeRecursively();
    QDir().mkpath(applicationsFolder());
    for (const QString& folder : {configFolder(), firstDir("XDG_CONFIG_DIRS")})
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*mimeapps.list")}, QDir::Files))
            QFile::remove(folder + u'/' + name);
}

// The desktop library notices changes on a thread of its own: a new sync entry, named the default of a
// type of its own in the user's list, is the last change; once the library answers with it, it has read
// everything written before.
void ScopedDesktop::settle()
{
    QFile::remove(applicationsFolder() + QStringLiteral("/talvesk-sync-%1.desktop").arg(m_syncs));
    // A fresh number for each round keeps an old answer from passing for the new one: in round 5,
    // a library still answering with talvesk-sync-4.desktop has not caught up.
    ++m_syncs;
    const QString id = QStringLiteral("talvesk-sync-%1.desktop").arg(m_syncs);
    writeFileBytes(applicationsFolder() + u'/' + id,
                   "[Desktop Entry]\nType=Application\nName=sync\nExec=" + SyncProgram.toUtf8() + "\n");
    // Written after the entry it names, so the list never points to a file that does not exist
    // yet.
    writeLists();
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const auto app = DesktopApps::ApplicationFor(SyncType);
        if (app && app->id == id)
            return;
        QThread::msleep(1);
    }
    // Fails the test without stopping it; the caller carries on with whatever the library knows.
    ADD_FAILURE() << "the desktop did not see its changes within 10 s";
}
