#include "core/ListHelpers.h"
#include "core/ColumnWidths.h"
#include "platform/Yield.h"
#include "support/ScopedHook.h"

#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QProxyStyle>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace TalveskB;

namespace {
// Counts yields for the lifetime of the object; an optional action runs on each.
class YieldCounter {
public:
    // The hook captures this, so the counter must stay at the address where it was built.
    explicit YieldCounter(std::function<void()> action = {})
        : m_hook(SetYieldHook, [this, action] {
              ++count;
              if (action)
                  action();
          })
    {}
    int count = 0;

private:
    // Declared after count, so it is set up later and torn down first; the hook then never writes
    // to a dead counter.
    ScopedHook m_hook;
};

// Narrower than the cell texts, so a column that was sized ends up wider and an untouched one
// still measures exactly 5.
constexpr int NarrowWidth = 5;

// A report list of six columns with wide contents and every column made narrow.
std::unique_ptr<QTreeWidget> sixColumnList(int rows)
{
    auto list = std::make_unique<QTreeWidget>();
    list->setColumnCount(6);
    list->setRootIsDecorated(false);
    // A larger minimum section size would widen the 5-pixel columns, and a stretched last section
    // would fill the spare width by itself; either would spoil the starting widths.
    list->header()->setMinimumSectionSize(1);
    list->header()->setStretchLastSection(false);
    for (int r = 0; r < rows; ++r) {
        auto* item = new QTreeWidgetItem(list.get());
        for (int c = 0; c < 6; ++c)
            item->setText(c, QStringLiteral("a rather long cell text %1").arg(c));
    }
    for (int c = 0; c < 6; ++c)
        list->setColumnWidth(c, NarrowWidth);
    return list;
}

QList<int> widths(const QTreeWidget& list)
{
    QList<int> result;
    for (int c = 0; c < list.columnCount(); ++c)
        result << list.columnWidth(c);
    return result;
}
} // namespace

// The second argument is an inclusive column index: 5 sizes columns 0 to 5 with six yields, 0
// sizes only the first with one yield.
TEST(AutoSizeColumns, SizesColumnsUpToTheLastIndexAndYieldsAfterEach)
{
    {
        auto list = sixColumnList(2);
        YieldCounter yields;
        AutoSizeColumns(list.get(), 5);
        EXPECT_EQ(yields.count, 6);
        for (int c = 0; c < 6; ++c)
            EXPECT_GT(list->columnWidth(c), NarrowWidth) << "column " << c;
    }
    {
        auto list = sixColumnList(2);
        YieldCounter yields;
        AutoSizeColumns(list.get(), 0);
        EXPECT_EQ(yields.count, 1);
        EXPECT_GT(list->columnWidth(0), NarrowWidth);
        for (int c = 1; c < 6; ++c)
            EXPECT_EQ(list->columnWidth(c), NarrowWidth) << "column " << c;
    }
}

TEST(AutoSizeColumns, EmptyOrIconListIsLeftAloneWithoutYielding)
{
    auto empty = sixColumnList(0);
    auto icons = sixColumnList(3);
    // This dynamic property is what marks the list as an icon view; the widget itself is still an
    // ordinary tree with rows and columns.
    icons->setProperty("view", "icon");
    const QList<int> before = widths(*icons);

    YieldCounter yields;
    AutoSizeColumns(empty.get(), 5);
    AutoSizeColumns(icons.get(), 5);
    AutoSizeColumns(nullptr, 5);
    EXPECT_EQ(yields.count, 0);
    EXPECT_EQ(widths(*empty), QList<int>(6, NarrowWidth));
    EXPECT_EQ(widths(*icons), before);
}

TEST(AutoSizeColumns, StopsWhenTheListGoesAwayDuringAYield)
{
    // The hook deletes the list, so the unique_ptr has to give it up; otherwise it would be
    // deleted twice.
    auto* list = sixColumnList(2).release();
    // The list disappears in the yield after column 0. Sizing must notice that before it touches
    // column 1, and a count of 1 instead of 6 shows that it stopped there.
    YieldCounter yields([&] {
        delete list;
        list = nullptr;
    });
    AutoSizeColumns(list, 5);
    EXPECT_EQ(yields.count, 1);
}

