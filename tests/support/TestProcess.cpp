#include "support/TestProcess.h"

#include "core/TalveskB.h"
#include "support/FakeNetworkBrowser.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

class SharedStateReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { TalveskB::ResetState(); }
};

} // namespace

QTemporaryDir* PrepareTestProcess(int& argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    auto* home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/talvesk-test-XXXXXX"));
    if (!home->isValid()) {
        delete home;
        return nullptr;
    }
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
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // No test reaches a real network through the browser; the one that means to installs it itself.
    FakeNetworkBrowser::InstallNoNetwork();
    ::testing::UnitTest::GetInstance()->listeners().Append(new SharedStateReset);
    return home;
}
