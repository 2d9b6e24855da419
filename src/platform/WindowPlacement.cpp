#include "platform/WindowPlacement.h"

#include "platform/Twips.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cmath>

namespace WindowPlacement {

namespace {

const char* const PendingOuterSize = "talveskPendingOuterSize";

// Watches a window whose frame was unknown when it was sized, and takes the frame off its size once the
// frame is known. Removes itself after that, or when the window is sized in any other way.
class FrameFixer : public QObject {
public:
    explicit FrameFixer(QWidget* window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            apply();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void apply()
    {
        QWidget* w = m_window;
        if (!w)
            return;
        const QVariant pending = w->property(PendingOuterSize);
        if (!pending.isValid()) {
            deleteLater();
            return;
        }
        // Hidden will do once the frame is known: a window started minimized into the tray is laid out
        // as it is restored, before it shows, and the layout must find the placed size.
        if (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
            return;
        const QMargins m = FrameMargins(w);
        if (m.isNull())
            return;
        w->setProperty(PendingOuterSize, QVariant());
        const QSize outer = pending.toSize();
        w->removeEventFilter(this);
        w->resize(outer.width() - m.left() - m.right(), outer.height() - m.top() - m.bottom());
        deleteLater();
    }

    QPointer<QWidget> m_window;
};

// Keeps a window's state in the program's hands while the window is hidden:
// - a window that has no native window yet takes its state on the widget only (see SetState); the
//   native window that the first show creates gets it before the window system maps it;
// - a hidden window keeps the state the program gave it. Under X11 the window manager's properties of a
//   window that was just withdrawn can still arrive and read as "normal", and the tray would then find
//   no minimized window to bring back; a platform may also report an earlier state late.
class StateKeeper : public QObject {
public:
    explicit StateKeeper(QWidget* window) : QObject(window)
    {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
    }

    static StateKeeper* of(QWidget* window)
    {
        auto* keeper = dynamic_cast<StateKeeper*>(
            window->findChild<QObject*>(QLatin1String(Name), Qt::FindDirectChildrenOnly));
        return keeper ? keeper : new StateKeeper(window);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && !event->spontaneous() && m_stateOnShow) {
            m_stateOnShow = false;
            if (QWindow* native = w->windowHandle())
                native->setWindowStates(w->windowState() & ~Qt::WindowActive);
        } else if (event->type() == QEvent::WindowStateChange && event->spontaneous() && !w->isVisible() &&
                   (w->windowState() & ~Qt::WindowActive) != m_requested) {
            w->overrideWindowState(m_requested);
            return true;
        }
        return false;
    }

    bool m_stateOnShow = false;
    Qt::WindowStates m_requested; // the state the program gave the window last

private:
    static constexpr const char* Name = "talveskStateKeeper";
};

void setOuterSize(QWidget* window, QSize outer)
{
    const QMargins m = FrameMargins(window);
    window->resize(std::max(0, outer.width() - m.left() - m.right()),
                   std::max(0, outer.height() - m.top() - m.bottom()));
    if (m.isNull() && !window->isVisible()) {
        if (!window->property(PendingOuterSize).isValid())
            new FrameFixer(window);
        window->setProperty(PendingOuterSize, outer);
    } else {
        window->setProperty(PendingOuterSize, QVariant());
    }
}

} // namespace

State GetState(const QWidget* window)
{
    const Qt::WindowStates s = window->windowState();
    if (s & Qt::WindowMinimized)
        return State::Minimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return State::Maximized;
    return State::Normal;
}

void SetState(QWidget* window, State state)
{
    Qt::WindowStates s = window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == State::Minimized)
        s |= Qt::WindowMinimized | (window->windowState() & Qt::WindowMaximized);
    else if (state == State::Maximized)
        s |= Qt::WindowMaximized;
    if (s == window->windowState())
        return;
    StateKeeper* keeper = StateKeeper::of(window);
    keeper->m_requested = s & ~Qt::WindowActive;
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        // No native window yet: setWindowState() would create one in that state, and under X11 a native
        // window that was minimized before it was ever mapped is mapped by leaving that state, and may
        // be iconified by the window manager when it is mapped at last. So the state stays on the
        // widget, with the same change event (overrideWindowState() is how the window system reports
        // states to widgets), until the window is shown.
        keeper->m_stateOnShow = true;
        window->overrideWindowState(s);
        return;
    }
    window->setWindowState(s);
}

QMargins FrameMargins(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

QRect OuterRect(const QWidget* window) { return window->frameGeometry(); }

QRect OuterRectTwips(const QWidget* window)
{
    const QRect r = OuterRect(window);
    return QRect(Twips::fromPixelsX(r.left()), Twips::fromPixelsY(r.top()), Twips::fromPixelsX(r.width()),
                 Twips::fromPixelsY(r.height()));
}

void SetOuterRect(QWidget* window, const QRect& outerPixels)
{
    // move() places the frame's corner; resize() sizes the client area.
    window->move(outerPixels.topLeft());
    setOuterSize(window, outerPixels.size());
}

void SetOuterRectTwips(QWidget* window, const QRect& outerTwips)
{
    SetOuterRect(window, Twips::toPixels(outerTwips.left(), outerTwips.top(), outerTwips.width(),
                                         outerTwips.height()));
}

void SetOuterSizeTwips(QWidget* window, int widthTwips, int heightTwips)
{
    setOuterSize(window, QSize(Twips::toPixelsX(widthTwips), Twips::toPixelsY(heightTwips)));
}

void BringToFront(QWidget* window)
{
    window->raise();
    window->activateWindow();
}

void StoreRectTwips(const QWidget* window, QString& left, QString& top, QString& width, QString& height)
{
    if (GetState(window) == State::Minimized)
        return;
    const QRect r = OuterRectTwips(window);
    left = QString::number(r.left());
    top = QString::number(r.top());
    width = QString::number(r.width());
    height = QString::number(r.height());
}

} // namespace WindowPlacement
