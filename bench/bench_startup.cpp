// Start-up of the real program, from process start until its socket is bound and its user list filled,
// beside a bare Qt Widgets program that shows one window (bench_bare_window), empty or with one label; the
// label makes it set up the font system, as every window with text does. Medians and ratios are printed
// at the end.
//
// Both are watched from outside, without hooks in the program: the start notices go out only after the
// bind and the list fill, so the first notice that arrives marks "bound and filled", and the last of them
// marks "every listed user told". The bare program sends one datagram once its window is shown.
//
// The bench runs in network and UTS namespaces of its own (root needed): only loopback exists there, so
// the program takes 127.0.0.1 and port 1001, every listed user has an address 127.0.x.y and the stored
// port of this bench, and no datagram leaves the namespace, which ends with the bench.
//
// Usage: bench_startup [--talvesk=PATH] [--bare=PATH] [benchmark flags]; the programs are looked for
// beside this one by default (../talvesk, ./bench_bare_window). Each repetition is one process start.
#include "platform/AnsiCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr quint16 WatchPort = 2000; // every listed user's stored port
constexpr quint16 OwnPort = 1001;   // 1000 + the last number of 127.0.0.1
constexpr int StartTimeoutMs = 30000;
constexpr int Repetitions = 9;

struct Setup {
    QString talvesk, bare;
    QTemporaryDir home; // HOME and XDG_* of the started programs
    int watch = -1;     // UDP socket on WatchPort, any address
    QProcessEnvironment env;
};
Setup* g_setup = nullptr;

bool enterOwnNamespaces(QString* why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("needs root for network and UTS namespaces");
        return false;
    }
    if (::unshare(CLONE_NEWNET | CLONE_NEWUTS) != 0) {
        *why = QStringLiteral("unshare: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::sethostname("bench", 5) != 0) {
        *why = QStringLiteral("sethostname failed");
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0 &&
                    (ifr.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0);
    if (fd >= 0)
        ::close(fd);
    if (!up)
        *why = QStringLiteral("cannot bring up lo");
    return up;
}

int watchSocket()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int queue = 16 << 20; // a thousand notices arrive in a burst
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &queue, sizeof queue);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(WatchPort);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void drain(int fd)
{
    char buf[2048];
    while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

// One datagram within timeoutMs; its payload and sender port, or false.
bool receive(int fd, int timeoutMs, QByteArray* payload, quint16* fromPort)
{
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0)
        return false;
    QByteArray buf(65536, '\0');
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n =
        ::recvfrom(fd, buf.data(), size_t(buf.size()), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0)
        return false;
    buf.resize(n);
    *payload = buf;
    *fromPort = ntohs(from.sin_port);
    return true;
}

QString loginName()
{
    const passwd* pw = ::getpwuid(::geteuid());
    return QString::fromLocal8Bit(pw && pw->pw_name ? pw->pw_name : "user").left(15);
}

// A settings file as a running copy saves it: the own entries 000 and 001, then `users` others.
QByteArray settingsFile(int users)
{
    struct Row {
        QString user, computer, ip, port, folder;
    };
    std::vector<Row> rows;
    const QString own = loginName();
    rows.push_back({own, QStringLiteral("Bench"), QStringLiteral("127.0.0.1"), QString::number(OwnPort), {}});
    rows.push_back(rows.front());
    for (int i = 0; i < users; ++i)
        rows.push_back({QStringLiteral("利用者%1").arg(i + 1, 4, 10, QChar(u'0')),
                        QStringLiteral("PC%1").arg(i + 1, 4, 10, QChar(u'0')),
                        QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(2 + i % 250),
                        QString::number(WatchPort),
                        QStringLiteral("\\\\PC%1\\受信").arg(i + 1, 4, 10, QChar(u'0'))});
    QString text = QStringLiteral("[Option]\r\nSplashLogo=1\r\nLogin=1\r\n");
    const char* sections[] = {"UserName", "ComputerName", "IPAddress", "LocalPort", "AddFolderName"};
    for (int s = 0; s < 5; ++s) {
        text += QStringLiteral("[%1]\r\n").arg(QLatin1String(sections[s]));
        for (size_t i = 0; i < rows.size(); ++i) {
            const QString values[] = {rows[i].user, rows[i].computer, rows[i].ip, rows[i].port,
                                      rows[i].folder};
            if (!values[s].isEmpty())
                text += QStringLiteral("%1=%2\r\n").arg(i, 3, 10, QChar(u'0')).arg(values[s]);
        }
    }
    return AnsiCodec::encode(text);
}

struct Started {
    QProcess process;
    ~Started()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
};

