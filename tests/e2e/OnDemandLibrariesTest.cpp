// A started copy that has browsed no network, opened no file and played no sound holds neither the SMB
// client, GIO nor the sound library: they are opened at their first use. Qt Network is not used at all.
#include "support/RunningCopy.h"
#include "support/TestEnv.h"
#include "support/TestNetwork.h"

#include <gtest/gtest.h>

TEST(OnDemandLibraries, AnIdleCopyHoldsNoLibraryOpenedAtFirstUse)
{
    if (const QString why = TestNetwork::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << "end-to-end network tests skipped: " << why.toStdString();
    TestNetwork net(1);
    ASSERT_TRUE(net.error().isEmpty()) << net.error().toStdString();
    RunningCopy copy(net, 0, QStringLiteral("taro"));
    ASSERT_TRUE(copy.start("[Option]\r\nSplashLogo=1\r\nLogin=0\r\n"));
    const QByteArray mapped = readFileBytes(QStringLiteral("/proc/%1/maps").arg(copy.process()->processId()));
    ASSERT_TRUE(mapped.contains("libQt6Core.so")) << "not the copy's maps";
    for (const char* library : {"libsmbclient.so", "libgio-2.0.so", "libcanberra.so", "libQt6Network.so"})
        EXPECT_FALSE(mapped.contains(library)) << library;
    EXPECT_TRUE(copy.stop());
}
