// Test entry point: a QApplication on the offscreen platform, a fixed time zone, and HOME and XDG_* in a
// temporary folder so no test touches the real user's files. The Windows font names map to installed
// faces as in the program. Before every test the shared state is fresh (the settings at their
// defaults), so tests pass in any order in one process. The network browser sees no
// network.
#include "core/Settings.h"
#include "core/TalveskB.h"
#include "platform/Fonts.h"
#include "support/FakeNetworkBrowser.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SharedStateReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        TalveskB::ResetState();
    }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/talvesk-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toLocal8Bit();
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
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    ::testing::UnitTest::GetInstance()->listeners().Append(new SharedStateReset);
    return RUN_ALL_TESTS();
}
