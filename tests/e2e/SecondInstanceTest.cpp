// A second talvesk started on the program folder of a running one ends at once and leaves the folder
// exactly as it was.
#include "platform/SingleInstance.h"
#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// True when some process holds a flock() on the file (read from /proc/locks, which takes no lock).
bool flockHeld(const QString& path)
{
    struct stat st {};
    // A file that does not exist yet counts as unlocked, so the test can poll from the moment the
    // first copy starts.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // In /proc/locks the inode ends a field of the form major:minor:inode. The colon before it and
    // the space after it force a match on the whole number: inode 12 gives ":12 ", which is found
    // in neither ":123 " nor ":412 ".
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino)) + ' ';
    for (const QByteArray& line : locks.readAll().split('\n'))
        if (line.contains(" FLOCK ") && line.contains(inode))
            return true;
    return false;
}

QProcessEnvironment environmentFor(const QString& dataHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Ends a process that still runs when the test leaves its scope, which a failed ASSERT does early.
// It keeps only a reference, so it must be declared after its QProcess: it is then destroyed
// first, while the process object still exists.
class Stopper {
public:
    explicit Stopper(QProcess& p) : m_p(p) {}
    ~Stopper()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }

private:
    QProcess& m_p;
};

} // namespace

TEST(SecondInstance, EndsAtOnceAndTouchesNothing)
{
    // Declared before both processes, so the folder is removed only after they have been stopped.
    QTemporaryDir dataHome;
    ASSERT_TRUE(dataHome.isValid());
    const QString folder = dataHome.path() + QStringLiteral("/Talvesk");
    const QString ini = folder + QStringLiteral("/Talvesk.INI");
    const QString lockFile = folder + QLatin1Char('/') + SingleInstance::lockFileName();
    const QByteArray iniBytes = "[Option]\r\nSplashLogo=1\r\nLogin=0\r\n";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFileBytes(ini, iniBytes));

    QProcess first;
    Stopper stopFirst(first);
    first.setProcessEnvironment(environmentFor(dataHome.path()));
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(TALVESK_BINARY), {});
    ASSERT_TRUE(first.waitForStarted(10000));

    // One budget of 20 s for all three waits below: the lock, "Send" and the quiet folder. Time
    // spent in one is missing from the next.
    QDeadlineTimer deadline(20000);
    while (!flockHeld(lockFile) && !deadline.hasExpired() && first.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(flockHeld(lockFile)) << "the first copy never took its lock";

    // Let the first copy finish its start-up: it makes "Send" late in it, then wait until the folder
    // stops changing.
    while (!QFileInfo::exists(folder + QStringLiteral("/Send")) && !deadline.hasExpired() &&
           first.state() == QProcess::Running)
        QThread::msleep(20);
    QStringList before = folderListing(folder);
    // Three equal listings in a row, 100 ms apart, end the wait. A change sets the count back to
    // 0: same, same, changed, same, same, same takes six rounds.
    for (int stable = 0; stable < 3 && !deadline.hasExpired();) {
        QThread::msleep(100);
        const QStringList now = folderListing(folder);
        stable = now == before ? stable + 1 : 0;
        before = now;
    }
    // Without "Send" a copy that went on with its start-up would make it again.
    ASSERT_TRUE(QDir(folder + QStringLiteral("/Send")).removeRecursively());
    // Taken again because "Send" has just gone; the older listing would still expect it.
    before = folderListing(folder);
    // The reference is what the first copy left in the INI, which need not be the bytes written
    // above.
    const QByteArray iniBefore = readFileBytes(ini);

    QProcess second;
    Stopper stopSecond(second);
    second.setProcessEnvironment(environmentFor(dataHome.path()));
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(TALVESK_BINARY), {});
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(second.waitForFinished(10000)) << "the second copy kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_EQ(readFileBytes(ini), iniBefore);
    // A "Send" made again by the second copy would show up here.
    EXPECT_EQ(folderListing(folder), before);
    EXPECT_EQ(first.state(), QProcess::Running) << "the first copy must go on";

    // A process killed by an unhandled SIGTERM is reported as CrashExit, so NormalExit with code 0
    // means that the program caught the signal and quit by itself.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000)) << "SIGTERM did not end the first copy";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}
