#include "messaging/UserDirectory.h"
#include "UserEntryFixture.h"
#include "core/ImageList.h"
#include "core/TalveskB.h"
#include "messaging/Messenger.h"
#include "platform/Twips.h"
#include "platform/Yield.h"
#include "support/ScopedHook.h"
#include "support/UserListView.h"
#include "support/UserRowText.h"

#include <QHeaderView>
#include <QPixmap>
#include <QTreeView>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace TalveskB;

namespace {

// Two separately made icons have different cache keys, while copies of one icon share theirs.
// iconIs relies on this to recognise the picture.
QIcon solidIcon(Qt::GlobalColor color)
{
    QPixmap p(16, 16);
    p.fill(color);
    return QIcon(p);
}

// A window with a messenger whose rows the list "LstView" shows, with the images "ImgList".
struct TestWindow {
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    QTreeView* list = new QTreeView(form.get());
    ImageList* images = new ImageList(QStringLiteral("ImgList"), form.get());
    Messenger* messenger = new Messenger(form.get());

    TestWindow()
    {
        list->setObjectName(QStringLiteral("LstView"));
        UserListModel::Attach(list, &messenger->Users());
        images->add(QStringLiteral("User"), solidIcon(Qt::green));
        images->add(QStringLiteral("NoUser"), solidIcon(Qt::gray));
    }
    int rows() const { return list->model()->rowCount(); }
    ShownUserRow row(int n) const { return {list, n - 1}; } // rows count from 1
    QStringList texts(int n) const
    {
        QStringList t;
        for (int c = 0; c <= LstCol::Last; ++c)
            t << row(n)->text(c);
        return t;
    }
    bool iconIs(int n, const QString& key) const
    {
        return row(n).iconKey() == key &&
               row(n)->icon(LstCol::ComputerName).cacheKey() == images->icon(key).cacheKey();
    }
};

class UserDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override { UserEntries[0] = entry("Mypc", "me", "192.168.10.2", "1002", "/srv/drop/"); }
    // Entries 1..n from the given list, then the list filled from them.
    void fillWith(TestWindow& w, const QVector<UserEntry>& users)
    {
        UserEntries.resize(1);
        UserEntries += users;
        FillUserList(w.messenger);
    }
};

TEST_F(UserDirectoryTest, ColumnsHaveTheirHeadersAndInitialWidths)
{
    TestWindow w;
    FillUserList(w.messenger); // entry 0 alone: no rows
    EXPECT_EQ(w.rows(), 0);
    const QStringList headers{QStringLiteral("ｺﾝﾋﾞﾟｭｰﾀ名"),     QStringLiteral("ﾕｰｻﾞ名"),
                              QStringLiteral("IPｱﾄﾞﾚｽ"),        QStringLiteral("ﾛｰｶﾙﾎﾟｰﾄ"),
                              QStringLiteral("添付ﾌｧｲﾙ送信先"), QStringLiteral("No")};
    ASSERT_EQ(w.list->model()->columnCount(), 6);
    const int twips[] = {1440, 1440, 1000, 500, 1440};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(w.list->model()->headerData(c, Qt::Horizontal).toString(), headers[c]) << c;
        if (c < 5) {
            EXPECT_EQ(w.list->columnWidth(c), Twips::toPixelsX(twips[c])) << c;
        }
    }
    EXPECT_EQ(w.list->columnWidth(LstCol::No), 0) << "the No column stays hidden until the columns are sized";
    EXPECT_FALSE(w.list->rootIsDecorated());
}

