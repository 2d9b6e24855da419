// In-process figures of the main window (offscreen) with 250 listed stations, each a plain UDP socket
// of this bench at 127.0.0.2 .. 127.0.0.251, port 2000:
// - BM_Broadcast: the send command with the broadcast box ticked, until every station holds its message,
//   beside BM_BroadcastPlainLoop: the same 250 datagrams from a loop of sendto.
// - BM_Refresh: the refresh of the user list, answered by every station with "@@LOGIN @@" as a copy does,
//   until every row is present, beside BM_RefreshPlainExchange: the same 250 start notices from a loop of
//   sendto and the 250 answers read back on a plain socket.
// Medians and ratios are printed at the end.
//
// Runs in network and UTS namespaces of its own (root needed), so the 250 addresses exist only there.
#include "BenchSupport.h"

#include "core/TalveskB.h"
#include "mainwindow/frmServer.h"
#include "messaging/SendCommand.h"
#include "messaging/UserCommands.h"
#include "messaging/UserDirectory.h"
#include "platform/UdpSocket.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace BenchSupport;
using namespace TalveskB;

namespace {

constexpr int Stations = 250;
constexpr int Repetitions = 9;
constexpr int TimeoutMs = 10000;

quint32 stationIp(int i) { return loopback(0, 0, 2 + i); }
QString stationIpText(int i) { return QStringLiteral("127.0.0.%1").arg(2 + i); }

struct Setup {
    frmServer* window = nullptr;
    std::vector<int> stations;        // one socket per listed station
    std::vector<QByteArray> messages; // what the send command sent each station
    std::vector<QByteArray> notices;  // what the refresh sent each station
    std::vector<QByteArray> answers;  // each station's answer to a start notice
    int plain = -1;                   // the plain loops' socket, 127.0.0.1, any port
};
Setup* g_setup = nullptr;

// Reads every queued datagram of every station; how many there were. Keeps the last one per station in
// `last` when given.
int collect(std::vector<QByteArray>* last)
{
    int got = 0;
    QByteArray buf(65536, '\0');
    for (size_t i = 0; i < g_setup->stations.size(); ++i) {
        ssize_t n;
        while ((n = ::recv(g_setup->stations[i], buf.data(), size_t(buf.size()), MSG_DONTWAIT)) >= 0) {
            ++got;
            if (last)
                (*last)[i] = buf.left(n);
        }
    }
    return got;
}

void BM_Broadcast(benchmark::State& state)
{
    frmServer* w = g_setup->window;
    collect(nullptr);
    for (auto _ : state) {
        w->SetSendText(QStringLiteral("全員へ: 本日17時に停電します。\r\n作業中のﾌｧｲﾙを保存して下さい"));
        w->chkDoho->setChecked(true);
        QElapsedTimer clock;
        clock.start();
        cmdSend_Click(w);
        int got = collect(&g_setup->messages);
        while (got < Stations && clock.elapsed() < TimeoutMs) {
            QCoreApplication::processEvents();
            got += collect(&g_setup->messages);
        }
        if (got != Stations) {
            state.SkipWithError("not every station got the message");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_BroadcastPlainLoop(benchmark::State& state)
{
    if (g_setup->messages.front().isEmpty()) {
        state.SkipWithError("BM_Broadcast must run first");
        return;
    }
    collect(nullptr);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < Stations; ++i)
            sendTo(g_setup->plain, g_setup->messages[size_t(i)], stationIp(i), WatchPort);
        int got = collect(nullptr);
        while (got < Stations && clock.elapsed() < TimeoutMs)
            got += collect(nullptr);
        if (got != Stations) {
            state.SkipWithError("not every station got the datagram");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

// Answers every start notice that a station gets, from that station, to where it came from.
class Responder {
public:
    Responder()
        : m_thread([this] {
              std::vector<pollfd> fds;
              for (int fd : g_setup->stations)
                  fds.push_back({fd, POLLIN, 0});
              QByteArray buf(65536, '\0');
              while (!m_stop) {
                  if (::poll(fds.data(), fds.size(), 20) <= 0)
                      continue;
                  for (size_t i = 0; i < fds.size(); ++i) {
                      if (!(fds[i].revents & POLLIN))
                          continue;
                      sockaddr_in from{};
                      socklen_t len = sizeof from;
                      const ssize_t n = ::recvfrom(fds[i].fd, buf.data(), size_t(buf.size()), MSG_DONTWAIT,
                                                   reinterpret_cast<sockaddr*>(&from), &len);
                      if (n <= 0 || !buf.left(n).contains("##LOGIN ##"))
                          continue;
                      if (g_setup->notices[i].isEmpty())
                          g_setup->notices[i] = buf.left(n);
                      ::sendto(fds[i].fd, g_setup->answers[i].constData(), size_t(g_setup->answers[i].size()),
                               0, reinterpret_cast<const sockaddr*>(&from), len);
                  }
              }
          })
    {}
    ~Responder()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool allPresent(QTreeWidget* list)
{
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        if (UserRowIconKey(list->topLevelItem(r)) != UserPresentKey)
            return false;
    return true;
}

void BM_Refresh(benchmark::State& state)
{
    frmServer* w = g_setup->window;
    collect(nullptr);
    Responder responder;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        UserReflesh();
        while (!allPresent(w->LstView) && clock.elapsed() < TimeoutMs)
            QCoreApplication::processEvents();
        const qint64 ns = clock.nsecsElapsed();
        if (!allPresent(w->LstView)) {
            state.SkipWithError("not every row came back present");
            break;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
}

void BM_RefreshPlainExchange(benchmark::State& state)
{
    for (const QByteArray& n : g_setup->notices)
        if (n.isEmpty()) {
            state.SkipWithError("BM_Refresh must run first");
            return;
        }
    collect(nullptr);
    drain(g_setup->plain);
    Responder responder;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < Stations; ++i)
            sendTo(g_setup->plain, g_setup->notices[size_t(i)], stationIp(i), WatchPort);
        int got = 0;
        QByteArray payload;
        quint16 port = 0;
        while (got < Stations && receive(g_setup->plain, TimeoutMs, &payload, &port))
            ++got;
        if (got != Stations) {
            state.SkipWithError("not every station answered");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

} // namespace

BENCHMARK(BM_Broadcast)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(Repetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BroadcastPlainLoop)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(Repetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(Repetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshPlainExchange)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(Repetitions)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QString why;
    if (!enterOwnNamespaces(&why)) {
        std::fprintf(stderr, "bench_broadcast: %s\n", qPrintable(why));
        return 1;
    }
    QTemporaryDir home;
    const QProcessEnvironment env = programEnvironment(home);
    for (const QString& name : env.keys())
        if (name == QLatin1String("HOME") || name.startsWith(QLatin1String("XDG_")) ||
            name == QLatin1String("QT_QPA_PLATFORM"))
            qputenv(name.toLatin1().constData(), env.value(name).toLocal8Bit());
    QApplication app(argc, argv);

    Login = SendMode = ModemCheck = Log = SendCheck = DohoNoCheck = Common = QStringLiteral("0");
    Setup setup;
    for (int i = 0; i < Stations; ++i)
        setup.stations.push_back(udpSocket(stationIp(i), WatchPort));
    setup.plain = udpSocket(loopback(0, 0, 1), 0);
    setup.messages.resize(Stations);
    setup.notices.resize(Stations);
    for (int fd : setup.stations)
        if (fd < 0 || setup.plain < 0) {
            std::fprintf(stderr, "bench_broadcast: cannot bind the stations\n");
            return 1;
        }
    const QString own = QStringLiteral("127.0.0.1");
    UserEntries = {{QStringLiteral("Bench"), loginName(), own, QString::number(OwnPort), QString()},
                   {QStringLiteral("Bench"), loginName(), own, QString::number(OwnPort), QString()}};
    for (int i = 0; i < Stations; ++i) {
        UserEntries.append(
            {userComputer(i), userName(i), stationIpText(i), QString::number(WatchPort), QString()});
        setup.answers.push_back(AnsiCodec::encode(
            userName(i) + u'\r' + userComputer(i).leftJustified(15, u' ') +
            QStringLiteral("\rBench\r \r@@LOGIN @@") + stationIpText(i) + u'#' + userName(i)));
    }
    setup.window = Instance<frmServer>();
    if (!setup.window->tcpServer->Bind(OwnPort, own)) {
        std::fprintf(stderr, "bench_broadcast: cannot bind the own port\n");
        return 1;
    }
    FillUserList(setup.window);
    g_setup = &setup;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto ratio = [&](const char* what, const char* run, const char* reference) {
        const double t = reporter.median(run), r = reporter.median(reference);
        if (t > 0 && r > 0)
            std::printf("median %s: %.2f ms, plain %.2f ms; ratio %.1f\n", what, t, r, t / r);
    };
    ratio("broadcast to 250", "BM_Broadcast", "BM_BroadcastPlainLoop");
    ratio("refresh answered by 250", "BM_Refresh", "BM_RefreshPlainExchange");
    delete setup.window;
    for (int fd : setup.stations)
        ::close(fd);
    ::close(setup.plain);
    return 0;
}
