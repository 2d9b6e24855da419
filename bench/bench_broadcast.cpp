// In-process figures of the main window (offscreen, shown) with up to 10,000 listed stations, each a plain
// UDP socket of this bench at 127.0.x.y (BenchSupport::userIp), port 2000. Every figure is taken in turns
// with its reference in the same run (Pairs: medians of both and the ratio's min / median / max):
// - BM_Broadcast: the send command with the broadcast box ticked, from a window at rest, until every one of
//   250 stations holds its message, against the same 250 datagrams from a loop of sendto.
// - BM_Refresh/N: the refresh of a list of N stations, answered by every station with "@@LOGIN @@" as a
//   copy does, until every row is present, against the same N start notices from a loop of sendto and
//   the N answers read back on a plain socket.
// - BM_Fill/N: FillUserList of N entries with the window shown, against the same fill with the window
//   hidden (per row).
// The summary at the end gives one line per figure.
//
// Runs in network and UTS namespaces of its own (root needed), so the addresses exist only there.
#include "BenchSupport.h"

#include "core/SharedIconsStyle.h"
#include "core/TalveskB.h"
#include "mainwindow/UserListModel.h"
#include "mainwindow/frmServer.h"
#include "messaging/SendCommand.h"
#include "messaging/UserCommands.h"
#include "messaging/UserDirectory.h"
#include "platform/Fonts.h"
#include "platform/PaintPacing.h"
#include "platform/UdpSocket.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTreeView>

#include <sys/epoll.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace BenchSupport;
using namespace TalveskB;

namespace {

constexpr int MaxStations = 10000;
constexpr int BroadcastStations = 250;
constexpr int TimeoutMs = 30000;

struct Setup {
    frmServer* window = nullptr;
    std::vector<int> stations;       // one socket per station
    std::vector<QByteArray> notices; // what a refresh sent each station
    std::vector<QByteArray> answers; // each station's answer to a start notice
    int plain = -1;                  // the plain loops' socket, 127.0.0.1, any port
    int listed = -1;                 // stations in the list now
};
Setup* g_setup = nullptr;

double elapsedMs(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// The list holds the own rows and the first n stations, freshly filled.
void listStations(int n)
{
    if (g_setup->listed == n)
        return;
    const QString own = QStringLiteral("127.0.0.1");
    UserEntries = {{QStringLiteral("Bench"), loginName(), own, QString::number(OwnPort), QString()},
                   {QStringLiteral("Bench"), loginName(), own, QString::number(OwnPort), QString()}};
    for (int i = 0; i < n; ++i)
        UserEntries.append(
            {userComputer(i), userName(i), userIpText(i), QString::number(WatchPort), QString()});
    FillUserList(&g_setup->window->Messages());
    g_setup->listed = n;
}

// Reads every queued datagram of the first n stations; how many there were. Keeps the last one of each
// in `last` when given.
int collect(int n, std::vector<QByteArray>* last = nullptr)
{
    int got = 0;
    QByteArray buf(65536, '\0');
    for (int i = 0; i < n; ++i) {
        ssize_t size;
        while ((size = ::recv(g_setup->stations[size_t(i)], buf.data(), size_t(buf.size()), MSG_DONTWAIT)) >=
               0) {
            ++got;
            if (last)
                (*last)[size_t(i)] = buf.left(size);
        }
    }
    return got;
}

// Answers every start notice that a station gets, from that station, to where it came from. It polls
// without sleeping, as stations on other machines would answer: a sleeping thread here would make every
// notice also wake it, a cost of this machine's scheduler that the sender pays and a real peer does not.
class Responder {
public:
    Responder() : m_epoll(::epoll_create1(EPOLL_CLOEXEC))
    {
        for (size_t i = 0; i < g_setup->stations.size(); ++i) {
            epoll_event e{};
            e.events = EPOLLIN;
            e.data.u64 = i;
            ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, g_setup->stations[i], &e);
        }
        m_thread = std::thread([this] { run(); });
    }
    ~Responder()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_epoll);
    }