TEST_F(UserDirectoryTest, FillShowsEntriesOneToNInOrderUntickedAndAbsent)
{
    TestWindow w;
    fillWith(w, {entry("Pc01", "taro", "192.168.10.1", "1001", "//PC01/drop/"),
                 entry("Pc02", "jiro", "", "1000", ""), entry("Pc03", "saburo", "10.0.0.3", "1003", "")});
    // What a previous fill's rows carried (ticks, presence) does not survive a new fill.
    w.row(1)->setCheckState(0, Qt::Checked);
    UpdateUser(w.messenger, "Pc02", "", true);
    ASSERT_TRUE(w.iconIs(2, "User"));

    YieldCounter yields;
    FillUserList(w.messenger);
    EXPECT_EQ(yields.count, 3 + 6) << "one yield per row, one per sized column";
    ASSERT_EQ(w.rows(), 3);
    EXPECT_EQ(w.texts(1), (QStringList{"Pc01", "taro", "192.168.10.1", "1001", "//PC01/drop/", "1"}));
    EXPECT_EQ(w.texts(2), (QStringList{"Pc02", "jiro", "", "1000", "", "2"}));
    EXPECT_EQ(w.texts(3), (QStringList{"Pc03", "saburo", "10.0.0.3", "1003", "", "3"}));
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(w.iconIs(r, "NoUser")) << r;
        EXPECT_EQ(w.row(r)->checkState(0), Qt::Unchecked) << r;
        EXPECT_TRUE(w.row(r)->index(0).flags() & Qt::ItemIsUserCheckable) << r;
    }
    EXPECT_GT(w.list->columnWidth(LstCol::No), 0) << "sizing to contents shows the No column";
}

