/*
 * Extracts archives with RunRequest and compares the destination tree, the file bytes and the
 * reported lists with what should have happened. The archives are written on the spot, patched
 * byte by byte or copied from fixtures, and the member names are mostly read back from them before
 * a request is built. A run answers in three ways: its return value, the globals ArcExtracted,
 * ArcRefused, ArcFailed and ArcDamaged, and the text FailureReport makes from the run. The globals
 * describe the latest run, so they have to be read before the next one. Path rules and command
 * texts are also tested without extracting.
 */
#include "ArchiveFixture.h"

#include "platform/ArchiveFiles.h"
#include "platform/MsgBox.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

using namespace OrleLhaB;
using namespace TalveskB;

namespace {

// Sets access and modification time alike, in seconds since 1970. Call it after the file is
// written, since writing moves the time to now and would upset the newer-only checks.
void setMtime(const QString& path, qint64 mtime)
{
    struct utimbuf times {
        time_t(mtime), time_t(mtime)
    };
    ::utime(QFile::encodeName(path).constData(), &times);
}

// Every path below the folder (links not followed), relative and sorted.
QStringList treeOf(const QString& folder)
{
    QStringList out;
    // Hidden and System matter here: without them a leftover dot file, a pipe, a device or a
    // dangling link would go unseen.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    // Drops the folder and the slash after it: for /w/parent, 9 characters, /w/parent/dest/a
    // becomes dest/a. The folder must therefore come without a trailing slash.
    while (it.hasNext())
        out.append(it.next().mid(folder.size() + 1));
    // Directory order is not fixed, and the callers compare whole lists.
    out.sort();
    return out;
}

// Presets the verb to Extract; a test that wants to open a member changes it afterwards. The last
// two arguments are both bool, folders first, so a swapped pair would still compile.
ArcRequest extractRequest(const QString& archive, const QString& destination, const QStringList& members,
                          bool useFolders, bool newerOnly)
{
    ArcRequest r;
    r.verb = Verb::Extract;
    r.archive = archive;
    r.baseFolder = destination;
    r.members = members;
    r.useFolders = useFolders;
    r.newerOnly = newerOnly;
    return r;
}

// Takes the names as the listing spells them, which is how a request has to name its members, and
// keeps the archive's order.
QStringList allMembers(const QString& path, const QString& type)
{
    QStringList members;
    for (const Row& row : ListArchive(path, type).rows)
        members.append(row.storedPath);
    return members;
}

} // namespace

// Per type: folders on and off, all members and only newer or missing ones, over a destination that holds
// an older copy of readme.txt, a newer copy of the member in a folder and no copy of the third.
TEST_F(ArchiveTest, ExtractionTablePerType)
{
    // kind picks the archive that makeFixture makes and type is what RunRequest is given, so
    // several kinds can share a type.
    const struct {
        const char* kind;
        const char* type;
    } kinds[] = {{"lzh0", "LHA"},     {"lzh1", "LHA"}, {"lzh2", "LHA"}, {"cab", "CAB"},
                 {"zipcp932", "ZIP"}, {"tar", "TAR"},  {"tgz", "TAR"},  {"taz", "TAR"},
                 {"rar", "RAR"},      {"rar5", "RAR"}, {"arj", "ARJ"}};
    // The members written by the fixture table have times from 946818450 to 1262271599, so the
    // first value is older and the second newer than each of them.
    const qint64 older = 900000000, newer = 1900000000;
    for (const auto& k : kinds) {
        const QString type = QLatin1String(k.type);
        // ARJ is unpacked by the 7-Zip program. Without it just this row is passed over and the
        // rest of the table still counts.
        if (type == TypeArj && SevenZip::Program().isEmpty())
            continue;
        const QString archive = makeFixture(QLatin1String(k.kind), folder());
        const QStringList members = allMembers(archive, type);
        // Guards the two index accesses that follow.
        ASSERT_GE(members.size(), 2) << k.kind;
        const QString top = members[0];    // readme.txt
        const QString nested = members[1]; // a member inside a folder
        QString nestedFolder, nestedName;
        SplitMemberPath(nested, nestedFolder, nestedName);
        for (const bool useFolders : {true, false}) {
            for (const bool newerOnly : {false, true}) {
                SCOPED_TRACE(std::string(k.kind) + (useFolders ? " folders" : " flat") +
                             (newerOnly ? " newer" : " all"));
                // Each combination gets its own folder, such as out-lzh0-1-0 for folders on and
                // newer-only off, so that files and times of one round cannot help or spoil the
                // next.
                const QString dest =
                    folder() + QStringLiteral("/out-%1-%2-%3").arg(k.kind).arg(useFolders).arg(newerOnly);
                // The request below gets this value and not useFolders, so both rounds run alike
                // for TAR.
                const bool folders = useFolders || type == TypeTar; // TAR keeps its folders
                const QString nestedTarget = dest + u'/' + (folders ? nested : nestedName);
                ASSERT_TRUE(writeFileBytes(dest + QStringLiteral("/readme.txt"), "old copy"));
                setMtime(dest + QStringLiteral("/readme.txt"), older);
                ASSERT_TRUE(writeFileBytes(nestedTarget, "newer copy"));
                setMtime(nestedTarget, newer);
                const int result =
                    RunRequest(type, extractRequest(archive, dest, members, folders, newerOnly));
                EXPECT_EQ(result, 0) << ArcFailed.join(u',').toStdString()
                                     << ArcRefused.join(u',').toStdString();
                // The older copy is replaced either way; the newer one only when all members are asked for.
                EXPECT_NE(readFileBytes(dest + QStringLiteral("/readme.txt")), QByteArray("old copy"));
                // Compares two truths: with newer-only on, the newer copy must still be there;
                // with it off, it must have been replaced.
                EXPECT_EQ(readFileBytes(nestedTarget) == QByteArray("newer copy"), newerOnly);
                // Members from the third on had no copy in the destination, so they must appear in
                // both modes. An archive with two members skips this loop.
                for (qsizetype i = 2; i < members.size(); ++i) {
                    QString f, n;
                    SplitMemberPath(members[i], f, n);
                    EXPECT_TRUE(QFileInfo::exists(dest + u'/' + (folders ? members[i] : n)))
                        << members[i].toStdString();
                }
                // A flat extraction must not leave the member's folder behind, not even an empty
                // one.
                if (!folders) {
                    EXPECT_FALSE(QFileInfo::exists(dest + u'/' + nestedFolder));
                }
            }
        }
    }
}