private:
    void run()
    {
        std::vector<epoll_event> ready(256);
        QByteArray buf(65536, '\0');
        while (!m_stop) {
            const int n = ::epoll_wait(m_epoll, ready.data(), int(ready.size()), 0);
            for (int k = 0; k < n; ++k) {
                const size_t i = size_t(ready[size_t(k)].data.u64);
                const int fd = g_setup->stations[i];
                for (;;) {
                    sockaddr_in from{};
                    socklen_t len = sizeof from;
                    const ssize_t size = ::recvfrom(fd, buf.data(), size_t(buf.size()), MSG_DONTWAIT,
                                                    reinterpret_cast<sockaddr*>(&from), &len);
                    if (size < 0)
                        break;
                    if (!buf.left(size).contains("##LOGIN ##"))
                        continue;
                    if (g_setup->notices[i].isEmpty())
                        g_setup->notices[i] = buf.left(size);
                    ::sendto(fd, g_setup->answers[i].constData(), size_t(g_setup->answers[i].size()), 0,
                             reinterpret_cast<const sockaddr*>(&from), len);
                }
            }
        }
    }

    int m_epoll;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool allPresent(QTreeView* list)
{
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (UserRowIconKey(list, r) != UserPresentKey)
            return false;
    return true;
}

// Lets the window paint and come to rest, as between two commands of the user.
void settle()
{
    QElapsedTimer rest;
    rest.start();
    while (rest.elapsed() < 150)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// ---------------------------------------------------------------- broadcast

double broadcastOnce(std::vector<QByteArray>* sent)
{
    frmServer* w = g_setup->window;
    collect(BroadcastStations);
    w->SetSendText(QStringLiteral("全員へ: 本日17時に停電します。\r\n作業中のﾌｧｲﾙを保存して下さい"));
    w->SetBroadcastTicked(true);
    // As when the user sends: the window has shown the text and the ticks before the command runs.
    settle();
    QElapsedTimer clock;
    clock.start();
    cmdSend_Click(w);
    int got = collect(BroadcastStations, sent);
    while (got < BroadcastStations && clock.elapsed() < TimeoutMs) {
        QCoreApplication::processEvents();
        got += collect(BroadcastStations, sent);
    }
    return got == BroadcastStations ? elapsedMs(clock) : -1;
}

double plainLoopOnce(const std::vector<QByteArray>& messages)
{
    collect(BroadcastStations);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < BroadcastStations; ++i)
        sendTo(g_setup->plain, messages[size_t(i)], userIp(i), WatchPort);
    int got = collect(BroadcastStations);
    while (got < BroadcastStations && clock.elapsed() < TimeoutMs)
        got += collect(BroadcastStations);
    return got == BroadcastStations ? elapsedMs(clock) : -1;
}

void BM_Broadcast(benchmark::State& state)
{
    listStations(BroadcastStations);
    std::vector<QByteArray> messages(BroadcastStations);
    if (broadcastOnce(&messages) < 0) {
        state.SkipWithError("not every station got the message");
        return;
    }
    Pairs pairs;
    for (auto _ : state) {
        if (!pairs.takeInTurns([] { return broadcastOnce(nullptr); },
                               [&] { return plainLoopOnce(messages); })) {
            state.SkipWithError("not every station got the datagram");
            return;
        }
        state.SetIterationTime(pairs.program.back() / 1e3);
    }
    pairs.report(state, "broadcast to 250 stations against a loop of 250 sendto", "ms");
}

// ---------------------------------------------------------------- refresh

double refreshOnce()
{
    auto* list = g_setup->window->findChild<QTreeView*>(QStringLiteral("LstView"));
    QElapsedTimer clock;
    clock.start();
    UserReflesh();
    while (!allPresent(list) && clock.elapsed() < TimeoutMs)
        QCoreApplication::processEvents();
    return allPresent(list) ? elapsedMs(clock) : -1;
}

double plainExchangeOnce(int n)
{
    drain(g_setup->plain);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < n; ++i)
        sendTo(g_setup->plain, g_setup->notices[size_t(i)], userIp(i), WatchPort);
    int got = 0;
    QByteArray payload;
    quint16 port = 0;
    while (got < n && receive(g_setup->plain, TimeoutMs, &payload, &port))
        ++got;
    return got == n ? elapsedMs(clock) : -1;
}

