#pragma once
// The hourglass for the lifetime of the object: over the whole program, or over one window only.
#include <QPointer>

class QWidget;

namespace TalveskB {

class WaitCursor {
public:
    WaitCursor();
    // Only the window shows it; a window that is gone by the end is left alone.
    explicit WaitCursor(QWidget* window);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_overApplication = false;
    QPointer<QWidget> m_window;
};

} // namespace TalveskB