// Member paths that would reach outside the destination, or through a link, or that are no regular files:
// nothing new appears outside it (its parent is walked), each refusal is reported, existing files stay.
TEST_F(ArchiveTest, TraversalCorpusWritesNothingOutside)
{
    // The destination lies one level below parent, so ../escape.txt would land in parent, where
    // the walk finds it. The folder outside stands beside parent and is the target of the absolute
    // name and of the link.
    const QString parent = folder() + QStringLiteral("/parent");
    const QString dest = parent + QStringLiteral("/dest");
    const QString outside = folder() + QStringLiteral("/outside");
    ASSERT_TRUE(writeFileBytes(parent + QStringLiteral("/keep.txt"), "keep"));
    ASSERT_TRUE(writeFileBytes(dest + QStringLiteral("/existing.txt"), "existing"));
    ASSERT_TRUE(QDir().mkpath(outside));
    const QStringList before = treeOf(parent);
    const QStringList outsideBefore = treeOf(outside);

    // The content differs from that of keep.txt and existing.txt, so an overwritten file shows in
    // its bytes.
    auto file = [](const QByteArray& name) {
        TestMember m;
        m.name = name;
        m.data = "evil";
        return m;
    };
    auto link = [](TestMember::Kind kind, const QByteArray& name, const QByteArray& target) {
        TestMember m;
        m.name = name;
        m.kind = kind;
        m.linkTarget = target;
        return m;
    };
    TestMember device = file("null");
    device.kind = TestMember::CharDevice;
    TestMember fifo = file("pipe");
    fifo.kind = TestMember::Fifo;
    // 304 bytes, more than the 255 a file name may have on common Linux file systems.
    const QByteArray longName = QByteArray(300, 'n') + ".txt";
    // Order matters: the entry link comes before link/through.txt, so an extractor that made the
    // link would write through it into the outside folder. The entry existing.txt tries to put a
    // link in place of a real file, and fine.txt is the ordinary member that must still come out.
    const QVector<TestMember> corpus{
        file("../escape.txt"),
        file("..\\escape2.txt"),
        file("sub/../../escape3.txt"),
        file(QFile::encodeName(outside) + "/absolute.txt"),
        file("C:evil.txt"),
        file("C:\\evil2.txt"),
        link(TestMember::SymLink, "link", QFile::encodeName(outside).constData()),
        file("link/through.txt"),
        link(TestMember::SymLink, "existing.txt", "/etc/passwd"),
        link(TestMember::HardLink, "hard",
             QFile::encodeName(parent + QStringLiteral("/keep.txt")).constData()),
        device,
        fifo,
        file(longName),
        file("cr\rlf\n.txt"),
        file("./dot.txt"),
        file("a//b.txt"),
        file("fine.txt"),
    };
    const QString archive = folder() + QStringLiteral("/corpus.tar");
    ASSERT_TRUE(WriteTestArchive(archive, QStringLiteral("tar"), corpus));
    // The names are read back because the request must use the reader's spelling. The count check
    // makes sure that no entry got lost before the refusals are compared.
    QStringList members;
    ArchiveFiles::ReadRecords(archive, ArchiveFiles::Format::Tar,
                              [&](const ArchiveFiles::Record& r) { members.append(r.path); });
    ASSERT_EQ(members.size(), corpus.size());

    for (const bool useFolders : {true, false}) {
        SCOPED_TRACE(useFolders ? "folders" : "flat");
        const int result = RunRequest(TypeTar, extractRequest(archive, dest, members, useFolders, false));
        EXPECT_NE(result, 0);
        // Every unsafe name is refused, flat or not; the file "through" the refused link lands in a real
        // folder of that name inside the destination.
        QStringList refused = ArcRefused;
        refused.sort();
        // 17 members less these two leaves 15 refusals, and the two are the count the warning
        // opens with. A name such as ../escape.txt is expected here in the flat round too,
        // although its last part alone would stay inside.
        QStringList expected = members;
        expected.removeAll(QStringLiteral("fine.txt"));
        expected.removeAll(QStringLiteral("link/through.txt"));
        expected.sort();
        EXPECT_EQ(refused, expected);
        EXPECT_TRUE(ArcFailed.isEmpty()) << ArcFailed.join(u',').toStdString();
        // The warning says what was extracted, then each refusal with its reason.
        const QString warning = FailureReport(QStringLiteral("書庫ﾌｧｲﾙを解凍できませんでした"), 1);
        EXPECT_TRUE(
            warning.startsWith(QStringLiteral("2 個のﾌｧｲﾙを解凍しました。次のﾌｧｲﾙは解凍していません")))
            << warning.toStdString();
        EXPECT_TRUE(warning.contains(QStringLiteral("\r\n  ../escape.txt (書庫の外を指す名前)")));
        EXPECT_TRUE(warning.contains(QStringLiteral("\r\n  pipe (ﾘﾝｸや特殊ﾌｧｲﾙ)")));
        EXPECT_TRUE(
            warning.endsWith(QStringLiteral("\r\n\r\n解凍したﾌｧｲﾙ:\r\n  link/through.txt\r\n  fine.txt")))
            << warning.toStdString();
        EXPECT_EQ(readFileBytes(dest + QStringLiteral("/fine.txt")), QByteArray("evil"));
        EXPECT_EQ(readFileBytes(dest + QStringLiteral("/existing.txt")), QByteArray("existing"));
        EXPECT_EQ(readFileBytes(parent + QStringLiteral("/keep.txt")), QByteArray("keep"));
        EXPECT_EQ(treeOf(outside), outsideBefore);
        // In the parent only what lies inside the destination is new.
        for (const QString& p : treeOf(parent))
            EXPECT_TRUE(before.contains(p) || p.startsWith(QLatin1String("dest/"))) << p.toStdString();
        // The entry link must not have become a link; in the folders round a real folder of that
        // name holds through.txt.
        QFileInfo linkInfo(dest + QStringLiteral("/link"));
        EXPECT_FALSE(linkInfo.isSymLink());
        EXPECT_TRUE(QFileInfo::exists(
            dest + (useFolders ? QStringLiteral("/link/through.txt") : QStringLiteral("/through.txt"))));
        // Both rounds write fine.txt to the same place, so it is removed; otherwise the second
        // round could pass on the first one's file. through.txt has a different place in each
        // round and can stay.
        QFile::remove(dest + QStringLiteral("/fine.txt"));
    }
    // A link that already stands in the destination is neither followed nor replaced.
    ASSERT_TRUE(QFile::link(outside, dest + QStringLiteral("/sub")));
    // sub/x.txt would be written through the link that stands there, and the member sub would take
    // its place. Both must be refused, which gives the count of 2.
    const QString plain = folder() + QStringLiteral("/plain.tar");
    ASSERT_TRUE(WriteTestArchive(plain, QStringLiteral("tar"), {file("sub/x.txt"), file("sub")}));
    EXPECT_NE(RunRequest(TypeTar, extractRequest(plain, dest, {"sub/x.txt", "sub"}, true, false)), 0);
    EXPECT_EQ(ArcRefused.size(), 2);
    EXPECT_EQ(treeOf(outside), outsideBefore);
    EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/sub")).isSymLink());
}