// Argument 1: the window holds one label (font system set up), 0: an empty window.
void BM_BareWindow(benchmark::State& state)
{
    QStringList args{QString::number(WatchPort)};
    if (state.range(0) != 0)
        args << QStringLiteral("label");
    for (auto _ : state) {
        drain(g_setup->watch);
        Started s;
        s.process.setProcessEnvironment(g_setup->env);
        QElapsedTimer clock;
        clock.start();
        s.process.start(g_setup->bare, args);
        QByteArray payload;
        quint16 port = 0;
        if (!receive(g_setup->watch, StartTimeoutMs, &payload, &port) || payload != "shown") {
            state.SkipWithError("the bare program did not report its window");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

// Manual time: process start until the first start notice (socket bound, list filled). The counter
// "all_told_ms" is the time until the last of the start notices.
void BM_TalveskStartup(benchmark::State& state)
{
    const int users = int(state.range(0));
    QTemporaryDir dataHome;
    if (!dataHome.isValid() || !QDir().mkpath(dataHome.path() + QStringLiteral("/Talvesk"))) {
        state.SkipWithError("no program folder");
        return;
    }
    QFile ini(dataHome.path() + QStringLiteral("/Talvesk/Talvesk.INI"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(settingsFile(users)) < 0 || !ini.flush()) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    ini.close();
    QProcessEnvironment env = g_setup->env;
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());

    double allTold = 0;
    for (auto _ : state) {
        drain(g_setup->watch);
        Started s;
        s.process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        s.process.start(g_setup->talvesk, {});
        QByteArray payload;
        quint16 port = 0;
        if (!receive(g_setup->watch, StartTimeoutMs, &payload, &port) || !payload.contains("##LOGIN ##") ||
            port != OwnPort) {
            state.SkipWithError("no start notice from the own port");
            break;
        }
        const qint64 ready = clock.nsecsElapsed();
        int told = 1;
        while (told < users && receive(g_setup->watch, StartTimeoutMs, &payload, &port))
            ++told;
        const qint64 all = clock.nsecsElapsed();
        if (told != users) {
            state.SkipWithError("not every listed user got a start notice");
            break;
        }
        state.SetIterationTime(double(ready) / 1e9);
        allTold = double(all) / 1e6;
        // The settings stay as written: the copy is killed, so it saves nothing.
        s.process.kill();
        s.process.waitForFinished(10000);
    }
    state.counters["all_told_ms"] = allTold;
}

// Keeps the medians of the aggregates for the ratio printed at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                medians[run.run_name.function_name + '/' + run.run_name.args] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_BareWindow)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(Repetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TalveskStartup)
    ->Arg(1)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(Repetitions)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QString why;
    if (!enterOwnNamespaces(&why)) {
        std::fprintf(stderr, "bench_startup: %s\n", qPrintable(why));
        return 1;
    }
    // Our own options go before the benchmark library sees the rest.
    std::vector<char*> rest{argv[0]};
    QString talvesk, bare;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--talvesk=", 10) == 0)
            talvesk = QString::fromLocal8Bit(argv[i] + 10);
        else if (std::strncmp(argv[i], "--bare=", 7) == 0)
            bare = QString::fromLocal8Bit(argv[i] + 7);
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    QCoreApplication app(restCount, rest.data());

    Setup setup;
    const QString here = QCoreApplication::applicationDirPath();
    setup.talvesk = talvesk.isEmpty() ? here + QStringLiteral("/../talvesk") : talvesk;
    setup.bare = bare.isEmpty() ? here + QStringLiteral("/bench_bare_window") : bare;
    for (const QString& program : {setup.talvesk, setup.bare})
        if (!QFile::exists(program)) {
            std::fprintf(stderr, "bench_startup: %s not found\n", qPrintable(program));
            return 1;
        }
    setup.watch = watchSocket();
    if (!setup.home.isValid() || setup.watch < 0) {
        std::fprintf(stderr, "bench_startup: no temporary folder or no port %d\n", WatchPort);
        return 1;
    }
    setup.env = QProcessEnvironment::systemEnvironment();
    setup.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    setup.env.insert(QStringLiteral("HOME"), setup.home.path());
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = setup.home.path() + u'/' + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setup.env.insert(QString::fromLatin1(name), dir);
    }
    g_setup = &setup;

    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ::close(setup.watch);

    const auto median = [&](const char* name) {
        const auto it = reporter.medians.find(name);
        return it == reporter.medians.end() ? 0.0 : it->second;
    };
    const double bareMs = median("BM_BareWindow/0");
    const double labelMs = median("BM_BareWindow/1");
    std::printf("median bare window: %.1f ms empty, %.1f ms with a label\n", bareMs, labelMs);
    for (const char* run : {"BM_TalveskStartup/1", "BM_TalveskStartup/1000"}) {
        const double ms = median(run);
        if (bareMs > 0 && labelMs > 0 && ms > 0)
            std::printf("median %s: %.1f ms to bound and filled; ratio %.2f to the empty window, %.2f to the "
                        "window with a label\n",
                        run, ms, ms / bareMs, ms / labelMs);
    }
    return 0;
}