TEST_F(UserDirectoryTest, UpdateListedStation)
{
    struct Case {
        const char* what;
        QString name, info;
        bool present;
        QString source;
        QStringList row; // user, address, port, folder
        const char* icon;
    };
    // Row 2 starts as user "taro", 192.168.10.6, port 2000 (so that a recomputed port shows) and the
    // folder //PC06/old/.
    const QStringList unchanged{"taro", "192.168.10.6", "2000", "//PC06/old/"};
    const Case cases[] = {
        {"other case and blanks, empty information: icon only", "  pc06 ", "", true, "", unchanged, "User"},
        {"absent", "PC06", "", false, "", unchanged, "NoUser"},
        {"three fields, new address",
         "PC06",
         "192.168.10.7#hanako#\\\\PC07\\drop\\",
         true,
         "",
         {"hanako", "192.168.10.7", "1007", "\\\\PC07\\drop\\"},
         "User"},
        {"two fields keep the folder",
         "PC06",
         "192.168.10.7#hanako",
         true,
         "",
         {"hanako", "192.168.10.7", "1007", "//PC06/old/"},
         "User"},
        {"same address keeps the port",
         "PC06",
         "192.168.10.6#hanako#",
         true,
         "",
         {"hanako", "192.168.10.6", "2000", "//PC06/old/"},
         "User"},
        {"address alone",
         "PC06",
         "192.168.10.9",
         true,
         "",
         {"taro", "192.168.10.9", "1009", "//PC06/old/"},
         "User"},
        {"blank parts change nothing", "PC06", "   #  #  ", true, "", unchanged, "User"},
        {"parts keep their blanks, further # stay in the folder",
         "PC06",
         "192.168.10.7 # hana #//PC07/a#b/",
         true,
         "",
         {" hana ", "192.168.10.7 ", "1007", "//PC07/a#b/"},
         "User"},
        {"a four-digit last part keeps the old port",
         "PC06",
         "192.168.10.1234",
         true,
         "",
         {"taro", "192.168.10.1234", "2000", "//PC06/old/"},
         "User"},
        {"claimed address is the source address",
         "PC06",
         "192.168.10.7#hanako#//PC07/d/",
         true,
         "192.168.10.7",
         {"hanako", "192.168.10.7", "1007", "//PC07/d/"},
         "User"},
        {"a folder of this host from the network is left out",
         "PC06",
         "192.168.10.7#hanako#/home/taro/",
         true,
         "192.168.10.7",
         {"hanako", "192.168.10.7", "1007", "//PC06/old/"},
         "User"},
        {"a network folder from the network without the blanks around it",
         "PC06",
         "192.168.10.7#hanako# //PC07/d/ ",
         true,
         "192.168.10.7",
         {"hanako", "192.168.10.7", "1007", "//PC07/d/"},
         "User"},
        {"a trusted caller's folder is taken as it is",
         "PC06",
         "192.168.10.7#hanako#/home/taro/",
         true,
         "",
         {"hanako", "192.168.10.7", "1007", "/home/taro/"},
         "User"},
        {"forged notice from another source only marks present", "PC06", "192.168.10.66#mallory#//EVIL/x/",
         true, "192.168.10.99", unchanged, "User"},
        {"notice claiming no address from a source only marks present", "PC06", "#mallory#//EVIL/x/", true,
         "192.168.10.6", unchanged, "User"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow w;
        fillWith(w, {entry("Pc05", "a", "192.168.10.5", "1005", ""),
                     entry("PC06", "taro", "192.168.10.6", "2000", "//PC06/old/")});
        w.row(2)->setCheckState(0, Qt::Checked);
        UpdateUser(w.messenger, c.name, c.info, c.present, c.source);
        ASSERT_EQ(w.rows(), 2) << "a listed station gets no new row";
        EXPECT_EQ(w.texts(2), (QStringList{"PC06"} + c.row + QStringList{"2"}));
        EXPECT_EQ(entryTexts(2), (QStringList{"PC06"} + c.row)) << "the entry follows its row";
        EXPECT_TRUE(w.iconIs(2, c.icon));
        EXPECT_EQ(w.row(2)->checkState(0), Qt::Checked) << "an update keeps the tick";
        EXPECT_EQ(w.texts(1), (QStringList{"Pc05", "a", "192.168.10.5", "1005", "", "1"}));
        EXPECT_TRUE(w.iconIs(1, "NoUser"));
        EXPECT_EQ(UserEntries.size(), 3);
    }
}

TEST_F(UserDirectoryTest, UpdateReachesEntryByNoNotByPosition)
{
    TestWindow w;
    fillWith(w, {entry("Pc01", "a", "", "1000", ""), entry("Pc02", "b", "", "1000", ""),
                 entry("Pc03", "c", "", "1000", "")});
    // A row whose position differs from its entry number, and one whose number names no entry.
    SetUserRowText(w.messenger->Users(), 0, LstCol::No, "3");
    SetUserRowText(w.messenger->Users(), 2, LstCol::No, "1");
    SetUserRowText(w.messenger->Users(), 1, LstCol::No, "9");
    UpdateUser(w.messenger, "pc01", "10.0.0.1#x", true);
    EXPECT_EQ(entryTexts(3), (QStringList{"Pc03", "x", "10.0.0.1", "1001", ""}));
    EXPECT_EQ(entryTexts(1), (QStringList{"Pc01", "a", "", "1000", ""}));
    UpdateUser(w.messenger, "pc02", "10.0.0.2#y", true);
    EXPECT_EQ(w.texts(2), (QStringList{"Pc02", "y", "10.0.0.2", "1002", "", "9"}));
    EXPECT_EQ(UserEntries.size(), 4) << "a row without an entry is updated on screen only";
}

TEST_F(UserDirectoryTest, RowsDifferingInCaseAreAllUpdated)
{
    TestWindow w;
    fillWith(w, {entry("taro-pc", "a", "10.0.0.1", "1001", ""), entry("Other", "o", "", "1000", ""),
                 entry(" TARO-PC ", "b", "10.0.0.1", "1001", "")});
    UpdateUser(w.messenger, "Taro-Pc", "10.0.0.8#taro", true);
    for (int r : {1, 3}) {
        EXPECT_EQ(w.row(r)->text(LstCol::UserName), "taro") << r;
        EXPECT_EQ(w.row(r)->text(LstCol::LocalPort), "1008") << r;
        EXPECT_TRUE(w.iconIs(r, "User")) << r;
        EXPECT_EQ(UserEntries[r].IPAddress, "10.0.0.8") << r;
    }
    EXPECT_TRUE(w.iconIs(2, "NoUser"));
    EXPECT_EQ(w.rows(), 3);
}

// Only blanks at the ends and the case of A to Z are ignored. Tabs, inner blanks and full-width
// letters count as differences, so names that merely look alike remain separate stations.
TEST_F(UserDirectoryTest, NameMatchIsTrimmedAndAsciiCaseBlind)
{
    EXPECT_TRUE(ComputerNameMatches(" pc-05  ", "PC-05"));
    EXPECT_FALSE(ComputerNameMatches("\tPC05", "PC05")) << "only blanks are trimmed";
    EXPECT_FALSE(ComputerNameMatches(QStringLiteral("ｐｃ"), QStringLiteral("ＰＣ")))
        << "only ASCII letters fold";
    EXPECT_FALSE(ComputerNameMatches("PC 05", "PC05"));
}

TEST_F(UserDirectoryTest, UnlistedStationGetsNewRowAndEntry)
{
    struct Case {
        const char* what;
        int listed;   // entries 1..listed have rows
        int entries;  // upper bound of the entries
        int renumber; // when not 0: the last row's No is set to this
        QString info, source;
        bool present;
        QStringList row; // text, user, address, port, folder
        int no;
    };
    const Case cases[] = {
        {"start notice",
         3,
         3,
         0,
         "192.168.10.5#hanako# //PC05/drop/ ",
         "192.168.10.5",
         true,
         {"Pc-05", "hanako", "192.168.10.5", "1005", "//PC05/drop/"},
         4},
        {"stop notice: present icon, no address, port 1000",
         3,
         3,
         0,
         "",
         "",
         false,
         {"Pc-05", "Pc-05", "", "1000", ""},
         4},
        {"answer without folder",
         2,
         2,
         0,
         "10.1.2.3#hana",
         "10.1.2.3",
         true,
         {"Pc-05", "hana", "10.1.2.3", "1003", ""},
         3},
        {"entries beyond the listed rows are not overwritten",
         2,
         5,
         0,
         "",
         "",
         true,
         {"Pc-05", "Pc-05", "", "1000", ""},
         6},
        {"a No above the entries' bound", 2, 2, 7, "", "", true, {"Pc-05", "Pc-05", "", "1000", ""}, 8},
        {"empty list", 0, 0, 0, "", "", true, {"Pc-05", "Pc-05", "", "1000", ""}, 1},
        {"forged start notice only marks present",
         3,
         3,
         0,
         "192.168.10.66#mallory#//EVIL/x/",
         "192.168.10.99",
         true,
         {"Pc-05", "Pc-05", "", "1000", ""},
         4},
        {"four-digit last part gives an empty port",
         1,
         1,
         0,
         "10.0.0.1234",
         "",
         true,
         {"Pc-05", "Pc-05", "10.0.0.1234", "", ""},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow w;
        QVector<UserEntry> users;
        for (int i = 1; i <= c.listed; ++i)
            users << entry(QString("Pc%1").arg(i), "u", "", "1000", "");
        fillWith(w, users);
        for (int i = c.listed + 1; i <= c.entries; ++i)
            UserEntries << entry(QString("Hidden%1").arg(i), "h", "", "1000", "");
        if (c.renumber)
            SetUserRowText(w.messenger->Users(), c.listed - 1, LstCol::No, QString::number(c.renumber));
        const QVector<UserEntry> before = UserEntries;

        UpdateUser(w.messenger, "pc-05", c.info, c.present, c.source);

        ASSERT_EQ(w.rows(), c.listed + 1);
        const int last = w.rows();
        EXPECT_EQ(w.texts(last), c.row + QStringList{QString::number(c.no)});
        EXPECT_TRUE(w.iconIs(last, "User"));
        EXPECT_EQ(w.row(last)->checkState(0), Qt::Unchecked);
        ASSERT_EQ(UserEntries.size(), c.no + 1);
        EXPECT_EQ(entryTexts(c.no), c.row);
        for (int i = 0; i < before.size(); ++i)
            EXPECT_EQ(UserEntries[i], before[i]) << "entry " << i;
        for (int i = int(before.size()); i < c.no; ++i)
            EXPECT_EQ(UserEntries[i], UserEntry{}) << "gap entry " << i;
    }
}

TEST_F(UserDirectoryTest, MarkAllUsersAbsentChangesOnlyIcons)
{
    TestWindow w;
    fillWith(w, {entry("Pc01", "a", "10.0.0.1", "1001", ""), entry("Pc02", "b", "10.0.0.2", "1002", "")});
    UpdateUser(w.messenger, "Pc01", "", true);
    UpdateUser(w.messenger, "Pc02", "", true);
    w.row(2)->setCheckState(0, Qt::Checked);
    const QStringList row1 = w.texts(1), row2 = w.texts(2);
    MarkAllUsersAbsent(w.messenger);
    EXPECT_TRUE(w.iconIs(1, "NoUser"));
    EXPECT_TRUE(w.iconIs(2, "NoUser"));
    EXPECT_EQ(w.texts(1), row1);
    EXPECT_EQ(w.texts(2), row2);
    EXPECT_EQ(w.row(2)->checkState(0), Qt::Checked);
}

TEST_F(UserDirectoryTest, EveryUpdateYieldsAfterItsChanges)
{
    TestWindow w;
    fillWith(w, {entry("Pc01", "a", "10.0.0.1", "1001", "")});
    for (const QString name : {"Pc01", "NewPc"}) {
        YieldCounter yields;
        QString seenAtFirstYield;
        yields.actAt = 1;
        yields.action = [&] { seenAtFirstYield = w.row(w.rows())->text(LstCol::UserName); };
        UpdateUser(w.messenger, name, "10.0.0.9#z", true);
        EXPECT_EQ(yields.count, 6) << name.toStdString();
        EXPECT_EQ(seenAtFirstYield, "z") << "the changes are made before the first yield";
    }
}

// A datagram handled in one of the fill's yields sees a list that holds only part of the entries.
TEST_F(UserDirectoryTest, UpdateDuringFillLosesNoEntry)
{
    TestWindow w;
    UserEntries << entry("Pc01", "a", "10.0.0.1", "1001", "") << entry("Pc02", "b", "10.0.0.2", "1002", "")
                << entry("Pc03", "c", "10.0.0.3", "1003", "");
    YieldCounter yields;
    yields.actAt = 1; // after the row of entry 1
    yields.action = [&] {
        UpdateUser(w.messenger, "NEWPC", "10.0.0.50#nina#", true, "10.0.0.50");
        UpdateUser(w.messenger, "PC01", "10.0.0.11#anna", true, "10.0.0.11");
    };
    FillUserList(w.messenger);

    ASSERT_EQ(UserEntries.size(), 5);
    EXPECT_EQ(entryTexts(4), (QStringList{"Newpc", "nina", "10.0.0.50", "1050", ""}))
        << "the new station is numbered after the entries' upper bound, not after the rows shown";
    EXPECT_EQ(entryTexts(1), (QStringList{"Pc01", "anna", "10.0.0.11", "1011", ""}));
    EXPECT_EQ(entryTexts(3), (QStringList{"Pc03", "c", "10.0.0.3", "1003", ""}));
    ASSERT_EQ(w.rows(), 4);
    QList<int> seen;
    for (int r = 1; r <= w.rows(); ++r) {
        const int no = w.row(r)->text(LstCol::No).toInt();
        seen << no;
        EXPECT_EQ(w.row(r)->text(LstCol::ComputerName), UserEntries[no].ComputerName) << r;
        EXPECT_EQ(w.row(r)->text(LstCol::IPAddress), UserEntries[no].IPAddress) << r;
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4})) << "one row per entry";
    EXPECT_TRUE(w.iconIs(1, "User"));
}

