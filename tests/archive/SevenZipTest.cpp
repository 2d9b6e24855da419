/*
 * Checks how ARJ archives and the archiver versions are handled through the external 7-Zip
 * program, first by feeding listing text straight to the parser, then by running shell scripts
 * that pose as that program. Each script goes into a bin folder under the test's own folder, and a
 * ScopedPath makes it findable before any call that would start it. The scripts ignore their
 * arguments, so one script answers listing, extraction and version questions alike. What it
 * prints, or its failure to finish, decides the expected error or number.
 */
#include "ArchiveFixture.h"

#include "core/StartUpSteps.h"
#include "platform/ArchiverVersions.h"
#include "support/ScopedHook.h"

#include <QElapsedTimer>
#include <QFileInfo>

using namespace OrleLhaB;
using namespace TalveskB;

namespace {

// The fixed 7-Zip listing of a one-member archive, and one with its size damaged.
const QByteArray SltText =
    "\n7-Zip (z) 26.02 (x64)\n\nListing archive: x.arj\n\n--\nPath = x.arj\nType = Arj\n\n"
    "----------\nPath = dir\\a.txt\nFolder = -\nSize = 12\nPacked Size = 6\n"
    "Modified = 2000-01-05 14:07:30\nAttributes = A\nComment = \nMethod = 1\n\n";

} // namespace

TEST(SevenZipListing, ParsesBlocksAndRefusesDamagedText)
{
    const auto entries = SevenZip::ParseSlt(SltText);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1);
    // The listing's backslash comes back as a forward slash: dir\a.txt becomes dir/a.txt.
    EXPECT_EQ(entries->front().path, QStringLiteral("dir/a.txt"));
    EXPECT_EQ(entries->front().size, 12);
    EXPECT_EQ(entries->front().packedSize, 6);
    EXPECT_EQ(entries->front().method, QStringLiteral("1"));
    EXPECT_TRUE(entries->front().hasTime);
    EXPECT_FALSE(entries->front().folder);

    // One bad line refuses the whole text: each sample must give no result at all, not a shortened
    // list.
    const QByteArray damaged[] = {
        "no member line at all\n",
        "----------\nFolder = -\nSize = 3\n\n",    // a block without a path
        "----------\nPath = a\nSize = twelve\n\n", // a size that is no number
        "----------\nPath = a\nPath = b\n\n",      // two paths in one block
        "----------\nPath = a\ngarbage line\n\n",  // a line that is no key
        "----------\nPath = a\nPacked Size = -5\n\n",
    };
    for (const QByteArray& text : damaged)
        EXPECT_FALSE(SevenZip::ParseSlt(text)) << text.constData();
    // The dashed line alone marks a valid listing with no members, so the result exists but is
    // empty; without that line, as in the first damaged sample, there is no result.
    const auto empty = SevenZip::ParseSlt("----------\n");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST_F(ArchiveTest, FakeSevenZipThatHangsIsKilledAndPlacesNothing)
{
    const QString bin = folder() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    // exec puts sleep in the shell's place, so ending the started process ends the sleep too and
    // leaves no child behind.
    writeFakeProgram(bin, QStringLiteral("7zz"), "exec sleep 30\n");
    ScopedPath path(bin);
    SevenZip::SetTimeoutMs(300);
    const QString archive = makeFixture(QStringLiteral("arj"), folder());
    QElapsedTimer clock;
    clock.start();
    const Listing listing = ListArchive(archive, TypeArj);
    EXPECT_EQ(listing.error, SevenZip::TimedOut);
    // Ten seconds lies far above the 300 ms limit, to tolerate a slow machine, yet well below the
    // script's 30 seconds, so passing shows that the call did not wait for the script to finish.
    EXPECT_LT(clock.elapsed(), 10000);
    ArcRequest request;
    request.verb = Verb::Extract;
    request.archive = archive;
    request.baseFolder = folder() + QStringLiteral("/dest");
    request.members = {QStringLiteral("readme.txt")};
    EXPECT_NE(RunRequest(TypeArj, request), 0);
    EXPECT_FALSE(QFileInfo::exists(request.baseFolder + QStringLiteral("/readme.txt")));
    EXPECT_EQ(ArchiverVersions::UnarjGetVersion(), 0) << "a version that never comes is none";
}

