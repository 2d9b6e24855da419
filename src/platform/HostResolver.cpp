#include "platform/HostResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace HostResolver {

namespace {
std::function<QString(const QString&)>& hookSlot()
{
    static std::function<QString(const QString&)> hook;
    return hook;
}

// Shared between the waiting caller and the look-up thread, which may outlive the wait.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QString address;
};

QString resolveNow(const std::string& name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo() from listing the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || !result)
        return {};
    QString address;
    for (addrinfo* ai = result; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || !ai->ai_addr)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* sin = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
        if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text)) {
            address = QString::fromLatin1(text);
            break;
        }
    }
    ::freeaddrinfo(result);
    return address;
}
} // namespace

bool ParseDottedIPv4(const QString& text, in_addr* addr)
{
    // No copy of the text: an address in dotted form is short and ASCII.
    char latin[INET_ADDRSTRLEN] = {};
    if (text.size() >= qsizetype(sizeof latin))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0 || c > 0x7F)
            return false;
        latin[i] = char(c);
    }
    return ::inet_pton(AF_INET, latin, addr) == 1;
}

bool IsDottedIPv4(const QString& text)
{
    in_addr addr{};
    return ParseDottedIPv4(text, &addr);
}

QString LookupIPv4(const QString& name, int timeoutMs)
{
    if (name.isEmpty())
        return {};
    if (IsDottedIPv4(name))
        return name;
    const QByteArray utf8 = name.toUtf8();
    if (utf8.contains('\0'))
        return {};

    // The look-up runs on a thread of its own so the wait can end; a look-up that outlives the wait
    // finishes into the shared record and is dropped.
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, hook = hookSlot(), name, host = utf8.toStdString()] {
            // Resolved before the mutex is taken: wait_for() needs the mutex back to return, so
            // holding it here would stretch the caller's wait past the time-out.
            QString address = hook ? hook(name) : resolveNow(host);
            std::lock_guard lock(lookup->mutex);
            lookup->address = std::move(address);
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return {};
    }

    std::unique_lock lock(lookup->mutex);
    // The predicate covers a look-up that finished before the wait began, as well as wake-ups
    // without a result.
    if (!lookup->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return lookup->finished; }))
        return {};
    return IsDottedIPv4(lookup->address) ? lookup->address : QString();
}

void SetLookupHook(std::function<QString(const QString&)> hook) { hookSlot() = std::move(hook); }

} // namespace HostResolver
