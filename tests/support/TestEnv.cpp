/*
 * Gives a test its own data home by swapping an environment variable for the object's lifetime,
 * and offers file helpers that report failure through their return value.
 */
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <sys/stat.h>

ScopedProgramFolder::ScopedProgramFolder()
{
    if (const char* old = std::getenv("XDG_DATA_HOME")) {
        // The bytes are copied because the later setenv may invalidate the pointer from getenv.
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
    // A write that takes fewer bytes than given counts as failure.
    return f.write(bytes) == bytes.size();
}

QString artifactsFolder()
{
    const QString dir = QStringLiteral(TALVESK_ARTIFACTS);
    QDir().mkpath(dir);
    return dir;
}

QStringList folderListing(const QString& folder)
{
    QStringList out;
    auto add = [&](const QString& path) {
        struct stat st {};
        // lstat describes a symbolic link itself, not its target; a path that cannot be examined
        // is left out.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return;
        // The mode is octal and includes the file type, so a 5-byte regular file reads "a.txt 5
        // 100644 " plus its time.
        out << QStringLiteral("%1 %2 %3 %4.%5")
                   .arg(QDir(folder).relativeFilePath(path))
                   .arg(qlonglong(st.st_size))
                   .arg(st.st_mode, 0, 8)
                   .arg(qlonglong(st.st_mtim.tv_sec))
                   .arg(qlonglong(st.st_mtim.tv_nsec));
    };
    add(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        add(it.next());
    // Directory iteration has no guaranteed order, so two listings compare equal only once sorted.
    out.sort();
    return out;
}
