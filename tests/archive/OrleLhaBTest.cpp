#include "ArchiveFixture.h"

#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "support/ScopedHook.h"

#include <QLocale>
#include <QProcess>

using namespace OrleLhaB;
using namespace TalveskB;

namespace {

// Sets the default locale for the lifetime of the object.
struct DefaultLocale {
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }
    QLocale m_previous;
};

struct ExpectedRow {
    const char* name;
    const char* folder;
    const char* size;
    const char* dateTime;
};

const ExpectedRow StandardRows[] = {
    {"readme.txt", "", "6", "00/01/02 22:07:30"},
    {"a.bmp", "docs/img/", "16", "05/01/01 09:00:00"},
    {"ﾃｽﾄ 表.txt", "日本語/", "8", "09/12/31 23:59:58"}, // 59 s in two-second steps
};

void expectRows(const Listing& listing, const QVector<ExpectedRow>& expected, const QString& kind)
{
    SCOPED_TRACE(kind.toStdString());
    ASSERT_EQ(listing.error, 0);
    ASSERT_EQ(listing.rows.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Row& row = listing.rows[i];
        EXPECT_EQ(row.name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(row.folder, QString::fromUtf8(expected[i].folder));
        EXPECT_EQ(row.storedPath, row.folder + row.name);
        EXPECT_EQ(row.size, QString::fromUtf8(expected[i].size));
        EXPECT_EQ(row.dateTime, QString::fromUtf8(expected[i].dateTime));
        EXPECT_FALSE(row.method.isEmpty());
        EXPECT_TRUE(row.ratio.endsWith(u'%'));
    }
}

} // namespace

