#pragma once
// A report list (QTreeView) that lays its rows out at most once per frame of its screen. The view lays
// out all its rows again after rows come or go, as soon as events run; a list that gains a row between
// every two yields (a fill, a flood of new stations) would do that each time. Here a layout that comes
// less than a frame after the last one waits for the frame's end; whatever needs the rows laid out before
// then (painting, finding a row on screen) lays them out itself, so nothing is shown or found otherwise.
#include <QElapsedTimer>
#include <QTreeView>

namespace TalveskB {

class ListView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

    void doItemsLayout() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    bool delayedLayoutNow() const;

    QElapsedTimer m_laidOut;
    int m_timerId = 0; // the timer whose event the view handles now
};

} // namespace TalveskB
