#include "core/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace TalveskB {

WaitCursor::WaitCursor() : m_overApplication(true)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::WaitCursor(QWidget* window) : m_window(window) { m_window->setCursor(Qt::WaitCursor); }

WaitCursor::~WaitCursor()
{
    if (m_overApplication)
        QGuiApplication::restoreOverrideCursor();
    else if (m_window)
        m_window->unsetCursor();
}

} // namespace TalveskB