TEST(ArchiveType, ByTheEndOfTheFileNameOnly)
{
    const struct {
        const char* path;
        const char* type;
    } cases[] = {
        {"/drop/a.lzh", "LHA"},
        {"/drop/B.LZH", "LHA"},
        {"/drop/x.lha", "LHA"},
        {"/drop/pack.zip", "ZIP"},
        {"/drop/p.CAB", "CAB"},
        {"/drop/p.arj", "ARJ"},
        {"/drop/p.tar", "TAR"},
        {"/drop/p.tgz", "TAR"},
        {"/drop/p.taz", "TAR"},
        {"/drop/p.tar.gz", "TAR"},
        {"/drop/p.TAR.Z", "TAR"},
        {"/drop/p.gz", "TAR"},
        {"/drop/p.Z", "TAR"},
        {"/drop/p.rar", "RAR"},
        {"/drop/a.zip.rar", "RAR"},
        {"/drop/notes.lzh.txt", ""},
        {"/drop/v1.Zeta.doc", ""},
        {"/drop/a.zip/", ""},
        {"/drop/a.zip/readme.txt", ""},
        {"/x.zip/readme.txt", ""},
        {"/drop/.zip", ""},
        {"/drop/zip", ""},
        {"C:\\in\\a.LZH", "LHA"},
        {"\\\\PC\\share\\b.zip", "ZIP"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveType(QString::fromUtf8(c.path)), QString::fromUtf8(c.type)) << c.path;
    EXPECT_TRUE(HasExtension(QStringLiteral("/d/x.arj"), QStringLiteral(".ARJ")));
    EXPECT_FALSE(HasExtension(QStringLiteral("/d/x.arj.txt"), QStringLiteral(".ARJ")));
    EXPECT_FALSE(HasExtension(QStringLiteral("/d/a.ish/b"), QStringLiteral(".ISH")));
}

TEST(ArchiveCells, DatesTimesSizesRatiosAndPaths)
{
    // 5 January 2000 and 31 December 1999 as MS-DOS dates; 14:07:30 and 23:59:58 as times.
    EXPECT_EQ(DosDateTimeToText((20 << 9) | (1 << 5) | 5, 1), QStringLiteral("00/01/05"));
    EXPECT_EQ(DosDateTimeToText((19 << 9) | (12 << 5) | 31, 1), QStringLiteral("99/12/31"));
    EXPECT_EQ(DosDateTimeToText((14 << 11) | (7 << 5) | 15, 2), QStringLiteral("14:07:30"));
    EXPECT_EQ(DosDateTimeToText((23 << 11) | (59 << 5) | 29, 2), QStringLiteral("23:59:58"));
    EXPECT_EQ(DosDateTimeToText(0xFFFF, 1), QStringLiteral("07/15/31"));

    // Local MS-DOS words, clamped to what they can hold (TZ is JST-9 in the tests).
    const struct {
        qint64 seconds;
        const char* text;
    } times[] = {
        {946818450, "00/01/02 22:07:30"}, {0, "80/01/01 00:00:00"},
        {-1000000, "80/01/01 00:00:00"},  {4354819200LL * 2, "07/12/31 23:59:58"},
        {315500400, "80/01/01 00:00:00"}, {315500401, "80/01/01 00:00:00"},
    };
    for (const auto& t : times) {
        const quint32 dos = DosDateTime(t.seconds);
        EXPECT_EQ(DosDateTimeToText(quint16(dos >> 16), 1) + u' ' + DosDateTimeToText(quint16(dos), 2),
                  QString::fromLatin1(t.text))
            << t.seconds;
    }

    DefaultLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(SizeText(0), QString());
    EXPECT_EQ(SizeText(1200000), QStringLiteral("1,200,000"));
    EXPECT_EQ(SizeText(5000000000LL), QStringLiteral("5,000,000,000"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SizeText(1200000), QStringLiteral("1.200.000"));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(SizeText(999), QStringLiteral("999"));
    EXPECT_EQ(SizeText(5000), QStringLiteral("5,000"));

    EXPECT_EQ(RatioText(455), QStringLiteral("46%"));
    EXPECT_EQ(RatioText(454), QStringLiteral("45%"));
    EXPECT_EQ(RatioText(0), QStringLiteral("0%"));
    EXPECT_EQ(RatioTenths(1000, 455), 455);
    EXPECT_EQ(RatioTenths(1000, -1), 0);
    EXPECT_EQ(RatioTenths(0, 10), 0);
    EXPECT_EQ(RatioTenths(5000000000LL, 2500000000LL), 500);

    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } splits[] = {{"docs/img/a.bmp", "docs/img/", "a.bmp"},
                  {"a.bmp", "", "a.bmp"},
                  {"dir/", "dir/", ""},
                  {"a\\b.txt", "a\\", "b.txt"}};
    for (const auto& s : splits) {
        QString folder, name;
        SplitMemberPath(QString::fromUtf8(s.path), folder, name);
        EXPECT_EQ(folder, QString::fromUtf8(s.folder)) << s.path;
        EXPECT_EQ(name, QString::fromUtf8(s.name)) << s.path;
    }
}

TEST_F(ArchiveTest, EveryFixtureListsItsRows)
{
    DefaultLocale locale(QLocale::c());
    const QVector<ExpectedRow> standard(std::begin(StandardRows), std::end(StandardRows));
    const struct {
        const char* kind;
        const char* type;
    } kinds[] = {{"lzh0", "LHA"},     {"lzh1", "LHA"}, {"lzh2", "LHA"}, {"cab", "CAB"}, {"zip", "ZIP"},
                 {"zipcp932", "ZIP"}, {"tar", "TAR"},  {"tgz", "TAR"},  {"taz", "TAR"}};
    for (const auto& k : kinds) {
        const QString path = makeFixture(QLatin1String(k.kind), folder());
        ASSERT_FALSE(path.isEmpty()) << k.kind;
        expectRows(ListArchive(path, QLatin1String(k.type)), standard, QLatin1String(k.kind));
    }
    // The committed RAR 4 fixture: a CP932 name without the Unicode mark, a "\" folder separator.
    expectRows(
        ListArchive(makeFixture(QStringLiteral("rar"), folder()), TypeRar),
        {{"readme.txt", "", "10", "00/01/05 14:07:30"}, {"日本語.txt", "docs/", "8", "99/12/31 23:59:58"}},
        QStringLiteral("rar"));
    // The committed RAR 5 fixture: UTF-8 names, "/" separators.
    expectRows(
        ListArchive(makeFixture(QStringLiteral("rar5"), folder()), TypeRar),
        {{"readme.txt", "", "11", "00/01/02 22:07:30"}, {"日本語.txt", "docs/", "8", "09/12/31 23:59:58"}},
        QStringLiteral("rar5"));
    if (!SevenZip::Program().isEmpty())
        expectRows(
            ListArchive(makeFixture(QStringLiteral("arj"), folder()), TypeArj),
            {{"readme.txt", "", "10", "00/01/05 14:07:30"}, {"note.txt", "docs/", "9", "99/12/31 23:59:58"}},
            QStringLiteral("arj"));
}

TEST_F(ArchiveTest, LzhRowsCarryMethodAndRatioFromTheirHeaders)
{
    const QString path = makeFixture(QStringLiteral("lzh1"), folder());
    const Listing listing = ListArchive(path, TypeLha);
    ASSERT_EQ(listing.rows.size(), 3);
    for (const Row& row : listing.rows) {
        EXPECT_EQ(row.method, QStringLiteral("-lh0-"));
        EXPECT_EQ(row.ratio, QStringLiteral("100%")) << "stored members";
    }
}

TEST_F(ArchiveTest, ZipRowsCarryTheRatioOfTheirDirectory)
{
    // Stored members, CP932 names: 100%; a member deflated by bsdtar to about half: its ratio.
    for (const Row& row : ListArchive(makeFixture(QStringLiteral("zipcp932"), folder()), TypeZip).rows)
        EXPECT_EQ(row.ratio, QStringLiteral("100%")) << row.storedPath.toStdString();
    const QString source = folder() + QStringLiteral("/src");
    // Half noise, half one letter: deflated to about half.
    QByteArray half(20000, 'a');
    quint32 seed = 12345;
    for (int i = 0; i < 10000; ++i) {
        seed = seed * 1103515245u + 12345u;
        half[i] = char(seed >> 24);
    }
    ASSERT_TRUE(writeFileBytes(source + QStringLiteral("/same letter.txt"), half));
    ASSERT_TRUE(writeFileBytes(source + QStringLiteral("/sub/tiny.txt"), "x"));
    QProcess bsdtar;
    bsdtar.setWorkingDirectory(source);
    bsdtar.start(QStringLiteral("bsdtar"),
                 {QStringLiteral("--format"), QStringLiteral("zip"), QStringLiteral("-cf"),
                  folder() + QStringLiteral("/deflated.zip"), QStringLiteral("same letter.txt"),
                  QStringLiteral("sub/tiny.txt")});
    ASSERT_TRUE(bsdtar.waitForFinished(30000)) << "bsdtar (scripts/deps.sh installs libarchive-tools)";
    ASSERT_EQ(bsdtar.exitCode(), 0);
    const Listing l = ListArchive(folder() + QStringLiteral("/deflated.zip"), TypeZip);
    ASSERT_EQ(l.rows.size(), 2);
    const int percent = l.rows[0].ratio.chopped(1).toInt();
    EXPECT_GT(percent, 45) << l.rows[0].ratio.toStdString();
    EXPECT_LT(percent, 60) << l.rows[0].ratio.toStdString();
    EXPECT_EQ(l.rows[0].method, QStringLiteral("deflation"));
    EXPECT_TRUE(l.rows[1].ratio == QStringLiteral("100%") || l.rows[1].ratio == QStringLiteral("300%"))
        << l.rows[1].ratio.toStdString();
}

// A ZIP as Windows tools write it: a CP932 name with "\" separators, one of its characters ending in the
// byte 0x5C, and no UTF-8 mark; beside it a member marked UTF-8.
TEST_F(ArchiveTest, ZipNamesFollowTheirUtf8Mark)
{
    auto le = [](QByteArray& b, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.append(char(v >> (8 * i) & 0xFF));
    };
    const QByteArray names[] = {AnsiCodec::encode(QStringLiteral("表\\ﾃ.txt")),
                                QStringLiteral("ü/ﾃ.txt").toUtf8()};
    QByteArray locals, directory;
    for (int i = 0; i < 2; ++i) {
        const QByteArray data = "hi";
        const quint32 flags = i == 1 ? 0x800 : 0;
        const quint32 crc = 0xD8932AACu; // CRC-32 of "hi"
        QByteArray local("PK\x03\x04", 4), central("PK\x01\x02", 4);
        le(local, 20, 2), le(local, flags, 2), le(local, 0, 2), le(local, 0, 2), le(local, 0x21, 2);
        le(local, crc, 4), le(local, 2, 4), le(local, 2, 4), le(local, quint32(names[i].size()), 2),
            le(local, 0, 2);
        le(central, 20, 2), le(central, 20, 2), le(central, flags, 2), le(central, 0, 2), le(central, 0, 2);
        le(central, 0x21, 2), le(central, crc, 4), le(central, 2, 4), le(central, 2, 4);
        le(central, quint32(names[i].size()), 2);
        for (int z = 0; z < 4; ++z)
            le(central, 0, 2);
        le(central, 0x20, 4), le(central, quint32(locals.size()), 4);
        locals += local + names[i] + data;
        directory += central + names[i];
    }
    QByteArray end("PK\x05\x06", 4);
    le(end, 0, 2), le(end, 0, 2), le(end, 2, 2), le(end, 2, 2), le(end, quint32(directory.size()), 4);
    le(end, quint32(locals.size()), 4), le(end, 0, 2);
    const QString path = folder() + QStringLiteral("/windows.zip");
    ASSERT_TRUE(writeFileBytes(path, locals + directory + end));
    const Listing l = ListArchive(path, TypeZip);
    ASSERT_EQ(l.error, 0);
    ASSERT_EQ(l.rows.size(), 2);
    EXPECT_EQ(l.rows[0].storedPath, QStringLiteral("表/ﾃ.txt"));
    EXPECT_EQ(l.rows[0].folder, QStringLiteral("表/"));
    EXPECT_EQ(l.rows[1].storedPath, QStringLiteral("ü/ﾃ.txt"));
    ArcRequest request;
    request.verb = Verb::Extract;
    request.archive = path;
    request.baseFolder = folder() + QStringLiteral("/out");
    request.members = {l.rows[0].storedPath, l.rows[1].storedPath};
    ASSERT_EQ(ExecUnZip(request), 0) << ArcFailed.join(u',').toStdString();
    EXPECT_EQ(readFileBytes(folder() + QStringLiteral("/out/表/ﾃ.txt")), QByteArray("hi"));
    EXPECT_EQ(readFileBytes(folder() + QStringLiteral("/out/ü/ﾃ.txt")), QByteArray("hi"));
}

TEST_F(ArchiveTest, ListingFailuresAndEmptyArchives)
{
    // An empty ZIP and an empty TAR list nothing and are no failure.
    const QString emptyZip = folder() + QStringLiteral("/empty.zip");
    ASSERT_TRUE(WriteTestArchive(emptyZip, QStringLiteral("zip"), {}));
    Listing l = ListArchive(emptyZip, TypeZip);
    EXPECT_EQ(l.error, 0);
    EXPECT_TRUE(l.rows.isEmpty());
    const QString emptyLzh = folder() + QStringLiteral("/empty.lzh");
    ASSERT_TRUE(writeFileBytes(emptyLzh, QByteArray(1, '\0')));
    EXPECT_EQ(ListArchive(emptyLzh, TypeLha).error, 0);

    // A text named like an archive, a missing file and a truncated archive.
    const QString text = folder() + QStringLiteral("/notes.zip");
    ASSERT_TRUE(writeFileBytes(text, "just some text\r\n"));
    const struct {
        QString path;
        QString type;
    } failing[] = {{text, TypeZip}, {text, TypeLha}, {text, TypeCab},
                   {text, TypeRar}, {text, TypeTar}, {folder() + QStringLiteral("/missing.zip"), TypeZip}};
    for (const auto& f : failing) {
        const Listing failed = ListArchive(f.path, f.type);
        EXPECT_NE(failed.error, 0) << f.type.toStdString();
        EXPECT_TRUE(failed.rows.isEmpty());
    }
    EXPECT_EQ(ListArchive(folder() + QStringLiteral("/missing.zip"), TypeZip).error, ENOENT);

    // A damaged member after a good one: the rows before it stay, quietly.
    const QString lzh = makeFixture(QStringLiteral("lzh0"), folder());
    QByteArray bytes = readFileBytes(lzh);
    const qsizetype second = bytes.indexOf("-lh0-", 10) - 2;
    ASSERT_GT(second, 0);
    bytes.truncate(second + 10);
    ASSERT_TRUE(writeFileBytes(lzh, bytes));
    const Listing partial = ListArchive(lzh, TypeLha);
    EXPECT_EQ(partial.error, 0);
    EXPECT_EQ(partial.rows.size(), 1);
}

TEST_F(ArchiveTest, BareCompressedFilesAreOneMemberNamedAfterThem)
{
    DefaultLocale locale(QLocale::c());
    TestMember m;
    m.name = "ignored";
    m.data = QByteArray(5000, 'x');
    for (const char* kind : {"gz", "z"}) {
        const QString path = folder() + QStringLiteral("/notes.txt.") + QLatin1String(kind);
        ASSERT_TRUE(WriteTestArchive(path, QLatin1String(kind), {m}));
        const Listing l = ListArchive(path, TypeTar);
        ASSERT_EQ(l.error, 0) << kind;
        ASSERT_EQ(l.rows.size(), 1) << kind;
        EXPECT_EQ(l.rows[0].name, QStringLiteral("notes.txt"));
        // Nothing is decompressed: gzip keeps the size in its trailer, compress does not tell it.
        EXPECT_EQ(l.rows[0].size, kind == QByteArray("gz") ? QStringLiteral("5,000") : UnknownSizeText);
    }
    // A plain file named .gz is no archive, and a .tgz that is a plain file is none either.
    const QString plain = folder() + QStringLiteral("/plain.gz");
    ASSERT_TRUE(writeFileBytes(plain, "not compressed at all"));
    EXPECT_NE(ListArchive(plain, TypeTar).error, 0);
    // The listing reads no data: a stream damaged past its first block still lists with its trailer's
    // size; extracting it finds the damage and leaves nothing.
    m.data = QByteArray(2 * 1024 * 1024, '\0');
    quint32 x = 2463534242u;
    for (char& c : m.data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    const QString damaged = folder() + QStringLiteral("/damaged.bin.gz");
    ASSERT_TRUE(WriteTestArchive(damaged, QStringLiteral("gz"), {m}));
    QByteArray bytes = readFileBytes(damaged);
    ASSERT_GT(bytes.size(), 200000);
    for (qsizetype i = 150000; i < 150400; ++i)
        bytes[i] = char(~bytes[i]);
    ASSERT_TRUE(writeFileBytes(damaged, bytes));
    const Listing l = ListArchive(damaged, TypeTar);
    ASSERT_EQ(l.error, 0);
    ASSERT_EQ(l.rows.size(), 1);
    EXPECT_EQ(l.rows[0].size, QStringLiteral("2,097,152"));
    ArcRequest request;
    request.verb = Verb::Extract;
    request.archive = damaged;
    request.baseFolder = folder() + QStringLiteral("/out");
    request.members = {QStringLiteral("damaged.bin")};
    EXPECT_NE(ExecTar(request), 0);
    EXPECT_EQ(ArcDamaged, request.members);
    EXPECT_TRUE(QDir(request.baseFolder).isEmpty());
}

TEST_F(ArchiveTest, ZipTextListingBelowVersion80)
{
    const QString path = makeFixture(QStringLiteral("zip"), folder());
    const ScopedHook version(SetZipVersionSource, [] { return 79; });
    const Listing listing = ListArchive(path, TypeZip);
    EXPECT_EQ(ArcSwitches, QStringLiteral("-l"));
    EXPECT_EQ(ArcCommandLine, QStringLiteral("-l ") + path);
    ASSERT_EQ(listing.error, 0);
    ASSERT_EQ(listing.rows.size(), 3);
    EXPECT_EQ(listing.rows[0].name, QStringLiteral("readme.txt"));
    EXPECT_EQ(listing.rows[0].folder, QString());
    EXPECT_EQ(listing.rows[1].name, QStringLiteral("a.bmp"));
    EXPECT_EQ(listing.rows[1].folder, QStringLiteral("docs\\img\\"));
    EXPECT_EQ(listing.rows[1].storedPath, QStringLiteral("docs/img/a.bmp"));
    EXPECT_EQ(listing.rows[2].name, QStringLiteral("ﾃｽﾄ 表.txt")) << "a blank inside the name";
    EXPECT_EQ(listing.rows[0].dateTime.left(8), QStringLiteral("00/01/02"));
    EXPECT_TRUE(ZipList.isEmpty());
    SetZipVersionSource([] { return 80; });
    EXPECT_EQ(ListArchive(path, TypeZip).rows[1].folder, QStringLiteral("docs/img/"));
}

TEST(ZipTextListing, ParseRules)
{
    auto line = [](const QString& path) {
        return path + QStringLiteral(" 1200 600 50% 00/01/05 14:07:30 1234ABCD deflate A\n");
    };
    ArcOutput = QStringLiteral("heading one\nheading two\n") + line(QStringLiteral("dir/sub/f.txt")) +
                line(QStringLiteral("top.txt")) + QStringLiteral("-------------- 2400\n");
    ASSERT_EQ(ParseZipListing(), 2);
    EXPECT_EQ(ZipList[0].name, QStringLiteral("f.txt"));
    EXPECT_EQ(ZipList[0].folder, QStringLiteral("dir\\sub\\"));
    EXPECT_EQ(ZipList[0].field[0], QStringLiteral("1200"));
    EXPECT_EQ(ZipList[0].field[2], QStringLiteral("50%"));
    EXPECT_EQ(ZipList[0].field[6], QStringLiteral("deflate"));
    EXPECT_EQ(ZipList[0].field[7], QStringLiteral("A"));
    EXPECT_EQ(ZipList[1].folder, QStringLiteral("\\"));

    // 300 member lines: the first 257 are kept.
    QString many = QStringLiteral("h1\nh2\n");
    for (int i = 0; i < 300; ++i)
        many += line(QStringLiteral("m%1.txt").arg(i));
    ArcOutput = many + QStringLiteral("--------------\n");
    EXPECT_EQ(ParseZipListing(), 257);
    EXPECT_EQ(ZipList.last().name, QStringLiteral("m256.txt"));

    // No dashes line before the text ends: the parse fails.
    ArcOutput = QStringLiteral("h1\nh2\n") + line(QStringLiteral("a.txt")) + QStringLiteral("b.txt 1 2");
    EXPECT_EQ(ParseZipListing(), -1);
    // A line with fewer than eight fields leaves the rest empty; the path is what remains.
    ArcOutput = QStringLiteral("h1\nh2\nshort 1 2\n--------------\n");
    ASSERT_EQ(ParseZipListing(), 1);
    EXPECT_EQ(ZipList[0].field[7], QStringLiteral("2"));
    EXPECT_EQ(ZipList[0].field[6], QStringLiteral("1"));
    EXPECT_EQ(ZipList[0].name, QStringLiteral("short"));
    ArcOutput.clear();
    ZipList.clear();
}

// The committed RAR 4, RAR 5 and ARJ fixtures, byte for byte: all hold stored members only, so every byte
// can be told here. CRCs are CRC-32 (RAR 4 headers keep its low 16 bits).
TEST(ArchiveFixtures, CommittedBytesAreTheDocumentedOnes)
{
    const QByteArray rar(
        // marker block "Rar!" 1A 07 00
        "\x52\x61\x72\x21\x1a\x07\x00"
        // archive header: CRC16, type 0x73, flags 0, size 13, reserved
        "\xcf\x90\x73\x00\x00\x0d\x00\x00\x00\x00\x00\x00\x00"
        // file header: CRC16, type 0x74, flags 0x8000, size 42, packed 10, unpacked 10, host 2 (Win32),
        // CRC32, DOS time 2000-01-05 14:07:30, version 20, method 0x30 (stored), name size 10, attributes
        // 0x20
        "\xde\x18\x74\x00\x80\x2a\x00\x0a\x00\x00\x00\x0a\x00\x00\x00\x02\x9d\xd2"
        "\x80\xb1\xef\x70\x25\x28\x14\x30\x0a\x00\x20\x00\x00\x00"
        // "readme.txt"
        "\x72\x65\x61\x64\x6d\x65\x2e\x74\x78\x74"
        // data "hello rar\n"
        "\x68\x65\x6c\x6c\x6f\x20\x72\x61\x72\x0a"
        // file header: as above, sizes 8, DOS time 1999-12-31 23:59:58, name size 15
        "\x45\xe3\x74\x00\x80\x2f\x00\x08\x00\x00\x00\x08\x00\x00\x00\x02\x9e\xca"
        "\x79\xd5\x7d\xbf\x9f\x27\x14\x30\x0f\x00\x20\x00\x00\x00"
        // "docs\\" and "日本語.txt" in CP932, no Unicode flag
        "\x64\x6f\x63\x73\x5c\x93\xfa\x96\x7b\x8c\xea\x2e\x74\x78\x74"
        // data "nihongo\n"
        "\x6e\x69\x68\x6f\x6e\x67\x6f\x0a"
        // end of archive block, type 0x7B
        "\xc4\x3d\x7b\x00\x40\x07\x00",
        134);
    const QByteArray arj(
        // main header: id 60 EA, basic header size
        "\x60\xea\x28\x00"
        // first header: size 30, version 11, minimum 1, host 0 (MS-DOS), flags 0, file type 2, DOS times
        // 2000-01-05 14:07:30, no security data
        "\x1e\x0b\x01\x00\x00\x00\x02\x00\xef\x70\x25\x28\xef\x70\x25\x28\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        // archive name "tiny.arj", empty comment
        "\x74\x69\x6e\x79\x2e\x61\x72\x6a\x00\x00"
        // header CRC32, no extended header
        "\x43\xc9\x13\xc8\x00\x00"
        // file header: id 60 EA, basic header size
        "\x60\xea\x2a\x00"
        // first header: method 0 (stored), type 0 (binary), DOS time 2000-01-05 14:07:30, sizes 10 and 10,
        // CRC32, name position 0, mode 0x20
        "\x1e\x0b\x01\x00\x00\x00\x00\x00\xef\x70\x25\x28\x0a\x00\x00\x00\x0a\x00"
        "\x00\x00\x9c\xaf\x57\x6f\x00\x00\x20\x00\x00\x00"
        // "readme.txt", empty comment
        "\x72\x65\x61\x64\x6d\x65\x2e\x74\x78\x74\x00\x00"
        // header CRC32, no extended header
        "\xf4\x2f\x41\x07\x00\x00"
        // data "hello arj\n"
        "\x68\x65\x6c\x6c\x6f\x20\x61\x72\x6a\x0a"
        // file header: id 60 EA, basic header size
        "\x60\xea\x2d\x00"
        // first header: as above, DOS time 1999-12-31 23:59:58, sizes 9 and 9, name position 5
        "\x1e\x0b\x01\x00\x00\x00\x00\x00\x7d\xbf\x9f\x27\x09\x00\x00\x00\x09\x00"
        "\x00\x00\x30\x99\xee\x85\x05\x00\x20\x00\x00\x00"
        // "docs/note.txt", empty comment
        "\x64\x6f\x63\x73\x2f\x6e\x6f\x74\x65\x2e\x74\x78\x74\x00\x00"
        // header CRC32, no extended header
        "\xe3\x0c\xfe\xbd\x00\x00"
        // data "arj note\n"
        "\x61\x72\x6a\x20\x6e\x6f\x74\x65\x0a"
        // end of archive: 60 EA 00 00
        "\x60\xea\x00\x00",
        180);
    // RAR 5: every header is its CRC-32 (of the size field and what follows it), its size as a variable
    // length number (7 bits a byte, low first; the bytes from the type on), its type and flags.
    const QByteArray rar5(
        // signature "Rar!" 1A 07 01 00
        "\x52\x61\x72\x21\x1a\x07\x01\x00"
        // main header: CRC, size 3, type 1, flags 0, archive flags 0
        "\xc5\x1a\x33\x32\x03\x01\x00\x00"
        // file header: CRC, size 27, type 2, flags 2 (a data area follows), data size 11, file flags 6
        // (time and CRC present), unpacked size 11, attributes 0x20, mtime 946818450 (2000-01-02 13:07:30
        // UTC), data CRC-32, compression 0 (stored), host 0 (Windows), name size 10
        "\xdf\xeb\x3f\x80\x1b\x02\x02\x0b\x06\x0b\x20\x92\x4d\x6f\x38\x84\x43\x06\xe4\x00\x00\x0a"
        // "readme.txt"
        "\x72\x65\x61\x64\x6d\x65\x2e\x74\x78\x74"
        // data "hello rar5\n"
        "\x68\x65\x6c\x6c\x6f\x20\x72\x61\x72\x35\x0a"
        // file header: as above, size 35, sizes 8, mtime 1262271599 (2009-12-31 14:59:59 UTC), name size 18
        "\x79\x4f\x43\x39\x23\x02\x02\x08\x06\x08\x20\x6f\xbc\x3c\x4b\x9e\xca\x79\xd5\x00\x00\x12"
        // "docs/日本語.txt" in UTF-8
        "\x64\x6f\x63\x73\x2f\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\x2e\x74\x78\x74"
        // data "nihongo\n"
        "\x6e\x69\x68\x6f\x6e\x67\x6f\x0a"
        // end of archive header: CRC, size 3, type 5, flags 0, end flags 0
        "\x19\xb2\x3a\x35\x03\x05\x00\x00",
        115);
    EXPECT_EQ(readFileBytes(QStringLiteral(TALVESK_TEST_DATA "/archive/tiny.rar")), rar);
    EXPECT_EQ(readFileBytes(QStringLiteral(TALVESK_TEST_DATA "/archive/tiny5.rar")), rar5);
    EXPECT_EQ(readFileBytes(QStringLiteral(TALVESK_TEST_DATA "/archive/tiny.arj")), arj);
}
