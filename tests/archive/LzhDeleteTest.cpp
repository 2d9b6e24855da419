/*
 * Runs deletions on LZH archives built in memory and written to the test folder, then compares the
 * resulting file with the original bytes. Offsets come from LzhHeaders::WalkHeaders on the bytes
 * as they were before the deletion, so the expected archive is cut from the original and not built
 * a second time. Deletion goes through ExecUnlha with an ArcRequest. The cases cover success at
 * header levels 0 to 2, a write that fails midway and headers that must be refused, the last two
 * leaving the file untouched.
 */
#include "ArchiveFixture.h"

#include "archive/LzhHeaders.h"
#include "platform/ArchiveFiles.h"
#include "support/ScopedHook.h"

#include <QFileInfo>

using namespace OrleLhaB;

namespace {

QVector<TestMember> fourMembers()
{
    // Callers count on the order: the fixture's members come first and big.bin is appended last,
    // so it is index 3 of the four found by the walk.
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
        // The mode is read back instead of being compared with the flags passed above, because Qt
        // can report further flags, such as those for the current user.
        const QFileDevice::Permissions mode = QFileInfo(archive).permissions();
        const QByteArray before = readFileBytes(archive);
        const auto walk = LzhHeaders::WalkHeaders(before);
        ASSERT_TRUE(walk);
        // Stops the test here on a wrong count, since indexes 2 and 3 are used below.
        ASSERT_EQ(walk->members.size(), 4);
        EXPECT_EQ(walk->members[2].path, QStringLiteral("日本語/ﾃｽﾄ 表.txt"));

        ArcRequest request;
        request.verb = Verb::Delete;
        request.archive = archive;
        request.members = {QStringLiteral("docs/img/a.bmp"), QStringLiteral("日本語/ﾃｽﾄ 表.txt")};
        ASSERT_EQ(ExecUnlha(request), 0);
        const QByteArray after = readFileBytes(archive);
        const LzhHeaders::Member& first = walk->members[0];
        const LzhHeaders::Member& last = walk->members[3];
        // Members 1 and 2 are deleted, so the slices of 0 and 3 must close up, headers and data
        // unchanged, followed by a single zero byte as end marker.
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
        // The request is reused: these two names serve the extraction and then the second
        // deletion, which therefore empties the archive down to its end marker.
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
    const QStringList entriesBefore =
        QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Declared before the hook, which holds it by reference, so that it outlives the hook.
    int calls = 0;
    // The first call succeeds whatever its argument; from the second on, a nonzero argument
    // returns false, which must surface as ErrWrite.
    const ScopedHook writes(LzhHeaders::SetWriteHook,
                            [&](qint64 written) { return ++calls < 2 || written == 0; });
    ArcRequest request;
    request.verb = Verb::Delete;
    request.archive = archive;
    request.members = {QStringLiteral("docs/img/a.bmp")};
    EXPECT_EQ(ExecUnlha(request), LzhHeaders::ErrWrite);
    // Two calls or more show that the deletion had got past its first write, so the unchanged file
    // is not merely the result of an early refusal.
    EXPECT_GE(calls, 2);
    EXPECT_EQ(readFileBytes(archive), before);
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              entriesBefore);
}

TEST_F(ArchiveTest, LzhDeleteRefusesLevel3AndDamagedHeaders)
{
    const QByteArray good = MakeLzh(2, fourMembers());
    QByteArray level3 = good;
    level3[20] = 3;
    // Level 0 is used here because byte 1 of such a header is its checksum; byte 20, changed
    // above, is the header level.
    QByteArray badSum = MakeLzh(0, fourMembers());
    badSum[1] = char(badSum[1] + 1);
    QByteArray badCrc = good;
    badCrc[30] = char(badCrc[30] ^ 0x40);
    const QByteArray truncated = good.left(good.size() - 200);
    QByteArray trailing = good;
    // The end marker is taken off first, so "garbage" stands where another header or the marker
    // must be. With the marker left in place, extra bytes are accepted, as the last check shows.
    trailing.chop(1);
    trailing += "garbage";
    for (const QByteArray& bytes : {level3, badSum, badCrc, truncated, trailing}) {
        const QString archive = folder() + QStringLiteral("/bad.lzh");
        ASSERT_TRUE(writeFileBytes(archive, bytes));
        EXPECT_FALSE(LzhHeaders::WalkHeaders(bytes));
        ArcRequest request;
        request.verb = Verb::Delete;
        request.archive = archive;
        // The first member is named on purpose: in the truncated and trailing archives the damage
        // lies behind it, and the deletion must still be refused.
        request.members = {QStringLiteral("readme.txt")};
        EXPECT_EQ(ExecUnlha(request), LzhHeaders::ErrHeaders);
        EXPECT_EQ(readFileBytes(archive), bytes);
    }
    // Bytes after the end marker are kept as they are.
    QByteArray tail = good + "tail";
    const auto plan = LzhHeaders::DeletePlan(tail, {QStringLiteral("readme.txt")});
    ASSERT_TRUE(plan);
    // The last piece of the plan must reach the end of the input, which takes in the four bytes of
    // "tail".
    EXPECT_EQ(plan->back().offset + plan->back().length, tail.size());
}
