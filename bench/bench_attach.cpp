// Clicking a folder in the attachment selection window: the tree lists its folders (each looked into
// for a folder of its own) and the file list shows all its entries with size, type, date and letters.
// Reference, timed in the same repetitions, interleaved: QDir listings of the folder and of each of its
// subfolders, and a MIME look-up by name for each file.
#include "BenchSupport.h"
#include "attach/FileList.h"
#include "attach/cDTree.h"
#include "attach/frmFileSelect.h"
#include "core/TalveskB.h"
#include "platform/Mounts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace TalveskB;

namespace {

// n entries: a tenth folders (every other one holding a folder), the rest files of mixed types.
void makeFolder(const QString& folder, int n)
{
    QDir().mkpath(folder);
    static const char* const extensions[] = {".txt", ".doc", ".jpg", ".c", ".xyz", "", ".tar.gz", ".pdf"};
    const int folders = n / 10;
    for (int i = 0; i < folders; ++i) {
        const QString sub = folder + QStringLiteral("/folder%1").arg(i, 5, 10, QLatin1Char('0'));
        QDir().mkpath(i % 2 ? sub : sub + QStringLiteral("/inner"));
    }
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
    static QMimeDatabase db;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                   QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    qsizetype seen = 0;
    for (const QFileInfo& e : entries) {
        if (e.isDir())
            seen += QDir(e.filePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).size();
        else
            seen += db.mimeTypeForFile(e.fileName(), QMimeDatabase::MatchExtension).comment().size();
    }
    benchmark::DoNotOptimize(seen);
    return clock.nsecsElapsed();
}

void BM_ClickFolder(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/big");
    makeFolder(folder, n);
    Mounts::SetSource([] { return QByteArray("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"); });
    FrameWidth = 2775;
    FrameRight = 5760;
    CommonDialogLeft = CommonDialogTop = QStringLiteral("0");
    CommonDialogWidth = QStringLiteral("9375");
    CommonDialogHeight = QStringLiteral("6435");

    std::vector<double> ratios, programMs, referenceMs;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh window over the folder's parent: the folder's node is not listed yet.
        DefaultFolder = root.path() + u'/';
        auto* w = new frmFileSelect;
        InstanceSlot<frmFileSelect> = w;
        w->show();
        while (!w->Activated || QGuiApplication::overrideCursor())
            QCoreApplication::processEvents();
        QTreeWidgetItem* node = FileSelectTree().Node(folder + u'/');
        const qint64 before = reference(folder);
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        w->tvwDTree_NodeClick(node);
        const qint64 program = clock.nsecsElapsed();

        state.PauseTiming();
        const qint64 after = reference(folder);
        if (w->LstView->topLevelItemCount() != n || node->childCount() != n / 10)
            state.SkipWithError("the click did not list the folder");
        const double ref = (before + after) / 2.0;
        ratios.push_back(program / ref);
        programMs.push_back(program / 1e6);
        referenceMs.push_back(ref / 1e6);
        delete w;
        state.ResumeTiming();
    }
    Mounts::SetSource({});
    BenchSupport::ReportMilliseconds(state, programMs, referenceMs, ratios);
}
BENCHMARK(BM_ClickFolder)->Arg(2500)->Arg(5000)->Arg(10000)->Iterations(9)->Unit(benchmark::kMillisecond);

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
