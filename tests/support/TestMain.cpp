// Test entry point: a QApplication on the offscreen platform, a fixed time zone, HOME and XDG_* in a
// temporary folder so no test touches the real user's files, and a network browser that sees nothing.
#include "support/FakeNetworkBrowser.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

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
    return RUN_ALL_TESTS();
}
