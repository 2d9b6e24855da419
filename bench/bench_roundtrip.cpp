// A running copy and a peer on two hosts of a test network (network namespaces joined by a bridge, as the
// end-to-end tests use them): the copy Taro on 192.0.2.11, port 1011, lists the peer HANAKO on
// 192.0.2.12, port 1012, whose socket this bench holds. Every figure is taken in turns with its reference
// in the same run (Pairs: medians and the ratio's min / median / max); the summary at the end gives one
// line per figure.
// - BM_MessageRoundTrip/R: one ordinary message from the peer until its acknowledgement "##OK    ##" comes
//   back, with ReceiveDialog R (1: a window per message, 0: the receive tab), against a plain UDP echo
//   thread on the copy's host answering the same peer socket; the median and the 99th percentile.
// - BM_Receive/N: N messages in a row into the received pane (ReceiveDialog 0), each sent when the last
//   is acknowledged; the last tenth of them against the first tenth, and each message against the echo
//   (every tenth message is followed by one echo).
// - BM_AfterFlood: 20,000 datagrams of every kind as the robustness test sends them, as fast as the peer
//   can; then the time from the flood's last datagram until a new message from a second listed station
//   (PROBE, 192.0.2.12 port 1013, whose socket gets nothing else) is acknowledged; it is sent again every
//   200 ms while no acknowledgement comes, as the system may drop datagrams the copy cannot take in time.
//   Against the time the flood took to send.
//
// Needs root (network namespaces) and the ip and unshare commands.
// Usage: bench_roundtrip [--talvesk=PATH] [benchmark flags]; ../talvesk beside this one by default.
#include "BenchSupport.h"
#include "support/FloodDatagrams.h"
#include "support/TestNetwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using namespace BenchSupport;

constexpr quint16 CopyPort = 1011;
constexpr quint16 PeerPort = 1012;  // HANAKO's stored port: the copy's answers come back here
constexpr quint16 ProbePort = 1013; // the station PROBE's stored port, where only its answers come
constexpr quint16 EchoPort = 3000;
constexpr int TimeoutMs = 10000;
constexpr int MessagesPerRun = 50; // ReceiveDialog 1 opens a window per message; at most 100 are kept

struct Setup {
    QString talvesk;
    std::unique_ptr<TestNetwork> net;
    QTemporaryDir home;
    QProcessEnvironment env;
    int peer = -1;  // HANAKO's socket on host 1
    int probe = -1; // PROBE's socket on host 1
    int echo = -1;  // the echo thread's socket on host 0
};
Setup* g_setup = nullptr;

QByteArray wire(const QByteArray& user, const QByteArray& computer, const QByteArray& recipients,
                const QByteArray& attachments, const QByteArray& body)
{
    return user + '\r' + computer + '\r' + recipients + '\r' + attachments + '\r' + body;
}

QByteArray fromPeer(const QByteArray& body)
{
    return wire("hanako", "HANAKO         ", "Taro(TARO)", " ", body);
}

QByteArray settings(int receiveDialog)
{
    return "[Option]\r\nSplashLogo=1\r\nLogin=1\r\nLog=0\r\nSendCheck=0\r\nReceiveDialog=" +
           QByteArray::number(receiveDialog) +
           "\r\n"
           "[UserName]\r\n000=taro\r\n001=taro\r\n002=hanako\r\n003=probe\r\n"
           "[ComputerName]\r\n000=Taro\r\n001=Taro\r\n002=Hanako\r\n003=Probe\r\n"
           "[IPAddress]\r\n000=192.0.2.11\r\n001=192.0.2.11\r\n002=192.0.2.12\r\n003=192.0.2.12\r\n"
           "[LocalPort]\r\n000=1011\r\n001=1011\r\n002=1012\r\n003=1013\r\n"
           "[AddFolderName]\r\n002=\\\\HANAKO\\in\r\n";
}

// An ordinary message of the peer, `n` making each one differ.
QByteArray message(int n)
{
    return fromPeer(AnsiCodec::encode(QStringLiteral("お疲れさまです。\r\n会議は15時からです (%1)").arg(n)));
}

bool isAck(const QByteArray& d) { return d.endsWith("\r##OK    ##"); }

