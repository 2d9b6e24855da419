// Resident size (VmRSS) of an idle copy with 1000 listed users beside the bare Qt Widgets program with
// one label (bench_bare_window). Each program is started, waited for (the bare program's "shown", the
// copy's last start notice), left idle for a second, and then measured; five starts each, medians
// printed. A driver program: no benchmark loop.
//
// Runs in network and UTS namespaces of its own (root needed), as bench_startup does.
// Usage: bench_memory [--talvesk=PATH] [--bare=PATH]; ../talvesk and ./bench_bare_window by default.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace BenchSupport;

namespace {

constexpr int Users = 1000;
constexpr int Starts = 5;

long median(std::vector<long> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Starts the program, waits for `notices` datagrams on the watch socket, idles a second, reads VmRSS.
long idleResident(const QString& program, const QStringList& args, const QProcessEnvironment& env, int watch,
                  int notices)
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
    return residentKb(s.process.processId());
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
    for (const QString& arg : QCoreApplication::arguments().mid(1)) {
        if (arg.startsWith(QStringLiteral("--talvesk=")))
            talvesk = arg.mid(10);
        else if (arg.startsWith(QStringLiteral("--bare=")))
            bare = arg.mid(7);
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
    for (int i = 0; i < Starts; ++i) {
        bareKb.push_back(
            idleResident(bare, {QString::number(WatchPort), QStringLiteral("label")}, bareEnv, watch, 1));
        copyKb.push_back(idleResident(talvesk, {}, env, watch, Users));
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
    std::printf("median: bare %ld KiB, copy %ld KiB; ratio %.2f\n", b, c, double(c) / double(b));
    return 0;
}
