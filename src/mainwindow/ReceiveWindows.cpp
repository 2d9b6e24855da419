#include "mainwindow/ReceiveWindows.h"

#include "platform/Yield.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QLayout>
#include <QPointer>
#include <QWidget>

namespace TalveskB {

namespace {

ReceiveWindowMaker& registered()
{
    static ReceiveWindowMaker maker;
    return maker;
}

// The maker as registered; `registered()` holds the one that hands out the ready window first.
ReceiveWindowMaker& ownMaker()
{
    static ReceiveWindowMaker maker;
    return maker;
}

// Builds one window ahead when the event loop is about to wait for events.
class ReadyWindow : public QObject {
public:
    explicit ReadyWindow(std::function<bool()> wanted)
        : QObject(QCoreApplication::instance()), m_wanted(std::move(wanted))
    {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            m_stopped = true;
            drop();
        });
        arm();
    }
    ~ReadyWindow() override { delete m_window.data(); }

    QWidget* window() const { return m_window.data(); }

    // The ready window, no longer kept; the next one is built at the next idle moment.
    QWidget* take()
    {
        QWidget* w = m_window.data();
        m_window.clear();
        arm();
        return w;
    }

    // The ready window deleted, unshown; another is built at the next idle moment.
    void drop()
    {
        delete m_window.data();
        arm();
    }

    void arm()
    {
        if (m_stopped || m_armed || m_window)
            return;
        if (!QAbstractEventDispatcher::instance())
            return;
        m_armed = true;
        RunWhenIdle(this, m_wanted, [this] { build(); });
    }

private:
    void build()
    {
        m_armed = false;
        if (m_stopped)
            return;
        if (m_window || !ownMaker().create)
            return;
        m_window = ownMaker().create();
        if (!m_window)
            return;
        if (ownMaker().prepare) {
            ownMaker().prepare(m_window);
            return;
        }
        // What its show would do first, unseen: the style's polish, the native window, the layout.
        m_window->ensurePolished();
        m_window->winId();
        if (QLayout* layout = m_window->layout())
            layout->activate();
    }

    std::function<bool()> m_wanted;
    QPointer<QWidget> m_window;
    bool m_armed = false;
    bool m_stopped = false; // the application quits
};

QPointer<ReadyWindow>& ready()
{
    static QPointer<ReadyWindow> r;
    return r;
}

QWidget* createWindow()
{
    if (ReadyWindow* r = ready().data())
        if (QWidget* w = r->take())
            return w; // take() arms the next build
    return ownMaker().create ? ownMaker().create() : nullptr;
}

} // namespace

void SetReceiveWindowMaker(ReceiveWindowMaker maker)
{
    ownMaker() = std::move(maker);
    if (ready())
        ready()->drop(); // built by the maker replaced here
    registered() = ReceiveWindowMaker{ownMaker().create ? std::function<QWidget*()>(createWindow) : nullptr,
                                      ownMaker().show, ownMaker().prepare};
}

const ReceiveWindowMaker& TheReceiveWindowMaker() { return registered(); }

void KeepReceiveWindowReady(bool on, std::function<bool()> wanted)
{
    delete ready().data();
    if (on && QCoreApplication::instance())
        ready() = new ReadyWindow(std::move(wanted));
}

QWidget* ReadyReceiveWindow() { return ready() ? ready()->window() : nullptr; }

} // namespace TalveskB
