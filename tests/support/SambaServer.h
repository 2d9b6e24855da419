#pragma once
// A real SMB server for end-to-end tests: samba-dcerpcd (where Samba has it), smbd and nmbd with a
// workgroup and shares of the test's own, on one host of a TestNetwork, every state folder inside a folder
// of the test's; stopped when the object goes. The host resolves the server's own name through
// /etc/netns/<namespace>/hosts, removed again at the end.
#include "support/TestNetwork.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class SambaServer {
public:
    // shares: the share sections of smb.conf, appended to the global section.
    SambaServer(const TestNetwork& net, int host, const QString& dir, const QString& workgroup,
                const QString& name, const QByteArray& shares);
    ~SambaServer();
    SambaServer(const SambaServer&) = delete;
    SambaServer& operator=(const SambaServer&) = delete;

    // Empty when the server runs and takes connections on port 445; otherwise what went wrong.
    QString error() const { return m_error; }
    QString configFile() const { return m_dir + QStringLiteral("/smb.conf"); }
    QString address() const;

    // Adds a user of the server's password database; the name must be an account of this host.
    bool addUser(const QString& user, const QString& password) const;
    // Makes smbd read its configuration again (shares and their rights).
    bool reload() const;

    // Empty when samba is installed; otherwise why the test must be skipped.
    static QString unavailableReason();
    static QString program(const char* name);
    // The [global] section: the workgroup, the interface of address only, every state folder in
    // dir/state. server: the server's own settings (NetBIOS name, guest mapping, browse master, a log).
    static QByteArray globalSection(const QString& dir, const QString& address, const QString& workgroup,
                                    const QString& name, bool server);
    // The user's ~/.smb/smb.conf for the client side: names resolved by broadcast on address's network.
    static bool writeClientConfig(const QString& dir, const QString& address, const QString& workgroup);

private:
    const TestNetwork& m_net;
    int m_host;
    QString m_dir;
    QString m_etc;
    QString m_error;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// True when a TCP connection to address:port opens.
bool tcpOpen(const QString& address, quint16 port);

// True once `condition` holds, asked every 200 ms for up to timeoutMs (no events are run in between).
bool waitFor(const std::function<bool()>& condition, int timeoutMs);