TEST_F(ArchiveTest, FakeSevenZipPrintingDamagedListing)
{
    const QString bin = folder() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    writeFakeProgram(
        bin, QStringLiteral("7zz"),
        "echo '7-Zip 23.01 (x64)'\necho '----------'\necho 'Path = a.txt'\necho 'Size = lots'\n");
    ScopedPath path(bin);
    const Listing listing = ListArchive(makeFixture(QStringLiteral("arj"), folder()), TypeArj);
    EXPECT_EQ(listing.error, SevenZip::Damaged);
    EXPECT_TRUE(listing.rows.isEmpty());
    // The banner still yields a version although the listing under it is refused: 23.01 is told as
    // 23 * 100 + 1 = 2301.
    EXPECT_EQ(ArchiverVersions::UnarjGetVersion(), 2301);
}

// The version row of ARJ with and without 7-Zip on PATH; the others come from libarchive either way.
TEST_F(ArchiveTest, VersionRowsWithAndWithoutSevenZip)
{
    const QString bin = folder() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    // The banner follows an empty line and carries a bracketed 64 before the version, so the
    // reader has to pass over both to arrive at 16.02.
    writeFakeProgram(bin, QStringLiteral("7z"), "echo\necho '7-Zip [64] 16.02 : Copyright (c) 1999-2016'\n");
    ScopedPath path(bin);
    path.replace(ScopedPath::onlyFolder(bin)); // 7z alone: the fallback program
    ReadArchiverVersions();
    EXPECT_EQ(UnarjVersion, QStringLiteral("16.02"));
    EXPECT_EQ(UnZipVersion, VersionText(ArchiverVersions::libarchiveVersion()));
    // This folder is never created, so no program can be found, and the second reading has to
    // clear the 16.02 left by the first.
    path.replace(ScopedPath::onlyFolder(folder() + QStringLiteral("/nothing")));
    ReadArchiverVersions();
    EXPECT_EQ(UnarjVersion, QString());
    EXPECT_EQ(UnlhaVersion, VersionText(ArchiverVersions::libarchiveVersion()));
}

// A version asked ahead answers the next question alone, once; a probe set in between drops it. The fake
// program counts its runs and tells the count as its version (1.01, 1.02, ...).
TEST_F(ArchiveTest, UnarjVersionAskedAheadAnswersTheNextQuestionOnce)
{
    const QString bin = folder() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    // Each run is a new process, so the count lives in a file beside the script. The text stays a
    // two-digit fraction only up to run 9.
    writeFakeProgram(bin, QStringLiteral("7zz"),
                     "n=0\n[ -f \"$0.count\" ] && read n < \"$0.count\"\nn=$((n+1))\necho $n > \"$0.count\"\n"
                     "echo \"7-Zip 1.0$n (x64)\"\n");
    ScopedPath path(bin);
    const QString counter = bin + QStringLiteral("/7zz.count");
    const auto runs = [&counter] { return readFileBytes(counter).trimmed().toInt(); };

    ArchiverVersions::AskUnarjVersionAhead();
    ArchiverVersions::AskUnarjVersionAhead(); // pending: no second run
    EXPECT_EQ(ArchiverVersions::UnarjGetVersion(), 101);
    EXPECT_EQ(runs(), 1) << "the question took the answer asked ahead";
    EXPECT_EQ(ArchiverVersions::UnarjGetVersion(), 102) << "the next one asks again";

    ArchiverVersions::AskUnarjVersionAhead(); // run 3
    {
        // The inner block limits the probe to one question. Run 3 was asked ahead, so 104 means a
        // fourth run; the question after the block gives 105, not the 103 left over.
        const ScopedHook probe(ArchiverVersions::setProbe, [](ArchiverVersions::Library) { return true; });
        EXPECT_EQ(ArchiverVersions::UnarjGetVersion(), 104) << "with a probe the program is asked anew";
    }
    EXPECT_EQ(ArchiverVersions::UnarjGetVersion(), 105) << "the answer asked ahead was dropped";
    EXPECT_EQ(runs(), 5);
}
