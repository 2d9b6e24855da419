// The received-files list over a fixture folder: order, cells, icon keys, names that are no UTF-8, links,
// a pipe, and folders that are empty, missing or do not answer.
#include "ReceivedFilesFixture.h"

#include "archive/ReceivedFileRows.h"
#include "core/ImageList.h"
#include "platform/FileIcons.h"
#include "platform/MsgBox.h"
#include "support/DeadFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

using namespace TalveskB;

namespace {

const QDateTime When(QDate(2001, 3, 5), QTime(7, 8, 9));
const QByteArray Sjis = "\x83\x41.txt";   // ア.txt in CP932
const QByteArray Invalid = "bad\xff.txt"; // no character set reads it
const QString InvalidText = QStringLiteral("bad") + QChar(0xF7FF) + QStringLiteral(".txt");

// A drop folder of every kind of entry, its icon look-ups counted.
class ReceivedFileList : public ReceivedFilesTest {
protected:
    void SetUp() override
    {
        ReceivedFilesTest::SetUp();
        for (const char* f : {"B", "a", "10", "9", ".hidden", "Zeta"})
            ASSERT_TRUE(QDir().mkpath(drop + QLatin1String(f)));
        for (const char* f : {"b.txt", "A.txt", "file10.txt", "file9.txt", "日本.txt", "あ.txt", "x.doc",
                              ".profile", "pic1.ico", "pic2.ico", "noext"})
            file("drop", f);
        file("drop", "readonly.txt", "r", 0444);
        file("drop", ".ro", "r", 0444);
        file("drop", "y2k.txt");
        file("drop", Sjis);
        file("drop", Invalid);
        ASSERT_EQ(::mkfifo((bytes("drop") + "/pipe").constData(), 0644), 0);
        ASSERT_TRUE(QDir().mkpath(work.path() + "/outside"));
        file("outside", "secret.txt");
        ASSERT_EQ(
            ::symlink(bytes("outside/secret.txt").constData(), (bytes("drop") + "/outside.txt").constData()),
            0);
        ASSERT_EQ(::symlink("B", (bytes("drop") + "/tofolder").constData()), 0);
        ASSERT_EQ(::symlink("gone", (bytes("drop") + "/broken").constData()), 0);
        for (const QString& name :
             QDir(drop).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            touch("drop", QFile::encodeName(name), When);
        touch("drop", Sjis, When);
        touch("drop", Invalid, When);
        touch("drop", "y2k.txt", QDateTime(QDate(2000, 1, 2), QTime(3, 4, 5)));
    }

    QStringList looked;
    ScopedHook icons{FileIcons::SetSource, [this](const QString& path) {
                         looked.append(QFileInfo(path).fileName());
                         QPixmap p(16, 16);
                         p.fill(Qt::blue);
                         return QIcon(p);
                     }};
};

} // namespace

TEST_F(ReceivedFileList, FoldersFirstThenFilesWithTheirCellsAndIcons)
{
    frmPackFileView* w = openWindow();
    ASSERT_NE(w, nullptr);
    const QString date = QStringLiteral("01/03/05 07:08:09");
    const struct {
        QString name, date, letters, key;
    } expected[] = {
        {".hidden", "", "", "Closed"},
        {"10", "", "", "Closed"},
        {"9", "", "", "Closed"},
        {"a", "", "", "Closed"},
        {"B", "", "", "Closed"},
        {"Zeta", "", "", "Closed"},
        {".profile", date, "H", "k.PROFILE"},
        {".ro", date, "HR", "k.RO"},
        {"A.txt", date, "", "k.TXT"},
        {"b.txt", date, "", "k.TXT"},
        {InvalidText, date, "", "k.TXT"},
        {"broken", date, "", "Leaf"},
        {"file10.txt", date, "", "k.TXT"},
        {"file9.txt", date, "", "k.TXT"},
        {"noext", date, "", "k"},
        {"outside.txt", date, "", "k.TXT"},
        {"pic1.ico", date, "", "k.ICO"},
        {"pic2.ico", date, "", "k.ICO"},
        {"pipe", date, "", "k"}, // by its name alone, as "noext" before it
        {"readonly.txt", date, "R", "k.TXT"},
        {"tofolder", date, "", "k"},
        {"x.doc", date, "", "k.DOC"},
        {"y2k.txt", "00/01/02 03:04:05", "", "k.TXT"},
        {"あ.txt", date, "", "k.TXT"},
        {"ア.txt", date, "", "k.TXT"},
        {"日本.txt", date, "", "k.TXT"},
    };
    ASSERT_EQ(w->LstView->topLevelItemCount(), int(std::size(expected)))
        << column(w->LstView).join(u' ').toStdString();
    for (int i = 0; i < w->LstView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = w->LstView->topLevelItem(i);
        SCOPED_TRACE(row->text(0).toStdString());
        EXPECT_EQ(row->text(0), expected[i].name);
        EXPECT_EQ(row->text(1), expected[i].date);
        EXPECT_EQ(row->text(2), expected[i].letters);
        const QString key = row->data(0, frmPackFileView::IconKeyRole).toString();
        if (expected[i].key == "k.ICO")
            EXPECT_TRUE(key.startsWith("k.ICO") && key.size() > 5)
                << key.toStdString() << ": a picture of its own";
        else
            EXPECT_EQ(key, expected[i].key);
        EXPECT_FALSE(row->icon(0).isNull());
        EXPECT_EQ(row->textAlignment(2) & Qt::AlignRight, Qt::AlignRight);
    }
    EXPECT_NE(w->LstView->topLevelItem(16)->data(0, frmPackFileView::IconKeyRole),
              w->LstView->topLevelItem(17)->data(0, frmPackFileView::IconKeyRole));
    // The rows keep the names' bytes; the desktop is asked once per extension and for each icon file, never
    // about a link, the pipe or a name that is no UTF-8.
    EXPECT_EQ(w->LstView->topLevelItem(10)->data(0, RowNameBytesRole).toByteArray(), Invalid);
    EXPECT_EQ(w->LstView->topLevelItem(24)->data(0, RowNameBytesRole).toByteArray(), Sjis);
    looked.sort();
    EXPECT_EQ(looked, QStringList({".profile", ".ro", "A.txt", "noext", "pic1.ico", "pic2.ico", "x.doc"}));
    // Row 1 is selected and the list has the focus.
    EXPECT_EQ(w->LstView->currentItem(), w->LstView->topLevelItem(0));
    EXPECT_EQ(w->LstView->selectedItems().size(), 1);
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // The plain rows agree with the window.
    const auto entries = FolderProbe::ReadFolder(drop);
    ASSERT_TRUE(entries.has_value());
    QStringList names;
    for (const ReceivedFileRow& r : ReceivedFileRows(*entries))
        names.append(r.name);
    EXPECT_EQ(names, column(w->LstView));
}

// Names that are no UTF-8 are moved and deleted as the very entries they are.
TEST_F(ReceivedFileList, NamesThatAreNoUtf8AreMovedAndTrashed)
{
    file("drop", "\x83\x43.txt"); // イ.txt
    file("drop", "worse\xfe");
    frmPackFileView* w = openWindow();
    ASSERT_NE(w, nullptr);
    select(w->LstView, {QStringLiteral("ア.txt"), InvalidText});
    dialogs.queueFolder(target);
    w->MenuRecv_Click();
    EXPECT_TRUE(exists("target", Sjis));
    EXPECT_TRUE(exists("target", Invalid));
    EXPECT_FALSE(exists("drop", Sjis));
    EXPECT_FALSE(exists("drop", Invalid));
    EXPECT_FALSE(exists("target", QStringLiteral("ア.txt").toUtf8())) << "never the text's own name";
    EXPECT_FALSE(column(w->LstView).contains(QStringLiteral("ア.txt"))) << "the list was read again";

    select(w->LstView, {QStringLiteral("イ.txt"), QStringLiteral("worse") + QChar(0xF7FE)});
    QTest::keyClick(w->LstView, Qt::Key_Delete);
    ASSERT_EQ(shell.questions().size(), 1);
    EXPECT_EQ(shell.questions()[0].question, FileOperations::Question::Trash);
    EXPECT_EQ(shell.questions()[0].names.size(), 2);
    EXPECT_TRUE(shell.questions()[0].names[1].endsWith(QStringLiteral("/イ.txt"))) << "named as they read";
    const QByteArray trash = QFile::encodeName(program.dataHome()) + "/Trash/files/";
    struct stat st;
    EXPECT_EQ(::lstat((trash + "\x83\x43.txt").constData(), &st), 0);
    EXPECT_EQ(::lstat((trash + "worse\xfe").constData(), &st), 0);
    EXPECT_FALSE(exists("drop", "\x83\x43.txt"));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.lastText().toStdString();

    // Opening one of them is refused with a word: no program could be handed that name.
    file("drop", Sjis);
    w->RefreshList();
    select(w->LstView, {QStringLiteral("ア.txt")});
    w->MenuOpen_Click();
    EXPECT_TRUE(shell.launches().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("ﾌｧｲﾙ名がUTF-8でないﾌｧｲﾙは開けません\r\nﾌｧｲﾙ名 = ア.txt"));
}

// A link is shown as a file row; opening one that leads out of the folder is refused, one that stays in it
// opens what it leads to. A pipe opens without the list or the command blocking on it.
TEST_F(ReceivedFileList, LinksOpenOnlyWhatLiesInTheFolder)
{
    ASSERT_EQ(::symlink("x.doc", (bytes("drop") + "/inside.doc").constData()), 0);
    frmPackFileView* w = openWindow();
    ASSERT_NE(w, nullptr);
    select(w->LstView, {QStringLiteral("outside.txt")});
    w->MenuOpen_Click();
    EXPECT_TRUE(shell.launches().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("ﾌｫﾙﾀﾞの外を指すﾘﾝｸは開けません\r\nﾌｧｲﾙ名 = outside.txt"));
    EXPECT_EQ(boxes.boxes()[0].style, MsgBox::vbOKOnly + MsgBox::vbExclamation);

    select(w->LstView, {QStringLiteral("inside.doc")});
    w->MenuOpen_Click();
    ASSERT_EQ(shell.launches().size(), 1);
    EXPECT_EQ(shell.launches()[0].arguments.last(), drop + QStringLiteral("x.doc"));

    select(w->LstView, {QStringLiteral("tofolder")});
    w->MenuOpen_Click();
    ASSERT_EQ(shell.launches().size(), 2);
    EXPECT_EQ(shell.launches()[1].arguments.last(), drop + QStringLiteral("B"));

    select(w->LstView, {QStringLiteral("broken")});
    w->MenuOpen_Click();
    EXPECT_EQ(shell.launches().size(), 2) << "a link that leads nowhere opens nothing, silently";
    EXPECT_EQ(boxes.boxes().size(), 1);
}

TEST_F(ReceivedFileList, EmptyMissingAndDeadFoldersListNothing)
{
    QTemporaryDir empty;
    UserEntries[0].AddFolderName = empty.path() + u'/';
    frmPackFileView* w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LstView->topLevelItemCount(), 0);
    EXPECT_EQ(w->LstView->currentItem(), nullptr);