namespace {
// The widths that resizeColumnToContents gives the list now.
QList<int> widthsByQt(QTreeWidget& list)
{
    for (int c = 0; c < list.columnCount(); ++c)
        list.resizeColumnToContents(c);
    return widths(list);
}

QList<int> widthsByAutoSize(QTreeWidget& list)
{
    // The columns are narrowed first, so one that the helper skips cannot pass with the width left
    // by an earlier round. Both width functions set the widths afresh and return copies, so the
    // order in which EXPECT_EQ evaluates them does not matter.
    for (int c = 0; c < list.columnCount(); ++c)
        list.setColumnWidth(c, NarrowWidth);
    AutoSizeColumns(&list, list.columnCount() - 1);
    return widths(list);
}
} // namespace

namespace {
// Wider header margins than the usual style's, which widen the header's minimum section size.
class WideHeaderMargins : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int usual = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_HeaderMargin ? usual + 12 : usual;
    }
};
} // namespace

TEST(AutoSizeColumns, NarrowColumnsFollowTheHeadersOwnMinimumAsItsFontAndStyleChange)
{
    // Cells and header texts narrower than the header's minimum section size, which the header works out
    // from its font and style: each fit takes the minimum as it is now.
    QTreeWidget list;
    ColumnWidths::Attach(&list);
    list.setColumnCount(3);
    list.setHeaderLabels({QString(), QString(), QStringLiteral("x")});
    list.header()->setStretchLastSection(false);
    new QTreeWidgetItem(&list, QStringList{QStringLiteral("1"), QString(), QStringLiteral("2")});
    const QFont usual = list.header()->font();
    QFont large = usual;
    large.setPointSize(usual.pointSize() * 3);
    WideHeaderMargins wide;
    const struct {
        const char* what;
        QFont font;
        QStyle* style;
    } steps[] = {{"as made", usual, nullptr},
                 {"larger font", large, nullptr},
                 {"wider margins", large, &wide},
                 {"usual style again", large, nullptr},
                 {"usual font again", usual, nullptr}};
    int minimum = -1;
    for (const auto& step : steps) {
        list.header()->setFont(step.font);
        list.header()->setStyle(step.style);
        EXPECT_EQ(widthsByAutoSize(list), widthsByQt(list)) << step.what;
        EXPECT_EQ(list.columnWidth(1), list.header()->minimumSectionSize()) << step.what;
        EXPECT_NE(list.header()->minimumSectionSize(), minimum) << step.what << ": each step moves it";
        minimum = list.header()->minimumSectionSize();
    }
}

