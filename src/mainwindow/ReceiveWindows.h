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
};

void SetReceiveWindowMaker(ReceiveWindowMaker maker);
// The registered maker; empty functions while none is registered (no window is then opened).
const ReceiveWindowMaker& TheReceiveWindowMaker();

} // namespace TalveskB
