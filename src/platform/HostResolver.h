#pragma once
// IPv4 look-up of a computer name with a bounded wait. The wait blocks the calling thread without
// running the event loop, so a sender can resolve a peer and send with nothing yielding in between.
#include <QString>

#include <functional>

struct in_addr;

namespace HostResolver {

constexpr int DefaultTimeoutMs = 3000;

// The dotted IPv4 address of the name, or an empty text when the name is unknown or the look-up takes
// longer than timeoutMs. A dotted address is returned as it is, without a look-up.
QString LookupIPv4(const QString& name, int timeoutMs = DefaultTimeoutMs);

// True when the text is a dotted IPv4 address (four decimal parts).
bool IsDottedIPv4(const QString& text);
// The same test, the address written into *addr when it passes.
bool ParseDottedIPv4(const QString& text, in_addr* addr);

// Tests: replaces the system resolver (getaddrinfo). It runs on the look-up thread under the same
// bounded wait and returns the dotted address or "". An empty function restores the system resolver.
void SetLookupHook(std::function<QString(const QString& name)> hook);

} // namespace HostResolver
