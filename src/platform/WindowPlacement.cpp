#include "platform/WindowPlacement.h"

#include "platform/Twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cmath>

namespace WindowPlacement {

namespace {

const char* const PendingOuterSize = "talveskPendingOuterSize";
const char* const PendingOuterPos = "talveskPendingOuterPos";

// Watches a window whose frame was unknown when it was placed, and once the frame is known takes it off
// the size and puts the frame's corner where it was asked for. Removes itself after that, or when the
// window is placed in any other way.
class FrameFixer : public QObject {
public:
    explicit FrameFixer(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
    }

    static void watch(QWidget* window)
    {
        if (!window->findChild<FrameFixer*>(QLatin1String(Name), Qt::FindDirectChildrenOnly))
            new FrameFixer(window);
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
    static constexpr const char* Name = "talveskFrameFixer";

    void apply()
    {
        QWidget* w = m_window;
        if (!w)
            return;
        const QVariant size = w->property(PendingOuterSize);
        const QVariant pos = w->property(PendingOuterPos);
        if (!size.isValid() && !pos.isValid()) {
            w->removeEventFilter(this);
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
        w->setProperty(PendingOuterPos, QVariant());
        w->removeEventFilter(this);
        const QSize outer = size.isValid() ? size.toSize() : OuterRect(w).size();
        QRect r(pos.isValid() ? pos.toPoint() : w->frameGeometry().topLeft(), outer);
        if (pos.isValid())
            r = KeepOnScreen(r, AvailableAreaFor(r));
        if (size.isValid())
            w->resize(std::max(0, r.width() - m.left() - m.right()), std::max(0, r.height() - m.top() - m.bottom()));
        if (pos.isValid() && w->frameGeometry().topLeft() != r.topLeft())
            w->move(r.topLeft()); // the window has its native frame now: move() places the frame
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
        window->setProperty(PendingOuterSize, outer);
        FrameFixer::watch(window);
    } else {
        window->setProperty(PendingOuterSize, QVariant());
    }
}

// Puts the frame's corner at the point. Under X11 a window that was never shown has no frame yet and
// would be mapped with its client area there, the title bar above it: the place is taken again once
// the frame is known.
void setOuterPos(QWidget* window, QPoint pos)
{
    window->move(pos);
    if (FrameMargins(window).isNull() && !window->isVisible()) {
        window->setProperty(PendingOuterPos, pos);
        FrameFixer::watch(window);
    } else {
        window->setProperty(PendingOuterPos, QVariant());
    }
}

qint64 area(const QRect& r) { return r.isEmpty() ? 0 : qint64(r.width()) * r.height(); }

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
    // A window without its native window has no frame yet (Qt then reports an outer rectangle one pixel
    // smaller than the inner one).
    if (!window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return QMargins();
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(std::max(0, inner.left() - outer.left()), std::max(0, inner.top() - outer.top()),
                    std::max(0, outer.right() - inner.right()), std::max(0, outer.bottom() - inner.bottom()));
}

QRect OuterRect(const QWidget* window)
{
    if (!window->testAttribute(Qt::WA_WState_Created))
        return window->geometry();
    return window->frameGeometry();
}

QRect OuterRectTwips(const QWidget* window)
{
    const QRect r = OuterRect(window);
    return QRect(Twips::fromPixelsX(r.left()), Twips::fromPixelsY(r.top()), Twips::fromPixelsX(r.width()),
                 Twips::fromPixelsY(r.height()));
}

QRect KeepOnScreen(const QRect& outer, const QRect& available)
{
    if (available.isEmpty())
        return outer;
    const int w = std::clamp(outer.width(), 0, available.width());
    const int h = std::clamp(outer.height(), 0, available.height());
    const int left = std::clamp(outer.left(), available.left(), available.left() + available.width() - w);
    const int top = std::clamp(outer.top(), available.top(), available.top() + available.height() - h);
    return QRect(left, top, w, h);
}

QRect AvailableAreaFor(const QRect& outer)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* s : screens) {
        const qint64 a = area(s->geometry().intersected(outer));
        if (a > bestArea) {
            best = s;
            bestArea = a;
        }
    }
    if (!best && !outer.isEmpty()) {
        qint64 bestDistance = -1;
        const QPoint c = outer.center();
        for (const QScreen* s : screens) {
            const QRect g = s->geometry();
            const qint64 dx = std::max({g.left() - c.x(), 0, c.x() - g.right()});
            const qint64 dy = std::max({g.top() - c.y(), 0, c.y() - g.bottom()});
            if (bestDistance < 0 || dx * dx + dy * dy < bestDistance) {
                best = s;
                bestDistance = dx * dx + dy * dy;
            }
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

void SetOuterRect(QWidget* window, const QRect& outerPixels)
{
    const QRect r = KeepOnScreen(outerPixels, AvailableAreaFor(outerPixels));
    // move() places the frame's corner; resize() sizes the client area.
    setOuterPos(window, r.topLeft());
    setOuterSize(window, r.size());
}

namespace {

// The outer rectangle the window has, or will have once shown: a window without its frame yet is
// given the frame of the window beside it.
QRect expectedOuter(const QWidget* window, const QWidget* beside)
{
    QMargins m = FrameMargins(window);
    if (m.isNull() && beside)
        m = FrameMargins(beside);
    return QRect(OuterRect(window).topLeft(), window->size().grownBy(m));
}

void centreIn(QWidget* window, const QWidget* owner, const QRect& around, const QRect& available)
{
    QRect r = expectedOuter(window, owner);
    r.moveCenter(around.center());
    setOuterPos(window, KeepOnScreen(r, available).topLeft());
}

QRect ownerScreenArea(const QWidget* owner)
{
    if (owner && owner->window()->isVisible())
        return AvailableAreaFor(owner->window()->frameGeometry());
    if (owner && owner->screen())
        return owner->screen()->availableGeometry();
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

} // namespace

void CentreOn(QWidget* window, const QWidget* owner)
{
    const QWidget* top = owner ? owner->window() : nullptr;
    const QRect available = ownerScreenArea(top);
    if (top && top->isVisible() && !top->isMinimized())
        centreIn(window, top, top->frameGeometry(), available);
    else
        centreIn(window, top, available, available);
}

void CentreOnScreen(QWidget* window, const QWidget* owner)
{
    const QWidget* top = owner ? owner->window() : nullptr;
    const QRect available = ownerScreenArea(top);
    centreIn(window, top, available, available);
}

void SetOuterRectTwips(QWidget* window, const QRect& outerTwips)
{
    SetOuterRect(window, Twips::toPixels(outerTwips.left(), outerTwips.top(), outerTwips.width(),
                                         outerTwips.height()));
}

void SetOuterSizeTwips(QWidget* window, int widthTwips, int heightTwips)
{
    const QSize outer(Twips::toPixelsX(widthTwips), Twips::toPixelsY(heightTwips));
    setOuterSize(window, outer);
    // A window that grows stays on the screen; one whose place waits for its frame is put there then.
    if (window->property(PendingOuterPos).isValid() || window->isMaximized() || window->isFullScreen())
        return;
    const QRect now(OuterRect(window).topLeft(), outer);
    const QRect kept = KeepOnScreen(now, AvailableAreaFor(now));
    if (kept.topLeft() != now.topLeft())
        setOuterPos(window, kept.topLeft());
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
