// Round trip of an ordinary message: a peer socket sends one message to a running copy and waits for its
// acknowledgement "##OK    ##", with the received-message window (ReceiveDialog=1) or the receive tab
// (ReceiveDialog=0), beside a plain UDP echo thread answering the same peer socket. The copy lists the
// peer (user 002, PC0001 at 127.0.1.2, port 2000), so its acknowledgement comes back to that socket.
// Medians and ratios are printed at the end.
//
// Runs in network and UTS namespaces of its own (root needed), as bench_startup does.
// Usage: bench_roundtrip [--talvesk=PATH] [benchmark flags]; ../talvesk beside this one by default.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

using namespace BenchSupport;

constexpr quint16 EchoPort = 3000;
constexpr int TimeoutMs = 10000;
constexpr int Repetitions = 5;
constexpr int MessagesPerRepetition = 50;

struct Setup {
    QString talvesk;
    QTemporaryDir home;
    QProcessEnvironment env;
    int peer = -1; // the listed user's socket: 127.0.1.2, WatchPort
};
Setup* g_setup = nullptr;

// An ordinary message as the listed user PC0001 sends it to the copy.
QByteArray messageDatagram()
{
    return AnsiCodec::encode(userName(0) + u'\r' + userComputer(0).leftJustified(15, u' ') + u'\r' +
                             QStringLiteral("Bench(BENCH)") + u'\r' + u' ' + u'\r' +
                             QStringLiteral("お疲れさまです。\r\n会議は15時からです"));
}

bool isAck(const QByteArray& d) { return d.endsWith("\r##OK    ##"); }

void BM_UdpEcho(benchmark::State& state)
{
    const int echo = udpSocket(loopback(0, 0, 1), EchoPort);
    if (echo < 0) {
        state.SkipWithError("no echo port");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread server([&] {
        char buf[2048];
        while (!stop) {
            pollfd pfd{echo, POLLIN, 0};
            if (::poll(&pfd, 1, 50) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(echo, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n > 0)
                ::sendto(echo, buf, size_t(n), 0, reinterpret_cast<const sockaddr*>(&from), len);
        }
    });
    const QByteArray message = messageDatagram();
    drain(g_setup->peer);
    for (auto _ : state) {
        QByteArray reply;
        quint16 port = 0;
        if (!sendTo(g_setup->peer, message, loopback(0, 0, 1), EchoPort) ||
            !receive(g_setup->peer, TimeoutMs, &reply, &port) || reply != message) {
            state.SkipWithError("no echo");
            break;
        }
    }
    stop = true;
    server.join();
    ::close(echo);
}

// Argument: ReceiveDialog. One copy per run, started before the clock; each iteration is one message
// and its acknowledgement.
void BM_MessageRoundTrip(benchmark::State& state)
{
    QTemporaryDir dataHome;
    QProcessEnvironment env = g_setup->env;
    const QString options =
        QStringLiteral("SplashLogo=1\r\nLogin=1\r\nLog=0\r\nSendCheck=0\r\nReceiveDialog=%1\r\n")
            .arg(state.range(0));
    if (!withSettings(dataHome, settingsFile(1, options), &env)) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    drain(g_setup->peer);
    Started copy;
    copy.process.setProcessEnvironment(env);
    copy.process.start(g_setup->talvesk, {});
    QByteArray payload;
    quint16 port = 0;
    if (!receive(g_setup->peer, 30000, &payload, &port) || !payload.contains("##LOGIN ##")) {
        state.SkipWithError("no start notice from the copy");
        return;
    }
    const QByteArray message = messageDatagram();
    for (auto _ : state) {
        if (!sendTo(g_setup->peer, message, loopback(0, 0, 1), OwnPort)) {
            state.SkipWithError("send failed");
            break;
        }
        bool acked = false;
        while (!acked && receive(g_setup->peer, TimeoutMs, &payload, &port))
            acked = isAck(payload);
        if (!acked) {
            state.SkipWithError("no acknowledgement");
            break;
        }
    }
    state.counters["rss_kb_after"] = double(residentKb(copy.process.processId()));
}

} // namespace

BENCHMARK(BM_UdpEcho)->Iterations(1000)->Repetitions(Repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MessageRoundTrip)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(MessagesPerRepetition)
    ->Repetitions(Repetitions)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QString why;
    if (!enterOwnNamespaces(&why)) {
        std::fprintf(stderr, "bench_roundtrip: %s\n", qPrintable(why));
        return 1;
    }
    std::vector<char*> rest{argv[0]};
    QString talvesk;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--talvesk=", 10) == 0)
            talvesk = QString::fromLocal8Bit(argv[i] + 10);
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    QCoreApplication app(restCount, rest.data());

    Setup setup;
    setup.talvesk =
        talvesk.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../talvesk") : talvesk;
    if (!QFile::exists(setup.talvesk)) {
        std::fprintf(stderr, "bench_roundtrip: %s not found\n", qPrintable(setup.talvesk));
        return 1;
    }
    setup.peer = udpSocket(userIp(0), WatchPort);
    if (!setup.home.isValid() || setup.peer < 0) {
        std::fprintf(stderr, "bench_roundtrip: no temporary folder or no peer socket\n");
        return 1;
    }
    setup.env = programEnvironment(setup.home);
    g_setup = &setup;

    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ::close(setup.peer);

    const double echo = reporter.median("BM_UdpEcho");
    std::printf("median plain UDP echo: %.1f us\n", echo);
    for (const char* run : {"BM_MessageRoundTrip/0", "BM_MessageRoundTrip/1"}) {
        const double t = reporter.median(run);
        if (echo > 0 && t > 0)
            std::printf("median %s: %.1f us; ratio %.1f to the echo\n", run, t, t / echo);
    }
    return 0;
}