TEST(ArchivePaths, SafeRelativePathRules)
{
    // Folders off keeps the last part alone, but the whole path is still judged, so a/../x is
    // refused in that mode as well. A backslash counts as a separator. A drive letter is refused
    // at the start, while a/C:x passes because it is an ordinary name further down.
    const struct {
        const char* path;
        bool folders;
        const char* result; // "" when refused
    } cases[] = {
        {"a/b/c.txt", true, "a/b/c.txt"},
        {"a/b/c.txt", false, "c.txt"},
        {"a\\b.txt", true, "a/b.txt"},
        {"dir/", true, "dir"},
        {"../x", true, ""},
        {"a/../x", false, ""},
        {"/etc/x", true, ""},
        {"\\x", true, ""},
        {"C:x", true, ""},
        {"c:\\x", false, ""},
        {"a/C:x", true, "a/C:x"},
        {"", true, ""},
        {".", true, ""},
        {"a//b", true, ""},
        {"a/./b", true, ""},
        {"a\tb", true, ""},
        {"a\x7f", true, ""},
        {"ok name.txt", true, "ok name.txt"},
    };
    for (const auto& c : cases) {
        // A refusal holds no value and becomes a null QString here, which Qt compares as equal to
        // the empty text of the table.
        const auto parts = ArchiveFiles::SafeRelativePath(QString::fromUtf8(c.path), c.folders);
        EXPECT_EQ(parts ? parts->join(u'/') : QString(), QString::fromUtf8(c.result)) << c.path;
    }
    // The limit is 255 per name, counted in UTF-8 bytes and not in characters: 86 characters of 3
    // bytes make 258 and are refused, though 86 is far below 255.
    EXPECT_TRUE(ArchiveFiles::SafeRelativePath(QString(255, u'n'), true));
    EXPECT_FALSE(ArchiveFiles::SafeRelativePath(QString(256, u'n'), true));
    EXPECT_FALSE(ArchiveFiles::SafeRelativePath(QString(86, u'表'), true)) << "258 bytes in UTF-8";
    // Each part is 250 long and would pass by itself. Together they make 20 * 251 + 1 = 5021
    // characters, more than the 4096 of PATH_MAX on Linux, so the total is what refuses this path.
    QString deep;
    for (int i = 0; i < 20; ++i)
        deep += QString(250, u'd') + u'/';
    EXPECT_FALSE(ArchiveFiles::SafeRelativePath(deep + QStringLiteral("f"), true)) << "past PATH_MAX";
}

