#include "messaging/MessengerWindow.h"

#include "messaging/Messenger.h"

namespace TalveskB {

MessengerWindow* TheMessengerWindow()
{
    const Messenger* messenger = TheMessenger();
    return messenger ? messenger->Window() : nullptr;
}

MessengerWindowPtr::MessengerWindowPtr(MessengerWindow* window)
    : m_window(window), m_object(window ? window->WindowObject() : nullptr)
{}

MessengerWindow* MessengerWindowPtr::get() const { return m_object ? m_window : nullptr; }

MessengerWindow::InUse::InUse(MessengerWindow* window) : m_window(window)
{
    if (window)
        window->BeginUse();
}

MessengerWindow::InUse::~InUse()
{
    if (MessengerWindow* window = m_window.get())
        window->EndUse();
}

} // namespace TalveskB