// A station the fill has not reached yet announces itself in one of its yields: it is found among the
// entries, so it gets no second row or entry, and its row shows it present in entry order.
TEST_F(UserDirectoryTest, UpdateDuringFillFindsAStationNotFilledYet)
{
    TestWindow w;
    for (int i = 1; i <= 4; ++i)
        UserEntries << entry(QString("Pc0%1").arg(i), "u", QString("10.0.0.%1").arg(i),
                             "100" + QString::number(i), "");
    YieldCounter yields;
    yields.actAt = 1; // after the row of entry 1
    yields.action = [&] {
        UpdateUser(w.messenger, " pc03", "10.0.0.33#carl#//PC03/drop/", true, "10.0.0.33");
    };
    FillUserList(w.messenger);

    ASSERT_EQ(UserEntries.size(), 5) << "no second entry";
    EXPECT_EQ(entryTexts(3), (QStringList{"Pc03", "carl", "10.0.0.33", "1033", "//PC03/drop/"}));
    ASSERT_EQ(w.rows(), 4) << "no second row";
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(w.row(r)->text(LstCol::No), QString::number(r)) << "rows in entry order";
        EXPECT_TRUE(w.iconIs(r, r == 3 ? "User" : "NoUser")) << r;
    }
    EXPECT_EQ(w.texts(3), (QStringList{"Pc03", "carl", "10.0.0.33", "1033", "//PC03/drop/", "3"}));
}

