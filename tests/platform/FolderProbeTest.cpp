/*
 * Checks FolderProbe against real files, folders, links and a pipe that each test first builds in
 * its temporary folder. KeptEntries and ProbeNames answer questions about given names in one
 * folder and report through `answered` when that folder hangs, while ReadFolder lists a whole
 * folder and fills one FolderEntry per name. ModeDeniesWriting then judges such an entry from its
 * mode, owner and group alone. Links are described twice throughout, once as themselves and once
 * by what they lead to.
 */
#include "platform/FolderProbe.h"

#include "FolderFixture.h"
#include "support/DeadFolder.h"

#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FolderProbeTest : public FolderFixture {};

} // namespace

// A row counts as inside when its folder, once resolved, is the kept folder and its name is a
// single plain component. Whether the name exists, and where a link leads, are separate answers.
TEST_F(FolderProbeTest, KeptEntriesAreThePlainNamesOfTheKeptFolder)
{
    write("in/a.txt", "a");
    write("in/sub/b.txt", "b");
    write("out/o.txt", "o");
    // Three links for three outcomes: a target outside the kept folder, one below it, and one that
    // does not exist. `in-link` is a second way to reach the kept folder itself.
    ASSERT_TRUE(QFile::link(path("out/o.txt"), path("in/outside")));
    ASSERT_TRUE(QFile::link(path("in/sub/b.txt"), path("in/below")));
    ASSERT_TRUE(QFile::link(path("in/nowhere"), path("in/broken")));
    ASSERT_TRUE(QFile::link(path("in"), path("in-link")));
    const QString in = path("in");
    // The first five rows reach `in` by different spellings, among them a trailing slash and
    // `in/sub/..`. The next five must be refused: another folder, a name with a slash, `..`, an
    // empty name and an empty folder. The last goes through the link and still lands in `in`.
    const QVector<FolderProbe::RowEntry> rows = {
        {in, "a.txt"},
        {in + "/", "outside"},
        {path("in/sub/.."), "below"},
        {in, "broken"},
        {in, "gone"},
        {path("out"), "o.txt"},
        {in, "sub/b.txt"},
        {in, ".."},
        {in, ""},
        {QString(), "a.txt"},
        {path("in-link"), "a.txt"},
    };
    // Matched to `rows` by index. Row 4, `gone`, is inside although nothing is there, so `inside`
    // is no proof of existence; row 3, `broken`, is a link whose target is not inside because it
    // leads nowhere.
    const struct {
        bool inside;
        FolderProbe::EntryType own;
        bool targetInside;
    } expected[] = {
        {true, FolderProbe::EntryType::File, true},   {true, FolderProbe::EntryType::Link, false},
        {true, FolderProbe::EntryType::Link, true},   {true, FolderProbe::EntryType::Link, false},
        {true, FolderProbe::EntryType::None, false},  {false, FolderProbe::EntryType::None, false},
        {false, FolderProbe::EntryType::None, false}, {false, FolderProbe::EntryType::None, false},
        {false, FolderProbe::EntryType::None, false}, {false, FolderProbe::EntryType::None, false},
        {true, FolderProbe::EntryType::File, true},
    };
    // The three spellings name the same folder, so the answers may not differ between them.
    for (const QString& kept : {in, in + "/", path("in-link")}) {
        const QVector<FolderProbe::KeptEntry> entries = FolderProbe::KeptEntries(kept, rows);
        ASSERT_EQ(entries.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE((kept + " " + rows[i].folder + " " + rows[i].name).toStdString());
            // Refused rows are answered too; false is kept for a folder that could not be asked.
            EXPECT_TRUE(entries[i].answered);
            EXPECT_EQ(entries[i].inside, expected[i].inside);
            EXPECT_EQ(entries[i].ownType, expected[i].own);
            EXPECT_EQ(entries[i].targetInside, expected[i].targetInside);
        }
        // The path is built on the resolved folder, so it reads `in/a.txt` even when the kept
        // folder was given as `in-link`.
        EXPECT_EQ(entries[0].path, QFile::encodeName(in) + "/a.txt");
        // The target is filled in although it lies outside; only `targetInside` tells the two
        // links apart.
        EXPECT_EQ(entries[1].target, QFile::encodeName(path("out/o.txt")));
        EXPECT_EQ(entries[2].target, QFile::encodeName(path("in/sub/b.txt")));
    }
    // A blank kept folder holds nothing, not even a row whose folder is the same blank text, so
    // comparing the two texts for equality would not be enough.
    for (const QString& blank : {QString(), QStringLiteral("  ")})
        for (const FolderProbe::KeptEntry& e :
             FolderProbe::KeptEntries(blank, {{blank, "a.txt"}, {in, "a.txt"}}))
            EXPECT_FALSE(e.inside);

    // The folder is resolved through its link, but the names in it are not: `outside` is reported
    // as a link and not as the file it leads to. `..` gives None, just like the missing `none`.
    const FolderProbe::NamesProbe probe =
        FolderProbe::ProbeNames(path("in-link/"), {"a.txt", "sub", "outside", "none", ".."});
    EXPECT_TRUE(probe.answered);
    EXPECT_EQ(probe.resolved, QFile::encodeName(in));
    EXPECT_EQ(probe.types,
              (QVector<FolderProbe::EntryType>{FolderProbe::EntryType::File, FolderProbe::EntryType::Folder,
                                               FolderProbe::EntryType::Link, FolderProbe::EntryType::None,
                                               FolderProbe::EntryType::None}));

    // A kept folder that does not answer holds nothing, within the probe time.
    DeadFolder dead(in);
    // Started once the folder is already dead, so only the two probes are measured.
    QElapsedTimer timer;
    timer.start();
    const QVector<FolderProbe::KeptEntry> late = FolderProbe::KeptEntries(in, rows);
    EXPECT_FALSE(late[0].answered);
    EXPECT_FALSE(late[0].inside);
    EXPECT_FALSE(FolderProbe::ProbeNames(in, {"a.txt"}).answered);
    // Allows one full timeout for each of the two calls plus 2000 ms of slack. All eleven rows go
    // in one call and have to fit in its single share.
    EXPECT_LT(timer.elapsed(), 2 * FolderProbe::ProbeTimeoutMs + 2000);
}