void BM_Refresh(benchmark::State& state)
{
    const int n = int(state.range(0));
    listStations(n);
    Responder responder;
    // The first refresh records what each station is sent, for the plain exchange.
    if (refreshOnce() < 0) {
        state.SkipWithError("not every row came back present");
        return;
    }
    Pairs pairs;
    for (auto _ : state) {
        if (!pairs.takeInTurns(refreshOnce, [n] { return plainExchangeOnce(n); })) {
            state.SkipWithError("not every station answered");
            return;
        }
        state.SetIterationTime(pairs.program.back() / 1e3);
    }
    pairs.report(state, "refresh answered by " + std::to_string(n) + " stations against the raw exchange",
                 "ms");
    state.counters["us_per_station"] = medianOf(pairs.program) * 1e3 / n;
}

// ---------------------------------------------------------------- fill

double fillOnce(bool shown)
{
    frmServer* w = g_setup->window;
    if (shown != w->isVisible()) {
        w->setVisible(shown);
        QCoreApplication::processEvents();
    }
    QElapsedTimer clock;
    clock.start();
    FillUserList(&w->Messages());
    const double ms = elapsedMs(clock);
    QCoreApplication::processEvents();
    return ms;
}

void BM_Fill(benchmark::State& state)
{
    const int n = int(state.range(0));
    listStations(n);
    Pairs pairs;
    for (auto _ : state) {
        pairs.takeInTurns([n] { return fillOnce(true) * 1e3 / n; },
                          [n] { return fillOnce(false) * 1e3 / n; });
        state.SetIterationTime(pairs.program.back() * n / 1e6);
    }
    fillOnce(true);
    pairs.report(state, "FillUserList of " + std::to_string(n) + " entries, window shown against hidden",
                 "us_per_row");
}

} // namespace

BENCHMARK(BM_Broadcast)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(7)->Unit(
    benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QString why;
    if (!enterOwnNamespaces(&why)) {
        std::fprintf(stderr, "bench_broadcast: %s\n", qPrintable(why));
        return 1;
    }
    // One socket per station.
    const rlimit files{MaxStations + 1024, MaxStations + 1024};
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0) {
        std::fprintf(stderr, "bench_broadcast: cannot raise the limit of open files\n");
        return 1;
    }
    QTemporaryDir home;
    const QProcessEnvironment env = programEnvironment(home);
    for (const QString& name : env.keys())
        if (name == QLatin1String("HOME") || name.startsWith(QLatin1String("XDG_")) ||
            name == QLatin1String("QT_QPA_PLATFORM"))
            qputenv(name.toLatin1().constData(), env.value(name).toLocal8Bit());
    QApplication app(argc, argv);
    // The program's fonts, style and painting.
    InstallFontSubstitutions();
    SharedIconsStyle::Install();
    PacePainting(true);

    Login = SendMode = ModemCheck = Log = SendCheck = DohoNoCheck = Common = QStringLiteral("0");
    Setup setup;
    for (int i = 0; i < MaxStations; ++i) {
        setup.stations.push_back(udpSocket(userIp(i), WatchPort));
        setup.answers.push_back(
            AnsiCodec::encode(userName(i) + u'\r' + userComputer(i).leftJustified(15, u' ') +
                              QStringLiteral("\rBench\r \r@@LOGIN @@") + userIpText(i) + u'#' + userName(i)));
    }
    setup.plain = udpSocket(loopback(0, 0, 1), 0);
    setup.notices.resize(MaxStations);
    for (int fd : setup.stations)
        if (fd < 0 || setup.plain < 0) {
            std::fprintf(stderr, "bench_broadcast: cannot bind the stations\n");
            return 1;
        }
    g_setup = &setup;
    UserEntries = {{QStringLiteral("Bench"), loginName(), QStringLiteral("127.0.0.1"),
                    QString::number(OwnPort), QString()}};
    setup.window = Instance<frmServer>();
    setup.window->show();
    QCoreApplication::processEvents();
    if (!setup.window->Socket().Bind(OwnPort, QStringLiteral("127.0.0.1"))) {
        std::fprintf(stderr, "bench_broadcast: cannot bind the own port\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();

    delete setup.window;
    for (int fd : setup.stations)
        ::close(fd);
    ::close(setup.plain);
    return 0;
}