// A user command run in one of the fill's yields changes the entries and fills the list again.
TEST_F(UserDirectoryTest, FillDuringFillLeavesOneRowPerEntry)
{
    for (const int entriesAfter : {2, 5}) {
        SCOPED_TRACE(entriesAfter);
        TestWindow w;
        ResetSharedState();
        for (int i = 1; i <= 4; ++i)
            UserEntries << entry(QString("Pc%1").arg(i), "u", "", "1000", "");
        YieldCounter yields;
        yields.actAt = 2;
        yields.action = [&] {
            UserEntries.resize(1);
            for (int i = 1; i <= entriesAfter; ++i)
                UserEntries << entry(QString("Pc%1").arg(i), "u", "", "1000", "");
            FillUserList(w.messenger);
        };
        FillUserList(w.messenger);
        ASSERT_EQ(w.rows(), entriesAfter);
        for (int r = 1; r <= entriesAfter; ++r) {
            EXPECT_EQ(w.texts(r)[LstCol::No], QString::number(r));
            EXPECT_EQ(w.texts(r)[LstCol::ComputerName], QString("Pc%1").arg(r));
        }
    }
}

// Entries reloaded with fewer elements in a yield, without a new fill: the fill reads no further.
TEST_F(UserDirectoryTest, FillStopsAtEntriesThatShrankMeanwhile)
{
    TestWindow w;
    for (int i = 1; i <= 4; ++i)
        UserEntries << entry(QString("Pc%1").arg(i), "u", "", "1000", "");
    YieldCounter yields;
    yields.actAt = 2;
    yields.action = [] { UserEntries.resize(3); };
    FillUserList(w.messenger);
    ASSERT_EQ(w.rows(), 2);
    EXPECT_EQ(w.texts(2)[LstCol::No], "2");
}

