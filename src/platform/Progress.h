#pragma once
// Progress of long work (file operations, archive listing and extraction). The work reports its counts to
// a window made for it; the desktop installs the maker at start-up (DesktopServices::Install), and the
// window shows itself only once the work has lasted ShowAfterMs, with a Cancel button. Without a maker the
// window only keeps the counts and is never cancelled. Every call is made on the UI thread.
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

namespace Progress {

constexpr int ShowAfterMs = 500;

struct Counts {
    qint64 filesDone = 0;
    qint64 filesTotal = -1; // -1: not known
    qint64 bytesDone = 0;
    qint64 bytesTotal = -1; // -1: not known
    QString current;        // the name being worked on
};

class Window {
public:
    virtual ~Window() = default;
    // New counts. The window keeps the last ones and paints them once it shows.
    virtual void update(const Counts& counts) = 0;
    // Whether the user asked to stop; work stops at its next safe point (between files).
    virtual bool cancelled() const = 0;
    // The last counts given.
    virtual Counts counts() const = 0;
    // For work that waits on the UI thread without running the event loop: lets the window, once it shows,
    // paint and take its Cancel click, and nothing else (no input to other windows, no timers, no
    // sockets). Returns at once. The silent window does nothing.
    virtual void poll() {}
};

// owner: the window that started the work (a QWidget), or null.
using Maker = std::function<std::unique_ptr<Window>(QObject* owner, const QString& title)>;

// An empty function restores the silent window.
void SetMaker(Maker maker);

// A window for one piece of work; destroying it closes the window.
std::unique_ptr<Window> Open(QObject* owner, const QString& title);

} // namespace Progress