    UserEntries[0].AddFolderName = work.path() + QStringLiteral("/missing/");
    openWindow();
    EXPECT_EQ(w->LstView->topLevelItemCount(), 0);

    // A mount that no longer answers lists nothing once the probe time is over.
    UserEntries[0].AddFolderName = drop;
    openWindow();
    ASSERT_GT(w->LstView->topLevelItemCount(), 0);
    DeadFolder dead(work.path() + QStringLiteral("/drop"));
    QElapsedTimer timer;
    timer.start();
    // A command on its rows says so and does nothing.
    QTest::keyClick(w->LstView, Qt::Key_Delete);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.lastText(), "ﾌｫﾙﾀﾞが応答しません\r\nﾌｫﾙﾀﾞ名 = " + drop);
    EXPECT_TRUE(shell.questions().isEmpty());
    RefreshReceivedFiles();
    EXPECT_EQ(w->LstView->topLevelItemCount(), 0);
    EXPECT_EQ(w->LstView->currentItem(), nullptr);
    EXPECT_LT(timer.elapsed(), 2 * FolderProbe::ProbeTimeoutMs + 2000);
    EXPECT_GE(dead.probes(), 2);
}

namespace {

// Every field of the rows, one text a row.
QStringList described(const QVector<ReceivedFileRow>& rows)
{
    QStringList texts;
    for (const ReceivedFileRow& r : rows)
        texts.append(QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                         .arg(r.name, QString::fromLatin1(r.nameBytes.toHex()), r.date, r.attributes)
                         .arg(r.utf8)
                         .arg(r.folder)
                         .arg(r.iconByName));
    return texts;
}

} // namespace