TEST_F(UserDirectoryTest, OverloadsWithoutAMessengerUseTheRegisteredOne)
{
    UserEntries << entry("Pc01", "a", "", "1000", "");
    ASSERT_EQ(TheMessenger(), nullptr);
    FillUserList(); // no messenger yet: nothing happens
    UpdateUser("Pc01", "", true);
    MarkAllUsersAbsent();
    EXPECT_EQ(UserEntries.size(), 2);

    TestWindow w;
    RegisterMessenger(w.messenger); // until the window goes
    EXPECT_EQ(TheMessenger(), w.messenger);
    FillUserList();
    ASSERT_EQ(w.rows(), 1);
    UpdateUser("pc01", "", true);
    EXPECT_TRUE(w.iconIs(1, "User"));
    MarkAllUsersAbsent();
    EXPECT_TRUE(w.iconIs(1, "NoUser"));
}

TEST_F(UserDirectoryTest, ListWithoutColumnsGetsThem)
{
    QWidget form;
    auto* list = new QTreeView(&form);
    list->setObjectName("LstView");
    auto* messenger = new Messenger(&form);
    UserListModel::Attach(list, &messenger->Users()); // the list shows the rows, as the window makes it
    UserEntries << entry("Pc01", "a", "10.0.0.1", "1001", "//PC01/d/");
    FillUserList(messenger); // no image list either: rows without pictures
    ASSERT_EQ(list->model()->columnCount(), 6);
    EXPECT_EQ(ShownUserRow(list, 0)->text(LstCol::No), "1");
    EXPECT_EQ(UserRowIconKey(ShownUserRow(list, 0)), "NoUser");
}

} // namespace

