#pragma once
// Shared set-up of the archive tests: a program folder and a work folder of their own, message boxes
// answered by a fake, every archiver reported as installed, and the fixtures of each archive type made
// from one table of members.
#include "archive/OrleLhaB.h"
#include "core/TalveskB.h"
#include "platform/AnsiCodec.h"
#include "platform/SevenZip.h"
#include "support/ArchiveWriters.h"
#include "support/FakeMsgBox.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

// The members every fixture holds, CP932 names included: a file at the top, one two folders down and
// one in a folder with a Japanese name.
struct FixtureMember {
    const char* path; // UTF-8, "/" separated
    const char* data;
    qint64 mtime;
};
inline const FixtureMember FixtureMembers[] = {
    {"readme.txt", "hello\n", 946818450},                              // 2000-01-02 22:07:30 JST
    {"docs/img/a.bmp", "BM picture bytes", 1104537600},                // 2005-01-01 09:00:00 JST
    {"日本語/ﾃｽﾄ 表.txt", "\x93\xfa\x96\x7b\x8c\xea\r\n", 1262271599}, // 2009-12-31 23:59:59 JST
};

// The members as test members: names as the writer of the format takes them.
inline QVector<TestMember> fixtureMembers(bool cp932Names)
{
    QVector<TestMember> members;
    for (const FixtureMember& f : FixtureMembers) {
        TestMember m;
        const QString path = QString::fromUtf8(f.path);
        m.name = cp932Names ? AnsiCodec::encode(path) : path.toUtf8();
        m.data = QByteArray(f.data);
        m.mtime = f.mtime;
        members.append(m);
    }
    return members;
}

// Makes the fixture of a kind ("lzh0", "lzh1", "lzh2", "cab", "zip", "zipcp932", "tar", "tgz", "taz", "rar",
// "rar5", "arj") in the folder; its path, or "" when it could not be made. RAR and ARJ are the committed
// fixtures.
inline QString makeFixture(const QString& kind, const QString& folder)
{
    const QString base = folder + QStringLiteral("/pack");
    QString path;
    bool ok = false;
    if (kind.startsWith(QLatin1String("lzh"))) {
        path = base + QStringLiteral(".lzh");
        ok = writeFileBytes(path, MakeLzh(kind.back().digitValue(), fixtureMembers(true)));
    } else if (kind == QLatin1String("cab")) {
        path = base + QStringLiteral(".cab");
        ok = writeFileBytes(path, MakeCab(fixtureMembers(true)));
    } else if (kind == QLatin1String("zip") || kind == QLatin1String("zipcp932")) {
        path = base + QStringLiteral(".zip");
        ok = WriteTestArchive(path, QStringLiteral("zip"), fixtureMembers(false),
                              kind == QLatin1String("zipcp932"));
    } else if (kind == QLatin1String("tar") || kind == QLatin1String("tgz") || kind == QLatin1String("taz")) {
        path = base + u'.' + kind;
        ok = WriteTestArchive(path, kind, fixtureMembers(false));
    } else if (kind == QLatin1String("rar") || kind == QLatin1String("arj")) {
        path = base + u'.' + kind;
        ok = QFile::copy(QStringLiteral(TALVESK_TEST_DATA "/archive/tiny.") + kind, path) &&
             QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    } else if (kind == QLatin1String("rar5")) {
        path = base + QStringLiteral("5.rar");
        ok = QFile::copy(QStringLiteral(TALVESK_TEST_DATA "/archive/tiny5.rar"), path) &&
             QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    return ok ? path : QString();
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        using namespace TalveskB;
        UnlhaVersion = UnZipVersion = CabVersion = TarVersion = UnrarVersion = QStringLiteral("3.06");
        UnarjVersion = QStringLiteral("26.02");
        ArchiveFileName.clear();
        ArcListFile.clear();
        OrleLhaB::ArcSwitches.clear();
        OrleLhaB::ArcCommandLine.clear();
        OrleLhaB::ArcOutput.clear();
        OrleLhaB::ArcRefused.clear();
        OrleLhaB::ArcFailed.clear();
        SevenZip::SetTimeoutMs(0);
    }
    void TearDown() override { SevenZip::SetTimeoutMs(0); }
    QString folder() const { return work.path(); }

    ScopedProgramFolder program;
    FakeMsgBox boxes;
    QTemporaryDir work;
};

// Puts a folder first on PATH for the lifetime of the object.
class ScopedPath {
public:
    explicit ScopedPath(const QString& first)
    {
        m_previous = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(first) + (first.isEmpty() ? "" : ":") + m_previous);
    }
    // Only the given folder (no other program found).
    static QByteArray onlyFolder(const QString& folder) { return QFile::encodeName(folder); }
    void replace(const QByteArray& path) { qputenv("PATH", path); }
    ~ScopedPath() { qputenv("PATH", m_previous); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    QByteArray m_previous;
};

// A shell script as a fake program in the folder; its path.
inline QString writeFakeProgram(const QString& folder, const QString& name, const QByteArray& script)
{
    const QString path = folder + u'/' + name;
    writeFileBytes(path, "#!/bin/sh\n" + script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
