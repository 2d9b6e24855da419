#include "core/ListView.h"
#include "platform/PaintPacing.h"
#include "support/ScopedHook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

using namespace TalveskB;

namespace {

// Counts how often the view lays its rows out (every layout ends by updating the geometries).
class CountingList : public ListView {
public:
    int layouts = 0;

protected:
    void updateGeometries() override
    {
        ++layouts;
        ListView::updateGeometries();
    }
};

} // namespace

TEST(ListView, RowsAddedBetweenYieldsAreLaidOutOncePerFrameAndFoundAtOnce)
{
    // Painting lays the rows out as well; it is paced, as in the program.
    const ScopedHook paced(PacePainting, true);
    CountingList list;
    QStandardItemModel rows(0, 2);
    list.setModel(&rows);
    list.setUniformRowHeights(true);
    list.resize(300, 2000);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QTest::qWait(50);

    const int before = list.layouts;
    QElapsedTimer clock;
    clock.start();
    constexpr int Rows = 300;
    for (int r = 0; r < Rows; ++r) {
        rows.appendRow({new QStandardItem(QStringLiteral("row %1").arg(r)), new QStandardItem(QStringLiteral("x"))});
        QCoreApplication::processEvents();
    }
    const qint64 frames = clock.elapsed() / 16 + 1;
    EXPECT_LE(list.layouts - before, frames + 1) << "at most one layout per frame while rows came";

    // What needs the rows laid out gets them laid out: the last row is on screen where it belongs.
    const QModelIndex last = list.model()->index(Rows - 1, 0);
    const QRect place = list.visualRect(last);
    ASSERT_TRUE(place.isValid());
    EXPECT_EQ(list.indexAt(place.center()), last);
    EXPECT_EQ(place.top(), list.visualRect(list.model()->index(0, 0)).top() + (Rows - 1) * place.height());
}
