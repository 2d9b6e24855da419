// Reading an archive's records into the archive window's row texts, against `bsdtar -tf` on the same file,
// for a 10,000-member ZIP and tar.gz; each repetition runs both, one after the other, so the two figures
// see the same machine. Then the fill of the archive window (offscreen) at three sizes; the listing of a
// 1,000,000-member tar.gz against `bsdtar -tf`, with the peak memory of each (a process of its own) and
// the memory the rows keep per member beyond their name texts; and the opening of the archive window on a
// 42 MB bare .gz against a 1 KB one. Prints minimum, median and maximum of each figure and the ratios of
// the medians and of the minimums.
#include "archive/ArchiveWork.h"
#include "archive/OrleLhaB.h"
#include "archive/frmArchiveView.h"
#include "core/TalveskB.h"
#include "platform/ArchiveFiles.h"
#include "platform/UdpSocket.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <archive.h>
#include <archive_entry.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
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


// A tar.gz of `members` empty files in 1,000 folders, written by libarchive (ustar headers only).
bool writeEmptyMembers(const QString& path, int members)
{
    struct archive* a = archive_write_new();
    archive_write_set_format_ustar(a);
    archive_write_add_filter_gzip(a);
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    struct archive_entry* e = archive_entry_new();
    for (int i = 0; ok && i < members; ++i) {
        archive_entry_clear(e);
        const QByteArray name = QStringLiteral("d%1/f%2.txt").arg(i % 1000, 3, 10, QLatin1Char('0')).arg(i).toUtf8();
        archive_entry_set_pathname(e, name.constData());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, 0);
        archive_entry_set_mtime(e, 1100000000 + i / 1000, 0);
        ok = archive_write_header(a, e) == ARCHIVE_OK;
    }
    archive_entry_free(e);
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// A bare .gz of `size` bytes that do not compress.
bool writeBareGz(const QString& path, qint64 size)
{
    struct archive* a = archive_write_new();
    archive_write_set_format_raw(a);
    archive_write_add_filter_gzip(a);
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    struct archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, "data");
    archive_entry_set_filetype(e, AE_IFREG);
    ok = ok && archive_write_header(a, e) == ARCHIVE_OK;
    archive_entry_free(e);
    QByteArray block(1 << 20, '\0');
    quint32 x = 2463534242u;
    for (qint64 done = 0; ok && done < size; done += block.size()) {
        for (char& c : block) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        const qint64 n = std::min<qint64>(block.size(), size - done);
        ok = archive_write_data(a, block.constData(), size_t(n)) == n;
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// Bytes in use on the heap.
qint64 heapInUse()
{
    const struct mallinfo2 m = ::mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// The heap block of a text, counted once however many rows share it.
qint64 textBytes(const QString& text, QSet<const void*>& seen)
{
    const void* d = const_cast<QString&>(text).data_ptr().d_ptr();
    if (!d || seen.contains(d))
        return 0;
    seen.insert(d);
    return qint64(::malloc_usable_size(const_cast<void*>(d)));
}

struct ChildRun {
    double ms = 0;
    long peakKb = 0;
};

// A program run as a process of its own, its output thrown away: its time and its peak resident size.
ChildRun runChild(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        struct rusage usage {};
        ::wait4(pid, &status, 0, &usage);
        run.peakKb = usage.ru_maxrss;
    }
    run.ms = double(t.nsecsElapsed()) / 1e6;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The listing in a child process of this program: its peak resident size beyond the parent's (KiB).
long listingPeakKb(const QString& file)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const OrleLhaB::Listing l = OrleLhaB::ListArchive(file, OrleLhaB::TypeTar);
        benchmark_sink = l.rows.isEmpty() ? nullptr : "rows";
        ::_exit(0);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}


// A ZIP of one member of `size` zero bytes, deflated (ZIP64 past 4 GiB).
bool writeZeroZip(const QString& path, qint64 size)
{
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_options(a, "compression=deflate,zip64");
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    struct archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, "zeros.bin");
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, size);
    ok = ok && archive_write_header(a, e) == ARCHIVE_OK;
    archive_entry_free(e);
    const QByteArray block(1 << 20, '\0');
    for (qint64 done = 0; ok && done < size; done += block.size())
        ok = archive_write_data(a, block.constData(), size_t(std::min<qint64>(block.size(), size - done))) > 0;
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// A peer on its own thread: sends a message to the port every `gapMs` and times its answer (microseconds),
// tagging each figure with the phase it was taken in.
class Peer {
public:
    explicit Peer(quint16 port) : m_port(port)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~Peer()
    {
        m_stop = true;
        m_thread.join();
    }
    void phase(int p) { m_phase = p; }
    std::vector<double> figures(int p)
    {
        const std::lock_guard lock(m_mutex);
        std::vector<double> out;
        for (const auto& [phase, us] : m_figures)
            if (phase == p)
                out.push_back(us);
        return out;
    }

private:
    void run()
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        char buffer[256];
        for (int n = 0; !m_stop; ++n) {
            const int p = m_phase;
            const QByteArray message = "message " + QByteArray::number(n);
            QElapsedTimer t;
            t.start();
            ::sendto(fd, message.constData(), size_t(message.size()), 0, reinterpret_cast<sockaddr*>(&to),
                     sizeof to);
            pollfd pfd{fd, POLLIN, 0};
            bool answered = false;
            while (!answered && ::poll(&pfd, 1, 2000) > 0) {
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                answered = got > 0 && QByteArray(buffer, int(got)) == "ack " + message;
            }
            const double us = double(t.nsecsElapsed()) / 1e3;
            if (answered && p > 0 && p == m_phase) {
                const std::lock_guard lock(m_mutex);
                m_figures.push_back({p, us});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(fd);
    }

    quint16 m_port;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_phase{0};
    std::mutex m_mutex;
    std::vector<std::pair<int, double>> m_figures;
    std::thread m_thread;
};

Figure figureOf(const std::vector<double>& values)
{
    Figure f;
    for (const double v : values)
        f.add(v / 1000.0);
    return f;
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

    // A 1,000,000-member tar.gz: listing against bsdtar -tf, with the peak memory of each and what the
    // rows keep per member beyond their name texts.
    {
        constexpr int Members = 1000000;
        const QString file = dir.path() + QStringLiteral("/million.tar.gz");
        if (!writeEmptyMembers(file, Members))
            return 2;
        std::printf("listing of a 1,000,000-member tar.gz (%lld bytes), 5 repetitions, interleaved\n",
                    (long long)QFileInfo(file).size());
        Figure ours, reference;
        long ourPeak = 0, theirPeak = 0;
        qint64 kept = 0, names = 0;
        int rows = 0;
        const long basePeak = [] {
            const pid_t pid = ::fork();
            if (pid == 0)
                ::_exit(0);
            int status = 0;
            struct rusage usage {};
            ::wait4(pid, &status, 0, &usage);
            return usage.ru_maxrss;
        }();
        for (int r = 0; r < 5; ++r) {
            const qint64 before = heapInUse();
            OrleLhaB::Listing listing;
            ours.add(timeMs([&] { listing = OrleLhaB::ListArchive(file, OrleLhaB::TypeTar); }));
            rows = int(listing.rows.size());
            if (r == 0) {
                kept = heapInUse() - before;
                QSet<const void*> seen;
                for (const OrleLhaB::Row& row : listing.rows)
                    names += textBytes(row.name, seen) + textBytes(row.folder, seen) +
                             textBytes(row.storedPath, seen);
            }
            listing = {};
            const ChildRun bsd = runChild({bsdtar.toStdString(), "-tf", file.toStdString()});
            reference.add(bsd.ms);
            theirPeak = std::max(theirPeak, bsd.peakKb);
        }
        ourPeak = listingPeakKb(file);
        if (rows != Members)
            return 3;
        print("  ListArchive (rows)", ours);
        print("  bsdtar -tf", reference);
        std::printf("  ratio of medians %.2f, of minimums %.2f\n", ours.median() / reference.median(),
                    ours.min() / reference.min());
        std::printf("  kept by the rows: %.1f bytes a member, of which name texts %.1f, the rest %.1f\n",
                    double(kept) / Members, double(names) / Members, double(kept - names) / Members);
        std::printf("  peak resident: listing %ld KiB (beyond the program's own %ld KiB), bsdtar -tf %ld KiB\n",
                    ourPeak - basePeak, basePeak, theirPeak);
    }

    // Opening the archive window on a 42 MB bare .gz against a 1 KB one: the listing reads no data.
    {
        const QString big = dir.path() + QStringLiteral("/big.bin.gz");
        const QString small = dir.path() + QStringLiteral("/small.bin.gz");
        if (!writeBareGz(big, 42 * 1000 * 1000) || !writeBareGz(small, 1000))
            return 2;
        std::printf("opening the archive window on a bare .gz, %lld bytes against %lld, 11 repetitions, "
                    "interleaved\n",
                    (long long)QFileInfo(big).size(), (long long)QFileInfo(small).size());
        Figure large, little;
        for (int r = 0; r < 11; ++r) {
            for (const bool isBig : {true, false}) {
                TalveskB::ArchiveFileName = isBig ? big : small;
                (isBig ? large : little).add(timeMs([&] {
                    frmArchiveView view;
                    view.Form_Load();
                    if (view.lstView->topLevelItemCount() != 1)
                        std::exit(3);
                }));
            }
        }
        print("  42 MB .gz", large);
        print("  1 KB .gz", little);
        std::printf("  ratio of medians %.2f, of minimums %.2f\n", large.median() / little.median(),
                    large.min() / little.min());
    }

    // Message to answer while a 4 GiB member is extracted (the window's thread waiting for the work as the
    // archive window and the extraction dialog do), against the same with the program idle. The answer
    // comes from the program's own socket class, whose handler runs on the window's thread.
    if (!std::getenv("BENCH_ARCHIVE_NO_4G")) {
        const QString zip = dir.path() + QStringLiteral("/zeros.zip");
        constexpr qint64 Size = qint64(4) << 30;
        if (!writeZeroZip(zip, Size))
            return 2;
        UdpSocket program;
        if (!program.Bind(0, QStringLiteral("127.0.0.1")))
            return 2;
        QObject::connect(&program, &UdpSocket::DataArrival,
                         [&](const QByteArray& data, const QString& ip, quint16 port) {
                             program.SendData("ack " + data, ip, port);
                         });
        Peer peer(program.LocalPort());
        auto idle = [&](int ms) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < ms)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        };
        peer.phase(1);
        idle(3000);
        peer.phase(2);
        QElapsedTimer extraction;
        extraction.start();
        const int result = ArchiveWork::Run<int>(nullptr, QStringLiteral("extract"), [&](ArchiveWork::Control& c) {
            OrleLhaB::ArcRequest request;
            request.verb = OrleLhaB::Verb::Extract;
            request.archive = zip;
            request.baseFolder = dir.path() + QStringLiteral("/out");
            request.members = {QStringLiteral("zeros.bin")};
            request.progress = [&c](const QString&, qint64) { return !c.stopRequested(); };
            return OrleLhaB::RunRequest(OrleLhaB::TypeZip, request);
        });
        const double extractionMs = double(extraction.nsecsElapsed()) / 1e6;
        peer.phase(3);
        idle(3000);
        peer.phase(0);
        const qint64 written = QFileInfo(dir.path() + QStringLiteral("/out/zeros.bin")).size();
        QFile::remove(dir.path() + QStringLiteral("/out/zeros.bin"));
        if (result != 0 || written != Size)
            return 3;
        const Figure before = figureOf(peer.figures(1)), during = figureOf(peer.figures(2)),
                     after = figureOf(peer.figures(3));
        std::printf("message to answer while a 4 GiB member is extracted (%.1f s; %lld-byte ZIP)\n",
                    extractionMs / 1000.0, (long long)QFileInfo(zip).size());
        print("  idle before", before);
        print("  during the extraction", during);
        print("  idle after", after);
        std::printf("  %zu, %zu and %zu messages; ratio of medians during/idle %.2f (idle before and after "
                    "%.2f)\n",
                    before.ms.size(), during.ms.size(), after.ms.size(),
                    during.median() / std::min(before.median(), after.median()),
                    after.median() / before.median());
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
