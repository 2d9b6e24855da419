/*
 * Places a select button and a list for derived windows, which supply fitMinimumSize. Size and
 * window-state events both lead to Form_Resize, which does nothing until setPanes has given it a
 * button.
 */
#include "archive/TwoPaneWindow.h"

#include "platform/WindowPlacement.h"

#include <QEvent>

#include <algorithm>

void TwoPaneWindow::Form_Resize()
{
    if (m_inResize || !m_button || WindowPlacement::GetState(this) == WindowPlacement::State::Minimized)
        return;
    m_inResize = true;
    // This may resize the window and bring resizeEvent back here, where m_inResize stops it. The
    // inner size is read afterwards, so the panes fit the final size.
    fitMinimumSize();
    const QSize inner = centralWidget()->size();
    m_button->setGeometry(0, 0, m_button->width(), inner.height());
    m_list->setGeometry(m_button->width(), 0, std::max(0, inner.width() - m_button->width()), inner.height());
    m_inResize = false;
}

void TwoPaneWindow::setPanes(QWidget* button, QWidget* list)
{
    m_button = button;
    m_list = list;
}

bool TwoPaneWindow::firstClose(QString& left, QString& top, QString& width, QString& height)
{
    if (m_closed)
        return false;
    m_closed = true;
    WindowPlacement::StoreRectTwips(this, left, top, width, height);
    return true;
}

void TwoPaneWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void TwoPaneWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}
