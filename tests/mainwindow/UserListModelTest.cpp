/*
 * Tests the Qt item model that shows a UserRows store in a tree view. Changes are made on the
 * store and come out of the model as the matching Qt signals; in the other direction only the tick
 * of the first column is written back through setData. Attach ties list, store and model together,
 * after which the store also reaches the view for selection and column widths. The tests build
 * this set with Shown and compare what the model reports with what the store holds.
 */
#include "mainwindow/UserListModel.h"

#include "core/ImageList.h"
#include "messaging/UserDirectory.h"
#include "messaging/UserListColumns.h"
#include "messaging/UserRows.h"

#include <QPixmap>
#include <QSignalSpy>
#include <QTreeView>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace TalveskB;

namespace {

// Filling a pixmap gives a usable icon without reading a picture from disk.
QIcon solidIcon(Qt::GlobalColor color)
{
    QPixmap p(16, 16);
    p.fill(color);
    return QIcon(p);
}

// A window with the pictures, a list and the rows it shows.
struct Shown {
    // Owns the image list and the view, which are its children and held here as plain pointers.
    // Members go in reverse order, so rows is destroyed before this window and its view; the model
    // has to bear losing its store first.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ImageList* images = new ImageList(QStringLiteral("ImgList"), window.get());
    QTreeView* list = new QTreeView(window.get());
    UserRows rows;
    UserListModel* model = nullptr;

    Shown()
    {
        images->add(UserPresentKey, solidIcon(Qt::green));
        images->add(UserAbsentKey, solidIcon(Qt::gray));
        model = UserListModel::Attach(list, &rows);
    }
    QVariant at(int row, int column, int role) const { return model->index(row, column).data(role); }
};

// Rows differ only in name, number and presence, so a check can tell them apart by these alone.
// Both texts are read as Latin-1.
UserRow station(const char* name, const char* no, bool present)
{
    UserRow r{QLatin1String(name),    QStringLiteral("user"),       QStringLiteral("10.0.0.1"),
              QStringLiteral("1001"), QStringLiteral("//PC/drop/"), QLatin1String(no)};
    r.present = present;
    return r;
}

} // namespace