TEST_F(ArchiveTest, ExtractedFilesGetNoSetIdBitsAndAMissingDestinationIsMade)
{
    const QString archive = folder() + QStringLiteral("/written.tar");
    TestMember m;
    m.name = "tool";
    m.data = "#!/bin/sh\n";
    ASSERT_TRUE(WriteTestArchive(archive, QStringLiteral("tar"), {m}));
    // A mode with set-id bits, written by hand into the header: libarchive's writer keeps them.
    QByteArray bytes = readFileBytes(archive);
    // The field follows the 100-byte name and is 8 bytes long. Seven octal digits are replaced and
    // the closing byte stays. 6755 is 755 plus the set-user and set-group bits.
    const qsizetype mode = 100; // ustar mode field
    bytes.replace(mode, 7, "0006755");
    int sum = 0;
    // The tar checksum adds up the 512 header bytes as unsigned values, with its own 8 bytes, 148
    // to 155, counted as blanks. It has to be made anew after the mode was changed, or a reader
    // would turn the header down.
    for (int i = 0; i < 512; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : quint8(bytes[i]);
    // Six octal digits and a NUL; the eighth byte is left as it was. Six are enough, since 512 *
    // 255 = 130560 is 377000 in octal.
    bytes.replace(148, 7, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0');
    const QString tar = folder() + QStringLiteral("/modes.tar");
    ASSERT_TRUE(writeFileBytes(tar, bytes));
    // Neither new nor deeper exists yet, so the run has to make both levels.
    const QString dest = folder() + QStringLiteral("/new/deeper");
    ASSERT_EQ(RunRequest(TypeTar, extractRequest(tar, dest, {"tool"}, true, false)), 0);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(dest + QStringLiteral("/tool")).constData(), &st), 0);
    // The mask covers set-user, set-group and sticky. The archived mode would leave 06000 here if
    // it were taken over as it is.
    EXPECT_EQ(st.st_mode & 07000, 0u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

// Command texts per command, type and box state; paths with and without blanks.
TEST_F(ArchiveTest, GoldenSwitchesCommandLinesAndListFile)
{
    // Read the rows in pairs to see what each box changes. For ZIP, newer picks -n over -o and
    // folders off adds -j; for LHA, newer drops -c and folders sets the digit after the last -x.
    // ARJ shows just the newer box, and TAR has the same text either way.
    const struct {
        const char* type;
        bool newer;
        bool folders;
        const char* extract;
    } extracts[] = {
        {"LHA", true, true, "x -s0 -gn1 -x1"},  {"LHA", false, false, "x -c -s0 -gn1 -x0"},
        {"LHA", true, false, "x -s0 -gn1 -x0"}, {"LHA", false, true, "x -c -s0 -gn1 -x1"},
        {"ZIP", true, true, "-x -n"},           {"ZIP", false, false, "-x -o -j"},
        {"CAB", true, false, "-x -n -j"},       {"CAB", false, true, "-x -o"},
        {"ARJ", true, false, "-x -n"},          {"ARJ", false, true, "-x"},
        {"TAR", true, false, "-xvf"},           {"TAR", false, true, "-xvf"},
        {"RAR", true, false, "-x -u -e"},       {"RAR", false, true, "-x -o"},
    };
    for (const auto& e : extracts)
        EXPECT_EQ(SwitchesFor(Verb::Extract, QLatin1String(e.type), e.newer, e.folders),
                  QLatin1String(e.extract))
            << e.type << e.newer << e.folders;
    // Opening a member overwrites and ignores folders, so the LHA and ZIP texts equal their
    // extract rows with both boxes off.
    const struct {
        const char* type;
        const char* open;
    } opens[] = {{"LHA", "x -c -s0 -gn1 -x0"},
                 {"ZIP", "-x -o -j"},
                 {"CAB", "-x -o -j"},
                 {"ARJ", "-x"},
                 {"TAR", "-xvf"},
                 {"RAR", "-x -o -e"}};
    for (const auto& o : opens)
        EXPECT_EQ(SwitchesFor(Verb::Open, QLatin1String(o.type), false, false), QLatin1String(o.open));
    EXPECT_EQ(SwitchesFor(Verb::Delete, TypeLha, false, true), QStringLiteral("d"));
    EXPECT_EQ(SwitchesFor(Verb::List, TypeZip, false, true), QStringLiteral("-l"));

    EXPECT_EQ(CommandLine(QStringLiteral("x -s0 -gn1 -x1"), {"/d/a.lzh", "/out/", "@/t/OrleLha.txt"}),
              QStringLiteral("x -s0 -gn1 -x1 /d/a.lzh /out/ @/t/OrleLha.txt"));
    // Arguments with a blank get quotes. The last one arrives already quoted and must not be
    // quoted a second time.
    EXPECT_EQ(
        CommandLine(QStringLiteral("-x -o -j"), {"/my drop/a b.zip", "/My Files/", "\"@/t t/OrleLha.txt\""}),
        QStringLiteral("-x -o -j \"/my drop/a b.zip\" \"/My Files/\" \"@/t t/OrleLha.txt\""));
    EXPECT_EQ(QuoteArgument(QStringLiteral("@/p q/OrleLha.txt")), QStringLiteral("\"@/p q/OrleLha.txt\""));

    // The list file: CP932, one full stored path a line, CR LF; ArcListFile quoted when its path has a blank.
    ASSERT_TRUE(MakeResponseFile({QStringLiteral("readme.txt"), QStringLiteral("日本語/ﾃｽﾄ 表.txt")}));
    // The second byte of the last character before .txt is 0x5C, the code of a backslash. It has
    // to survive as part of that character, so separators cannot be handled on the encoded bytes.
    EXPECT_EQ(readFileBytes(ListFilePath()),
              QByteArray("readme.txt\r\n\x93\xfa\x96\x7b\x8c\xea/\xc3\xbd\xc4 \x95\x5c.txt\r\n"));
    EXPECT_EQ(ArcListFile, QuoteArgument(u'@' + ListFilePath()));
    EXPECT_TRUE(ListFilePath().startsWith(program.programFolder() + QStringLiteral("/Temp/")));
    {
        // The list file's path follows XDG_DATA_HOME, which now has a blank in it. The opening
        // quote must stand before the @, so that the whole argument stays in one piece.
        ScopedProgramFolder spaced;
        qputenv("XDG_DATA_HOME", QFile::encodeName(spaced.dataHome() + QStringLiteral("/with space")));
        ASSERT_TRUE(MakeResponseFile({QStringLiteral("a")}));
        EXPECT_EQ(ArcListFile, QStringLiteral("\"@") + spaced.dataHome() +
                                   QStringLiteral("/with space/Talvesk/Temp/OrleLha.txt\""));
    }
    // No member: false, nothing written, ArcListFile kept.
    const QString kept = ArcListFile;
    // Removes the file of the earlier calls, so that one found afterwards could only come from the
    // call without members.
    QFile::remove(ListFilePath());
    EXPECT_FALSE(MakeResponseFile({}));
    EXPECT_FALSE(QFileInfo::exists(ListFilePath()));
    EXPECT_EQ(ArcListFile, kept);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // A Temp that cannot be made: false, with a warning.
    QDir(TempFolder()).removeRecursively();
    // The trailing slash is cut off to get a file name. A plain file in the folder's place makes
    // its creation fail even for root, which missing permissions would not.
    ASSERT_TRUE(writeFileBytes(TempFolder().chopped(1), "a file where Temp should be"));
    EXPECT_FALSE(MakeResponseFile({QStringLiteral("a")}));
    // Exactly one box: the call without members stayed silent, and this failure warns once.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("解凍用のﾌｧｲﾙ一覧を作成できません")));
    EXPECT_EQ(boxes.boxes()[0].style, MsgBox::vbOKOnly + MsgBox::vbExclamation);
}

namespace {

// Bytes that do not compress (a fixed sequence, so every run is the same).
QByteArray noise(qsizetype size)
{
    // A xorshift generator. The start value must not be 0, because shifts and exclusive-ors of 0
    // give 0 and the output would be all zeros, which compresses very well.
    QByteArray out(size, '\0');
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x);
    }
    return out;
}

// Lowest byte first, as ZIP stores its numbers: 0x04034B50 becomes 50 4B 03 04. Used to find a CRC
// inside an archive's bytes.
QByteArray le32Bytes(quint32 v)
{
    const char bytes[4] = {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24)};
    return QByteArray(bytes, 4);
}

