#include "support/SambaServer.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QThread::msleep(200);
    }
    return condition();
}

bool tcpOpen(const QString& address, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address.toLatin1().constData(), &a.sin_addr);
    const bool open = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0)
        ::close(fd);
    return open;
}

QString SambaServer::program(const char* name)
{
    return QStandardPaths::findExecutable(QLatin1String(name),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                           QStringLiteral("/usr/bin"), QStringLiteral("/usr/libexec/samba"),
                                           QStringLiteral("/usr/lib/samba")});
}

QString SambaServer::unavailableReason()
{
    if (program("smbd").isEmpty() || program("nmbd").isEmpty() || program("pdbedit").isEmpty())
        return QStringLiteral("samba is not installed (scripts/e2e-deps.sh installs it)");
    return {};
}

QByteArray SambaServer::globalSection(const QString& dir, const QString& address, const QString& workgroup,
                                      const QString& name, bool server)
{
    QByteArray c = "[global]\n"
                   "workgroup = " +
                   workgroup.toLatin1() +
                   "\n"
                   "interfaces = " +
                   address.toLatin1() +
                   "/24\n"
                   "bind interfaces only = yes\n"
                   "name resolve order = bcast\n"
                   "load printers = no\nprinting = bsd\nprintcap name = /dev/null\ndisable spoolss = yes\n";
    // One folder for all state: nmbd writes the browse list where smbd reads it.
    QDir().mkpath(dir + QStringLiteral("/state"));
    for (const char* key : {"pid directory", "lock directory", "state directory", "cache directory",
                            "private dir", "ncalrpc dir", "binddns dir"})
        c += QByteArray(key) + " = " + QFile::encodeName(dir) + "/state\n";
    if (!server)
        return c;
    c += "netbios name = " + name.toLatin1() +
         "\n"
         "server role = standalone server\nsecurity = user\nmap to guest = Bad User\nguest account = nobody\n"
         "passdb backend = tdbsam\n"
         "server min protocol = NT1\nlocal master = yes\npreferred master = yes\ndomain master = yes\n"
         "os level = 65\ndns proxy = no\n"
         // The RPC helper is started by the test, not by smbd in a session of its own that would outlive it.
         "rpc start on demand helpers = no\n"
         "log file = " +
         QFile::encodeName(dir) + "/log.%m\n";
    return c;
}

bool SambaServer::writeClientConfig(const QString& dir, const QString& address, const QString& workgroup)
{
    return writeFileBytes(QDir::homePath() + QStringLiteral("/.smb/smb.conf"),
                          globalSection(dir, address, workgroup, QString(), false));
}

SambaServer::SambaServer(const TestNetwork& net, int host, const QString& dir, const QString& workgroup,
                         const QString& name, const QByteArray& shares)
    : m_net(net), m_host(host), m_dir(dir)
{
    if (!writeFileBytes(configFile(), globalSection(dir, address(), workgroup, name, true) + shares)) {
        m_error = QStringLiteral("cannot write ") + configFile();
        return;
    }
    // The server's host resolves its own name without a name server: "ip netns exec" lays the files of
    // /etc/netns/<namespace>/ over /etc for what it starts.
    m_etc = QStringLiteral("/etc/netns/") + net.nameSpace(host);
    if (!writeFileBytes(m_etc + QStringLiteral("/hosts"),
                        "127.0.0.1 localhost\n" + address().toLatin1() + " " + name.toLatin1() + "\n") ||
        !writeFileBytes(m_etc + QStringLiteral("/resolv.conf"), "options timeout:1 attempts:1\n")) {
        m_error = QStringLiteral("cannot write ") + m_etc;
        return;
    }
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The RPC helper that lists shares (newer Samba), in a session of its own like smbd and nmbd; it
    // and its workers end when it is stopped or its standard input closes.
    if (const QString rpc = program("samba-dcerpcd"); !rpc.isEmpty())
        m_processes.push_back(
            net.start(host, name, QStandardPaths::findExecutable(QStringLiteral("setsid")),
                      {rpc, "--foreground", "--libexec-rpcds", "--configfile=" + configFile()}, env));
    for (const char* p : {"smbd", "nmbd"})
        // In a process group of their own: a stopping smbd signals its whole group.
        m_processes.push_back(
            net.start(host, name, program(p), {"--foreground", "--configfile=" + configFile()}, env));
    for (auto& p : m_processes)
        if (p->state() != QProcess::Running) {
            m_error = p->program() + QStringLiteral(" does not run");
            return;
        }
    // The library remembers a refused connection for a while: wait until smbd takes connections, seen
    // from the server's own host.
    const InNamespace there(net, host);
    if (!there.ok()) {
        m_error = QStringLiteral("cannot enter the server's host");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    while (!tcpOpen(address(), 445)) {
        if (clock.elapsed() > 20000) {
            m_error = QStringLiteral("smbd does not listen");
            return;
        }
        QThread::msleep(100);
    }
}

SambaServer::~SambaServer()
{
    for (auto& p : m_processes) {
        p->terminate();
        if (!p->waitForFinished(5000))
            p->kill();
        p->waitForFinished(2000);
    }
    if (!m_etc.isEmpty())
        QDir(m_etc).removeRecursively();
}

QString SambaServer::address() const { return m_net.address(m_host); }

bool SambaServer::addUser(const QString& user, const QString& password) const
{
    QProcess p;
    p.start(program("pdbedit"), {"--configfile=" + configFile(), "-a", "-t", "-u", user});
    if (!p.waitForStarted(5000))
        return false;
    p.write((password + u'\n' + password + u'\n').toUtf8());
    p.closeWriteChannel();
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool SambaServer::reload() const
{
    QProcess p;
    p.start(QStringLiteral("ip"), {"netns", "exec", m_net.nameSpace(m_host), program("smbcontrol"),
                                   "--configfile=" + configFile(), "smbd", "reload-config"});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
