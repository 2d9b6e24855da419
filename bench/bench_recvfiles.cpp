// Listing the drop folder in the received-files window (RefreshReceivedFiles): its names read and its
// entries looked at side by side, rows with their date and attribute cells, folders first and each group in
// the locale's name order, icons looked up once per extension. Reference, timed in the same repetitions,
// interleaved (before and after each listing, their mean): a QDir listing of the folder, folders first in
// name order, and the same icon look-ups (FileIcons::IconForFile of the first file of each extension).
#include "BenchSupport.h"
#include "archive/PackFileView.h"
#include "archive/frmPackFileView.h"
#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "platform/FileIcons.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace TalveskB;

namespace {

// n entries: a tenth folders, the rest files of eight types.
void makeFolder(const QString& folder, int n)
{
    QDir().mkpath(folder);
    static const char* const extensions[] = {".txt", ".doc", ".jpg", ".c", ".xyz", "", ".tar.gz", ".pdf"};
    const int folders = n / 10;
    for (int i = 0; i < folders; ++i)
        QDir().mkpath(folder + QStringLiteral("/folder%1").arg(i, 5, 10, QLatin1Char('0')));
    for (int i = folders; i < n; ++i) {
        QFile f(folder + QStringLiteral("/file%1").arg(i, 5, 10, QLatin1Char('0')) +
                QLatin1String(extensions[i % 8]));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
}

qint64 reference(const QString& folder)
{
    QElapsedTimer clock;
    clock.start();
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                   QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    QSet<QString> looked;
    qsizetype seen = 0;
    for (const QFileInfo& e : entries) {
        if (e.isDir())
            continue;
        if (const QString extension = GetExtension(e.fileName()); !looked.contains(extension)) {
            looked.insert(extension);
            seen += FileIcons::IconForFile(e.filePath()).isNull() ? 0 : 1;
        }
    }
    benchmark::DoNotOptimize(seen);
    benchmark::DoNotOptimize(entries.size());
    return clock.nsecsElapsed();
}

void BM_ListDropFolder(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/drop");
    makeFolder(folder, n);
    UserEntries = {UserEntry()};
    UserEntries[0].AddFolderName = folder + u'/';
    ShowReceivedFiles();
    frmPackFileView* w = Existing<frmPackFileView>();

    std::vector<double> ratios, programMs, referenceMs;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 before = reference(folder);
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        RefreshReceivedFiles();
        const qint64 program = clock.nsecsElapsed();

        state.PauseTiming();
        const qint64 after = reference(folder);
        if (!w || w->LstView->topLevelItemCount() != n)
            state.SkipWithError("the folder was not listed");
        const double ref = (before + after) / 2.0;
        ratios.push_back(program / ref);
        programMs.push_back(program / 1e6);
        referenceMs.push_back(ref / 1e6);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    UnloadPackFileView();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    BenchSupport::ReportMilliseconds(state, programMs, referenceMs, ratios);
}
BENCHMARK(BM_ListDropFolder)->Arg(2500)->Arg(5000)->Arg(10000)->Iterations(31)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
