#include "core/ListView.h"

#include "platform/PaintPacing.h"

#include <QAbstractEventDispatcher>
#include <QTimerEvent>

#include <algorithm>

namespace TalveskB {

void ListView::timerEvent(QTimerEvent* event)
{
    const int outer = m_timerId;
    m_timerId = event->timerId();
    QTreeView::timerEvent(event);
    m_timerId = outer;
}

bool ListView::delayedLayoutNow() const
{
    // The view's delayed layout stops its timer right before it lays the rows out; a layout that other
    // code needs at once comes with no timer or with one still running.
    if (m_timerId == 0)
        return false;
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return false;
    const auto timers = dispatcher->registeredTimers(const_cast<ListView*>(this));
    return std::none_of(timers.begin(), timers.end(), [this](const QAbstractEventDispatcher::TimerInfo& t) {
        return t.timerId == m_timerId;
    });
}

void ListView::doItemsLayout()
{
    if (m_laidOut.isValid() && m_laidOut.elapsed() < FrameMs(this) && delayedLayoutNow()) {
        // Still due: the view asks again at every pass of the event loop until the frame is over.
        scheduleDelayedItemsLayout();
        return;
    }
    QTreeView::doItemsLayout();
    m_laidOut.start();
}

} // namespace TalveskB
