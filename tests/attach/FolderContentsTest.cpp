/*
 * Builds a real folder with one entry for each special case and compares the rows made from it
 * with a full table of expected texts. ReadFolder collects the entries and FolderContentRows turns
 * them into sorted, formatted rows, so both are tested together. The remaining tests call the
 * type, size and file name functions directly, without any files. The default locale is
 * process-wide and affects several of these texts, so each test that changes it sets it first and
 * restores the system locale at the end.
 */
#include "attach/FolderContents.h"

#include "platform/AnsiCodec.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TalveskB;

namespace {

// A folder of every kind of entry, under a Japanese locale.
class FolderContentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        for (const char* f : {"B", "a", "10", "9", ".hidden", "Zeta"})
            ASSERT_TRUE(QDir().mkpath(path(f)));
        file("b.txt", 0);
        file("A.txt", 12345);
        file("Makefile", 10);
        file("noext", 1);
        file(".profile", 1);
        // These two names differ only in case, so the test needs a case-sensitive file system.
        // Elsewhere the second write would hit the first file and a row would be missing.
        file("same", 1);
        file("Same", 1);
        file("readonly.txt", 3);
        ::chmod(bytes("readonly.txt").constData(), 0444);
        file("sparse.xyz", 0);
        // 3 GiB is more than a signed 32-bit size can hold. Extending the file by truncate sets
        // the length without writing the data.
        ASSERT_EQ(::truncate(bytes("sparse.xyz").constData(), 3LL * 1024 * 1024 * 1024), 0);
        ASSERT_EQ(::mkfifo(bytes("pipe").constData(), 0644), 0);
        // The target does not exist, so the link can be listed but not followed. The next link
        // leads to a folder and is expected among the folders.
        ASSERT_EQ(::symlink("gone", bytes("broken.lnk").constData()), 0);
        ASSERT_EQ(::symlink(bytes("B").constData(), bytes("tolink").constData()), 0);
        // 日本.txt in CP932: bytes that are no UTF-8.
        const QByteArray sjis = QFile::encodeName(m_dir.path()) + "/\x93\xfa\x96\x7b.txt";
        // Created through the system call with raw bytes, since a QString name would be encoded
        // again on its way to the disk.
        const int fd = ::open(sjis.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        // 5 March 2001, 07:08:09 local time, for every entry.
        const qint64 when = QDateTime(QDate(2001, 3, 5), QTime(7, 8, 9)).toSecsSinceEpoch();
        // Access and modification time. Stamping comes after all entries are made, because writing
        // to a file would renew its time.
        const timespec times[2] = {{when, 0}, {when, 0}};
        // The link itself is stamped, not its target, as following broken.lnk would fail. The
        // CP932 name may not survive the trip through QString, so it is stamped separately by its
        // bytes.
        for (const QString& name :
             QDir(m_dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            ::utimensat(AT_FDCWD, bytes(name).constData(), times, AT_SYMLINK_NOFOLLOW);
        ::utimensat(AT_FDCWD, sjis.constData(), times, 0);
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    QByteArray bytes(const QString& name) const { return QFile::encodeName(path(name)); }
    void file(const QString& name, qint64 size)
    {
        ASSERT_TRUE(writeFileBytes(path(name), QByteArray(size, 'x')));
    }

    QTemporaryDir m_dir;
};

// Expected type names come from the MIME database at run time, so they match its installed version
// and the current default language.
QString comment(const char* type) { return QMimeDatabase().mimeTypeForName(QLatin1String(type)).comment(); }

} // namespace

TEST_F(FolderContentsTest, RowsOfEveryKindOfEntry)
{
    const auto entries = FolderProbe::ReadFolder(m_dir.path());
    ASSERT_TRUE(entries.has_value());
    const QVector<ContentRow> rows = FolderContentRows(m_dir.path(), *entries);
    const QString fileDate = QStringLiteral("01/03/05 07:08:09");
    // Folders show the locale's short format, whereas files have a fixed year/month/day form with
    // seconds. Both sides use local time, so the time zone does not matter.
    const QString folderDate =
        QLocale().toString(QDateTime(QDate(2001, 3, 5), QTime(7, 8, 9)), QLocale::ShortFormat);
    // An unknown type has an empty comment, and the table would then expect blank type names.
    ASSERT_FALSE(comment("text/plain").isEmpty());
    // Folders come first, then everything else, each group sorted without regard to case. Digits
    // compare as characters, so 10 precedes 9, and Same precedes same where only case differs. The
    // broken link keeps its row with blank details, and the pipe is listed like an empty file.
    const struct {
        QString name, size, type, date, attributes, marker;
    } expected[] = {
        {".hidden", "<DIR>", FolderTypeName, folderDate, "H", "1"},
        {"10", "<DIR>", FolderTypeName, folderDate, "", "1"},
        {"9", "<DIR>", FolderTypeName, folderDate, "", "1"},
        {"a", "<DIR>", FolderTypeName, folderDate, "", "1"},
        {"B", "<DIR>", FolderTypeName, folderDate, "", "1"},
        {"tolink", "<DIR>", FolderTypeName, folderDate, "", "1"},
        {"Zeta", "<DIR>", FolderTypeName, folderDate, "", "1"},
        {".profile", "1", "PROFILE ﾌｧｲﾙ", fileDate, "H", "0"},
        {"A.txt", "12,345", comment("text/plain"), fileDate, "", "0"},
        {"b.txt", "0", comment("text/plain"), fileDate, "", "0"},
        {"broken.lnk", "", "", "", "", "0"},
        {"Makefile", "10", comment("text/x-makefile"), fileDate, "", "0"},
        {"noext", "1", "ﾌｧｲﾙ", fileDate, "", "0"},
        {"pipe", "0", "ﾌｧｲﾙ", fileDate, "", "0"},
        {"readonly.txt", "3", comment("text/plain"), fileDate, "R", "0"},
        {"Same", "1", "ﾌｧｲﾙ", fileDate, "", "0"},
        {"same", "1", "ﾌｧｲﾙ", fileDate, "", "0"},
        {"sparse.xyz", "3,221,225,472", "XYZ ﾌｧｲﾙ", fileDate, "", "0"},
        {"日本.txt", "0", comment("text/plain"), fileDate, "", "0"},
    };
    // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(rows.size(), int(std::size(expected)));
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const ContentRow& r = rows[i];
        const auto& e = expected[i];
        EXPECT_EQ(r.name, e.name);
        EXPECT_EQ(r.size, e.size);
        EXPECT_EQ(r.type, e.type);
        EXPECT_EQ(r.date, e.date);
        EXPECT_EQ(r.attributes, e.attributes);
        EXPECT_EQ(r.marker, e.marker);
        EXPECT_EQ(r.folder, e.marker == QLatin1String("1"));
        EXPECT_EQ(r.dosName, QString());
        // The decoded name is fine for display but cannot be turned back into the bytes on disk,
        // so the path stays empty.
        EXPECT_EQ(r.path, e.name == QStringLiteral("日本.txt") ? QString() : path(e.name))
            << "a name that is no UTF-8 has no text path";
    }
}

// Only names are passed and no such files exist, so the content plays no part. A known glob wins,
// and a.tar.gz matches the compound one. Otherwise the suffix is put in upper case, as in Qq1 to
// QQ1, and an empty suffix such as in "dot." counts as none.
TEST(FileTypeName, GlobsOfTheNameAndTheFallbacks)
{
    QLocale::setDefault(QLocale::c());
    const struct {
        QString name, expected;
    } cases[] = {
        {"report.txt", comment("text/plain")},
        {"Makefile", comment("text/x-makefile")},
        {"a.tar.gz", comment("application/x-compressed-tar")},
        {"data.xyz", "XYZ ﾌｧｲﾙ"},
        {"data.Qq1", "QQ1 ﾌｧｲﾙ"},
        {"plain", "ﾌｧｲﾙ"},
        {"dot.", "ﾌｧｲﾙ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFileTypeName(c.name), c.expected) << c.name.toStdString();
    QLocale::setDefault(QLocale::system());
}

// Qt's C locale leaves out group separators by default, so formatting through the default locale
// would give 1234567 in the first round.
TEST(FolderContentsText, SizesKeepTheirDigitGroupsInEveryLocale)
{
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Japanese, QLocale::Japan)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(SizeText(0), QStringLiteral("0"));
        EXPECT_EQ(SizeText(999), QStringLiteral("999"));
        EXPECT_EQ(SizeText(1234567), QStringLiteral("1,234,567"));
    }
    QLocale::setDefault(QLocale::system());
}

TEST(FolderContentsText, NamesThatAreNoUtf8ReadAsCp932)
{
    // Starts as true so that the first call has to clear it. The second call then has to set it
    // again, which shows that the flag is written in both cases.
    bool addressable = true;
    EXPECT_EQ(AnsiCodec::decodeFileName("\x93\xfa\x96\x7b", &addressable), QStringLiteral("日本"));
    EXPECT_FALSE(addressable);
    EXPECT_EQ(AnsiCodec::decodeFileName("日本", &addressable), QStringLiteral("日本"));
    EXPECT_TRUE(addressable);
}
