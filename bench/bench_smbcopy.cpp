// Copies into a share over SMB with nothing mounted, against smbclient putting the same files into the
// same share in the same run: smbd on host 0 of a test network (as the end-to-end tests start it), this
// process on host 1. Each iteration takes the copy and the reference in turns (Pairs), both overwriting
// what the last iteration left.
// Argument 1: every copy makes new files; 0: every copy overwrites the files of the last one.
// - BM_SmbCopyLargeFile: one file of 100 MB, FileOperation into \\192.0.2.11\bench\ours\ against
//   smbclient -c "put".
// - BM_SmbCopySmallFiles: a folder of 1,000 files of 4 KB, FileOperation of the folder against
//   smbclient -c "recurse; prompt; mput".
//
// Needs root (network namespaces), samba and smbclient (scripts/e2e-deps.sh).
#include "BenchSupport.h"
#include "platform/FileOperations.h"
#include "platform/NetworkPath.h"
#include "support/SambaServer.h"
#include "support/TestEnv.h"
#include "support/TestNetwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <memory>
#include <random>

namespace {

struct Setup {
    std::unique_ptr<TestNetwork> net;
    std::unique_ptr<SambaServer> samba;
    std::unique_ptr<InNamespace> client;
    QTemporaryDir state;
    QTemporaryDir files;
    QTemporaryDir emptyRoot;
    QString smbclient;
};
Setup* g_setup = nullptr;

QString share() { return QStringLiteral("\\\\") + g_setup->net->address(0) + QStringLiteral("\\bench\\"); }

// Milliseconds of one smbclient run with the commands, -1 when it failed.
double smbclient(const QString& commands)
{
    QProcess p;
    p.setWorkingDirectory(g_setup->files.path());
    QElapsedTimer clock;
    clock.start();
    p.start(g_setup->smbclient, {"//" + g_setup->net->address(0) + "/bench", "-N",
                                 "--configfile=" + QDir::homePath() + "/.smb/smb.conf", "-c", commands});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        std::fprintf(stderr, "smbclient: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

// Milliseconds of one copy through the file operations, -1 when it failed.
double copy(const QString& source, const QString& into)
{
    QElapsedTimer clock;
    clock.start();
    const FileOperations::Result r = FileOperations::FileOperation(
        FileOperations::FO_COPY, {source}, share() + into, FileOperations::FOF_NOCONFIRMATION);
    if (r.code != 0) {
        std::fprintf(stderr, "copy: code %d\n", r.code);
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

// fresh: each copy makes new files (what an earlier iteration left is removed on the server first);
// otherwise each overwrites the files of the last.
void run(benchmark::State& state, const char* figure, const QString& source, const QString& commands)
{
    const bool fresh = state.range(0) == 1;
    const QString server = g_setup->state.path() + QStringLiteral("/server/bench/");
    const QString name = QFileInfo(source).fileName();
    const auto clear = [&](const char* side) {
        if (fresh) {
            const QString path = server + QLatin1String(side) + u'/' + name;
            QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
        }
    };
    BenchSupport::Pairs pairs;
    // Once each first, so both overwrite from then on.
    if (copy(source, QStringLiteral("ours")) < 0 || smbclient(commands) < 0) {
        state.SkipWithError("the first copy failed");
        return;
    }
    for (auto _ : state)
        if (!pairs.takeInTurns(
                [&] {
                    clear("ours");
                    return copy(source, QStringLiteral("ours"));
                },
                [&] {
                    clear("ref");
                    return smbclient(commands);
                }))
            state.SkipWithError("a copy failed");
    pairs.report(state, std::string(figure) + (fresh ? ", new files" : ", overwriting"), "ms");
}

void BM_SmbCopyLargeFile(benchmark::State& state)
{
    run(state, "100 MB file", g_setup->files.path() + QStringLiteral("/big.bin"),
        QStringLiteral("cd ref; put big.bin"));
}
BENCHMARK(BM_SmbCopyLargeFile)->Arg(1)->Arg(0)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_SmbCopySmallFiles(benchmark::State& state)
{
    run(state, "1,000 files of 4 KB", g_setup->files.path() + QStringLiteral("/small"),
        QStringLiteral("cd ref; prompt off; recurse on; mput small"));
}
BENCHMARK(BM_SmbCopySmallFiles)->Arg(1)->Arg(0)->Iterations(9)->Unit(benchmark::kMillisecond);

bool prepare(Setup& s)
{
    if (!SambaServer::unavailableReason().isEmpty() ||
        (s.smbclient = QStandardPaths::findExecutable(QStringLiteral("smbclient"))).isEmpty()) {
        std::fprintf(stderr, "bench_smbcopy: samba and smbclient are needed (scripts/e2e-deps.sh)\n");
        return false;
    }
    // The user's smb.conf of libsmbclient and smbclient lies in a home of the bench's own.
    qputenv("HOME", QFile::encodeName(s.state.path()));
    s.net = std::make_unique<TestNetwork>(2);
    if (!s.net->error().isEmpty()) {
        std::fprintf(stderr, "bench_smbcopy: %s\n", qPrintable(s.net->error()));
        return false;
    }
    QFile::setPermissions(s.state.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ExeGroup | QFile::ExeOther);
    const QString server = s.state.path() + QStringLiteral("/server");
    for (const char* sub : {"bench/ours", "bench/ref"}) {
        QDir().mkpath(server + u'/' + QLatin1String(sub));
        QFile::setPermissions(server + u'/' + QLatin1String(sub), QFile::Permissions(0x7777));
    }
    QFile::setPermissions(server + QStringLiteral("/bench"), QFile::Permissions(0x7777));
    s.samba = std::make_unique<SambaServer>(
        *s.net, 0, server, QStringLiteral("TALVGRP"), QStringLiteral("TALVSRV"),
        "[bench]\npath = " + QFile::encodeName(server) + "/bench\nguest ok = yes\nread only = no\n");
    if (!s.samba->error().isEmpty()) {
        std::fprintf(stderr, "bench_smbcopy: %s\n", qPrintable(s.samba->error()));
        return false;
    }
    SambaServer::writeClientConfig(s.state.path() + QStringLiteral("/client"), s.net->address(1),
                                   QStringLiteral("TALVGRP"));
    NetworkPath::SetNetworkRoot(s.emptyRoot.path());
    // The files, made once: 100 MB that do not compress, and 1,000 files of 4 KB.
    std::mt19937 random(7);
    QByteArray big(100 * 1000 * 1000, '\0');
    for (qsizetype i = 0; i + 4 <= big.size(); i += 4) {
        const quint32 v = random();
        std::memcpy(big.data() + i, &v, 4);
    }
    if (!writeFileBytes(s.files.path() + QStringLiteral("/big.bin"), big))
        return false;
    for (int i = 0; i < 1000; ++i)
        if (!writeFileBytes(s.files.path() + QStringLiteral("/small/f%1.txt").arg(i, 4, 10, QChar(u'0')),
                            big.mid(i * 4096, 4096)))
            return false;
    s.client = std::make_unique<InNamespace>(*s.net, 1);
    return s.client->ok();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Setup setup;
    if (!prepare(setup))
        return 1;
    g_setup = &setup;
    benchmark::Initialize(&argc, argv);
    BenchSupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    BenchSupport::PrintSummary();
    g_setup = nullptr;
    return 0;
}