// Answers every datagram on the echo socket with itself, until stopped.
class Echo {
public:
    Echo()
        : m_thread([this] {
              char buf[2048];
              while (!m_stop) {
                  pollfd pfd{g_setup->echo, POLLIN, 0};
                  if (::poll(&pfd, 1, 50) <= 0)
                      continue;
                  sockaddr_in from{};
                  socklen_t len = sizeof from;
                  const ssize_t n =
                      ::recvfrom(g_setup->echo, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
                  if (n > 0)
                      ::sendto(g_setup->echo, buf, size_t(n), 0, reinterpret_cast<const sockaddr*>(&from),
                               len);
              }
          })
    {}
    ~Echo()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Microseconds from sending the datagram from the peer socket to the copy's host at `port` until an answer
// that `isAnswer` accepts comes back, or -1.
template <class Accept>
double roundTrip(quint16 port, const QByteArray& bytes, Accept isAnswer)
{
    QElapsedTimer clock;
    clock.start();
    if (!udpSend(g_setup->peer, g_setup->net->address(0), port, bytes))
        return -1;
    for (;;) {
        const QByteArray reply = udpReceive(g_setup->peer, TimeoutMs);
        if (reply.isEmpty())
            return -1;
        if (isAnswer(reply))
            return double(clock.nsecsElapsed()) / 1e3;
    }
}

double echoOnce(const QByteArray& bytes)
{
    return roundTrip(EchoPort, bytes, [&bytes](const QByteArray& reply) { return reply == bytes; });
}

double messageOnce(const QByteArray& bytes) { return roundTrip(CopyPort, bytes, isAck); }

void drainPeer()
{
    while (!udpReceive(g_setup->peer, 0).isEmpty()) {
    }
}

// A copy on host 0 with its own program folder, up once its start notice reached the peer.
class Copy {
public:
    explicit Copy(int receiveDialog)
    {
        QProcessEnvironment env = g_setup->env;
        if (!withSettings(m_data, settings(receiveDialog), &env))
            return;
        drainPeer();
        while (!udpReceive(g_setup->probe, 0).isEmpty()) {
        }
        m_process = g_setup->net->start(0, QStringLiteral("taro"), g_setup->talvesk, {}, env);
        for (;;) {
            const QByteArray d = udpReceive(g_setup->peer, 30000);
            if (d.isEmpty())
                return;
            if (d.contains("##LOGIN ##")) {
                m_up = true;
                break;
            }
        }
        // The answer to the copy's notice, so that it knows the peer is present.
        udpSend(g_setup->peer, g_setup->net->address(0), CopyPort, fromPeer("@@LOGIN @@192.0.2.12#hanako"));
        QThread::msleep(200);
        drainPeer();
        while (!udpReceive(g_setup->probe, 0).isEmpty()) {
        }
    }
    ~Copy()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(10000);
        }
    }
    bool up() const { return m_up; }
    long residentKb() const { return m_process ? BenchSupport::residentKb(m_process->processId()) : -1; }

private:
    QTemporaryDir m_data;
    std::unique_ptr<QProcess> m_process;
    bool m_up = false;
};

// A copy started while the clock is paused; nullptr, with the run skipped, when it does not come up.
std::unique_ptr<Copy> startedCopy(benchmark::State& state, int receiveDialog)
{
    state.PauseTiming();
    auto copy = std::make_unique<Copy>(receiveDialog);
    state.ResumeTiming();
    if (copy->up())
        return copy;
    state.SkipWithError("the copy did not start");
    return nullptr;
}

void BM_MessageRoundTrip(benchmark::State& state)
{
    const int receiveDialog = int(state.range(0));
    const int gapMs = int(state.range(1));
    Echo echo;
    Pairs pairs;
    long rss = 0;
    int n = 0;
    for (auto _ : state) {
        const std::unique_ptr<Copy> copy = startedCopy(state, receiveDialog);
        if (!copy)
            return;
        for (int i = 0; i < MessagesPerRun; ++i, ++n) {
            const QByteArray m = message(n);
            if (!pairs.takeInTurns([&m] { return messageOnce(m); }, [&m] { return echoOnce(m); })) {
                state.SkipWithError("no acknowledgement or no echo");
                return;
            }
            if (gapMs > 0) {
                state.PauseTiming();
                QThread::msleep(gapMs);
                state.ResumeTiming();
            }
        }
        rss = copy->residentKb();
    }
    pairs.reportWithTail(state,
                         "message to acknowledgement, ReceiveDialog " + std::to_string(receiveDialog) +
                             (gapMs > 0 ? ", " + std::to_string(gapMs) + " ms apart" : std::string(", back to back")) +
                             ", against a plain UDP echo",
                         "us");
    state.counters["rss_kb_after"] = double(rss);
}

