/*
 * Tests a lock on a folder by taking it with several SingleInstance objects in one process, on a
 * fresh temporary folder for each test. acquire() answers Acquired, Busy or Failed, and held() is
 * true after the first of these only. The lock is tied to a file inside the folder and ends with
 * release() or with the object's destruction, so the scopes and the order of calls in a test
 * decide who holds it.
 */
#include "platform/SingleInstance.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using Result = SingleInstance::Result;

TEST(SingleInstance, SecondLockOnTheSameFolderIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Talvesk");
    SingleInstance first;
    ASSERT_EQ(first.acquire(folder), Result::Acquired);
    EXPECT_TRUE(first.held());
    {
        // The refused object is destroyed at the end of this scope while first still holds the
        // lock; the release() below is what frees the folder for third.
        SingleInstance second;
        EXPECT_EQ(second.acquire(folder), Result::Busy);
        EXPECT_FALSE(second.held());
    }
    first.release();
    SingleInstance third;
    EXPECT_EQ(third.acquire(folder), Result::Acquired);
}

TEST(SingleInstance, DestructionReleasesTheLock)
{
    QTemporaryDir dir;
    {
        SingleInstance first;
        ASSERT_EQ(first.acquire(dir.path()), Result::Acquired);
    }
    SingleInstance second;
    EXPECT_EQ(second.acquire(dir.path()), Result::Acquired);
}

TEST(SingleInstance, DifferentFoldersDoNotExcludeEachOther)
{
    QTemporaryDir a, b;
    SingleInstance first, second;
    EXPECT_EQ(first.acquire(a.path() + QStringLiteral("/Talvesk")), Result::Acquired);
    EXPECT_EQ(second.acquire(b.path() + QStringLiteral("/Talvesk")), Result::Acquired);
}

TEST(SingleInstance, FirstCopyCreatesAPrivateFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/deeper/Talvesk");
    SingleInstance lock;
    ASSERT_EQ(lock.acquire(folder), Result::Acquired);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // The mask keeps the permission bits alone, and 0700 leaves access to the owner only. The
    // parent "deeper" did not exist either, so acquire() has to create the whole path.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + SingleInstance::lockFileName()).isFile());
}

TEST(SingleInstance, RefusedCopyChangesNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Talvesk");
    SingleInstance first;
    ASSERT_EQ(first.acquire(folder), Result::Acquired);
    ASSERT_TRUE(writeFileBytes(folder + QStringLiteral("/Talvesk.INI"), "[Option]\r\nSplashLogo=1\r\n"));
    // Taken after first has its lock, so the lock file is already in the listing and a difference
    // can only come from the refused attempt.
    const QStringList before = folderListing(folder);

    SingleInstance second;
    ASSERT_EQ(second.acquire(folder), Result::Busy);
    EXPECT_EQ(folderListing(folder), before);
}

TEST(SingleInstance, ReadOnlyLockFileStillLocks)
{
    QTemporaryDir dir;
    const QString lockFile = dir.path() + QLatin1Char('/') + SingleInstance::lockFileName();
    ASSERT_TRUE(writeFileBytes(lockFile, QByteArray()));
    // With nothing but the owner's read bit left, acquire() cannot open the existing file for
    // writing, yet it must still lock it and shut out the second object.
    ASSERT_TRUE(QFile::setPermissions(lockFile, QFileDevice::ReadOwner));
    if (::access(QFile::encodeName(lockFile).constData(), W_OK) == 0)
        GTEST_SKIP() << "running as root: file modes do not restrict access";
    SingleInstance first, second;
    EXPECT_EQ(first.acquire(dir.path()), Result::Acquired);
    EXPECT_EQ(second.acquire(dir.path()), Result::Busy);
}

TEST(SingleInstance, FolderThatCannotBeMadeFails)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/plain");
    ASSERT_TRUE(writeFileBytes(file, "x"));
    SingleInstance lock;
    // A plain file stands where the parent folder would have to be, so the path cannot be created
    // by any user, root included.
    EXPECT_EQ(lock.acquire(file + QStringLiteral("/Talvesk")), Result::Failed);
    EXPECT_FALSE(lock.held());
}

TEST(SingleInstance, ProgramsStartedByTheHolderDoNotKeepTheLock)
{
    QTemporaryDir dir;
    SingleInstance first;
    ASSERT_EQ(first.acquire(dir.path()), Result::Acquired);
    QProcess child;
    // The child starts while the lock is held and is still running after release(). If it had
    // inherited the open lock file, the lock could live on in the child and second would get Busy.
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    first.release();

    SingleInstance second;
    EXPECT_EQ(second.acquire(dir.path()), Result::Acquired) << "the lock leaked into a started program";
    child.kill();
    child.waitForFinished();
}
