#pragma once
// Helpers shared by the benchmark programs: a network and UTS namespace of the bench's own, plain UDP
// sockets on loopback addresses, the settings file of a running copy, started programs, a reporter
// that keeps the medians for the ratios printed at the end, and Japanese sample text with iconv(3).
#include "platform/AnsiCodec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <iconv.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace BenchSupport {

constexpr quint16 WatchPort = 2000; // every listed user's stored port
constexpr quint16 OwnPort = 1001;   // 1000 + the last number of 127.0.0.1

// Network and UTS namespaces of this process alone (root needed), with lo up: only loopback exists,
// and nothing sent leaves the namespace, which ends with the process.
inline bool enterOwnNamespaces(QString* why)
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

inline sockaddr_in inetAddress(quint32 hostOrderIp, quint16 port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(hostOrderIp);
    return addr;
}

// 127.a.b.c in host order.
constexpr quint32 loopback(int a, int b, int c)
{
    return (127u << 24) | (quint32(a) << 16) | (quint32(b) << 8) | quint32(c);
}

// A UDP socket bound to ip:port (INADDR_ANY for any address) with a large receive queue, or -1.
inline int udpSocket(quint32 hostOrderIp, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int queue = 16 << 20; // a thousand notices arrive in a burst
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &queue, sizeof queue);
    const sockaddr_in addr = inetAddress(hostOrderIp, port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The socket on WatchPort, any address, that every listed user's datagrams reach.
inline int watchSocket() { return udpSocket(INADDR_ANY, WatchPort); }

inline void drain(int fd)
{
    char buf[2048];
    while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

// One datagram within timeoutMs; its payload and sender port (and address), or false.
inline bool receive(int fd, int timeoutMs, QByteArray* payload, quint16* fromPort, quint32* fromIp = nullptr)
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
    if (fromIp)
        *fromIp = ntohl(from.sin_addr.s_addr);
    return true;
}

inline bool sendTo(int fd, const QByteArray& bytes, quint32 hostOrderIp, quint16 port)
{
    const sockaddr_in to = inetAddress(hostOrderIp, port);
    return ::sendto(fd, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                    sizeof to) == bytes.size();
}

inline QString loginName()
{
    const passwd* pw = ::getpwuid(::geteuid());
    return QString::fromLocal8Bit(pw && pw->pw_name ? pw->pw_name : "user").left(15);
}

// Listed user i (0-based) of settingsFile: its computer name, user name and address.
inline QString userComputer(int i) { return QStringLiteral("PC%1").arg(i + 1, 4, 10, QChar(u'0')); }
inline QString userName(int i) { return QStringLiteral("利用者%1").arg(i + 1, 4, 10, QChar(u'0')); }
constexpr quint32 userIp(int i) { return loopback(0, 1 + i / 250, 2 + i % 250); }
inline QString userIpText(int i) { return QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(2 + i % 250); }

// A settings file as a running copy saves it: the own entries 000 and 001 (127.0.0.1, OwnPort), then
// `users` others at userIp(i) with the stored port WatchPort. `options` are lines of the [Option]
// section, each ending in CR LF.
inline QByteArray settingsFile(int users,
                               const QString& options = QStringLiteral("SplashLogo=1\r\nLogin=1\r\n"))
{
    struct Row {
        QString user, computer, ip, port, folder;
    };
    std::vector<Row> rows;
    const QString own = loginName();
    rows.push_back({own, QStringLiteral("Bench"), QStringLiteral("127.0.0.1"), QString::number(OwnPort), {}});
    rows.push_back(rows.front());
    for (int i = 0; i < users; ++i)
        rows.push_back({userName(i), userComputer(i), userIpText(i), QString::number(WatchPort),
                        QStringLiteral("\\\\PC%1\\受信").arg(i + 1, 4, 10, QChar(u'0'))});
    QString text = QStringLiteral("[Option]\r\n") + options;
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

// HOME and the XDG folders of started programs under `home`, and the offscreen platform.
inline QProcessEnvironment programEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = home.path() + u'/' + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QString::fromLatin1(name), dir);
    }
    return env;
}