// Here links are followed: a link to a folder counts as a folder.
TEST_F(FolderProbeTest, ReadFolderTellsFilesAndFolders)
{
    write("f/file.txt", "x");
    mkdir("f/sub");
    ASSERT_TRUE(QFile::link(path("f/sub"), path("f/link")));
    const auto entries = FolderProbe::ReadFolder(path("f"));
    ASSERT_TRUE(entries.has_value());
    QStringList seen;
    // Packs both flags into the name, `/` for a folder and `*` for a file, so one list comparison
    // also catches an entry that has both or neither.
    for (const FolderProbe::FolderEntry& e : *entries)
        seen.append(e.name + (e.isFolder ? "/" : "") + (e.isFile ? "*" : ""));
    // The order of the entries is not part of what is checked.
    seen.sort();
    EXPECT_EQ(seen, QStringList({"file.txt*", "link/", "sub/"}));
    // A plain file and a missing path both give no value, which differs from an empty list for an
    // empty folder.
    EXPECT_FALSE(FolderProbe::ReadFolder(path("f/file.txt")).has_value());
    EXPECT_FALSE(FolderProbe::ReadFolder(path("none")).has_value());
}

TEST_F(FolderProbeTest, ReadFolderDescribesEachEntryWithoutOpeningIt)
{
    using FolderProbe::EntryType;
    write("f/file.txt", "12345");
    // `sub` contains a folder and `flat` only a file, which is the difference `holdsFolder` has to
    // show.
    write("f/sub/deeper/x", "");
    write("f/flat/only-a-file", "");
    ASSERT_TRUE(QFile::link(path("f/sub"), path("f/link")));
    ASSERT_TRUE(QFile::link(path("f/gone"), path("f/broken")));
    // Opening a pipe for reading normally blocks until a writer turns up, so a listing that opened
    // its entries could hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("f/pipe")).constData(), 0644), 0);
    // The lone byte 0xE9 is not valid UTF-8, so this name cannot make the trip through QString.
    // The file is therefore created with the system call on raw bytes. Its mode 0444 also makes it
    // the read-only entry used further down.
    const QByteArray latin1 = QFile::encodeName(path("f/")) + "caf\xe9";
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT, 0444);
    ASSERT_GE(fd, 0);
    ::close(fd);

    QString failure;
    // The second argument asks for `holdsFolder`, which needs a look into each subfolder.
    const auto entries = FolderProbe::ReadFolder(path("f"), true, &failure);
    ASSERT_TRUE(entries.has_value()) << failure.toStdString();
    // Keyed by the raw bytes, because the decoded name of the 0xE9 file cannot be relied on to
    // find it again.
    QMap<QByteArray, FolderProbe::FolderEntry> byName;
    for (const FolderProbe::FolderEntry& e : *entries)
        byName.insert(e.nameBytes, e);
    // Seven entries were made directly in `f`, so `.` and `..` must not be listed.
    ASSERT_EQ(byName.size(), 7);

    // `own` is the entry itself and `target` what it leads to; they differ for links only. `link`
    // holds a folder because the look goes through it into `sub`, while `broken` has nothing to
    // look into.
    const struct {
        QByteArray name;
        EntryType own, target;
        bool holdsFolder;
    } cases[] = {
        {"file.txt", EntryType::File, EntryType::File, false},
        {"sub", EntryType::Folder, EntryType::Folder, true},
        {"flat", EntryType::Folder, EntryType::Folder, false},
        {"link", EntryType::Link, EntryType::Folder, true},
        {"broken", EntryType::Link, EntryType::None, false},
        {"pipe", EntryType::Other, EntryType::Other, false},
        {"caf\xe9", EntryType::File, EntryType::File, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_TRUE(byName.contains(c.name));
        const FolderProbe::FolderEntry& e = byName[c.name];
        EXPECT_EQ(e.ownType, c.own);
        EXPECT_EQ(e.targetType, c.target);
        EXPECT_EQ(e.holdsFolder, c.holdsFolder);
    }
    EXPECT_EQ(byName["file.txt"].size, 5);
    EXPECT_EQ(byName["broken"].size, 0);
    // Size and `modifiedMs` describe the target, so both are zero when there is none.
    EXPECT_EQ(byName["broken"].modifiedMs, 0);
    EXPECT_GT(byName["broken"].ownModifiedMs, 0) << "a broken link still has a time of its own";
    // For an entry that is no link, both times come from the same file and must agree.
    EXPECT_EQ(byName["file.txt"].ownModifiedMs, byName["file.txt"].modifiedMs);
    EXPECT_EQ(byName["file.txt"].modifiedMs,
              QFileInfo(path("f/file.txt")).lastModified().toMSecsSinceEpoch());
    // Judged from the mode bits, so the answer is the same for a superuser, whom the system would
    // let write anyway.
    EXPECT_TRUE(FolderProbe::ModeDeniesWriting(byName["caf\xe9"]));
    EXPECT_FALSE(FolderProbe::ModeDeniesWriting(byName["file.txt"]));

    // Without asking, folders are not looked into.
    const auto plain = FolderProbe::ReadFolder(path("f"));
    ASSERT_TRUE(plain.has_value());
    for (const FolderProbe::FolderEntry& e : *plain)
        EXPECT_FALSE(e.holdsFolder) << e.name.toStdString();
    // A failed read leaves the system's error text in `failure`, here the one for a missing file.
    EXPECT_FALSE(FolderProbe::ReadFolder(path("none"), false, &failure).has_value());
    EXPECT_EQ(failure, qt_error_string(ENOENT));
}

