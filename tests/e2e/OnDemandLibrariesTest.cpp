// A started copy that has browsed no network and opened no file holds neither the SMB client nor GIO:
// they are opened at their first use.
#include "support/RunningCopy.h"
#include "support/TestNetwork.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(OnDemandLibraries, AnIdleCopyHoldsNeitherTheSmbClientNorGio)
{
    if (const QString why = TestNetwork::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << "end-to-end network tests skipped: " << why.toStdString();
    TestNetwork net(1);
    ASSERT_TRUE(net.error().isEmpty()) << net.error().toStdString();
    RunningCopy copy(net, 0, QStringLiteral("taro"));
    ASSERT_TRUE(copy.start("[Option]\r\nSplashLogo=1\r\nLogin=0\r\n"));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(copy.process()->processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    ASSERT_TRUE(mapped.contains("libQt6Core.so")) << "not the copy's maps";
    EXPECT_FALSE(mapped.contains("libsmbclient.so"));
    EXPECT_FALSE(mapped.contains("libgio-2.0.so"));
    EXPECT_TRUE(copy.stop());
}
