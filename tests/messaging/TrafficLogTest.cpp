#include "messaging/TrafficLog.h"
#include "core/TalveskB.h"
#include "support/FixedClock.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace TalveskB;

namespace {

// The log holds two bytes per character for these names, so the expected text is spelled as raw
// bytes. Separate literals also end each hex escape before the text that follows.
#define YAMADA_TARO "\x8e\x52\x93\x63\x91\xbe\x98\x59" // 山田太郎
#define HANAKO "\x89\xd4\x8e\x71"                      // 花子

class TrafficLogTest : public ::testing::Test {
protected:
    // The default locale is process-wide, so TearDown has to put the system one back for later
    // tests.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Gives only the permission bits, without the file type; -1 when stat fails, which matches no
    // real mode.
    static int mode(const QString& path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    ScopedProgramFolder folder;
    FixedClock clock{QDateTime(QDate(2024, 1, 8), QTime(9, 5, 3))};
};

TEST_F(TrafficLogTest, EntriesAppendToTheDaysFileByteExact)
{
    ASSERT_TRUE(AppendTrafficLog(LogLabelTo, LogParty(QStringLiteral("山田太郎"), QStringLiteral("mypc")),
                                 QStringLiteral("line1\r\n  line2  ")));
    // Same date, later time: the second entry must land after the first in 20240108.LOG.
    clock.set(QDateTime(QDate(2024, 1, 8), QTime(23, 59, 59)));
    ASSERT_TRUE(
        AppendTrafficLog(LogLabelFrom, LogParty(QStringLiteral("花子"), QStringLiteral("Peer")), QString()));

    const QString path = folder.programFolder() + QStringLiteral("/Log/20240108.LOG");
    EXPECT_EQ(TrafficLogPath(QDate(2024, 1, 8)), path);
    // The computer name is upper-cased (mypc becomes MYPC), while the text keeps its own line
    // break and trailing spaces. An empty text still leaves one blank line.
    EXPECT_EQ(readFileBytes(path), QByteArray("=====================================\r\n"
                                              " To: " YAMADA_TARO " (MYPC)\r\n"
                                              "  at Mon Jan 8 09:05:03 2024\r\n"
                                              "-------------------------------------\r\n"
                                              "line1\r\n  line2  \r\n"
                                              "=====================================\r\n"
                                              " From: " HANAKO " (PEER)\r\n"
                                              "  at Mon Jan 8 23:59:59 2024\r\n"
                                              "-------------------------------------\r\n"
                                              "\r\n"));
    EXPECT_EQ(mode(folder.programFolder() + QStringLiteral("/Log")), 0700);
    EXPECT_EQ(mode(path), 0600);
}

TEST_F(TrafficLogTest, EachDayHasItsFile)
{
    ASSERT_TRUE(AppendTrafficLog(LogLabelTo, QStringLiteral("a (B)"), QStringLiteral("one")));
    // Two seconds past 23:59:59 would already be a new day; here 00:00:01 on the 9th must open
    // 20240109.LOG.
    clock.set(QDateTime(QDate(2024, 1, 9), QTime(0, 0, 1)));
    ASSERT_TRUE(AppendTrafficLog(LogLabelTo, QStringLiteral("a (B)"), QStringLiteral("two")));
    const QStringList files =
        QDir(folder.programFolder() + QStringLiteral("/Log")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"20240108.LOG", "20240109.LOG"}));
    EXPECT_TRUE(readFileBytes(TrafficLogPath(QDate(2024, 1, 9))).startsWith("====="));
    EXPECT_TRUE(
        readFileBytes(TrafficLogPath(QDate(2024, 1, 9))).contains("  at Tue Jan 9 00:00:01 2024\r\n"));
}

TEST_F(TrafficLogTest, FailureIsReportedNotThrown)
{
    // A file where the folder should be.
    ASSERT_TRUE(writeFileBytes(folder.programFolder() + QStringLiteral("/Log"), "x"));
    EXPECT_FALSE(AppendTrafficLog(LogLabelTo, QStringLiteral("a (B)"), QStringLiteral("text")));
}

TEST_F(TrafficLogTest, TimeLineFollowsTheLocale)
{
    // Day and month names and the time follow the locale; the order of the parts does not.
    const struct {
        QLocale locale;
        const char* format;
        const char* timeLine;
    } cases[] = {
        {QLocale::c(), "HH:mm:ss", "  at Mon Jan 8 09:05:03 2024"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "h:mm:ss AP", "  at Mon Jan 8 9:05:03 AM 2024"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "H時mm分ss秒", "  at 月 1月 8 9時05分03秒 2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(LongTimeFormat(c.locale), QString::fromUtf8(c.format));
        const QStringList lines =
            TrafficLogEntry(LogLabelTo, QStringLiteral("u (C)"), QStringLiteral("t"), Clock::now(), c.locale)
                .split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[2], QString::fromUtf8(c.timeLine));
    }
}

TEST(TrafficLogOn, WholeNumberRule)
{
    const struct {
        const char* value;
        // Off means the value reads as zero, even with spaces around it; text that is no number
        // counts as on.
        bool on;
    } cases[] = {{"0", false}, {" 0 ", false}, {"1", true}, {"2", true}, {"abc", true}};
    for (const auto& c : cases) {
        Log = QLatin1String(c.value);
        EXPECT_EQ(TrafficLogOn(), c.on) << c.value;
    }
}

} // namespace

// Times asked for in turns, with the locale changing between them, each in its own locale's format.
TEST_F(TrafficLogTest, TimeTextOfEachTimeInItsLocale)
{
    const QLocale c = QLocale::c();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const struct {
        QLocale locale;
        QTime time;
        const char* text;
    } cases[] = {
        {c, QTime(9, 5, 3, 100), "09:05:03"}, {c, QTime(9, 5, 3, 900), "09:05:03"},
        {c, QTime(9, 5, 4), "09:05:04"},      {us, QTime(9, 5, 4), "9:05:04 AM"},
        {us, QTime(21, 5, 4), "9:05:04 PM"},  {c, QTime(21, 5, 4), "21:05:04"},
        {c, QTime(21, 5, 4), "21:05:04"},     {c, QTime(), ""},
        {c, QTime(0, 0, 0), "00:00:00"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE((t.locale.name() + u' ' + t.time.toString()).toStdString());
        EXPECT_EQ(LongTimeText(t.time, t.locale), QString::fromUtf8(t.text));
    }
}
