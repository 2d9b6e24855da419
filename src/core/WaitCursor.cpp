/*
 * Shows the wait cursor from construction to destruction, through BusyPointer for the program or
 * on one window's own cursor.
 */
#include "core/WaitCursor.h"

#include "platform/BusyPointer.h"

#include <QWidget>

namespace TalveskB {

WaitCursor::WaitCursor() : m_overApplication(true) { BusyPointer::Push(); }

WaitCursor::WaitCursor(QWidget* window) : m_window(window) { m_window->setCursor(Qt::WaitCursor); }

WaitCursor::~WaitCursor()
{
    if (m_overApplication)
        BusyPointer::Pop();
    else if (m_window)
        m_window->unsetCursor();
}

} // namespace TalveskB
