// Reading an archive's records into the archive window's row texts, against `bsdtar -tf` on the same file,
// for a 10,000-member ZIP and tar.gz; each repetition runs both, one after the other, so the two figures
// see the same machine. Then the fill of the archive window (offscreen) at three sizes. Prints minimum,
// median and maximum of each figure and the ratios of the medians and of the minimums.
#include "archive/OrleLhaB.h"
#include "archive/frmArchiveView.h"
#include "core/TalveskB.h"
#include "platform/ArchiveFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Repetitions = 31;
const char* volatile benchmark_sink = nullptr;

// An archive of `members` small files in 100 folders, CP932-free names, through libarchive's writer.
bool writeArchive(const QString& path, bool zip, int members)
{
    struct archive* a = archive_write_new();
    if (zip) {
        archive_write_set_format_zip(a);
        archive_write_set_options(a, "compression=deflate");
    } else {
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_gzip(a);
    }
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    const QByteArray data(200, 'x');
    for (int i = 0; ok && i < members; ++i) {
        struct archive_entry* e = archive_entry_new();
        const QByteArray name = QStringLiteral("folder%1/member%2.txt").arg(i % 100).arg(i).toUtf8();
        archive_entry_set_pathname(e, name.constData());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, data.size());
        archive_entry_set_mtime(e, 1100000000 + i, 0);
        ok = archive_write_header(a, e) == ARCHIVE_OK &&
             archive_write_data(a, data.constData(), data.size()) > 0;
        archive_entry_free(e);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// libarchive's loop over the headers, as bsdtar -tf runs it, without printing.
void readHeaders(const QString& path)
{
    struct archive* r = archive_read_new();
    archive_read_support_format_zip(r);
    archive_read_support_format_tar(r);
    archive_read_support_filter_gzip(r);
    archive_read_open_filename(r, QFile::encodeName(path).constData(), 64 * 1024);
    struct archive_entry* e = nullptr;
    while (archive_read_next_header(r, &e) == ARCHIVE_OK)
        benchmark_sink = archive_entry_pathname(e);
    archive_read_free(r);
}

struct Figure {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    double median() const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double min() const { return *std::min_element(ms.begin(), ms.end()); }
    double max() const { return *std::max_element(ms.begin(), ms.end()); }
};

void print(const char* name, const Figure& f)
{
    std::printf("%-44s min %8.2f  median %8.2f  max %8.2f ms\n", name, f.min(), f.median(), f.max());
}

double timeMs(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TZ", "JST-9", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    setenv("XDG_DATA_HOME", QFile::encodeName(dir.path()).constData(), 1);
    const QString bsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    if (bsdtar.isEmpty()) {
        std::fprintf(stderr, "bsdtar is missing (scripts/deps.sh installs libarchive-tools)\n");
        return 2;
    }
    const struct {
        const char* label;
        QString file;
        bool zip;
        QString type;
    } archives[] = {{"ZIP", dir.path() + QStringLiteral("/big.zip"), true, OrleLhaB::TypeZip},
                    {"tar.gz", dir.path() + QStringLiteral("/big.tar.gz"), false, OrleLhaB::TypeTar}};
    std::printf("records of a 10,000-member archive into row texts, %d repetitions, interleaved\n",
                Repetitions);
    for (const auto& a : archives) {
        if (!writeArchive(a.file, a.zip, 10000))
            return 2;
        Figure ours, reference, records, raw;
        int rows = 0;
        for (int r = 0; r < Repetitions; ++r) {
            ours.add(timeMs([&] { rows = int(OrleLhaB::ListArchive(a.file, a.type).rows.size()); }));
            // Where the time goes: the records alone, and libarchive's own loop over the headers.
            records.add(timeMs([&] {
                ArchiveFiles::ReadRecords(a.file,
                                          a.zip ? ArchiveFiles::Format::Zip : ArchiveFiles::Format::Tar,
                                          [](const ArchiveFiles::Record&) {});
            }));
            raw.add(timeMs([&] { readHeaders(a.file); }));
            reference.add(timeMs([&] {
                QProcess p;
                p.setStandardOutputFile(QProcess::nullDevice());
                p.start(bsdtar, {QStringLiteral("-tf"), a.file});
                p.waitForFinished(60000);
            }));
        }
        if (rows != 10000)
            return 3;
        std::printf("%s:\n", a.label);
        print("  ListArchive (rows)", ours);
        print("  bsdtar -tf", reference);
        print("  of it: ReadRecords alone", records);
        print("  libarchive's header loop alone", raw);
        std::printf("  ratio of medians %.2f, of minimums %.2f\n", ours.median() / reference.median(),
                    ours.min() / reference.min());
    }

    // The window's fill: the rows with their icons into the offscreen list.
    std::printf("fill of the archive window (offscreen), ZIP\n");
    for (const int members : {1000, 5000, 10000}) {
        const QString file = dir.path() + QStringLiteral("/fill%1.zip").arg(members);
        if (!writeArchive(file, true, members))
            return 2;
        TalveskB::ArchiveFileName = file;
        Figure fill;
        for (int r = 0; r < 5; ++r) {
            frmArchiveView view;
            view.Form_Load(); // lists once: not timed
            fill.add(timeMs([&] { view.ListArchive(); }));
            if (view.lstView->topLevelItemCount() != members)
                return 3;
        }
        const QByteArray label = QStringLiteral("  %1 members").arg(members).toUtf8();
        print(label.constData(), fill);
        std::printf("  per member %.2f us\n", fill.median() * 1000.0 / members);
    }
    return 0;
}
