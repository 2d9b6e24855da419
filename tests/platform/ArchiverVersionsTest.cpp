/*
 * Compares the version numbers reported for the archiver libraries with the libarchive the test
 * runs with. The expected number is worked out from libarchive's own version string, and the other
 * tests then hold the per-library functions against libarchiveVersion().
 */
#include "platform/ArchiverVersions.h"

#include "support/ScopedHook.h"

#include <QRegularExpression>
#include <QString>
#include <archive.h>
#include <gtest/gtest.h>

using namespace ArchiverVersions;

TEST(ArchiverVersions, LibarchiveVersionIsMajorTimesHundredPlusMinor)
{
    // A string such as "libarchive 3.7.2" gives the captures 3 and 7, so 307 is expected; a patch
    // number must follow but is not used.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)\\.(\\d+)\\.\\d+"))
                                          .match(QString::fromLatin1(archive_version_string()));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(libarchiveVersion(), m.captured(1).toInt() * 100 + m.captured(2).toInt());
}

TEST(ArchiverVersions, EveryLibraryButArjReadsThroughLibarchive)
{
    const int16_t v = libarchiveVersion();
    ASSERT_GT(v, 0);
    EXPECT_EQ(UnlhaGetVersion(), v);
    EXPECT_EQ(UnZipGetVersion(), v);
    EXPECT_EQ(CabGetVersion(), v);
    EXPECT_EQ(TarGetVersion(), v);
    EXPECT_EQ(UnrarGetVersion(), v);
}

TEST(ArchiverVersions, MissingLibraryReportsZero)
{
    {
        // The hook lasts for the inner block; the check after it needs the default probe back.
        const ScopedHook probe(setProbe, [](Library l) { return l != Library::Unrar && defaultProbe(l); });
        EXPECT_EQ(UnrarGetVersion(), 0);
        EXPECT_EQ(UnZipGetVersion(), libarchiveVersion());
    }
    EXPECT_EQ(UnrarGetVersion(), libarchiveVersion());
}
