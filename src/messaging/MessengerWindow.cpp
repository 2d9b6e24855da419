#include "messaging/MessengerWindow.h"

#include "messaging/Messenger.h"

namespace TalveskB {

MessengerWindow* TheMessengerWindow()
{
    const Messenger* messenger = TheMessenger();
    return messenger ? messenger->Window() : nullptr;
}

WindowHost::InUse::InUse(WindowHost* host) : m_host(host)
{
    if (host)
        host->BeginUse();
}

WindowHost::InUse::~InUse()
{
    if (WindowHost* host = m_host.get())
        host->EndUse();
}

} // namespace TalveskB
