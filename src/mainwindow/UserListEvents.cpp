/*
 * Connects menu actions and user list input to the user commands. ConnectUserCommands ties each
 * action to a command without arguments, then installs one event filter on both the list and its
 * viewport, because keys arrive at the list and mouse events at the viewport. The filter queues
 * its commands on the window and lets the events pass. The window is also the context of the
 * connections, so they end with it.
 */
#include "mainwindow/UserListEvents.h"

#include "messaging/UserCommands.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeView>

namespace TalveskB {

namespace {

// The user list's mouse and key events. The command runs once the event has been handled by the list,
// so a right-button press has selected its row before the popup opens, and no modal loop runs inside the
// list's own event handling.
class UserListEvents : public QObject {
public:
    UserListEvents(QObject* window, QTreeView* list, QMenu* popup)
        : QObject(window), m_list(list), m_popup(popup)
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QTreeView* list = m_list;
        // The filter belongs to the window, so it can outlive the list or the popup; both are
        // therefore held by QPointer.
        if (!list || !m_popup)
            return false;
        QObject* window = parent();
        if (watched == list && event->type() == QEvent::KeyPress) {
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
                QMetaObject::invokeMethod(
                    window, [] { UserDelete(); }, Qt::QueuedConnection);
        } else if (watched == list->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                                   event->type() == QEvent::MouseButtonDblClick)) {
            const auto* me = static_cast<QMouseEvent*>(event);
            if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::RightButton) {
                // The position is taken now, since the pointer may have moved by the time the
                // queued call runs. The popup is captured as a QPointer because it may be gone by
                // then.
                const QPoint at = me->globalPosition().toPoint();
                QPointer<QMenu> popup = m_popup;
                QMetaObject::invokeMethod(
                    window,
                    [popup, at] {
                        if (popup)
                            popup->exec(at);
                    },
                    Qt::QueuedConnection);
            } else if (event->type() == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton) {
                QMetaObject::invokeMethod(
                    window, [] { UserUpdate(); }, Qt::QueuedConnection);
            }
        }
        // Returning false passes the event on to the list, which is what lets a right press select
        // its row first.
        return false;
    }

private:
    QPointer<QTreeView> m_list;
    QPointer<QMenu> m_popup;
};

} // namespace

void ConnectUserCommands(const UserCommandControls& c)
{
    const std::pair<QAction*, void (*)()> items[] = {
        {c.userAppend, &UserAppend},
        {c.userUpdate, &UserUpdate},
        {c.userDelete, &UserDelete},
        {c.userReflesh, &UserReflesh},
        {c.popupMyComputer, &RegisterOwnComputer},
        {c.popupAdd, &UserAppend},
        {c.popupUpdate, &UserUpdate},
        {c.popupDelete, &UserDelete},
    };
    // command is captured by value because items ends with this function. The lambda also drops
    // the checked argument of triggered.
    for (const auto& [action, command] : items)
        QObject::connect(action, &QAction::triggered, c.window, [command = command] { command(); });

    auto* events = new UserListEvents(c.window, c.list, c.listPopup);
    c.list->installEventFilter(events);
    c.list->viewport()->installEventFilter(events);
}

} // namespace TalveskB
