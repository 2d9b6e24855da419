/*
 * Registers and finds the program's one main window, and guards pointers to it: one guard turns
 * null with the window's object, the other brackets a handler with BeginUse and EndUse.
 */
#include "messaging/MessengerWindow.h"

namespace TalveskB {

namespace {

std::function<MessengerWindow*()>& finder()
{
    static std::function<MessengerWindow*()> find;
    return find;
}

} // namespace

void SetMessengerWindow(std::function<MessengerWindow*()> find) { finder() = std::move(find); }

MessengerWindow* TheMessengerWindow()
{
    const auto& find = finder();
    return find ? find() : nullptr;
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
    // The window can still have been destroyed meanwhile; get() then gives null and EndUse is left
    // out.
    if (MessengerWindow* window = m_window.get())
        window->EndUse();
}

} // namespace TalveskB