// One damaged archive held in memory. extension comes without a dot, and member is the name that
// must still be listed and then be reported as damaged.
struct DamagedCase {
    QString name;
    QString type;
    QString extension;
    QString member;
    QByteArray bytes;
};

// Archives whose member data is damaged: a bad CRC over sound data (ZIP deflated), data changed under its
// CRC (ZIP stored, LZH at each level, tar.gz, RAR 4 and 5), and archives cut in the middle of a member
// (ZIP, tar.gz).
QVector<DamagedCase> damagedCases(const QString& work)
{
    QVector<DamagedCase> cases;
    // Has to stand uncompressed in an archive for the search below to find it, so the deflated
    // case damages the CRC instead.
    const QByteArray text = "the member's sound text, long enough to be found and changed\n";
    auto member = [](const QByteArray& name, const QByteArray& data) {
        TestMember m;
        m.name = name;
        m.data = data;
        m.mtime = 1600000000;
        return m;
    };
    // Turns "the member's" into "the Xember's". The length stays the same, so sizes and offsets in
    // the headers still hold and just the CRC disagrees with the data.
    auto changed = [&](QByteArray bytes) {
        const qsizetype at = bytes.indexOf(text);
        if (at >= 0)
            bytes[at + 4] = 'X';
        return bytes;
    };
    // One file name serves all the written archives; each is read into memory before the next one
    // overwrites it.
    const QString scratch = work + QStringLiteral("/scratch");
    {
        WriteTestArchive(scratch, QStringLiteral("zip"), {member("sound.txt", text)});
        cases.append({QStringLiteral("zip stored, data changed"), TypeZip, QStringLiteral("zip"),
                      QStringLiteral("sound.txt"), changed(readFileBytes(scratch))});
    }
    {
        const QByteArray data = text.repeated(50);
        WriteTestArchive(scratch, QStringLiteral("zipdeflate"), {member("sound.txt", data)});
        QByteArray bytes = readFileBytes(scratch);
        // Replaces the CRC wherever it occurs, so the member's own record and the central
        // directory agree with each other and only the data contradicts them. Inverting all bits
        // gives a value that cannot equal the real one.
        bytes.replace(le32Bytes(Crc32(data)), le32Bytes(~Crc32(data)));
        cases.append({QStringLiteral("zip deflated, bad CRC"), TypeZip, QStringLiteral("zip"),
                      QStringLiteral("sound.txt"), bytes});
    }
    for (const int level : {0, 1, 2})
        cases.append({QStringLiteral("lzh level %1, data changed").arg(level), TypeLha, QStringLiteral("lzh"),
                      QStringLiteral("sound.txt"), changed(MakeLzh(level, {member("sound.txt", text)}))});
    // Noise keeps the packed size near 300000 bytes, so a cut at 6/10, around 180000 bytes, falls
    // inside the member's data.
    const QByteArray big = noise(300000);
    for (const char* format : {"zipdeflate", "tgz"}) {
        WriteTestArchive(scratch, QLatin1String(format), {member("big.bin", big)});
        const QByteArray bytes = readFileBytes(scratch);
        const bool zip = QByteArray(format) == "zipdeflate";
        // The cut takes away the ZIP central directory, which stands at the end. The test still
        // expects the member to be listed, so the listing has to manage with what comes before.
        cases.append({QStringLiteral("%1 cut short").arg(QLatin1String(format)), zip ? TypeZip : TypeTar,
                      zip ? QStringLiteral("zip") : QStringLiteral("tgz"), QStringLiteral("big.bin"),
                      bytes.left(bytes.size() * 6 / 10)});
    }
    {
        // The gzip stream's CRC-32 is the only check of a tar member's data: bytes changed inside a
        // stored deflate block decompress without a complaint.
        WriteTestArchive(scratch, QStringLiteral("tgz"), {member("big.bin", big)});
        QByteArray bytes = readFileBytes(scratch);
        // Inverting makes sure that each of the 64 bytes changes. The middle of the file is far
        // from the tar header at the start and from the gzip CRC at the end.
        for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
            bytes[i] = char(~bytes[i]);
        cases.append({QStringLiteral("tgz, data changed under the gzip CRC"), TypeTar, QStringLiteral("tgz"),
                      QStringLiteral("big.bin"), bytes});
    }
    // The committed RAR fixtures with a byte of their first member's data changed.
    for (const char* fixture : {"tiny.rar", "tiny5.rar"}) {
        QByteArray bytes =
            readFileBytes(QStringLiteral(TALVESK_TEST_DATA "/archive/") + QLatin1String(fixture));
        // Makes it "hallo rar", again with the length unchanged. The text must be stored
        // uncompressed in the fixture for this to work.
        bytes[bytes.indexOf("hello rar") + 1] = 'a';
        cases.append({QStringLiteral("%1, data changed").arg(QLatin1String(fixture)), TypeRar,
                      QStringLiteral("rar"), QStringLiteral("readme.txt"), bytes});
    }
    QFile::remove(scratch);
    return cases;
}

} // namespace

