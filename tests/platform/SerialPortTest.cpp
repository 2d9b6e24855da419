/*
 * Checks how port numbers become device paths and how a port is found free or busy. Hooks replace
 * the path or the whole open test, so the results do not hang on the machine's real ports. A busy
 * port is made with a lock on an ordinary file.
 */
#include "platform/SerialPort.h"
#include "support/ScopedHook.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TEST(SerialPort, PortNumbersMapToTtyS)
{
    // Port numbers count from 1 and ttyS devices from 0, so port 3 is ttyS2 and port 0 has no
    // path.
    EXPECT_EQ(SerialPort::DevicePath(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(SerialPort::DevicePath(3), QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(SerialPort::DevicePath(0), QString());
}

TEST(SerialPort, PortsThatDoNotExistAreBusy)
{
    EXPECT_FALSE(SerialPort::CanOpen(0));
    EXPECT_FALSE(SerialPort::CanOpen(-1));
    EXPECT_FALSE(SerialPort::CanOpen(100000)) << "/dev/ttyS99999 does not exist";
    const ScopedHook devicePath(SerialPort::SetDevicePathHook,
                                [](int) { return QStringLiteral("/nonexistent/ttyS0"); });
    EXPECT_FALSE(SerialPort::CanOpen(1));
}

TEST(SerialPort, APortHeldByAnotherIsBusy)
{
    QTemporaryDir dir;
    const QString device = dir.path() + QStringLiteral("/ttyS0");
    {
        // An ordinary file plays the device; the block closes it before the first test of the
        // port.
        QFile f(device);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const ScopedHook devicePath(SerialPort::SetDevicePathHook, [&](int) { return device; });
    EXPECT_TRUE(SerialPort::CanOpen(1));
    EXPECT_TRUE(SerialPort::CanOpen(1)) << "the test leaves the port free";

    // An flock belongs to the open file, not to the process, so CanOpen's own open in this same
    // process meets the lock. Closing holder releases it.
    const int holder = ::open(QFile::encodeName(device).constData(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(SerialPort::CanOpen(1));
    ::close(holder);
    EXPECT_TRUE(SerialPort::CanOpen(1));
}

TEST(SerialPort, ComNumberText)
{
    int asked = -1;
    const ScopedHook canOpen(SerialPort::SetCanOpenHook, [&](int n) {
        asked = n;
        return true;
    });
    const struct {
        const char* text;
        int port; // -1: no port is tried
    } cases[] = {{"2", 2}, {" 3 ", 3}, {"0", -1}, {"", -1}, {"abc", -1}, {"2x", -1}, {"-1", -1}, {"1 2", -1}};
    for (const auto& c : cases) {
        // Reset before each case, so -1 afterwards proves that bad text was refused before the
        // hook was asked. Outer blanks are dropped, as in " 3 ", while "1 2" and "2x" are refused
        // whole.
        asked = -1;
        EXPECT_EQ(SerialPort::CanOpenComNumber(QString::fromLatin1(c.text)), c.port > 0) << c.text;
        EXPECT_EQ(asked, c.port) << c.text;
    }
}