// Writes Talvesk.INI into a program folder under dataHome and returns `env` with XDG_DATA_HOME on it;
// false when the file cannot be written.
inline bool withSettings(const QTemporaryDir& dataHome, const QByteArray& ini, QProcessEnvironment* env)
{
    if (!dataHome.isValid() || !QDir().mkpath(dataHome.path() + QStringLiteral("/Talvesk")))
        return false;
    QFile file(dataHome.path() + QStringLiteral("/Talvesk/Talvesk.INI"));
    if (!file.open(QIODevice::WriteOnly) || file.write(ini) < 0 || !file.flush())
        return false;
    env->insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
    return true;
}

// A started program, killed when it goes.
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

// VmRSS of a process in KiB, or -1.
inline long residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Keeps the medians of the aggregates, by "function/args", for the ratios printed at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                medians[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/") +
                        run.run_name.args] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double median(const std::string& name) const
    {
        const auto it = medians.find(name);
        return it == medians.end() ? 0.0 : it->second;
    }
};

// Figures taken in turns in the same run: the program's and its reference's. Each pair's ratio
// (program / reference, above 1: slower) is kept, and the run reports the medians of both sides and the
// ratio's minimum, median and maximum as counters; Summary() collects one line per figure for the end.
inline std::vector<std::string>& Summary()
{
    static std::vector<std::string> lines;
    return lines;
}

inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The value below which `share` (0 to 1) of the values lie, by nearest rank.
inline double percentileOf(std::vector<double> v, double share)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(share * double(v.size())));
    return v[std::min(v.size(), std::max<size_t>(rank, 1)) - 1];
}

struct Pairs {
    std::vector<double> program, reference;
    bool programFirst = true;

    void add(double programValue, double referenceValue)
    {
        program.push_back(programValue);
        reference.push_back(referenceValue);
    }
    // Measures the program and the reference once each, the program first every other time, and keeps
    // the pair; false (nothing kept) when either measure failed (gave a negative value).
    template <class Program, class Reference>
    bool takeInTurns(Program measureProgram, Reference measureReference)
    {
        double p = 0, r = 0;
        if (programFirst) {
            p = measureProgram();
            r = measureReference();
        } else {
            r = measureReference();
            p = measureProgram();
        }
        programFirst = !programFirst;
        if (p < 0 || r < 0)
            return false;
        add(p, r);
        return true;
    }
    std::vector<double> ratios() const
    {
        std::vector<double> r;
        for (size_t i = 0; i < program.size(); ++i)
            r.push_back(reference[i] > 0 ? program[i] / reference[i] : 0);
        std::sort(r.begin(), r.end());
        return r;
    }
    // Counters `unit` and `<unit>_ref` (medians) and <unit>_x_min, _x_median, _x_max; one summary line.
    void report(benchmark::State& state, const std::string& figure, const std::string& unit) const
    {
        const std::vector<double> r = ratios();
        if (r.empty())
            return;
        state.counters[unit] = medianOf(program);
        state.counters[unit + "_ref"] = medianOf(reference);
        state.counters[unit + "_x_min"] = r.front();
        state.counters[unit + "_x_median"] = medianOf(r);
        state.counters[unit + "_x_max"] = r.back();
        char line[512];
        std::snprintf(line, sizeof line,
                      "%s: %.4g %s against %.4g %s; ratio %.3g / %.3g / %.3g (min/median/max of %zu)",
                      figure.c_str(), medianOf(program), unit.c_str(), medianOf(reference), unit.c_str(),
                      r.front(), medianOf(r), r.back(), r.size());
        Summary().push_back(line);
    }
    // The same with the tail: counters <unit>_p99 and <unit>_ref_p99 (each side's 99th percentile) and
    // <unit>_x_p99 (the ratio's); the summary line gives the ratio's min / median / 99th percentile / max.
    void reportWithTail(benchmark::State& state, const std::string& figure, const std::string& unit) const
    {
        const std::vector<double> r = ratios();
        if (r.empty())
            return;
        report(state, figure, unit);
        Summary().pop_back();
        state.counters[unit + "_p99"] = percentileOf(program, 0.99);
        state.counters[unit + "_ref_p99"] = percentileOf(reference, 0.99);
        state.counters[unit + "_x_p99"] = percentileOf(r, 0.99);
        char line[512];
        std::snprintf(line, sizeof line,
                      "%s: %.4g %s (p99 %.4g) against %.4g %s (p99 %.4g); ratio %.3g / %.3g / %.3g / %.3g "
                      "(min/median/p99/max of %zu)",
                      figure.c_str(), medianOf(program), unit.c_str(), percentileOf(program, 0.99),
                      medianOf(reference), unit.c_str(), percentileOf(reference, 0.99), r.front(), medianOf(r),
                      percentileOf(r, 0.99), r.back(), r.size());
        Summary().push_back(line);
    }
};