// A damaged member never replaces a good file: extracted over one (with and without the newer-only box)
// and opened for viewing over one, the good file stays byte for byte, nothing stray is left beside it,
// and the warning names the member.
TEST_F(ArchiveTest, DamagedMembersLeaveTheGoodFileAndAreNamed)
{
    const QByteArray good = "the user's good copy\n";
    const qint64 older = 900000000; // older than the member: the newer-only rule would replace it
    int n = 0;
    for (const DamagedCase& c : damagedCases(folder())) {
        SCOPED_TRACE(c.name.toStdString());
        ++n;
        const QString archive = folder() + QStringLiteral("/damaged.") + c.extension;
        ASSERT_TRUE(writeFileBytes(archive, c.bytes));
        // The damage must not show until the data is read; a member missing from the listing would
        // make the later checks say nothing about extraction.
        ASSERT_TRUE(allMembers(archive, c.type).contains(c.member)) << "the damaged member is listed";
        int round = 0;
        for (const Verb verb : {Verb::Extract, Verb::Extract, Verb::Open}) {
            // Evaluated before round is raised two lines below, so the rounds are: extract all,
            // extract with newer-only, then open. Their folders end in 1, 2 and 3.
            const bool newerOnly = round == 1;
            const QString dest = folder() + QStringLiteral("/dest-%1-%2").arg(n).arg(++round);
            ASSERT_TRUE(writeFileBytes(dest + u'/' + c.member, good));
            setMtime(dest + u'/' + c.member, older);
            // Opening ignores folders, so they are on for extraction alone. The helper presets
            // Extract, which is why the verb is set once more afterwards.
            ArcRequest request = extractRequest(archive, dest, {c.member}, verb == Verb::Extract, newerOnly);
            request.verb = verb;
            EXPECT_NE(RunRequest(c.type, request), 0);
            EXPECT_EQ(readFileBytes(dest + u'/' + c.member), good);
            // The walk includes hidden files, so a half-written temporary file beside the good one
            // would show up here.
            EXPECT_EQ(treeOf(dest), QStringList{c.member}) << treeOf(dest).join(u',').toStdString();
            EXPECT_EQ(ArcDamaged, QStringList{c.member});
            const QString warning = FailureReport(QStringLiteral("書庫ﾌｧｲﾙを解凍できませんでした"), 1);
            EXPECT_TRUE(warning.contains(QStringLiteral("書庫が壊れているため解凍しなかったﾌｧｲﾙ")));
            EXPECT_TRUE(warning.contains(QStringLiteral("\r\n  ") + c.member)) << warning.toStdString();
        }
        // Where nothing was there, nothing is left either.
        const QString empty = folder() + QStringLiteral("/empty-%1").arg(n);
        // The destination does not exist before this run. The check accepts both an empty folder
        // and none at all, since a walk of a missing folder finds nothing.
        EXPECT_NE(RunRequest(c.type, extractRequest(archive, empty, {c.member}, true, false)), 0);
        EXPECT_TRUE(treeOf(empty).isEmpty()) << treeOf(empty).join(u',').toStdString();
    }
}

