// A copy that cannot open its own port ends at start with exit status 1 and says which port and the
// command that gives the program the right to open it.
#include "support/RunningCopy.h"
#include "support/TestNetwork.h"

#include <gtest/gtest.h>

TEST(FailedBind, EndsWithStatusOneNamingThePortAndTheCommand)
{
    if (const QString why = TestNetwork::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << "end-to-end network tests skipped: " << why.toStdString();
    TestNetwork net(1);
    ASSERT_TRUE(net.error().isEmpty()) << net.error().toStdString();
    const QByteArray ini = "[Option]\r\nSplashLogo=1\r\nLogin=0\r\n";
    // Two program folders on one host: the second copy finds its port taken by the first.
    RunningCopy first(net, 0, QStringLiteral("taro"));
    RunningCopy second(net, 0, QStringLiteral("taro"), RunningCopy::Errors::Kept);
    ASSERT_TRUE(first.start(ini));
    (void)second.start(ini); // it ends during its start-up
    ASSERT_NE(second.process(), nullptr);
    ASSERT_TRUE(second.process()->waitForFinished(20000)) << "the copy went on without its port";
    EXPECT_EQ(second.process()->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process()->exitCode(), 1);
    const QByteArray errors = second.errors();
    const QByteArray port = QByteArray::number(1000 + net.address(0).section(u'.', 3).toInt());
    EXPECT_TRUE(errors.contains("cannot bind UDP port " + port)) << errors.toStdString();
    EXPECT_TRUE(errors.contains("sudo setcap cap_net_bind_service=+ep ")) << errors.toStdString();
    EXPECT_TRUE(first.running()) << "the first copy goes on";
    EXPECT_TRUE(first.stop());
}