// The counters of a figure in milliseconds, taken in turns with its reference: program_ms and
// reference_ms (medians), and the ratio's median ("ratio"), minimum and maximum.
inline void ReportMilliseconds(benchmark::State& state, const std::vector<double>& programMs,
                               const std::vector<double>& referenceMs, const std::vector<double>& ratios)
{
    if (ratios.empty())
        return;
    state.counters["program_ms"] = medianOf(programMs);
    state.counters["reference_ms"] = medianOf(referenceMs);
    state.counters["ratio"] = medianOf(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}

inline void PrintSummary()
{
    std::printf("\n");
    for (const std::string& line : Summary())
        std::printf("%s\n", line.c_str());
}

// Mixed kanji, kana, half-width kana, ASCII and CR LF, chosen by a fixed linear congruential generator,
// until the text holds at least `characters` characters. jisOnly leaves out the words that ISO-2022-JP and
// EUC-JP cannot hold as JIS X 0208 (half-width katakana, NEC row 13), drawing the same sequence otherwise.
inline QString MixedJapaneseText(qsizetype characters, bool jisOnly = false)
{
    struct Word {
        const char* text;
        bool jis;
    };
    static const Word words[] = {
        {"ただいま席をはずしております", true},
        {"会議", true},
        {"資料", true},
        {"確認", true},
        {"送信", true},
        {"受信", true},
        {"添付ファイル", true},
        {"連絡", true},
        {"お願いします", true},
        {"本日", true},
        {"午後", true},
        {"東京", true},
        {"大阪", true},
        {"予定", true},
        {"変更", true},
        {"表示", true},
        {"能力", true},
        {"構成", true},
        {"は", true},
        {"が", true},
        {"を", true},
        {"に", true},
        {"です", true},
        {"ました", true},
        {"ください", true},
        {"メッセージ", true},
        {"サーバー", true},
        {"ｱﾄﾞﾚｽ", false},
        {"ﾃﾞｰﾀ", false},
        {"OK", true},
        {"PC-0123", true},
        {"192.168.0.1", true},
        {"\\\\SERVER\\share", true},
        {"2024/04/01", true},
        {"、", true},
        {"。", true},
        {"（至急）", true},
        {"①", false},
        {"ＭＳ Ｐゴシック", true},
        {" ", true},
        {"\r\n", true},
        {"\r\n", true},
        {"Talvesk", true},
        {"よろしくお願いいたします。", true},
    };
    constexpr int wordCount = int(sizeof words / sizeof words[0]);
    QString text;
    std::uint32_t state = 932;
    while (text.size() < characters) {
        state = state * 1664525u + 1013904223u;
        const Word& word = words[(state >> 16) % wordCount];
        if (word.jis || !jisOnly)
            text += QString::fromUtf8(word.text);
    }
    return text;
}

// Converts the whole input with cd into out, whose size is an upper bound, and closes the shift state;
// returns the bytes written, or -1 when iconv refuses the input.
inline qsizetype IconvInto(iconv_t cd, const char* in, size_t inSize, char* out, size_t outSize)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out;
    if (iconv(cd, &inPtr, &inSize, &outPtr, &outSize) == size_t(-1) ||
        iconv(cd, nullptr, nullptr, &outPtr, &outSize) == size_t(-1))
        return -1;
    return outPtr - out;
}

} // namespace BenchSupport
