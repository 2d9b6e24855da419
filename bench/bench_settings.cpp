// The settings file: a password check, and a load and a save with a large user directory.
#include "core/Settings.h"
#include "core/TalveskB.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace TalveskB;

namespace {

// Points the program folder at a fresh folder for the lifetime of the object.
struct BenchFolder {
    QTemporaryDir dir;
    // The member dir is built before this body runs, so its path exists here; the last argument 1
    // replaces a value already in the environment.
    BenchFolder() { setenv("XDG_DATA_HOME", dir.path().toLocal8Bit().constData(), 1); }
};

// Leaves count + 1 entries, index 0 included. The caller constructs its BenchFolder first, so that
// the load here reads the fresh folder.
void fillUsers(int count)
{
    ResetSharedState();
    LoadSettings();
    UserEntries.resize(count + 1);
    for (int i = 0; i <= count; ++i) {
        UserEntry& e = UserEntries[i];
        e.ComputerName = QStringLiteral("PC%1").arg(i, 4, 10, QChar(u'0'));
        e.UserName = QStringLiteral("ユーザー%1").arg(i);
        e.IPAddress = QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1);
        e.LocalPort = QString::number(1000 + i % 250 + 1);
        e.AddFolderName = QStringLiteral("//PC%1/drop/").arg(i, 4, 10, QChar(u'0'));
    }
}

void BM_PasswordMatches(benchmark::State& state)
{
    // Hashed once outside the loop, so only the check is timed.
    Password = HashPassword(QStringLiteral("secret"));
    for (auto _ : state)
        benchmark::DoNotOptimize(PasswordMatches(QStringLiteral("secret")));
}
BENCHMARK(BM_PasswordMatches)->Unit(benchmark::kMillisecond);

void BM_LoadSettings(benchmark::State& state)
{
    BenchFolder folder;
    fillUsers(int(state.range(0)));
    // Writes the file that every timed load reads back.
    SaveSettings();
    for (auto _ : state)
        LoadSettings();
}
BENCHMARK(BM_LoadSettings)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SaveSettings(benchmark::State& state)
{
    BenchFolder folder;
    fillUsers(int(state.range(0)));
    // An untimed first save, so each timed one meets an existing file.
    SaveSettings();
    for (auto _ : state)
        SaveSettings();
}
BENCHMARK(BM_SaveSettings)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
