#pragma once
// A temporary folder for the tests of the file services, with a program folder of its own (so the trash
// is the test's) and the desktop shell faked (questions answered, programs recorded).
#include "support/FakeShell.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class FolderFixture : public ::testing::Test {
protected:
    QString path(const QString& rel) const { return m_dir.path() + u'/' + rel; }
    void write(const QString& rel, const QByteArray& bytes) const
    {
        ASSERT_TRUE(writeFileBytes(path(rel), bytes));
    }
    QByteArray read(const QString& rel) const { return readFileBytes(path(rel)); }
    bool exists(const QString& rel) const
    {
        return QFileInfo::exists(path(rel)) || QFileInfo(path(rel)).isSymLink();
    }
    void mkdir(const QString& rel) const { ASSERT_TRUE(QDir().mkpath(path(rel))); }

    ScopedProgramFolder m_folder; // XDG_DATA_HOME, so the trash is this test's
    QTemporaryDir m_dir;
    FakeShell m_shell;
};