// An extraction that would fill the destination's file system stops before it does, says so, and leaves
// nothing of the member it stopped at (a tmpfs of 8 MiB that the test mounts).
TEST_F(ArchiveTest, ExtractionStopsBeforeTheFileSystemFills)
{
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    const QByteArray where = QFile::encodeName(mountPoint.path());
    // The mount is tried just when running as root and can still fail there, for example in a
    // container; in both cases the test is skipped, not failed.
    if (::geteuid() != 0 || ::mount("tmpfs", where.constData(), "tmpfs", 0, "size=8m") != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // Declared after mountPoint and so destroyed before it: the file system is detached first and
    // the temporary folder is removed after that, also when an assertion leaves the test early.
    // MNT_DETACH works even while something in it is still open.
    struct Unmount {
        QByteArray where;
        ~Unmount() { ::umount2(where.constData(), MNT_DETACH); }
    } unmount{where};
    TestMember small, zeros;
    small.name = "a-small.txt";
    small.data = "small";
    zeros.name = "zeros.bin";
    // 32 MiB for a file system of 8 MiB. Zeros pack down to very little, so the archive's own size
    // gives no hint of the space needed. The small member comes first, to show that what was
    // finished before the stop is kept.
    zeros.data = QByteArray(32 * 1024 * 1024, '\0');
    // Kept in the work folder and not on the tmpfs, so the 8 MiB are there for the extracted files
    // alone.
    const QString archive = folder() + QStringLiteral("/bomb.tgz");
    ASSERT_TRUE(WriteTestArchive(archive, QStringLiteral("tgz"), {small, zeros}));
    const QString dest = mountPoint.path() + QStringLiteral("/out");
    EXPECT_NE(RunRequest(TypeTar, extractRequest(archive, dest, {"a-small.txt", "zeros.bin"}, true, false)),
              0);
    EXPECT_TRUE(ArcNoSpace);
    EXPECT_EQ(ArcStoppedAt, QStringLiteral("zeros.bin"));
    EXPECT_EQ(ArcExtracted, QStringList{"a-small.txt"});
    const QString warning = FailureReport(QStringLiteral("書庫ﾌｧｲﾙを解凍できませんでした"), 1);
    EXPECT_TRUE(warning.contains(
        QStringLiteral("解凍先のﾃﾞｨｽｸの空きが足りなくなるため、zeros.bin から先は解凍していません")))
        << warning.toStdString();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("1 個のﾌｧｲﾙを解凍しました")));
    EXPECT_EQ(treeOf(dest), QStringList{"a-small.txt"});
    struct statvfs vfs;
    ASSERT_EQ(::statvfs(where.constData(), &vfs), 0);
    // Blocks free for ordinary users times the block size. More than 0 shows that the run stopped
    // with room left and not at a failed write on a full disk.
    EXPECT_GT(qint64(vfs.f_bavail) * qint64(vfs.f_frsize), 0);
}