TEST(AutoSizeColumns, WidthsAreThoseOfResizeColumnToContentsThroughChangesOfTheRows)
{
    // Rows as the user list has them (check box and icon in the first column) with texts of every kind,
    // with and without the grid-line delegate and the top level's decoration.
    const QChar ideographicBlank(0x3000), nbsp(0xA0), hebrew(0x05D0), combining(0x0301);
    const QStringList texts = {QStringLiteral("Taro-pc"),
                               QStringLiteral("利用者0001"),
                               QStringLiteral("ﾕｰｻﾞ名ﾃﾞｰﾀ"),
                               QString(),
                               QStringLiteral(" lead"),
                               QStringLiteral("trail  "),
                               QStringLiteral("tab\there"),
                               QStringLiteral("two\nlines"),
                               QStringLiteral("ｶﾅ") + ideographicBlank,
                               QString(hebrew) + hebrew,
                               QStringLiteral("e") + combining + QStringLiteral("\u2026\u203B"),
                               QStringLiteral("a") + nbsp,
                               QStringLiteral("\\\\PC0001\\受信フォルダ名がとても長い場合"),
                               QStringLiteral("192.168.100.200")};
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    const QIcon icon(picture);
    for (const bool grid : {false, true}) {
        for (const bool decorated : {false, true}) {
            SCOPED_TRACE(testing::Message() << "grid " << grid << ", decorated " << decorated);
            QTreeWidget list;
            ColumnWidths::Attach(&list);
            list.setColumnCount(6);
            list.setHeaderLabels({"ｺﾝﾋﾟｭｰﾀ名", "ﾕｰｻﾞ名", "IPｱﾄﾞﾚｽ", "ﾛｰｶﾙﾎﾟｰﾄ", "添付ﾌｧｲﾙ送信先", "No"});
            list.setRootIsDecorated(decorated);
            list.setIconSize(QSize(16, 16));
            list.header()->setMinimumSectionSize(1);
            list.header()->setStretchLastSection(false);
            if (grid)
                ShowGridLines(&list);
            // With 14 texts and 14 rows, the shift by column puts every text once into each
            // column: row 13, column 5 shows texts[18 % 14], which is texts[4].
            for (qsizetype r = 0; r < texts.size(); ++r) {
                auto* item = new QTreeWidgetItem;
                for (int c = 0; c < 6; ++c)
                    item->setText(c, texts[(r + c) % texts.size()]);
                item->setCheckState(0, r % 2 ? Qt::Checked : Qt::Unchecked);
                if (r % 3)
                    item->setIcon(0, icon);
                list.addTopLevelItem(item);
            }
            QFont bold = list.font();
            bold.setBold(true);
            list.topLevelItem(2)->setFont(1, bold);
            EXPECT_EQ(widthsByAutoSize(list), widthsByQt(list)) << "filled";

            // The widest texts shrink, and then the rows that held them go; a row comes back.
            QTreeWidgetItem* widest = list.topLevelItem(12);
            for (int c = 0; c < 6; ++c)
                widest->setText(c, QStringLiteral("x"));
            EXPECT_EQ(widthsByAutoSize(list), widthsByQt(list)) << "shrunk";
            delete list.takeTopLevelItem(0);
            // Index 3 is the original row 4 by now, since the first row has gone. The taken item
            // belongs to the test until it is inserted again.
            QTreeWidgetItem* taken = list.takeTopLevelItem(3);
            EXPECT_EQ(widthsByAutoSize(list), widthsByQt(list)) << "removed";
            list.insertTopLevelItem(1, taken);
            list.topLevelItem(5)->setIcon(0, QIcon());
            // An invalid value removes the check box; Qt::Unchecked would keep an empty one, which
            // still takes up width.
            list.topLevelItem(6)->setData(0, Qt::CheckStateRole, QVariant());
            EXPECT_EQ(widthsByAutoSize(list), widthsByQt(list)) << "inserted, icon and check box gone";

            // Another font for the whole list, and a header wider than every cell.
            QFont larger = list.font();
            larger.setPointSize(larger.pointSize() + 3);
            list.setFont(larger);
            list.headerItem()->setText(3, QStringLiteral("ﾛｰｶﾙﾎﾟｰﾄ番号の見出しはとても長い"));
            EXPECT_EQ(widthsByAutoSize(list), widthsByQt(list)) << "font and header";

            list.clear();
            // The row fills only columns 0 and 1, so the other four must fall back to their
            // headers; a width remembered from the cleared rows would show here.
            new QTreeWidgetItem(&list, QStringList{"only", "row"});
            EXPECT_EQ(widthsByAutoSize(list), widthsByQt(list)) << "cleared and one row";
        }
    }
}

TEST(AutoSizeColumns, AsciiCellsAreAsWideAsResizeColumnToContentsMakesThemInEveryFont)
{
    // Names, addresses and ports, in fonts whose advances are added up and in fonts that are shaped.
    const QStringList texts = {"Taro-pc", "192.168.100.254", "2425", "AVATAR", "office", "WAVE.To", "x",
                               "\\\\PC0001\\share", "1,234", "Ta Yo"};
    const struct {
        const char* family;
        int pixels;
        bool bold;
    } fonts[] = {{"IPAPGothic", 13, false}, {"IPAGothic", 12, false}, {"IPAPMincho", 17, true},
                 {"Liberation Sans", 13, false}, {"Liberation Serif", 15, true}};
    for (const auto& f : fonts) {
        QFont font(f.family);
        font.setPixelSize(f.pixels);
        font.setBold(f.bold);
        SCOPED_TRACE(font.toString().toStdString());
        QTreeWidget list;
        ColumnWidths::Attach(&list);
        list.setFont(font);
        list.setColumnCount(4);
        list.setHeaderLabels({"a", "b", "c", "d"});
        list.header()->setMinimumSectionSize(1);
        list.header()->setStretchLastSection(false);
        for (qsizetype r = 0; r < texts.size(); ++r) {
            auto* item = new QTreeWidgetItem(&list);
            for (int c = 0; c < 4; ++c)
                item->setText(c, texts[(r * 3 + c) % texts.size()]);
        }
        EXPECT_EQ(widthsByAutoSize(list), widthsByQt(list)) << "filled";
        list.topLevelItem(4)->setText(2, QStringLiteral("ffi AV To a much longer text than the rest"));
        EXPECT_EQ(widthsByAutoSize(list), widthsByQt(list)) << "changed";
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        list.setFont(font);
        EXPECT_EQ(widthsByAutoSize(list), widthsByQt(list)) << "spaced";
    }
}

