// File operations over a tree of folders of 100 small files each: delete for good and copy, the tree
// walked by descriptor on a thread of its own, its files and bytes counted first for the progress window,
// each copied file written beside its target and renamed. Reference, in turns with the program in the
// same repetitions (BenchSupport::Pairs): std::filesystem::remove_all and std::filesystem::copy
// (recursive, links as links) of an identical tree, walked by path on the calling thread. Three sizes.
#include "BenchSupport.h"
#include "platform/FileOperations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// n files of 100 bytes, 100 to a folder.
void makeTree(const fs::path& root, int n)
{
    for (int i = 0; i < n; ++i) {
        const fs::path folder = root / ("folder" + std::to_string(i / 100));
        if (i % 100 == 0)
            fs::create_directories(folder);
        QFile f(QString::fromStdString((folder / ("file" + std::to_string(i) + ".txt")).string()));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(100, 'x'));
    }
}

QString text(const fs::path& p) { return QString::fromStdString(p.string()); }

double timed(const std::function<bool()>& work)
{
    QElapsedTimer clock;
    clock.start();
    const bool ok = work();
    return ok ? clock.nsecsElapsed() / 1e6 : -1;
}

void BM_DeleteForGood(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir root;
    const fs::path base = root.path().toStdString();
    BenchSupport::Pairs pairs;
    for (auto _ : state) {
        makeTree(base / "program", n);
        makeTree(base / "reference", n);
        pairs.takeInTurns(
            [&] {
                return timed([&] {
                    return FileOperations::FileOperation(FileOperations::FO_DELETE, {text(base / "program")},
                                                         QString(), FileOperations::FOF_NOCONFIRMATION)
                               .code == 0;
                });
            },
            [&] {
                return timed(
                    [&] { return fs::remove_all(base / "reference") == uintmax_t(n + n / 100 + 1); });
            });
    }
    pairs.report(state, "delete for good of " + std::to_string(n) + " files", "ms");
}
BENCHMARK(BM_DeleteForGood)->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_Copy(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir root;
    const fs::path base = root.path().toStdString();
    makeTree(base / "tree", n);
    fs::create_directories(base / "to-program");
    BenchSupport::Pairs pairs;
    for (auto _ : state) {
        pairs.takeInTurns(
            [&] {
                return timed([&] {
                    return FileOperations::FileOperation(FileOperations::FO_COPY, {text(base / "tree")},
                                                         text(base / "to-program"),
                                                         FileOperations::FOF_NOCONFIRMATION)
                               .code == 0;
                });
            },
            [&] {
                return timed([&] {
                    std::error_code error;
                    fs::copy(base / "tree", base / "to-reference",
                             fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                                 fs::copy_options::overwrite_existing,
                             error);
                    return !error;
                });
            });
        fs::remove_all(base / "to-program" / "tree");
        fs::remove_all(base / "to-reference");
    }
    pairs.report(state, "copy of " + std::to_string(n) + " files", "ms");
}
BENCHMARK(BM_Copy)->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchSupport::PrintSummary();
    return 0;
}
