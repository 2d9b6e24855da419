// Start-up of the real program, from process start until its socket is bound and its user list filled,
// beside a bare Qt Widgets program that shows one window with one label (bench_bare_window; the label
// makes it set up the font system, as every window with text does). Each iteration starts the bare
// program and the copies with 1, 1,000 and 10,000 listed users, one after the other, so every ratio is of
// starts next to each other (Pairs: medians and the ratio's min / median / max); the summary at the end
// gives one line per figure. A fourth copy starts in a fresh home without a settings file each time.
//
// Both are watched from outside, without hooks in the program: the start notices go out only after the
// bind and the list fill, so the first notice that arrives marks "bound and filled". The bare program
// sends one datagram once its window is shown. A copy without a settings file lists nobody else and sends
// no notice; its clock stops when its socket appears bound in the namespace's socket table. A fifth start,
// of the 1-user copy, is timed to the same end beside it.
//
// The bench runs in network and UTS namespaces of its own (root needed): only loopback exists there, so
// the program takes 127.0.0.1 and port 1001, every listed user has an address 127.0.x.y and the stored
// port of this bench, and no datagram leaves the namespace, which ends with the bench.
//
// Usage: bench_startup [--talvesk=PATH] [--bare=PATH] [benchmark flags]; the programs are looked for
// beside this one by default (../talvesk, ./bench_bare_window).
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace BenchSupport;

constexpr int StartTimeoutMs = 30000;
constexpr int Iterations = 9;
constexpr int Sizes[] = {1, 1000, 10000};

struct Setup {
    QString talvesk, bare;
    QTemporaryDir home; // HOME and XDG_* of the started programs
    int watch = -1;     // UDP socket on WatchPort, any address
    QProcessEnvironment env;
};
Setup* g_setup = nullptr;

// Milliseconds from the start of the bare program until its window is shown, or -1.
double bareStart()
{
    drain(g_setup->watch);
    Started s;
    s.process.setProcessEnvironment(g_setup->env);
    QElapsedTimer clock;
    clock.start();
    s.process.start(g_setup->bare, {QString::number(WatchPort), QStringLiteral("label")});
    QByteArray payload;
    quint16 port = 0;
    if (!receive(g_setup->watch, StartTimeoutMs, &payload, &port) || payload != "shown")
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

// Milliseconds from the start of a copy until its first start notice (bound and filled), or -1.
double copyStart(const QProcessEnvironment& env)
{
    drain(g_setup->watch);
    Started s;
    s.process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    s.process.start(g_setup->talvesk, {});
    QByteArray payload;
    quint16 port = 0;
    if (!receive(g_setup->watch, StartTimeoutMs, &payload, &port) || !payload.contains("##LOGIN ##") ||
        port != OwnPort)
        return -1;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    // The settings stay as written: the copy is killed, so it saves nothing.
    s.process.kill();
    s.process.waitForFinished(10000);
    return ms;
}

// True when a UDP socket of this network namespace is bound to `port` (/proc/net/udp, ports in hex).
bool udpPortBound(quint16 port)
{
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", unsigned(port));
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        // "  sl  local_address rem_address ...": the local address is the second field.
        const size_t start = line.find(':');
        const size_t local = start == std::string::npos ? start : line.find_first_not_of(' ', start + 1);
        const size_t end = local == std::string::npos ? local : line.find(' ', local);
        if (end != std::string::npos && line.compare(end - 5, 5, wanted) == 0)
            return true;
    }
    return false;
}

// Milliseconds from the start of a copy with the environment `env` until its socket is bound to OwnPort
// (its own address is 127.0.0.1, the only one here), or -1.
double boundStart(const QProcessEnvironment& env)
{
    if (udpPortBound(OwnPort))
        return -1;
    Started s;
    s.process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    s.process.start(g_setup->talvesk, {});
    while (!udpPortBound(OwnPort)) {
        if (clock.elapsed() > StartTimeoutMs || s.process.state() == QProcess::NotRunning)
            return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    s.process.kill();
    s.process.waitForFinished(10000);
    return ms;
}

// The same for a copy in a fresh home without a settings file.
double noSettingsStart()
{
    QTemporaryDir home;
    return home.isValid() ? boundStart(programEnvironment(home)) : -1;
}

void BM_StartUp(benchmark::State& state)
{
    std::vector<std::unique_ptr<QTemporaryDir>> homes;
    std::vector<QProcessEnvironment> envs;
    for (int users : Sizes) {
        homes.push_back(std::make_unique<QTemporaryDir>());
        envs.push_back(g_setup->env);
        if (!withSettings(*homes.back(), settingsFile(users), &envs.back())) {
            state.SkipWithError("cannot write the settings file");
            return;
        }
    }
    Pairs toBare[3], thousandsToThousand, noSettingsToBare, oneUserBoundToBare;
    for (auto _ : state) {
        const double bare = bareStart();
        double copy[3];
        for (int i = 0; i < 3; ++i)
            copy[i] = copyStart(envs[size_t(i)]);
        const double noSettings = noSettingsStart();
        const double oneUserBound = boundStart(envs[0]);
        if (bare < 0 || copy[0] < 0 || copy[1] < 0 || copy[2] < 0 || noSettings < 0 || oneUserBound < 0) {
            state.SkipWithError("a program did not come up");
            return;
        }
        state.SetIterationTime(copy[1] / 1e3);
        for (int i = 0; i < 3; ++i)
            toBare[i].add(copy[i], bare);
        thousandsToThousand.add(copy[2], copy[1]);
        noSettingsToBare.add(noSettings, bare);
        oneUserBoundToBare.add(oneUserBound, bare);
    }
    for (int i = 0; i < 3; ++i)
        toBare[i].report(state,
                         "start-up with " + std::to_string(Sizes[i]) +
                             " users until bound and filled, against the bare window with a label",
                         "ms_" + std::to_string(Sizes[i]));
    thousandsToThousand.report(state, "start-up with 10,000 users against 1,000 users", "ms_10000_to_1000");
    noSettingsToBare.report(
        state, "start-up with no settings file until bound, against the bare window with a label",
        "ms_no_settings");
    oneUserBoundToBare.report(
        state, "start-up with 1 user until bound (the same end), against the bare window", "ms_1_bound");
}

} // namespace

BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(Iterations)->Unit(benchmark::kMillisecond);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::close(setup.watch);
    PrintSummary();
    return 0;
}