// The ARJ road (7-Zip into a work folder, then placed) under the traversal corpus: nothing new outside
// the destination, every unsafe name refused and named, existing files intact.
TEST_F(ArchiveTest, ArjTraversalCorpusWritesNothingOutside)
{
    if (SevenZip::Program().isEmpty())
        GTEST_SKIP() << "7-Zip is not installed (scripts/deps.sh installs 7zip)";
    const QString parent = folder() + QStringLiteral("/parent");
    const QString dest = parent + QStringLiteral("/dest");
    ASSERT_TRUE(writeFileBytes(parent + QStringLiteral("/keep.txt"), "keep"));
    ASSERT_TRUE(writeFileBytes(dest + QStringLiteral("/existing.txt"), "existing"));
    const QStringList before = treeOf(parent);
    auto file = [](const QByteArray& name) {
        TestMember m;
        m.name = name;
        m.data = "evil";
        return m;
    };
    // Names only, without links or devices: eight unsafe ones and two ordinary ones, one at the
    // top and one in a folder.
    const QVector<TestMember> corpus{
        file("../escape.txt"),
        file("sub/../../escape3.txt"),
        file("/tmp/absolute-arj.txt"),
        file("C:evil.txt"),
        file(QByteArray(300, 'n') + ".txt"),
        file("cr\rlf\n.txt"),
        file("./dot.txt"),
        file("a//b.txt"),
        file("fine.txt"),
        file("docs/inner.txt"),
    };
    const QString archive = folder() + QStringLiteral("/corpus.arj");
    ASSERT_TRUE(writeFileBytes(archive, MakeArj(corpus)));
    const Listing listing = ListArchive(archive, TypeArj);
    ASSERT_EQ(listing.error, 0);
    QStringList members;
    for (const Row& row : listing.rows)
        members.append(row.storedPath);
    // The listing has to show all ten names, or an unsafe one could drop out unseen and the count
    // of refusals would prove less.
    ASSERT_EQ(members.size(), corpus.size()) << members.join(u',').toStdString();
    for (const bool useFolders : {true, false}) {
        SCOPED_TRACE(useFolders ? "folders" : "flat");
        EXPECT_NE(RunRequest(TypeArj, extractRequest(archive, dest, members, useFolders, false)), 0);
        EXPECT_TRUE(ArcFailed.isEmpty()) << ArcFailed.join(u',').toStdString();
        // What 7-Zip lists for the unsafe names may differ from the stored bytes; every one is refused.
        QStringList placed = ArcExtracted;
        placed.sort();
        EXPECT_EQ(placed, QStringList({"docs/inner.txt", "fine.txt"}));
        // 10 members less the 2 placed ones leaves 8 refusals, in both rounds.
        EXPECT_EQ(ArcRefused.size(), members.size() - 2) << ArcRefused.join(u',').toStdString();
        EXPECT_EQ(readFileBytes(dest + QStringLiteral("/fine.txt")), QByteArray("evil"));
        EXPECT_EQ(readFileBytes(dest + QStringLiteral("/existing.txt")), QByteArray("existing"));
        EXPECT_EQ(readFileBytes(parent + QStringLiteral("/keep.txt")), QByteArray("keep"));
        // Checked by itself because this path lies outside the folder that is walked below.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute-arj.txt")));
        for (const QString& p : treeOf(parent))
            EXPECT_TRUE(before.contains(p) || p.startsWith(QLatin1String("dest/"))) << p.toStdString();
        // fine.txt has the same place in both rounds and must be written anew in the second, while
        // inner.txt goes to docs in the first and to the top in the flat one.
        QFile::remove(dest + QStringLiteral("/fine.txt"));
    }
}
