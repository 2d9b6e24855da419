/*
 * Connects the user commands to the main window's menus and to the user list's mouse and keys.
 * Menu actions call their command directly, while one event filter watches the list and its
 * viewport, since key presses reach the list itself and mouse events its viewport. The filter
 * consumes nothing: it queues the command on the form and lets the list handle the event first.
 */
#include "mainwindow/UserListEvents.h"

#include "mainwindow/frmServer.h"
#include "messaging/UserCommands.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>

namespace TalveskB {

// The user list's mouse and key events. The command runs once the event has been handled by the list,
// so a right-button press has selected its row before the popup opens, and no modal loop runs inside the
// list's own event handling.
class UserListEvents : public QObject {
public:
    // The form is the parent, so the filter is deleted with it.
    explicit UserListEvents(frmServer* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        frmServer* form = m_form;
        if (!form)
            return false;
        if (watched == form->LstView && event->type() == QEvent::KeyPress) {
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
                QMetaObject::invokeMethod(
                    form, [] { UserDelete(); }, Qt::QueuedConnection);
        } else if (watched == form->LstView->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                                            event->type() == QEvent::MouseButtonDblClick)) {
            const auto* me = static_cast<QMouseEvent*>(event);
            if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::RightButton) {
                // The position is copied now because the event no longer exists when the queued
                // call runs.
                const QPoint at = me->globalPosition().toPoint();
                // With the form as context, Qt drops the queued call if the form is destroyed
                // first, so the captured pointer is valid whenever the popup opens.
                QMetaObject::invokeMethod(
                    form, [form, at] { form->mnuListPopUpMenu->exec(at); }, Qt::QueuedConnection);
            } else if (event->type() == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton) {
                QMetaObject::invokeMethod(
                    form, [] { UserUpdate(); }, Qt::QueuedConnection);
            }
        }
        // False passes the event on to the list, which still has to select the row the command
        // works on.
        return false;
    }

private:
    QPointer<frmServer> m_form;
};

void ConnectUserCommands(frmServer* form)
{
    const std::pair<QAction*, void (*)()> items[] = {
        {form->mnuUserAppend, &UserAppend},
        {form->mnuUserUpdate, &UserUpdate},
        {form->mnuUserDelete, &UserDelete},
        {form->mnuUserReflesh, &UserReflesh},
        {form->mnuListPopUpMyComputer, &RegisterOwnComputer},
        {form->mnuListPopUpAdd, &UserAppend},
        {form->mnuListPopUpUpdate, &UserUpdate},
        {form->mnuListPopUpDelete, &UserDelete},
    };
    for (const auto& [action, command] : items)
        QObject::connect(action, &QAction::triggered, form, [c = command] { c(); });

    // A second call for the same form would add another filter and another set of connections, and
    // one click would then run its command twice.
    auto* events = new UserListEvents(form);
    form->LstView->installEventFilter(events);
    form->LstView->viewport()->installEventFilter(events);
}

} // namespace TalveskB
