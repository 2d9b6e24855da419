/*
 * Builds a small virtual LAN with the ip command and lets a test run programs, open sockets and
 * watch datagrams on its hosts. The constructor lays out a bridge and one namespace per host, and
 * the destructor deletes them. Sockets are made by moving the calling thread into a host's
 * namespace for a moment; the free functions then work on the plain descriptors from any
 * namespace, because a socket stays in the network where it was created.
 */
#include "support/TestNetwork.h"

#include <QFile>
#include <QStandardPaths>

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Combined with the process id, this keeps names apart: in process 1234 the second network has the
// prefix "tv1234x1", the hub "tv1234x1hub" and the first host "tv1234x1h0".
int g_counter = 0;
}

QString TestNetwork::unavailableReason()
{
    if (geteuid() != 0)
        return QStringLiteral("needs root to create network namespaces");
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        return QStringLiteral("the ip command (iproute2) is missing");
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        return QStringLiteral("the unshare command (util-linux) is missing");
    return {};
}

// Stops at the first failing step with m_error set. The object still counts as constructed, so its
// destructor removes what was built up to then.
TestNetwork::TestNetwork(int hosts)
{
    m_error = unavailableReason();
    if (!m_error.isEmpty())
        return;
    m_prefix = QStringLiteral("tv%1x%2").arg(getpid()).arg(g_counter++);
    m_hub = m_prefix + QStringLiteral("hub");
    if (!run({"netns", "add", m_hub}) || !run({"-n", m_hub, "link", "add", "br0", "type", "bridge"}) ||
        !run({"-n", m_hub, "link", "set", "br0", "up"}))
        return;
    for (int i = 0; i < hosts; ++i) {
        const QString ns = m_prefix + QStringLiteral("h%1").arg(i);
        const QString port = QStringLiteral("p%1").arg(i);
        if (!run({"netns", "add", ns}))
            return;
        // Recorded as soon as the namespace exists, so that it is deleted even when a later
        // command fails.
        m_hosts << ns;
        // A veth pair acts as the cable: one end, such as p0, joins the bridge in the hub, and the
        // other becomes the host's eth0. Since each end is created directly in its namespace,
        // every host can use the name eth0.
        if (!run(
                {"link", "add", port, "netns", m_hub, "type", "veth", "peer", "name", "eth0", "netns", ns}) ||
            !run({"-n", m_hub, "link", "set", port, "master", "br0", "up"}) ||
            !run({"-n", ns, "addr", "add", address(i) + "/24", "dev", "eth0"}) ||
            !run({"-n", ns, "link", "set", "eth0", "up"}) || !run({"-n", ns, "link", "set", "lo", "up"}) ||
            !run({"-n", ns, "route", "add", "default", "dev", "eth0"}))
            return;
    }
}

TestNetwork::~TestNetwork()
{
    for (const QString& ns : m_hosts)
        QProcess::execute(QStringLiteral("ip"), {"netns", "del", ns});
    if (!m_hub.isEmpty())
        QProcess::execute(QStringLiteral("ip"), {"netns", "del", m_hub});
}

