#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

ScopedProgramFolder::ScopedProgramFolder()
{
    if (const char* old = std::getenv("XDG_DATA_HOME")) {
        m_previous = old;
        m_hadPrevious = true;
    }
    setenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()).constData(), 1);
}

ScopedProgramFolder::~ScopedProgramFolder()
{
    if (m_hadPrevious)
        setenv("XDG_DATA_HOME", m_previous.constData(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

QByteArray readFileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QString artifactsFolder()
{
    const QString dir = QStringLiteral(TALVESK_ARTIFACTS);
    QDir().mkpath(dir);
    return dir;
}
