#pragma once
// Per-test isolation: a fresh program folder (XDG_DATA_HOME) for the lifetime of the object.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ScopedProgramFolder {
public:
    ScopedProgramFolder();
    ~ScopedProgramFolder();
    ScopedProgramFolder(const ScopedProgramFolder&) = delete;
    ScopedProgramFolder& operator=(const ScopedProgramFolder&) = delete;

    // XDG_DATA_HOME of this test.
    QString dataHome() const { return m_dir.path(); }
    // The program folder inside it, without a trailing separator.
    QString programFolder() const { return m_dir.path() + QStringLiteral("/Talvesk"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// Bytes of a file, or an empty array when it cannot be read.
QByteArray readFileBytes(const QString& path);
// Writes bytes to a file, creating folders on the way; false on failure.
bool writeFileBytes(const QString& path, const QByteArray& bytes);
// Names, sizes, modes and modification times (ns) of a folder and everything under it, sorted, so a test
// can tell that nothing in it changed.
QStringList folderListing(const QString& folder);
// Folder that keeps files a reviewer may look at after a run (screenshots), created on demand.
QString artifactsFolder();
