#include "platform/PaintPacing.h"

#include "platform/Yield.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QExposeEvent>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

qint64 screenFrameMs(const QScreen* screen)
{
    const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    return std::max<qint64>(1, qint64(std::floor(1000.0 / rate)));
}

class Pacer : public QObject {
public:
    Pacer() : QObject(QCoreApplication::instance())
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    // Windows whose request or exposure waits are painted as soon as the event loop comes to them.
    ~Pacer() override
    {
        for (auto it = m_exposures.cbegin(); it != m_exposures.cend(); ++it) {
            disconnect(it.value());
            QCoreApplication::postEvent(it.key(), new QExposeEvent(QRegion(QRect(QPoint(), it.key()->size()))));
        }
        for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it)
            if (it->waiting)
                QCoreApplication::postEvent(it.key(), new QEvent(QEvent::UpdateRequest),
                                            Qt::LowEventPriority);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType())
            return deferExposure(static_cast<QWindow*>(watched));
        if (event->type() != QEvent::UpdateRequest || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        auto it = m_windows.find(window);
        if (it == m_windows.end()) {
            it = m_windows.insert(window, {});
            connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
        }
        Frame& frame = *it;
        if (frame.waiting)
            return true;
        const bool repost = frame.reposted;
        frame.reposted = false;
        const qint64 length = FrameMs(window);
        const qint64 since = frame.painted.isValid() ? frame.painted.elapsed() : YieldPaintMs;
        // In the event loop: once a frame. In a handler's yield: not before a frame has passed, and while
        // handlers go on yielding, at most every YieldPaintMs, so that a short one paints nothing and a
        // long one still shows how it goes.
        qint64 wait = 0;
        if (!Yielding())
            wait = since >= length ? 0 : length - since;
        else if (!repost || since < YieldPaintMs)
            wait = std::max(repost ? 0 : length, YieldPaintMs - since);
        if (wait <= 0) {
            frame.painted.start();
            return false;
        }
        // The window's repaint manager asks no more until it is painted: one request later paints all.
        frame.waiting = true;
        const QPointer<QWidget> later(window);
        QTimer::singleShot(int(wait), this, [this, later] {
            if (!later)
                return;
            const auto found = m_windows.find(later.data());
            if (found == m_windows.end())
                return;
            found->waiting = false;
            found->reposted = true;
            QCoreApplication::postEvent(later.data(), new QEvent(QEvent::UpdateRequest),
                                        Qt::LowEventPriority);
        });
        return true;
    }

private:
    // An exposure of a non-modal window while a handler yields (a window just shown, uncovered or
    // restored) is painted a frame later, as a whole, so that the handler goes on without painting; the
    // rest pass as they are.
    bool deferExposure(QWindow* window)
    {
        if (m_delivering == window)
            return false;
        if (!window->isExposed()) {
            forget(window);
            return false;
        }
        // A modal window runs its own loop inside the handler, which waits for it: it is painted at once.
        if (!Yielding() || window->modality() != Qt::NonModal)
            return false;
        if (m_exposures.contains(window))
            return true;
        m_exposures.insert(window, connect(window, &QObject::destroyed, this,
                                           [this, window] { m_exposures.remove(window); }));
        QElapsedTimer since;
        since.start();
        exposeLater(window, since);
        return true;
    }

    // While handlers go on yielding, the exposure waits up to YieldPaintMs.
    void exposeLater(QWindow* window, QElapsedTimer since)
    {
        const QPointer<QWindow> later(window);
        QTimer::singleShot(int(screenFrameMs(window->screen())), this, [this, later, since] {
            if (!later || !m_exposures.contains(later.data()))
                return;
            if (Yielding() && since.elapsed() < YieldPaintMs) {
                exposeLater(later.data(), since);
                return;
            }
            forget(later.data());
            if (!later->isExposed())
                return;
            QExposeEvent exposure(QRegion(QRect(QPoint(), later->size())));
            m_delivering = later.data();
            QCoreApplication::sendEvent(later.data(), &exposure);
            m_delivering = nullptr;
        });
    }

    void forget(QWindow* window)
    {
        const auto it = m_exposures.find(window);
        if (it == m_exposures.end())
            return;
        disconnect(*it);
        m_exposures.erase(it);
    }

    // The least time between two paintings of a window while handlers yield.
    static constexpr qint64 YieldPaintMs = 100;

    struct Frame {
        QElapsedTimer painted;
        bool waiting = false;
        bool reposted = false; // the request comes back after waiting
    };

    QHash<QWidget*, Frame> m_windows;
    QHash<QWindow*, QMetaObject::Connection> m_exposures; // exposures waiting for their frame
    QWindow* m_delivering = nullptr; // the exposure sent now
};

QPointer<Pacer>& pacer()
{
    static QPointer<Pacer> p;
    return p;
}

} // namespace

qint64 FrameMs(const QWidget* widget) { return screenFrameMs(widget ? widget->screen() : nullptr); }

void PacePainting(bool on)
{
    if (on && !pacer() && QCoreApplication::instance())
        pacer() = new Pacer;
    else if (!on)
        delete pacer().data();
}

bool PaintingPaced() { return !pacer().isNull(); }
