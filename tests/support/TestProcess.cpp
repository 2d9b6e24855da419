#include "support/TestProcess.h"

#include "core/TalveskB.h"
#include "support/FakeNetworkBrowser.h"
#include "support/FakeSmbCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

class SharedStateReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { TalveskB::ResetState(); }
};

} // namespace

std::unique_ptr<QTemporaryDir> PrepareTestProcess(int& argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    auto home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/talvesk-test-XXXXXX"));
    if (!home->isValid())
        return nullptr;
    const QByteArray root = home->path().toLocal8Bit();
    setenv("TZ", "JST-9", 1);
    tzset();
    setenv("HOME", root.constData(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray dir = root + "/" + QByteArray(name).toLower();
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QFile::setPermissions(QString::fromLocal8Bit(dir),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv(name, dir.constData(), 1);
    }
    // The desktop library reads these once per process: they stay the same for every test (ScopedDesktop
    // writes into them). The data dirs hold what the system's hold (the MIME database, icons, sounds)
    // except their applications; the current desktop has two names, so that a desktop's own association
    // list can be tested.
    const QByteArray configDirs = root + "/xdg_config_dirs";
    QDir().mkpath(QString::fromLocal8Bit(configDirs));
    setenv("XDG_CONFIG_DIRS", configDirs.constData(), 1);
    const QString dataDirs = QString::fromLocal8Bit(root + "/xdg_data_dirs");
    QDir().mkpath(dataDirs + QStringLiteral("/applications"));
    QStringList systemDataDirs =
        QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS")).split(u':', Qt::SkipEmptyParts);
    if (systemDataDirs.isEmpty())
        systemDataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString& dir : systemDataDirs)
        for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (name != QLatin1String("applications") && !QFileInfo::exists(dataDirs + u'/' + name))
                QFile::link(dir + u'/' + name, dataDirs + u'/' + name);
    setenv("XDG_DATA_DIRS", QFile::encodeName(dataDirs).constData(), 1);
    setenv("XDG_CURRENT_DESKTOP", "X-Cinnamon:XFCE", 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // No test reaches a real network through the browser; the one that means to installs it itself.
    FakeNetworkBrowser::InstallNoNetwork();
    FakeSmbCopy::InstallNoNetwork();
    ::testing::UnitTest::GetInstance()->listeners().Append(new SharedStateReset);
    return home;
}
