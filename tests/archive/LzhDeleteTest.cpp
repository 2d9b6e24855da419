/*
 * Builds small LZH and CAB archives in the test folder, runs delete and extract requests on them,
 * and compares return codes and file bytes with what should remain. For LZH, the header walk of
 * the original bytes gives the offsets and lengths from which the expected archive is cut. Paths
 * taken from a listing go back in as the members of a request, which ties listing, extraction and
 * deletion to one spelling of a name. A request is often reused with only some fields changed, so
 * the order of those assignments matters.
 */
#include "ArchiveFixture.h"

#include "archive/LzhHeaders.h"
#include "platform/ArchiveFiles.h"
#include "support/ScopedHook.h"

#include <QFileInfo>

using namespace OrleLhaB;

namespace {

// The standard fixture members with a large one added at the end. Its 70000 bytes exceed 65535, so
// its size does not fit in 16 bits, and a wrong length or a short copy of the last member shows
// up.
QVector<TestMember> fourMembers()
{
    QVector<TestMember> members = fixtureMembers(true);
    TestMember big;
    big.name = "big.bin";
    big.data = QByteArray(70000, '\x5a');
    members.append(big);
    return members;
}

} // namespace

TEST_F(ArchiveTest, LzhDeleteKeepsEveryOtherMemberByteForByte)
{
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        const QString archive = folder() + QStringLiteral("/d%1.lzh").arg(level);
        ASSERT_TRUE(writeFileBytes(archive, MakeLzh(level, fourMembers())));
        QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // The mode is read back instead of compared with the constants above, because Qt also
        // reports the rights of the current user.
        const QFileDevice::Permissions mode = QFileInfo(archive).permissions();
        const QByteArray before = readFileBytes(archive);
        const auto walk = LzhHeaders::WalkHeaders(before);
        ASSERT_TRUE(walk);
        ASSERT_EQ(walk->members.size(), 4);
        // Fixes the order the rest relies on: members 1 and 2 are deleted, so 0 and 3 are the
        // survivors.
        EXPECT_EQ(walk->members[2].path, QStringLiteral("日本語/ﾃｽﾄ 表.txt"));

        ArcRequest request;
        request.verb = Verb::Delete;
        request.archive = archive;
        request.members = {QStringLiteral("docs/img/a.bmp"), QStringLiteral("日本語/ﾃｽﾄ 表.txt")};
        ASSERT_EQ(ExecUnlha(request), 0);
        const QByteArray after = readFileBytes(archive);
        const LzhHeaders::Member& first = walk->members[0];
        const LzhHeaders::Member& last = walk->members[3];
        // The kept ranges come from the walk of the old bytes, so the headers must be copied as
        // they were and not written anew. The single zero byte is the end marker.
        EXPECT_EQ(after,
                  before.mid(first.offset, first.length) + before.mid(last.offset, last.length) + '\0');
        EXPECT_EQ(QFileInfo(archive).permissions(), mode);
        // libarchive still reads it, both members whole.
        QStringList names;
        ArchiveFiles::ReadRecords(archive, ArchiveFiles::Format::Lha,
                                  [&](const ArchiveFiles::Record& r) { names.append(r.path); });
        EXPECT_EQ(names, QStringList({QStringLiteral("readme.txt"), QStringLiteral("big.bin")}));
        request.verb = Verb::Extract;
        request.baseFolder = folder() + QStringLiteral("/x%1").arg(level);
        // These names also serve the delete further down, which therefore removes both remaining
        // members.
        request.members = names;
        EXPECT_EQ(ExecUnlha(request), 0);
        EXPECT_EQ(readFileBytes(request.baseFolder + QStringLiteral("/big.bin")), QByteArray(70000, '\x5a'));
        // Deleting the rest leaves an empty archive that lists without a failure.
        request.verb = Verb::Delete;
        ASSERT_EQ(ExecUnlha(request), 0);
        EXPECT_EQ(readFileBytes(archive), QByteArray(1, '\0'));
        const Listing empty = ListArchive(archive, TypeLha);
        EXPECT_EQ(empty.error, 0);
        EXPECT_TRUE(empty.rows.isEmpty());
    }
}