// A large folder is looked at by several threads; every entry still gets its own description.

TEST_F(FolderProbeTest, ReadFolderDescribesEveryEntryOfALargeFolder)
{
    mkdir("big");
    // The kind repeats every three numbers: a folder, a file of i % 7 bytes, then a link to the
    // file before it. For example, 10 is a file of 3 bytes and 11 a link to `10`, so both must
    // report size 3. The link text is a bare name, which the system resolves from the link's own
    // folder.
    for (int i = 0; i < 3000; ++i) {
        const QString name = path(QStringLiteral("big/%1").arg(i));
        if (i % 3 == 0)
            mkdir(QStringLiteral("big/%1").arg(i));
        else if (i % 3 == 1)
            ASSERT_TRUE(writeFileBytes(name, QByteArray(i % 7, 'x')));
        else
            ASSERT_TRUE(QFile::link(QStringLiteral("%1").arg(i - 1), name));
    }
    const auto entries = FolderProbe::ReadFolder(path("big"));
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 3000);
    for (const FolderProbe::FolderEntry& e : *entries) {
        // The number is taken back from the name, so the expectations hold in any order and a
        // description attached to the wrong entry shows up.
        const int i = e.name.toInt();
        SCOPED_TRACE(i);
        EXPECT_EQ(e.nameBytes, QByteArray::number(i));
        EXPECT_EQ(e.ownType, i % 3 == 0   ? FolderProbe::EntryType::Folder
                             : i % 3 == 1 ? FolderProbe::EntryType::File
                                          : FolderProbe::EntryType::Link);
        // Folder sizes are left out, since they depend on the file system.
        if (i % 3 != 0) {
            EXPECT_EQ(e.size, i % 3 == 1 ? i % 7 : (i - 1) % 7) << "a link's size is its target's";
        }
        EXPECT_GT(e.ownModifiedMs, 0);
    }
}

// Unix picks exactly one class, owner before group before others, and looks at no other bits. Mode
// 0466 thus denies the owner although everyone else may write, and 0646 denies a member of the
// group although others may write.
TEST_F(FolderProbeTest, ModeBitsDenyWritingByTheClassThatAppliesToTheUser)
{
    FolderProbe::FolderEntry e;
    e.owner = ::geteuid();
    e.group = ::getegid() + 1;
    const struct {
        bool ownEntry;
        bool ownGroup;
        quint32 mode;
        bool denied;
    } cases[] = {
        {true, false, 0644, false}, {true, false, 0444, true}, {true, false, 0466, true},
        {false, true, 0464, false}, {false, true, 0646, true}, {false, false, 0442, false},
        {false, false, 0664, true},
    };
    for (const auto& c : cases) {
        e.owner = c.ownEntry ? ::geteuid() : ::geteuid() + 1;
        e.group = c.ownGroup ? ::getegid() : ::getegid() + 12345;
        // The file type bit is set as well, as in a mode read from disk, so the check has to pick
        // out the permission bits.
        e.mode = S_IFREG | c.mode;
        EXPECT_EQ(FolderProbe::ModeDeniesWriting(e), c.denied)
            << std::oct << c.mode << c.ownEntry << c.ownGroup;
    }
}
