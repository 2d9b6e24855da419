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
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

using namespace BenchSupport;

constexpr int StartTimeoutMs = 30000;
constexpr int Repetitions = 9;

struct Setup {
    QString talvesk, bare;
    QTemporaryDir home; // HOME and XDG_* of the started programs
    int watch = -1;     // UDP socket on WatchPort, any address
    QProcessEnvironment env;
};
Setup* g_setup = nullptr;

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
    QProcessEnvironment env = g_setup->env;
    if (!withSettings(dataHome, settingsFile(users), &env)) {
        state.SkipWithError("cannot write the settings file");
        return;
    }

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
    setup.env = programEnvironment(setup.home);
    g_setup = &setup;

    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ::close(setup.watch);

    const auto median = [&](const char* name) { return reporter.median(name); };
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
