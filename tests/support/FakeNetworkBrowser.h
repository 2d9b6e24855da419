#pragma once
// A network for the browser in tests: workgroups, their servers and the servers' shares, the own
// workgroup, servers that refuse their shares, and look-ups that never answer. Installed for the lifetime
// of the object; afterwards (and in every test program from its start) the browser sees no network at
// all, so no test reaches a real one.
#include "platform/NetworkBrowser.h"

#include <QString>
#include <QStringList>

#include <memory>

class FakeNetworkBrowser {
public:
    FakeNetworkBrowser();
    ~FakeNetworkBrowser();
    FakeNetworkBrowser(const FakeNetworkBrowser&) = delete;
    FakeNetworkBrowser& operator=(const FakeNetworkBrowser&) = delete;

    // A workgroup (listed even without servers).
    void addWorkgroup(const QString& workgroup);
    // A server of a workgroup with its shares; the workgroup is added when it is new.
    void addServer(const QString& workgroup, const QString& server, const QStringList& shares);
    void setOwnWorkgroup(const QString& workgroup);
    // Asking the server for its shares fails (access denied).
    void denyShares(const QString& server);
    // Every look-up fails, as without any network.
    void setNoNetwork(bool none);
    // The look-up of a kind ("Workgroups", "Servers WG", "Shares PC") never answers while the object
    // lives.
    void hang(const QString& call);
    // A hung look-up of that kind answers now, and later ones answer at once.
    void release(const QString& call);

    // Every look-up asked, in order: "Workgroups", "Servers <workgroup>", "Shares <server>",
    // "OwnWorkgroup".
    QStringList calls() const;
    int count(const QString& call) const;

    // Puts back the browser that sees no network.
    static void InstallNoNetwork();

private:
    struct Network;
    std::shared_ptr<Network> m_network;
};