void BM_Receive(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int tenth = n / 10;
    Echo echo;
    Pairs lastToFirst, toEcho;
    for (auto _ : state) {
        const std::unique_ptr<Copy> copy = startedCopy(state, 0);
        if (!copy)
            return;
        std::vector<double> times;
        QElapsedTimer whole;
        whole.start();
        for (int i = 0; i < n; ++i) {
            const double t = messageOnce(message(i));
            if (t < 0) {
                state.SkipWithError("no acknowledgement");
                return;
            }
            times.push_back(t);
            if (i % 10 == 9) {
                const double e = echoOnce(message(i));
                if (e < 0) {
                    state.SkipWithError("no echo");
                    return;
                }
                toEcho.add(t, e);
            }
        }
        state.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
        double first = 0, last = 0;
        for (int i = 0; i < tenth; ++i) {
            first += times[size_t(i)];
            last += times[size_t(n - tenth + i)];
        }
        lastToFirst.add(last / tenth, first / tenth);
        state.counters["us_per_message"] = double(whole.nsecsElapsed()) / 1e3 / n;
    }
    lastToFirst.report(state,
                       "receiving " + std::to_string(n) + " messages: the last " + std::to_string(tenth) +
                           " against the first " + std::to_string(tenth) + " (us per message)",
                       "us_last");
    toEcho.reportWithTail(state, "receiving " + std::to_string(n) + " messages: a message against the echo",
                          "us");
}

void BM_AfterFlood(benchmark::State& state)
{
    const std::vector<QByteArray> flood = FloodDatagrams();
    Pairs pairs;
    int probe = 0;
    for (auto _ : state) {
        const std::unique_ptr<Copy> copy = startedCopy(state, 0);
        if (!copy)
            return;
        QElapsedTimer sending;
        sending.start();
        for (const QByteArray& d : flood)
            udpSend(g_setup->peer, g_setup->net->address(0), CopyPort, d);
        const double sendMs = double(sending.nsecsElapsed()) / 1e6;
        QElapsedTimer clock;
        clock.start();
        bool acked = false;
        while (!acked && clock.elapsed() < 120000) {
            const QByteArray probeMessage =
                wire("probe", "PROBE          ", "Taro(TARO)", " ", "probe " + QByteArray::number(++probe));
            udpSend(g_setup->probe, g_setup->net->address(0), CopyPort, probeMessage);
            acked = isAck(udpReceive(g_setup->probe, 200));
        }
        if (!acked) {
            state.SkipWithError("no acknowledgement after the flood");
            return;
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1e3);
        pairs.add(ms, sendMs);
        state.counters["rss_kb_after"] = double(copy->residentKb());
    }
    pairs.report(state, "first acknowledgement after a flood of 20,000 datagrams, against sending the flood",
                 "ms");
}

} // namespace

BENCHMARK(BM_MessageRoundTrip)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 100})
    ->Args({1, 100})
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Receive)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AfterFlood)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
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
    setup.net = std::make_unique<TestNetwork>(2);
    if (!setup.net->error().isEmpty()) {
        std::fprintf(stderr, "bench_roundtrip: %s\n", qPrintable(setup.net->error()));
        return 1;
    }
    setup.peer = setup.net->udpSocket(1, PeerPort);
    setup.probe = setup.net->udpSocket(1, ProbePort);
    setup.echo = setup.net->udpSocket(0, EchoPort);
    if (!setup.home.isValid() || setup.peer < 0 || setup.probe < 0 || setup.echo < 0) {
        std::fprintf(stderr, "bench_roundtrip: no temporary folder or no sockets\n");
        return 1;
    }
    const int queue = 16 << 20;
    ::setsockopt(setup.peer, SOL_SOCKET, SO_RCVBUFFORCE, &queue, sizeof queue);
    setup.env = programEnvironment(setup.home);
    g_setup = &setup;

    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int fd : {setup.peer, setup.probe, setup.echo})
        ::close(fd);
    PrintSummary();
    return 0;
}