bool TestNetwork::run(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    // A program that cannot start, runs over ten seconds, crashes or returns non-zero is a failure
    // alike.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("ip %1 failed: %2")
                      .arg(args.join(' '), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

// An index out of range gives an empty name instead of failing.
QString TestNetwork::nameSpace(int host) const { return m_hosts.value(host); }

QString TestNetwork::address(int host) const { return QStringLiteral("192.0.2.%1").arg(11 + host); }

// The shell receives hostName as $0 and the program with its arguments as "$@", so no quoting is
// needed. Each stage replaces itself with the next, so the returned process ends up being the
// program itself, and stopping it stops the program.
std::unique_ptr<QProcess> TestNetwork::start(int host, const QString& hostName, const QString& program,
                                             const QStringList& args, const QProcessEnvironment& env) const
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The host name and program travel as arguments; the shell only sets the name and execs.
    QStringList all{"netns",   "exec",  nameSpace(host),
                    "unshare", "--uts", "--",
                    "sh",      "-c",    "hostname \"$0\" && exec \"$@\"",
                    hostName,  program};
    all << args;
    p->start(QStringLiteral("ip"), all);
    // This only waits for ip to start; the program itself may not be running yet.
    p->waitForStarted(5000);
    return p;
}

namespace {
// Creates a socket inside host's network namespace (the calling thread returns to its own afterwards).
int socketIn(const QString& ns, int domain, int type, int protocol)
{
    const QByteArray path = QFile::encodeName(QStringLiteral("/run/netns/") + ns);
    const int self = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    int fd = -1;
    // If any step up to here fails, the thread has not moved and the result stays -1.
    if (self >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0) {
        fd = ::socket(domain, type | SOCK_CLOEXEC, protocol);
        setns(self, CLONE_NEWNET);
    }
    if (self >= 0)
        ::close(self);
    if (target >= 0)
        ::close(target);
    return fd;
}
} // namespace

InNamespace::InNamespace(const TestNetwork& network, int host)
{
    const QByteArray path = QFile::encodeName(QStringLiteral("/run/netns/") + network.nameSpace(host));
    // Namespaces belong to threads, so the way home is looked up by this thread's own id. The
    // object must therefore be destroyed on the thread that made it.
    m_home = ::open("/proc/self/task/" + QByteArray::number(qint64(::gettid())) + "/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    m_entered = m_home >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
    if (target >= 0)
        ::close(target);
}

InNamespace::~InNamespace()
{
    if (m_entered)
        setns(m_home, CLONE_NEWNET);
    if (m_home >= 0)
        ::close(m_home);
}

int TestNetwork::packetSniffer(int host) const
{
    // SOCK_DGRAM makes the kernel strip the link-layer header, so each packet starts at its IP
    // header, as sniffUdp expects.
    const int fd = socketIn(nameSpace(host), AF_PACKET, SOCK_DGRAM, htons(ETH_P_IP));
    return fd;
}

bool sniffUdp(int fd, int timeoutMs, SniffedDatagram* out,
              const std::function<bool(const SniffedDatagram&)>& accept)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray buf(65536 + 64, '\0');
    for (;;) {
        // The time left is worked out anew for each packet, so ignored traffic cannot extend the
        // wait: with 500 ms, a packet skipped at 200 ms leaves 300.
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0)
            return false;
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, left) <= 0)
            return false;
        const ssize_t n = ::recv(fd, buf.data(), size_t(buf.size()), 0);
        // 28 bytes are the shortest IPv4 header (20) plus the UDP header (8).
        if (n < 28)
            continue;
        const auto* p = reinterpret_cast<const unsigned char*>(buf.constData());
        // The low four bits count 32-bit words: a first byte of 0x45 gives 5 * 4 = 20 bytes.
        const int ihl = (p[0] & 0x0F) * 4;
        // Protocol 17 is UDP. The length is checked again because IP options can make the header
        // longer than 20 bytes.
        if ((p[0] >> 4) != 4 || p[9] != 17 || n < ihl + 8)
            continue;
        const auto addr = [](const unsigned char* a) {
            return QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
        };
        SniffedDatagram d;
        d.from = addr(p + 12);
        d.to = addr(p + 16);
        // Ports are big-endian: bytes 0x1F 0x90 give 8080.
        d.fromPort = quint16((p[ihl] << 8) | p[ihl + 1]);
        d.toPort = quint16((p[ihl + 2] << 8) | p[ihl + 3]);
        const int udpLength = (p[ihl + 4] << 8) | p[ihl + 5];
        // The UDP length includes its own 8 bytes, and the packet may carry padding: length 12 in
        // a 46-byte packet with a 20-byte header gives min(4, 18) = 4. A length below 8 yields an
        // empty payload.
        const qsizetype size = std::min<qsizetype>(udpLength - 8, n - ihl - 8);
        d.payload = QByteArray(buf.constData() + ihl + 8, std::max<qsizetype>(size, 0));
        if (accept && !accept(d))
            continue;
        *out = d;
        return true;
    }
}

int TestNetwork::udpSocket(int host, quint16 port) const
{
    // The thread is already back in its own namespace when bind runs, yet the host's address is
    // valid because the socket stayed behind. The caller closes the descriptor.
    const int fd = socketIn(nameSpace(host), AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    inet_pton(AF_INET, address(host).toLatin1().constData(), &addr.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool udpSend(int fd, const QString& address, quint16 port, const QByteArray& bytes)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // Accepts dotted IPv4 text only; host names are not looked up.
    if (inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr) != 1)
        return false;
    return ::sendto(fd, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<sockaddr*>(&addr),
                    sizeof addr) == bytes.size();
}

QByteArray udpReceive(int fd, int timeoutMs, QString* fromAddress)
{
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0)
        return {};
    // Larger than any UDP payload, so nothing is cut off. An empty datagram also returns an empty
    // array, but unlike a time-out it fills fromAddress.
    QByteArray buf(65536, '\0');
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n =
        ::recvfrom(fd, buf.data(), size_t(buf.size()), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0)
        return {};
    buf.resize(n);
    if (fromAddress) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        *fromAddress = QString::fromLatin1(text);
    }
    return buf;
}
