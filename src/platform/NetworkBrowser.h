#pragma once
// Browsing the network's SMB names: the workgroups, the servers of a workgroup, the shares of a server
// and the own workgroup. Each look-up runs on one of at most MaxLookupThreads worker threads for at most
// CallTimeoutMs while the calling (UI) thread waits in Yield(), so datagrams and a stop button are handled
// meanwhile; a stop or a time-out ends the wait, and an answer that comes later is dropped. A look-up
// whose caller has stopped waiting before a thread took it never runs, and a look-up asked again while
// the same one is still under way (Retry on a server that does not answer) waits for that one instead of
// taking a further thread. The real backend is
// libsmbclient, anonymous or with the user's smb.conf and Kerberos cache; it never asks for a password.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace NetworkBrowser {

constexpr int CallTimeoutMs = 5000;
constexpr int MaxLookupThreads = 4;

// The names a look-up found, or nothing when it failed, did not answer in time or was stopped.
using Names = std::optional<QStringList>;

// Where the names come from. Its calls run on worker threads, never on the UI thread, and may run at
// the same time.
class Backend {
public:
    virtual ~Backend() = default;
    virtual Names Workgroups() = 0;
    virtual Names Servers(const QString& workgroup) = 0;
    // Every share of the server, hidden ones ("IPC$", "C$") included.
    virtual Names Shares(const QString& server) = 0;
    // The workgroup this computer belongs to; "" when it cannot be had.
    virtual QString OwnWorkgroup() = 0;
};

// True when the caller's wait should end now (a stop button).
using StopTest = std::function<bool()>;

Names Workgroups(const StopTest& stop = {});
Names Servers(const QString& workgroup, const StopTest& stop = {});
Names Shares(const QString& server, const StopTest& stop = {});
QString OwnWorkgroup(const StopTest& stop = {});

// For a backend, on a worker thread: false once every caller of the look-up it runs has stopped waiting,
// so the backend may skip the work (one that takes turns with other look-ups checks this when its turn
// comes). True outside a look-up.
bool StillWanted();

// Worker threads alive now, never more than MaxLookupThreads; a thread ends when no look-up waits.
int LookupThreads();
// Replaces the wait of a look-up (tests); 0 restores CallTimeoutMs.
void SetCallTimeoutMs(int ms);

// The libsmbclient backend: browse lists (workgroups, servers) over SMB1, which they need; shares over
// the usual protocols.
std::shared_ptr<Backend> SmbBackend();
// Replaces the backend (tests); nullptr restores SmbBackend().
void SetBackend(std::shared_ptr<Backend> backend);

} // namespace NetworkBrowser
