// Entry point of the tests of the logic without windows: a QCoreApplication only.
#include "support/TestProcess.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const std::unique_ptr<QTemporaryDir> home = PrepareTestProcess(argc, argv);
    if (!home)
        return 2;
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