TEST_F(ArchiveTest, LzhDeleteFailingMidwayLeavesTheOriginalAndNoStrayFile)
{
    const QString archive = folder() + QStringLiteral("/fail.lzh");
    ASSERT_TRUE(writeFileBytes(archive, MakeLzh(1, fourMembers())));
    const QByteArray before = readFileBytes(archive);
    // Taken once the archive exists, so that it is part of the list. Hidden entries count too, or
    // a temporary file with a leading dot would go unnoticed.
    const QStringList entriesBefore =
        QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    int calls = 0;
    // The first call succeeds. From the second on, a call passes only if written is 0: call 2 with
    // 4096 bytes returns false and the delete has to stop. The lambda holds calls by reference, so
    // calls must be declared before the hook and outlive it.
    const ScopedHook writes(LzhHeaders::SetWriteHook,
                            [&](qint64 written) { return ++calls < 2 || written == 0; });
    ArcRequest request;
    request.verb = Verb::Delete;
    request.archive = archive;
    request.members = {QStringLiteral("docs/img/a.bmp")};
    EXPECT_EQ(ExecUnlha(request), LzhHeaders::ErrWrite);
    // Shows that the failure came after at least one successful call, not at the very start.
    EXPECT_GE(calls, 2);
    EXPECT_EQ(readFileBytes(archive), before);
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              entriesBefore);
}

TEST_F(ArchiveTest, LzhDeleteRefusesLevel3AndDamagedHeaders)
{
    const QByteArray good = MakeLzh(2, fourMembers());
    QByteArray level3 = good;
    // Byte 20 of an LZH header holds its level.
    level3[20] = 3;
    QByteArray badSum = MakeLzh(0, fourMembers());
    // In a level 0 header byte 1 is the checksum of the header, so adding one breaks the sum while
    // the header itself stays intact.
    badSum[1] = char(badSum[1] + 1);
    QByteArray badCrc = good;
    // One flipped bit inside the first header; the level byte is untouched, so only the header CRC
    // can tell.
    badCrc[30] = char(badCrc[30] ^ 0x40);
    // Takes away the end marker together with the last bytes of the final member.
    const QByteArray truncated = good.left(good.size() - 200);
    QByteArray trailing = good;
    // The end marker goes first, so "garbage" stands where the next header or the marker is
    // expected. With the marker in place, extra bytes are accepted, as the last check of this test
    // shows.
    trailing.chop(1);
    trailing += "garbage";
    for (const QByteArray& bytes : {level3, badSum, badCrc, truncated, trailing}) {
        const QString archive = folder() + QStringLiteral("/bad.lzh");
        ASSERT_TRUE(writeFileBytes(archive, bytes));
        EXPECT_FALSE(LzhHeaders::WalkHeaders(bytes));
        ArcRequest request;
        request.verb = Verb::Delete;
        request.archive = archive;
        // This member is in all five archives, so the refusal comes from the headers and not from
        // a path that matches nothing.
        request.members = {QStringLiteral("readme.txt")};
        EXPECT_EQ(ExecUnlha(request), LzhHeaders::ErrHeaders);
        EXPECT_EQ(readFileBytes(archive), bytes);
    }
    // Bytes after the end marker are kept as they are.
    QByteArray tail = good + "tail";
    const auto plan = LzhHeaders::DeletePlan(tail, {QStringLiteral("readme.txt")});
    ASSERT_TRUE(plan);
    // The last range to keep must reach the end of the file. One that stopped at the end marker
    // would be 4 bytes short and lose "tail".
    EXPECT_EQ(plan->back().offset + plan->back().length, tail.size());
}

