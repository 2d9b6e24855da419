/*
 * Raises real termination signals in the test process and checks that the installed handler runs
 * later, from the event loop, and not inside raise() itself.
 */
#include "platform/Signals.h"

#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

TEST(Signals, TerminationSignalsRunTheHandlerOnTheEventLoop)
{
    InstallShutdownSignals();
    InstallShutdownSignals(); // a second install changes nothing
    int runs = 0;
    SetShutdownSignalHandler([&] { ++runs; });
    for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
        const int before = runs;
        ASSERT_EQ(::raise(signo), 0);
        EXPECT_EQ(runs, before) << "the handler itself only notes the signal";
        EXPECT_TRUE(QTest::qWaitFor([&] { return runs == before + 1; }, 5000)) << signo;
    }
    // The lambda holds a reference to the local runs, so it is removed before the test returns.
    SetShutdownSignalHandler({});
}