TEST(UserListModel, ShowsTheStoreAndWritesTheTickBack)
{
    Shown s;
    ASSERT_EQ(s.list->model(), s.model);
    EXPECT_EQ(UserListModel::Of(s.list), s.model);
    s.rows.Append(station("Pc01", "1", true));
    s.rows.Append(station("Pc02", "2", false));
    ASSERT_EQ(s.model->rowCount(), 2);
    ASSERT_EQ(s.model->columnCount(), LstCol::Last + 1);
    // A tree view asks rows for their children too; answering with the top-level count would let
    // every row unfold into the whole list again.
    EXPECT_EQ(s.model->rowCount(s.model->index(0, 0)), 0) << "rows have no children";

    const struct {
        int row, column, role;
        // An invalid QVariant here means that the cell must give no value for that role, such as a
        // check state outside the first column.
        QVariant expected;
    } cells[] = {
        {0, LstCol::ComputerName, Qt::DisplayRole, QStringLiteral("Pc01")},
        {0, LstCol::UserName, Qt::DisplayRole, QStringLiteral("user")},
        {0, LstCol::IPAddress, Qt::DisplayRole, QStringLiteral("10.0.0.1")},
        {0, LstCol::LocalPort, Qt::EditRole, QStringLiteral("1001")},
        {0, LstCol::AddFolderName, Qt::DisplayRole, QStringLiteral("//PC/drop/")},
        {1, LstCol::No, Qt::DisplayRole, QStringLiteral("2")},
        {0, LstCol::ComputerName, Qt::CheckStateRole, int(Qt::Unchecked)},
        {0, LstCol::UserName, Qt::CheckStateRole, QVariant()},
        {0, LstCol::ComputerName, UserListModel::IconKeyRole, UserPresentKey},
        {1, LstCol::ComputerName, UserListModel::IconKeyRole, UserAbsentKey},
        {1, LstCol::UserName, Qt::DecorationRole, QVariant()},
    };
    for (const auto& c : cells) {
        const QVariant got = s.at(c.row, c.column, c.role);
        // Validity is compared first, since an invalid QVariant turns into an empty string and
        // would pass for an empty cell. The values are then compared as text because the table
        // mixes strings and check state numbers.
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.row << "," << c.column << " role " << c.role;
        if (c.expected.isValid()) {
            EXPECT_EQ(got.toString(), c.expected.toString())
                << c.row << "," << c.column << " role " << c.role;
        }
    }
    // QIcon has no equality operator; equal cache keys show that the model hands out the very icon
    // held in the image list.
    EXPECT_EQ(qvariant_cast<QIcon>(s.at(0, 0, Qt::DecorationRole)).cacheKey(),
              s.images->icon(UserPresentKey).cacheKey());
    EXPECT_EQ(qvariant_cast<QIcon>(s.at(1, 0, Qt::DecorationRole)).cacheKey(),
              s.images->icon(UserAbsentKey).cacheKey());
    EXPECT_TRUE(s.model->flags(s.model->index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(s.model->headerData(LstCol::AddFolderName, Qt::Horizontal).toString(),
              QStringLiteral("添付ﾌｧｲﾙ送信先"));
    EXPECT_EQ(s.model->headerData(LstCol::No, Qt::Horizontal).toString(), QStringLiteral("No"));

    // The user's tick goes into the store; only the first column's check state is written.
    EXPECT_TRUE(s.model->setData(s.model->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(s.rows.At(1).ticked);
    EXPECT_EQ(s.at(1, 0, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Both refusals matter: column 1 has no tick, and the text of column 0 can be read with
    // EditRole but not written.
    EXPECT_FALSE(s.model->setData(s.model->index(1, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(s.model->setData(s.model->index(1, 0), QStringLiteral("x"), Qt::EditRole));
    EXPECT_EQ(s.rows.At(1).ComputerName, QStringLiteral("Pc02"));
    EXPECT_TRUE(s.model->setData(s.model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(s.rows.At(1).ticked);
}

TEST(UserListModel, SignalsWhatChangedInTheStore)
{
    Shown s;
    for (const char* name : {"Pc01", "Pc02", "Pc03"})
        s.rows.Append(station(name, "1", false));
    // The spies start after the three rows are in, so the later count of one insertion is that of
    // "Pc04" alone.
    QSignalSpy changed(s.model, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(s.model, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserted(s.model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(s.model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(s.model, &QAbstractItemModel::modelReset);

    struct Step {
        const char* what;
        std::function<void()> act;
        int row, firstColumn, lastColumn; // of the one dataChanged, row -1 for none
        QList<int> roles;
        int lastRow = -1; // the same as row unless given
    };
    // The steps run in this order and build on each other. "tick" leaves row 2 as the only ticked
    // one, so "every tick off" reports row 2 alone, and "every tick on" then spans rows 0 to 2.
    const Step steps[] = {
        {"presence",
         [&] { s.rows.SetPresent(s.rows.RowAt(1), true); },
         1,
         0,
         0,
         {Qt::DecorationRole, UserListModel::IconKeyRole}},
        {"the same presence again", [&] { s.rows.SetPresent(s.rows.RowAt(1), true); }, -1, 0, 0, {}},
        {"tick", [&] { s.rows.SetTicked(2, true); }, 2, 0, 0, {Qt::CheckStateRole}},
        {"details",
         [&] {
             // Works on a copy, so that SetDetails can still see a difference between the stored
             // row and the new one.
             UserRow r = s.rows.At(0);
             r.UserName = QStringLiteral("taro");
             s.rows.SetDetails(s.rows.RowAt(0), r);
         },
         0,
         0,
         LstCol::Last,
         {Qt::DisplayRole, Qt::EditRole}},
        {"the same details again", [&] { s.rows.SetDetails(s.rows.RowAt(0), s.rows.At(0)); }, -1, 0, 0, {}},
        // Ticks of every row, as one change from the first to the last row whose tick changed.
        {"every tick off", [&] { s.rows.SetAllTicked(false); }, 2, 0, 0, {Qt::CheckStateRole}},
        {"every tick on", [&] { s.rows.SetAllTicked(true); }, 0, 0, 0, {Qt::CheckStateRole}, 2},
        {"every tick on again", [&] { s.rows.SetAllTicked(true); }, -1, 0, 0, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Forgets the signals of the previous step, so the count below belongs to this step alone.
        changed.clear();
        step.act();
        // Setting a value that is already there must stay silent, or the view would repaint for
        // nothing.
        if (step.row < 0) {
            EXPECT_EQ(changed.size(), 0);
            continue;
        }
        ASSERT_EQ(changed.size(), 1);
        // The arguments of dataChanged are the top left index, the bottom right index and the
        // roles; the assertion above makes sure there is a signal to take them from.
        const auto from = changed[0][0].value<QModelIndex>(), to = changed[0][1].value<QModelIndex>();
        EXPECT_EQ(from.row(), step.row);
        EXPECT_EQ(to.row(), step.lastRow < 0 ? step.row : step.lastRow);
        EXPECT_EQ(from.column(), step.firstColumn);
        EXPECT_EQ(to.column(), step.lastColumn);
        EXPECT_EQ(changed[0][2].value<QList<int>>(), step.roles);
    }
    EXPECT_EQ(s.at(0, LstCol::UserName, Qt::DisplayRole).toString(), QStringLiteral("taro"));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(s.at(r, LstCol::ComputerName, Qt::CheckStateRole).toInt(), int(Qt::Checked)) << r;

    // A row moved to the end keeps what it shows; the view's rows follow.
    s.rows.MoveToEnd(s.rows.RowAt(0));
    ASSERT_EQ(moved.size(), 1);
    // In rowsMoved, arguments 1 and 2 are the first and last row moved and argument 4 is the
    // destination, counted before the move. Going to the end of three rows is therefore 3,
    // although the row lands at index 2.
    EXPECT_EQ(moved[0][1].toInt(), 0);
    EXPECT_EQ(moved[0][2].toInt(), 0);
    EXPECT_EQ(moved[0][4].toInt(), 3) << "moved before the end";
    EXPECT_EQ(s.at(2, LstCol::UserName, Qt::DisplayRole).toString(), QStringLiteral("taro"));
    EXPECT_EQ(s.at(0, LstCol::ComputerName, Qt::DisplayRole).toString(), QStringLiteral("Pc02"));

    s.rows.Append(station("Pc04", "4", false));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    s.rows.Remove(s.rows.RowAt(1));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(s.model->rowCount(), 3);
    // Emptying the store is announced as a single model reset.
    s.rows.Clear();
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(s.model->rowCount(), 0);
}

TEST(UserListModel, SelectionIsTheViewsAndTheStoreMayGoFirst)
{
    Shown s;
    s.rows.Append(station("Pc01", "1", false));
    s.rows.Append(station("Pc02", "2", false));
    // Selection is set through the store but kept by the view, so the store's answer and the
    // view's selection model must agree.
    s.rows.SetSelected(1, true);
    EXPECT_FALSE(s.rows.IsSelected(0));
    EXPECT_TRUE(s.rows.IsSelected(1));
    EXPECT_TRUE(s.list->selectionModel()->isRowSelected(1, QModelIndex()));
    s.rows.SetSelected(1, false);
    EXPECT_FALSE(s.rows.IsSelected(1));
    EXPECT_EQ(s.rows.Owner(), s.window.get());

    auto store = std::make_unique<UserRows>();
    store->Append(station("Pc09", "9", true));
    // Attaching a second store to the same list makes the view show that one.
    UserListModel* model = UserListModel::Attach(s.list, store.get());
    EXPECT_EQ(model->rowCount(), 1);
    // The store is destroyed while its model is still attached; the model must then count no rows
    // instead of reaching into freed memory.
    store.reset();
    EXPECT_EQ(model->rowCount(), 0) << "a store that went shows no rows";
}

TEST(UserListModel, KeptWidthsFollowMovedAndRemovedRows)
{
    Shown s;
    const char* names[] = {"a", "a much longer computer name", "bb", "ccc"};
    for (int i = 0; i < 4; ++i)
        s.rows.Append(station(names[i], QByteArray::number(i + 1).constData(), i % 2 == 0));
    s.window->show();
    const auto fitted = [&] {
        // Squeezing the columns to 5 pixels first makes sure that the widths read afterwards come
        // from this FitColumns call and not from an earlier fit.
        for (int c = 0; c <= LstCol::Last; ++c)
            s.list->setColumnWidth(c, 5);
        s.rows.FitColumns();
        QList<int> kept;
        for (int c = 0; c <= LstCol::Last; ++c)
            kept << s.list->columnWidth(c);
        return kept;
    };
    // Gives the reference: Qt measures the contents afresh for each column, so a stale width kept
    // by the store shows up as a difference.
    const auto byQt = [&] {
        QList<int> widths;
        for (int c = 0; c <= LstCol::Last; ++c) {
            s.list->resizeColumnToContents(c);
            widths << s.list->columnWidth(c);
        }
        return widths;
    };
    // C++ leaves the order of the two calls open. That does no harm here, as both lambdas set
    // every column width themselves before reading it.
    EXPECT_EQ(fitted(), byQt()) << "filled";
    // The rows are now "a", "bb", "ccc" and the long name, so the longest one sits at row 3.
    s.rows.MoveToEnd(s.rows.RowAt(1));
    s.rows.SetPresent(s.rows.RowAt(0), true);
    EXPECT_EQ(fitted(), byQt()) << "the longest moved to the end";
    // With the longest name gone the column has to shrink to the next longest; a kept maximum that
    // can only grow would fail here.
    s.rows.Remove(s.rows.RowAt(3));
    EXPECT_EQ(fitted(), byQt()) << "the longest removed";
    UserRow r = s.rows.At(0);
    r.UserName = QStringLiteral("a user with a longer name");
    s.rows.SetDetails(s.rows.RowAt(0), r);
    EXPECT_EQ(fitted(), byQt()) << "a detail grew";
}
