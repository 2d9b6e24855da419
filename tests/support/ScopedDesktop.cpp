#include "support/ScopedDesktop.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>

namespace {
const char* const DesktopVariables[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS",
                                        "XDG_CURRENT_DESKTOP"};
} // namespace

struct ScopedDesktop::Saved {
    QTemporaryDir dir;
    QMap<QString, QByteArray> previous;  // variables that were set
    QMap<QString, QStringList> mimeApps; // group -> lines
};

ScopedDesktop::ScopedDesktop() : m_saved(std::make_unique<Saved>())
{
    for (const char* name : DesktopVariables)
        if (const char* value = std::getenv(name))
            m_saved->previous.insert(QString::fromLatin1(name), value);
    const QString base = m_saved->dir.path();
    QDir().mkpath(base + QStringLiteral("/config"));
    QDir().mkpath(base + QStringLiteral("/etc"));
    QDir().mkpath(applicationsFolder());
    setenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")).constData(), 1);
    setenv("XDG_CONFIG_DIRS", QFile::encodeName(base + QStringLiteral("/etc")).constData(), 1);
    // The MIME database stays the system's: it is linked into the data dir that replaces the system's.
    const QString previousDataDirs =
        QString::fromLocal8Bit(m_saved->previous.value(QStringLiteral("XDG_DATA_DIRS")));
    QStringList dataDirs = previousDataDirs.split(u':', Qt::SkipEmptyParts);
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString& dir : dataDirs) {
        if (QFileInfo::exists(dir + QStringLiteral("/mime/mime.cache"))) {
            QFile::link(dir + QStringLiteral("/mime"), base + QStringLiteral("/share/mime"));
            break;
        }
    }
    setenv("XDG_DATA_DIRS", QFile::encodeName(base + QStringLiteral("/share")).constData(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
}

ScopedDesktop::~ScopedDesktop()
{
    for (const char* name : DesktopVariables) {
        const QString key = QString::fromLatin1(name);
        if (m_saved->previous.contains(key))
            setenv(name, m_saved->previous.value(key).constData(), 1);
        else
            unsetenv(name);
    }
}

QString ScopedDesktop::root() const { return m_saved->dir.path(); }

QString ScopedDesktop::applicationsFolder() const { return root() + QStringLiteral("/share/applications"); }

void ScopedDesktop::addApplication(const QString& id, const QString& exec, const QString& extra)
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n").arg(id, exec);
    if (!extra.isEmpty())
        text += extra + u'\n';
    writeFileBytes(applicationsFolder() + u'/' + id, text.toUtf8());
}

void ScopedDesktop::addMimeAppsLine(const QString& group, const QString& mimeType, const QString& ids)
{
    m_saved->mimeApps[group].append(mimeType + u'=' + ids);
    QString text;
    for (auto it = m_saved->mimeApps.cbegin(); it != m_saved->mimeApps.cend(); ++it)
        text += u'[' + it.key() + QStringLiteral("]\n") + it.value().join(u'\n') + u'\n';
    writeFileBytes(root() + QStringLiteral("/config/mimeapps.list"), text.toUtf8());
}