TEST_F(UserDirectoryTest, RowIndexAnswersAsAScanOfTheRowsThroughEveryChange)
{
    TestWindow w;
    UserRows& rows = w.messenger->Users();
    const QStringList names{"pc01", "PC02", " Pc03 ", "pc04", "Pc05", "Nobody"};
    // What a scan of the rows gives, beside what the index gives, for every name.
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        int highest = 0;
        for (int r = 0; r < rows.Count(); ++r)
            highest = std::max(highest, UserRowNumber(rows.At(r).No));
        EXPECT_EQ(rows.HighestNumber(), highest);
        for (const QString& name : names) {
            QList<UserRows::Row> scanned;
            for (int r = 0; r < rows.Count(); ++r)
                if (ComputerNameMatches(rows.At(r).ComputerName, name))
                    scanned << rows.RowAt(r);
            EXPECT_EQ(rows.RowsOf(name), scanned) << name.toStdString();
            const std::optional<UserRow> last = rows.LastOf(name);
            EXPECT_EQ(last.has_value(), !scanned.isEmpty()) << name.toStdString();
            if (last && !scanned.isEmpty()) {
                EXPECT_EQ(last->No, rows.Get(scanned.last()).No) << name.toStdString();
            }
        }
    };
    rows.Append({"Pc09", "", "", "", "", "9"});
    check("a row made directly");
    fillWith(w, {entry("Pc01", "taro", "192.168.10.1", "1001", ""), entry("pc02", "jiro", "", "1000", ""),
                 entry("PC02", "jiro2", "", "1000", "")});
    check("filled");
    UpdateUser(w.messenger, "pc03", "10.0.0.3#saburo#", true);
    UpdateUser(w.messenger, "Pc01", "10.0.0.1#taro#", false);
    check("updated and added");
    UserRow renamed = rows.At(0);
    renamed.ComputerName = QStringLiteral("Pc04");
    rows.Set(rows.RowAt(0), renamed);
    UserRow renumbered = rows.At(1);
    renumbered.No = QStringLiteral("12");
    rows.Set(rows.RowAt(1), renumbered);
    check("a name and a number changed");
    rows.Remove(rows.RowAt(1));
    rows.MoveToEnd(rows.RowAt(0));
    check("a row deleted and one moved");
    rows.Clear();
    check("cleared");
    fillWith(w, {entry("Pc05", "goro", "", "1000", "")});
    UpdateUser(w.messenger, "pc05", "", true);
    check("filled again");
    // The list shows the rows as they are, whatever happened to them.
    ASSERT_EQ(w.rows(), rows.Count());
    for (int r = 0; r < rows.Count(); ++r)
        EXPECT_EQ(w.texts(r + 1).join(u'|'),
                  QStringList({rows.At(r).ComputerName, rows.At(r).UserName, rows.At(r).IPAddress,
                               rows.At(r).LocalPort, rows.At(r).AddFolderName, rows.At(r).No})
                      .join(u'|'));
}
