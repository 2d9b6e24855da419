#pragma once
// The hourglass over the whole program for the lifetime of the object.
#include <QCursor>
#include <QGuiApplication>

namespace TalveskB {

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace TalveskB