TEST(ToggleFlatToolbar, FlatensEveryButtonAndTwiceRestores)
{
    QToolBar bar;
    bar.addAction("Send")->setObjectName("Send");
    bar.addAction("Exit")->setObjectName("Exit");
    const auto buttons = bar.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    // The bar may also hold Qt's own extension button, so at least two are required rather than
    // exactly two.
    ASSERT_GE(buttons.size(), 2);
    // Give the buttons mixed settings so restoring cannot succeed by accident.
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setAutoRaise(i % 2 == 0);
    QList<bool> before;
    for (auto* b : buttons)
        before << b->autoRaise();

    ToggleFlatToolbar(&bar);
    EXPECT_TRUE(bar.property("flat").toBool());
    for (auto* b : buttons)
        EXPECT_TRUE(b->autoRaise());

    // The buttons began with auto-raise alternately on and off, so this passes only if each one's
    // own setting was remembered; giving them all the same value would fail.
    ToggleFlatToolbar(&bar);
    EXPECT_FALSE(bar.property("flat").toBool());
    for (int i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->autoRaise(), before[i]) << "button " << i;

    ToggleFlatToolbar(nullptr);
}

namespace {
// A window with a list of the given name and rows, and a text box that holds the focus at first.
struct ListWindow {
    QWidget window;
    QLineEdit* other = new QLineEdit(&window);
    QTreeWidget* list = new QTreeWidget(&window);

    ListWindow(const char* name, int rows)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(list);
        // The helpers find the list by this name, which is why a list called SomethingElse stays
        // untouched below.
        list->setObjectName(QLatin1String(name));
        list->setRootIsDecorated(false);
        for (int r = 1; r <= rows; ++r)
            new QTreeWidgetItem(list, QStringList{QStringLiteral("row %1").arg(r)});
        window.show();
        other->setFocus();
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (auto* item : list->selectedItems())
            rows << list->indexOfTopLevelItem(item) + 1;
        return rows;
    }
};

using SelectHelper = void (*)(QWidget*, int);
struct SelectCase {
    const char* listName;
    SelectHelper helper;
};
// Both helpers must obey the same rules, each for a list of its own name, so the selection tests
// run over this table.
const SelectCase selectCases[] = {{"LstView", SelectListItem}, {"lvwAddFile", SelectAddFileItem}};
} // namespace

TEST(SelectListItem, SelectsAndFocusesTheRowCountedFromOne)
{
    for (const auto& c : selectCases) {
        ListWindow w(c.listName, 3);
        c.helper(&w.window, 2);
        ASSERT_NE(w.list->currentItem(), nullptr) << c.listName;
        EXPECT_EQ(w.list->indexOfTopLevelItem(w.list->currentItem()), 1) << c.listName;
        EXPECT_EQ(w.selectedRows(), QList<int>{2}) << c.listName;
        EXPECT_EQ(w.window.focusWidget(), w.list) << c.listName;
    }
}