// Rows made from the names, their cells filled from the entries, are the rows of the entries, whatever the
// order the entries come in; two readings that disagree are told apart.
TEST_F(ReceivedFileList, RowsOfTheNamesFilledFromTheEntriesAreTheRowsOfTheEntries)
{
    const auto names = ChildFolders::StartReadingNames(drop).wait();
    ASSERT_TRUE(names.has_value());
    const auto read = FolderProbe::ReadFolder(drop);
    ASSERT_TRUE(read.has_value());
    const QStringList expected = described(ReceivedFileRows(*read));
    ASSERT_EQ(expected.size(), 26);

    QVector<FolderProbe::FolderEntry> reversed(read->rbegin(), read->rend());
    for (const QVector<FolderProbe::FolderEntry>& entries : {*read, reversed}) {
        auto rows = ReceivedFileRowsOfNames(*names);
        ASSERT_TRUE(rows.has_value());
        const auto positions = MatchEntries(*names, entries);
        ASSERT_TRUE(positions.has_value());
        for (ReceivedFileRow& row : *rows)
            FillReceivedFileCells(row, entries[(*positions)[row.source]]);
        EXPECT_EQ(described(*rows), expected);
    }

    using FolderProbe::EntryType;
    const auto find = [&](QVector<FolderProbe::FolderEntry>& entries, const QByteArray& name) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const auto& e) { return e.nameBytes == name; });
    };
    const struct {
        const char* what;
        std::function<void(QVector<FolderProbe::FolderEntry>&)> change;
    } disagreeing[] = {
        {"an entry more",
         [](auto& entries) {
             entries.append(entries.front());
             entries.back().nameBytes = "new";
         }},
        {"an entry fewer", [](auto& entries) { entries.removeLast(); }},
        {"another name", [&](auto& entries) { find(entries, "b.txt")->nameBytes = "c.txt"; }},
        {"another type", [&](auto& entries) { find(entries, "Zeta")->ownType = EntryType::File; }},
        {"gone before its look", [&](auto& entries) { find(entries, "A.txt")->ownType = EntryType::None; }},
    };
    for (const auto& d : disagreeing) {
        SCOPED_TRACE(d.what);
        for (QVector<FolderProbe::FolderEntry> entries : {*read, reversed}) {
            d.change(entries);
            EXPECT_FALSE(MatchEntries(*names, entries).has_value());
        }
    }

    // A name that comes without its type gives no rows.
    QVector<ChildFolders::FolderName> untyped = *names;
    untyped[untyped.size() / 2].type = EntryType::None;
    EXPECT_FALSE(ReceivedFileRowsOfNames(untyped).has_value());
}

