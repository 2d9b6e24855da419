/*
 * Works out the data folder's path from the environment and creates it, parents included, on
 * request.
 */
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <sys/stat.h>

namespace ProgramFolder {

QString path()
{
    QString base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        base = QFile::decodeName(xdg);
    else
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Talvesk");
}

bool ensure()
{
    const QString dir = path();
    if (QFileInfo(dir).isDir())
        return true;
    if (!QDir().mkpath(QFileInfo(dir).absolutePath()))
        return false;
    // If another process creates the folder first, mkdir fails but the second isDir() still
    // reports success.
    return ::mkdir(QFile::encodeName(dir).constData(), 0700) == 0 || QFileInfo(dir).isDir();
}

} // namespace ProgramFolder