TEST(SelectListItem, RowBeyondTheListSelectsNothingButFocuses)
{
    for (const auto& c : selectCases) {
        // These are the nearest numbers outside rows 1 to 3. A fresh window each time puts the
        // focus back on the text box, so its move to the list is seen.
        for (int row : {0, 4}) {
            ListWindow w(c.listName, 3);
            c.helper(&w.window, row);
            EXPECT_TRUE(w.selectedRows().isEmpty()) << c.listName << " row " << row;
            EXPECT_EQ(w.window.focusWidget(), w.list) << c.listName << " row " << row;
        }
    }
}

TEST(SelectListItem, EmptyOrMissingListDoesNothing)
{
    for (const auto& c : selectCases) {
        ListWindow empty(c.listName, 0);
        c.helper(&empty.window, 1);
        EXPECT_EQ(empty.window.focusWidget(), empty.other) << c.listName << ": not even the focus moves";

        ListWindow otherName("SomethingElse", 3);
        c.helper(&otherName.window, 1);
        EXPECT_TRUE(otherName.selectedRows().isEmpty()) << c.listName;
        EXPECT_EQ(otherName.window.focusWidget(), otherName.other) << c.listName;

        c.helper(nullptr, 1);
    }
}

TEST(ShowGridLines, LinesAlongEachItemAndEverythingElseAsBefore)
{
    // The same list drawn without and with grid lines: only the right and bottom edge of each item may
    // differ, and they do, so texts, check boxes and icons are drawn as before.
    auto draw = [](bool grid, QList<QRect>* cells) {
        QTreeWidget list;
        list.setRootIsDecorated(false);
        list.setColumnCount(2);
        // A focus frame could add pixel differences that have nothing to do with the grid.
        list.setFocusPolicy(Qt::NoFocus);
        QPalette p = list.palette();
        // The lines are expected in the Midlight colour, and a striking green makes their pixels
        // easy to recognise.
        p.setColor(QPalette::Midlight, QColor(0, 200, 0));
        list.setPalette(p);
        QPixmap icon(16, 16);
        icon.fill(Qt::red);
        for (const char* name : {"Taro-pc", "Hanako"}) {
            auto* item =
                new QTreeWidgetItem(&list, QStringList{QLatin1String(name), QStringLiteral("192.168.10.5")});
            item->setIcon(0, QIcon(icon));
            item->setCheckState(0, name[0] == 'T' ? Qt::Checked : Qt::Unchecked);
        }
        // Columns are sized before the grid is switched on, so both renderings start from the same
        // column widths.
        list.resizeColumnToContents(0);
        list.resizeColumnToContents(1);
        if (grid)
            ShowGridLines(&list);
        list.resize(320, 120);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
        if (cells)
            for (int row = 0; row < list.topLevelItemCount(); ++row)
                for (int c = 0; c < 2; ++c)
                    *cells << list.visualRect(list.model()->index(row, c));
        return list.viewport()->grab().toImage();
    };
    QList<QRect> cells;
    const QImage plain = draw(false, nullptr);
    const QImage grid = draw(true, &cells);
    ASSERT_EQ(plain.size(), grid.size());
    ASSERT_EQ(cells.size(), 4);
    const QRgb line = qRgb(0, 200, 0);
    // QRect::right() and bottom() are the last pixels inside the rectangle: a cell starting at 0
    // with width 100 has its line at x = 99.
    auto onEdge = [&](int x, int y) {
        for (const QRect& r : cells)
            if (r.contains(x, y) && (x == r.right() || y == r.bottom()))
                return true;
        return false;
    };
    int differing = 0;
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x)
            if (grid.pixel(x, y) != plain.pixel(x, y)) {
                ++differing;
                EXPECT_TRUE(onEdge(x, y)) << "changed pixel off the grid at " << x << "," << y;
            }
    EXPECT_GT(differing, 0);
    for (const QRect& r : cells) {
        EXPECT_EQ(grid.pixel(r.right(), r.center().y()), line);
        EXPECT_EQ(grid.pixel(r.center().x(), r.bottom()), line);
    }
    // A full 16 by 16 icon has 256 red pixels; asking for more than 100 shows that it is still
    // drawn without depending on its exact size.
    int red = 0;
    for (int y = cells[0].top(); y <= cells[0].bottom(); ++y)
        for (int x = cells[0].left(); x <= cells[0].right(); ++x)
            red += grid.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(red, 100) << "the icon";
}