// The folder changing while it is read: the list is what the look at the entries found, with the icons and
// keys a listing of that folder gives.
TEST_F(ReceivedFileList, AFolderThatChangesWhileItIsReadListsWhatTheEntriesShow)
{
    frmPackFileView* w = openWindow();
    ASSERT_NE(w, nullptr);
    const QString renamed = drop + QStringLiteral("b.txt");
    looked.clear();
    {
        // Before the entries are looked at, and after the names are read unless the machine is very slow.
        const ScopedHook change{FolderProbe::SetProbeHook, [renamed](const QString&) {
                                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                    QFile::rename(renamed, renamed.chopped(5) + QStringLiteral("c.doc"));
                                    QDir().mkpath(renamed.chopped(5) + QStringLiteral("newfolder"));
                                }};
        RefreshReceivedFiles();
    }
    const auto entries = FolderProbe::ReadFolder(drop);
    ASSERT_TRUE(entries.has_value());
    QStringList expected;
    for (const ReceivedFileRow& r : ReceivedFileRows(*entries))
        expected.append(r.name + u'|' + r.date + u'|' + r.attributes);
    QStringList shown;
    for (int i = 0; i < w->LstView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = w->LstView->topLevelItem(i);
        shown.append(row->text(0) + u'|' + row->text(1) + u'|' + row->text(2));
    }
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(shown.contains(QStringLiteral("c.doc|01/03/05 07:08:09|")));
    EXPECT_TRUE(shown.contains(QStringLiteral("newfolder||")));
    EXPECT_EQ(w->LstView->currentItem(), w->LstView->topLevelItem(0));
    const QStringList keys = [&] {
        QStringList k;
        for (int i = 0; i < w->LstView->topLevelItemCount(); ++i)
            k.append(w->LstView->topLevelItem(i)->data(0, frmPackFileView::IconKeyRole).toString());
        return k;
    }();
    const QStringList firstLooks = looked;
    const QStringList cached = [&] {
        QStringList k;
        for (int i = 0; i < w->ImgListDummy->count(); ++i)
            k.append(w->ImgListDummy->keyAt(i));
        return k;
    }();

    // A listing of the folder as it is now gives the same keys, looks and icon caches.
    looked.clear();
    RefreshReceivedFiles();
    for (int i = 0; i < w->LstView->topLevelItemCount(); ++i)
        EXPECT_EQ(w->LstView->topLevelItem(i)->data(0, frmPackFileView::IconKeyRole).toString(), keys[i]);
    EXPECT_EQ(looked, firstLooks);
    QStringList again;
    for (int i = 0; i < w->ImgListDummy->count(); ++i)
        again.append(w->ImgListDummy->keyAt(i));
    EXPECT_EQ(again, cached);
}

// An entry that is gone between the listing and its look keeps its name and nothing else; a link's own
// time and no letter of its mode.
TEST(ReceivedFileRowsText, AnEntryGoneMeanwhileAndALink)
{
    FolderProbe::FolderEntry gone;
    gone.nameBytes = "gone.txt";
    FolderProbe::FolderEntry link;
    link.nameBytes = ".link";
    link.ownType = FolderProbe::EntryType::Link;
    link.ownModifiedMs = QDateTime(QDate(2001, 3, 5), QTime(7, 8, 9)).toMSecsSinceEpoch();
    link.mode = 0444; // of its target
    const QVector<ReceivedFileRow> rows = ReceivedFileRows({gone, link});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, ".link");
    EXPECT_EQ(rows[0].date, "01/03/05 07:08:09");
    EXPECT_EQ(rows[0].attributes, "H");
    EXPECT_TRUE(rows[0].iconByName);
    EXPECT_EQ(rows[1].name, "gone.txt");
    EXPECT_EQ(rows[1].date, "");
    EXPECT_EQ(rows[1].attributes, "");
    EXPECT_FALSE(rows[1].folder);
}