namespace {

QStringList storedPaths(const Listing& listing)
{
    QStringList paths;
    for (const Row& row : listing.rows)
        paths.append(row.storedPath);
    return paths;
}

// Writes each UTF-16 code unit low byte first, with no byte order mark or terminator: ✓ (U+2713)
// becomes 13 27. A character outside the BMP goes out as its two surrogates.
QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

// Names that the listing and the delete read alike: an EUC-JP name (no valid CP932, first in the archive),
// a UTF-16 name header, and a link entry stored as "name|target". Each is listed, extracted (the link
// refused) and deleted by the path the listing shows; a delete that matches nothing changes nothing.
TEST_F(ArchiveTest, LzhNamesListExtractAndDeleteByTheListedPath)
{
    const QByteArray euc = "\xc6\xfc\xcb\xdc/\xa5\xc6\xa5\xb9\xa5\xc8.txt"; // 日本/テスト.txt in EUC-JP
    // The replacement works on a copy, since replace() changes its object and euc is still needed
    // with "/" as the stored name.
    const QString eucPath = AnsiCodec::decode(QByteArray(euc).replace('/', '\\')).replace(u'\\', u'/');
    const QString wide = QStringLiteral("ﾕﾆｺｰﾄﾞ ✓.txt"); // ✓ has no CP932 form
    TestMember e;
    e.name = euc;
    e.data = "euc";
    TestMember plain;
    plain.name = "plain.txt";
    plain.data = "plain";
    TestMember u;
    u.name = "fallback.txt";
    // The two names differ on purpose: "fallback.txt" in a listing would mean that the UTF-16
    // header was ignored.
    u.utf16Name = utf16le(wide);
    u.data = "wide";
    TestMember link;
    link.name = "lnk";
    link.kind = TestMember::SymLink;
    link.linkTarget = "plain.txt";
    // Level 0 is left out because it has no extended headers, and the UTF-16 name is stored in
    // one.
    for (const int level : {1, 2}) {
        SCOPED_TRACE(level);
        const QString archive = folder() + QStringLiteral("/names%1.lzh").arg(level);
        ASSERT_TRUE(writeFileBytes(archive, MakeLzh(level, {e, plain, u, link})));
        const QStringList expected{eucPath, QStringLiteral("plain.txt"), wide, QStringLiteral("lnk")};
        const Listing listing = ListArchive(archive, TypeLha);
        ASSERT_EQ(listing.error, 0);
        EXPECT_EQ(storedPaths(listing), expected);
        EXPECT_TRUE(listing.positionsKnown);

        const QString dest = folder() + QStringLiteral("/out%1").arg(level);
        ArcRequest request;
        request.verb = Verb::Extract;
        request.archive = archive;
        request.baseFolder = dest;
        request.members = expected;
        // The refused link alone makes the result nonzero; the other three members are still
        // written, as the checks below show.
        EXPECT_NE(ExecUnlha(request), 0);
        EXPECT_EQ(ArcRefused, QStringList{QStringLiteral("lnk")});
        EXPECT_EQ(readFileBytes(dest + u'/' + eucPath), QByteArray("euc"));
        EXPECT_EQ(readFileBytes(dest + u'/' + wide), QByteArray("wide"));
        EXPECT_EQ(readFileBytes(dest + QStringLiteral("/plain.txt")), QByteArray("plain"));
        // exists() follows links, but this link would lead to the plain.txt extracted beside it,
        // so a created link would be seen.
        EXPECT_FALSE(QFileInfo(dest + QStringLiteral("/lnk")).exists());

        // Nothing matched: the archive is untouched and the run says so.
        const QByteArray before = readFileBytes(archive);
        request.verb = Verb::Delete;
        // Both are spellings stored in the archive that the listing does not show. A delete that
        // compared raw names would match them.
        request.members = {QStringLiteral("fallback.txt"), QStringLiteral("lnk|plain.txt")};
        // ErrNone is the result for a delete that matched no member, not the one for success,
        // which is 0.
        EXPECT_EQ(ExecUnlha(request), LzhHeaders::ErrNone);
        EXPECT_EQ(readFileBytes(archive), before);
        // Each goes by its listed path, the others stay.
        QStringList left = expected;
        // Each delete works on the archive the previous one left, so the list shrinks step by
        // step: without wide, then without lnk, until only plain.txt remains.
        for (const QString& path : {wide, QStringLiteral("lnk"), eucPath}) {
            request.members = {path};
            EXPECT_EQ(ExecUnlha(request), 0) << path.toStdString();
            left.removeAll(path);
            EXPECT_EQ(storedPaths(ListArchive(archive, TypeLha)), left);
        }
    }
}

// Two members of one path: the delete by position takes only the selected one; by path, both.
TEST_F(ArchiveTest, LzhDeleteByPositionKeepsTheOtherOfTwoSamePaths)
{
    TestMember first, second, other;
    first.name = second.name = "dup.txt";
    first.data = "first";
    second.data = "second";
    other.name = "other.txt";
    other.data = "other";
    const QString archive = folder() + QStringLiteral("/dup.lzh");
    // The two equal paths are kept apart, at positions 0 and 2, so the order left after the delete
    // tells which one went.
    ASSERT_TRUE(writeFileBytes(archive, MakeLzh(2, {first, other, second})));
    const Listing listing = ListArchive(archive, TypeLha);
    ASSERT_EQ(listing.rows.size(), 3);
    EXPECT_EQ(listing.rows[2].storedPath, QStringLiteral("dup.txt"));
    EXPECT_EQ(listing.rows[2].index, 2);
    ArcRequest request;
    request.verb = Verb::Delete;
    request.archive = archive;
    request.members = {QStringLiteral("dup.txt")};
    // Positions count from 0 and go together with the path in members: the member at position 2
    // must also be named dup.txt.
    request.positions = {2};
    ASSERT_EQ(ExecUnlha(request), 0);
    EXPECT_EQ(storedPaths(ListArchive(archive, TypeLha)),
              QStringList({QStringLiteral("dup.txt"), QStringLiteral("other.txt")}));
    request.verb = Verb::Extract;
    request.baseFolder = folder() + QStringLiteral("/out");
    // Without positions the path alone selects. The text "first" then proves that the right one of
    // the two survived.
    request.positions.clear();
    ASSERT_EQ(ExecUnlha(request), 0);
    EXPECT_EQ(readFileBytes(request.baseFolder + QStringLiteral("/dup.txt")), QByteArray("first"));
    // A position whose member has another path removes nothing.
    request.verb = Verb::Delete;
    // After the first delete position 1 holds other.txt, while members still asks for dup.txt,
    // which is now at position 0.
    request.positions = {1};
    EXPECT_EQ(ExecUnlha(request), LzhHeaders::ErrNone);
}

// A cabinet name that is no valid CP932 (EUC-JP) is listed losslessly and extracted under that name;
// a CP932 name whose trail byte is "\" keeps it.
TEST_F(ArchiveTest, CabNamesThatAreNotCp932AreKept)
{
    TestMember e, sjis;
    e.name = "\xc6\xfc\xcb\xdc.txt";
    e.data = "euc";
    // The byte 5C occurs twice, first as the separator and then as the second half of 表 (95 5C).
    // Splitting byte by byte would cut the character in two, so only the first may become "/".
    sjis.name = "dir\\\x95\x5c.txt"; // dir\表.txt
    sjis.data = "sjis";
    const QString archive = folder() + QStringLiteral("/names.cab");
    ASSERT_TRUE(writeFileBytes(archive, MakeCab({e, sjis})));
    const QString eucPath = AnsiCodec::decode(e.name);
    const Listing listing = ListArchive(archive, TypeCab);
    ASSERT_EQ(listing.error, 0);
    EXPECT_EQ(storedPaths(listing), QStringList({eucPath, QStringLiteral("dir/表.txt")}));
    ArcRequest request;
    request.verb = Verb::Extract;
    request.archive = archive;
    request.baseFolder = folder() + QStringLiteral("/out");
    // Uses the listed paths unchanged, so extraction has to find each member by the name the
    // listing gave it, including the one that is not CP932.
    request.members = storedPaths(listing);
    ASSERT_EQ(ExecCab(request), 0) << FailureReport(QString(), 1).toStdString();
    EXPECT_EQ(readFileBytes(request.baseFolder + u'/' + eucPath), QByteArray("euc"));
    EXPECT_EQ(readFileBytes(request.baseFolder + QStringLiteral("/dir/表.txt")), QByteArray("sjis"));
}
