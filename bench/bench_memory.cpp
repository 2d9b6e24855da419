// Resident size (VmRSS) of an idle copy with 1000 listed users beside the bare Qt Widgets program with
// one label (bench_bare_window). Each program is started, waited for (the bare program's "shown", the
// copy's last start notice), left idle for a second, and then measured; five starts each, taken in turns,
// medians printed.
//
// Then the received pane's cost: a copy with one listed user (the peer PC0001 at 127.0.1.2, port 2000,
// whose socket this bench holds) is measured idle, then given 1000 messages of 64,000 bytes each (each
// sent when the last is acknowledged), left idle a second and measured again; the growth is set against
// the bytes of the messages' texts. Two kinds of text: one line of "x", and Japanese text in lines of
// about 40 characters (a line is a block of the pane's document, which costs memory of its own).
// A driver program: no benchmark loop.
//
// Runs in network and UTS namespaces of its own (root needed), as bench_startup does.
// Usage: bench_memory [--talvesk=PATH] [--bare=PATH] [--smaps=DIR]; ../talvesk and ./bench_bare_window by
// default. With --smaps, each measured idle program's /proc/PID/smaps is kept in DIR (bare-N, copy-N) for
// a look at where its memory is.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace BenchSupport;

namespace {

constexpr int Users = 1000;
constexpr int Starts = 5;

// The smallest (or largest) ratio of the copy's size to the bare program's over the starts taken in turns.
double pairRatio(const std::vector<long>& bare, const std::vector<long>& copy, bool largest)
{
    double r = largest ? 0 : 1e9;
    for (size_t i = 0; i < bare.size() && i < copy.size(); ++i) {
        const double x = double(copy[i]) / double(bare[i]);
        r = largest ? std::max(r, x) : std::min(r, x);
    }
    return r;
}

long median(std::vector<long> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Copies /proc/PID/smaps to `path`.
void keepSmaps(qint64 pid, const QString& path)
{
    QFile in(QStringLiteral("/proc/%1/smaps").arg(pid)), out(path);
    if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
        out.write(in.readAll());
}

// Starts the program, waits for `notices` datagrams on the watch socket, idles a second, reads VmRSS (and
// keeps its smaps in `smapsPath` when that is given).
long idleResident(const QString& program, const QStringList& args, const QProcessEnvironment& env, int watch,
                  int notices, const QString& smapsPath)
{
    drain(watch);
    Started s;
    s.process.setProcessEnvironment(env);
    s.process.start(program, args);
    QByteArray payload;
    quint16 port = 0;
    for (int i = 0; i < notices; ++i)
        if (!receive(watch, 30000, &payload, &port))
            return -1;
    QThread::msleep(1000);
    const long kb = residentKb(s.process.processId());
    if (!smapsPath.isEmpty())
        keepSmaps(s.process.processId(), smapsPath);
    return kb;
}

constexpr int PaneMessages = 1000;
constexpr int BodyBytes = 64000;

QByteArray paneMessage(const QByteArray& body)
{
    return AnsiCodec::encode(userName(0) + u'\r' + userComputer(0).leftJustified(15, u' ') +
                             QStringLiteral("\rBench(BENCH)\r \r")) +
           body;
}

// 64,000 bytes of Japanese text in CP932, in lines of about 40 characters.
QByteArray japaneseBody()
{
    QString text = MixedJapaneseText(BodyBytes, true);
    text.remove(QStringLiteral("\r\n"));
    QString lines;
    for (qsizetype i = 0; i < text.size(); i += 40)
        lines += text.mid(i, 40) + QStringLiteral("\r\n");
    return AnsiCodec::encode(AnsiCodec::cutText(lines, BodyBytes));
}

// VmRSS of a copy idle, and after the messages of `body` came into its pane; false when it did not work.
bool paneGrowth(const QString& program, const QProcessEnvironment& base, int peer, const QByteArray& body,
                long* idleKb, long* afterKb)
{
    QTemporaryDir dataHome;
    QProcessEnvironment env = base;
    const QString options =
        QStringLiteral("SplashLogo=1\r\nLogin=1\r\nLog=0\r\nSendCheck=0\r\nReceiveDialog=0\r\n");
    if (!withSettings(dataHome, settingsFile(1, options), &env))
        return false;
    drain(peer);
    Started s;
    s.process.setProcessEnvironment(env);
    s.process.start(program, {});
    QByteArray payload;
    quint16 port = 0;
    if (!receive(peer, 30000, &payload, &port))
        return false;
    QThread::msleep(1000);
    *idleKb = residentKb(s.process.processId());
    const QByteArray datagram = paneMessage(body);
    for (int i = 0; i < PaneMessages; ++i) {
        if (!sendTo(peer, datagram, loopback(0, 0, 1), OwnPort))
            return false;
        bool acked = false;
        while (!acked && receive(peer, 10000, &payload, &port))
            acked = payload.endsWith("\r##OK    ##");
        if (!acked)
            return false;
    }
    QThread::msleep(1000);
    *afterKb = residentKb(s.process.processId());
    return *idleKb > 0 && *afterKb > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QString why;
    if (!enterOwnNamespaces(&why)) {
        std::fprintf(stderr, "bench_memory: %s\n", qPrintable(why));
        return 1;
    }
    QCoreApplication app(argc, argv);
    QString talvesk = QCoreApplication::applicationDirPath() + QStringLiteral("/../talvesk");
    QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare_window");
    QString smaps;
    for (const QString& arg : QCoreApplication::arguments().mid(1)) {
        if (arg.startsWith(QStringLiteral("--talvesk=")))
            talvesk = arg.mid(10);
        else if (arg.startsWith(QStringLiteral("--bare=")))
            bare = arg.mid(7);
        else if (arg.startsWith(QStringLiteral("--smaps=")))
            smaps = arg.mid(8);
    }
    QTemporaryDir home, dataHome;
    const int watch = watchSocket();
    QProcessEnvironment env = programEnvironment(home);
    const QProcessEnvironment bareEnv = env;
    if (watch < 0 || !home.isValid() || !withSettings(dataHome, settingsFile(Users), &env)) {
        std::fprintf(stderr, "bench_memory: no watch socket or settings file\n");
        return 1;
    }
    std::vector<long> bareKb, copyKb;
    const auto smapsPath = [&](const char* which, int i) {
        return smaps.isEmpty() ? QString() : smaps + QStringLiteral("/%1-%2").arg(QLatin1String(which)).arg(i);
    };
    for (int i = 0; i < Starts; ++i) {
        bareKb.push_back(idleResident(bare, {QString::number(WatchPort), QStringLiteral("label")}, bareEnv,
                                      watch, 1, smapsPath("bare", i)));
        copyKb.push_back(idleResident(talvesk, {}, env, watch, Users, smapsPath("copy", i)));
    }
    ::close(watch);
    const long b = median(bareKb), c = median(copyKb);
    std::printf("VmRSS bare window with a label:");
    for (long v : bareKb)
        std::printf(" %ld", v);
    std::printf(" KiB\nVmRSS idle copy with %d users:", Users);
    for (long v : copyKb)
        std::printf(" %ld", v);
    std::printf(" KiB\n");
    if (b <= 0 || c <= 0) {
        std::fprintf(stderr, "bench_memory: a program did not come up\n");
        return 1;
    }
    std::printf(
        "median: bare %ld KiB, copy %ld KiB; ratio %.2f (min %.2f, max %.2f over the pairs of starts)\n", b,
        c, double(c) / double(b), pairRatio(bareKb, copyKb, false), pairRatio(bareKb, copyKb, true));

    const int peer = udpSocket(userIp(0), WatchPort);
    if (peer < 0) {
        std::fprintf(stderr, "bench_memory: no peer socket\n");
        return 1;
    }
    const std::pair<const char*, QByteArray> bodies[] = {{"one line of x", QByteArray(BodyBytes, 'x')},
                                                         {"Japanese text in lines", japaneseBody()}};
    for (const auto& [kind, body] : bodies) {
        long idle = 0, after = 0;
        if (!paneGrowth(talvesk, bareEnv, peer, body, &idle, &after)) {
            std::fprintf(stderr, "bench_memory: the pane's messages did not all come through\n");
            return 1;
        }
        const double textKb = double(PaneMessages) * double(body.size()) / 1024.0;
        std::printf(
            "pane, %d messages of %lld bytes (%s): VmRSS %ld KiB idle, %ld KiB after; growth %.0f KiB, "
            "%.2f times the %.0f KiB of text\n",
            PaneMessages, static_cast<long long>(body.size()), kind, idle, after, double(after - idle),
            double(after - idle) / textKb, textKb);
    }
    ::close(peer);
    return 0;
}
