#pragma once
// How the main window opens received-message windows without knowing them: the received-message
// windows register their maker at start-up.
#include <QString>

#include <functional>

class QWidget;

namespace TalveskB {

struct ReceiveWindowMaker {
    // A new window for a slot; its owner is the slot array.
    std::function<QWidget*()> create;
    // Fills and shows a new window with the message, its slot number and its sender.
    std::function<void(QWidget* window, const QString& displayText, const QString& attachmentField, int slot,
                       const QString& sender)>
        show;
    // Readies a window built ahead while it waits unseen (the style's polish, the native window, the
    // layout, what its fill would set anyway); empty: those three only.
    std::function<void(QWidget* window)> prepare = {};
};

void SetReceiveWindowMaker(ReceiveWindowMaker maker);
// The registered maker; empty functions while none is registered (no window is then opened).
// Its create hands out the window kept ready (below) when there is one.
const ReceiveWindowMaker& TheReceiveWindowMaker();

// While on, one window is built ahead by the registered maker whenever the event loop is idle (waiting for
// events, not inside a yield) and `wanted` answers true, so that the next message fills a window that is
// already built. The window kept ready is hidden, untouched until it is handed out, in no slot, and
// deleted when this is turned off or the application quits. Off at start.
void KeepReceiveWindowReady(bool on, std::function<bool()> wanted = {});
// The window kept ready, or nullptr.
QWidget* ReadyReceiveWindow();

} // namespace TalveskB
