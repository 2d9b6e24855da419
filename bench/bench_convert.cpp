// The text-code converter beside its references on one 1 MiB mixed Japanese text (characters that iconv
// converts in all three codes): each mode's steps, bytes to bytes, against glibc's iconv(3) between the same
// codes; Base64ToSJis against QByteArray::fromBase64; and the whole Tools command of a received-message
// window against the same window given iconv's result. Each iteration times both sides, in turns of which
// goes first, so every ratio is of two runs next to each other; the counters give the ratio of our
// throughput to the reference's as min, median and max over the iterations (above 1: faster).
#include "BenchSupport.h"
#include "platform/AnsiCodec.h"
#include "receive/clsConvert.h"
#include "receive/frmReceive.h"

#include <QApplication>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr qsizetype SampleBytes = 1 << 20;

// Built on the first call and kept for the whole run, so every mode converts the same characters
// and the returned reference stays valid.
const QString& sampleText()
{
    static const QString text = AnsiCodec::cutText(BenchSupport::MixedJapaneseText(SampleBytes, true), SampleBytes);
    return text;
}

// The sample in the three codes, as iconv writes them.
struct Codes {
    QByteArray sjis, jis, euc;
};

// Returns an empty array both when iconv has no such pair of codes and when the conversion reports
// a negative size.
QByteArray iconvAll(const char* from, const char* to, const QByteArray& in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // Four times the input is room for the worst growth: one kanji between ASCII characters takes
    // 2 bytes in CP932, but 3 + 2 + 3 = 8 in ISO-2022-JP with an escape sequence on either side.
    QByteArray out(4 * in.size() + 16, Qt::Uninitialized);
    const qsizetype n =
        BenchSupport::IconvInto(cd, in.constData(), size_t(in.size()), out.data(), size_t(out.size()));
    iconv_close(cd);
    out.truncate(n < 0 ? 0 : n);
    return out;
}

// Only the CP932 form comes from AnsiCodec; iconv derives the other two from it, so all three hold
// the same text and a mode's result can be compared byte for byte with iconv's.
const Codes& codes()
{
    static const Codes c = [] {
        Codes r;
        r.sjis = AnsiCodec::encode(sampleText());
        r.jis = iconvAll("CP932", "ISO-2022-JP", r.sjis);
        r.euc = iconvAll("CP932", "EUC-JP", r.sjis);
        return r;
    }();
    return c;
}

// `input` is a function, not a reference to the bytes, so that filling the table at program start
// does not already build the samples.
struct Mode {
    int mode;
    const char *from, *to;
    const QByteArray& (*input)();
    void (*ours)(QByteArray& out, const QByteArray& in);
};

// At namespace scope the lambdas below reach it without a capture; with one they would not convert
// to the plain function pointers of Mode.
const clsConvert Convert;

const Mode Modes[] = {
    {1, "ISO-2022-JP", "CP932", []() -> const QByteArray& { return codes().jis; },
     [](QByteArray& out, const QByteArray& in) { Convert.JisToSJis(out, in); }},
    {2, "ISO-2022-JP", "EUC-JP", []() -> const QByteArray& { return codes().jis; },
     [](QByteArray& out, const QByteArray& in) { Convert.JisToEuc(out, in); }},
    {4, "CP932", "ISO-2022-JP", []() -> const QByteArray& { return codes().sjis; },
     [](QByteArray& out, const QByteArray& in) { Convert.SjisToJis(out, in, false); }},
    {5, "CP932", "EUC-JP", []() -> const QByteArray& { return codes().sjis; },
     [](QByteArray& out, const QByteArray& in) {
         // Two steps with JIS in between; the buffer is new in each run, so its allocation counts
         // in our time.
         QByteArray jis;
         Convert.SjisToJis(jis, in, false);
         Convert.JisToEuc(out, jis);
     }},
    {7, "EUC-JP", "ISO-2022-JP", []() -> const QByteArray& { return codes().euc; },
     [](QByteArray& out, const QByteArray& in) { Convert.EucToJis(out, in, false); }},
    {8, "EUC-JP", "CP932", []() -> const QByteArray& { return codes().euc; },
     [](QByteArray& out, const QByteArray& in) {
         // As in mode 5, JIS is the middle form: EUC to JIS, then JIS to CP932.
         QByteArray jis;
         Convert.EucToJis(jis, in, false);
         Convert.JisToSJis(out, jis);
     }},
};

// The mode must be in the table, since the search result is dereferenced directly; the numbers
// registered below (1, 2, 4, 5, 7, 8) all are.
const Mode& modeOf(int mode)
{
    return *std::find_if(std::begin(Modes), std::end(Modes), [mode](const Mode& m) { return m.mode == mode; });
}

double seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs ours and the reference once per iteration, taking turns at going first; the iteration time is ours.
void paired(benchmark::State& state, qsizetype bytes, const std::function<void()>& ours,
            const std::function<void()>& reference, const std::function<void()>& prepare = {})
{
    std::vector<double> ratios;
    double oursTotal = 0, referenceTotal = 0;
    // `prepare` runs before either side and outside the clock, so both start from the same state
    // at no cost to their times.
    auto timed = [&](const std::function<void()>& run) {
        if (prepare)
            prepare();
        return seconds(run);
    };
    bool oursFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (oursFirst) {
            a = timed(ours);
            b = timed(reference);
        } else {
            b = timed(reference);
            a = timed(ours);
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(a);
        // Reference time over ours: 3 ms against our 2 ms gives 1.5, which is also the ratio of
        // the throughputs as both sides take the same bytes.
        ratios.push_back(b / a);
        oursTotal += a;
        referenceTotal += b;
    }
    // Sorting puts the minimum first and the maximum last. The registered counts are odd, so the
    // middle element is the true median: index 20 of 41, index 5 of 11.
    std::sort(ratios.begin(), ratios.end());
    state.counters["x_min"] = ratios.front();
    state.counters["x_median"] = ratios[ratios.size() / 2];
    state.counters["x_max"] = ratios.back();
    // All bytes over the summed time, in units of 10^6 bytes: 41 runs of 1,048,576 bytes at 2 ms
    // each give about 524 MB/s.
    state.counters["ours_MBps"] = double(bytes) * double(ratios.size()) / oursTotal / 1e6;
    state.counters["ref_MBps"] = double(bytes) * double(ratios.size()) / referenceTotal / 1e6;
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_Steps(benchmark::State& state)
{
    const Mode& m = modeOf(int(state.range(0)));
    const QByteArray& in = m.input();
    // Opened once for all iterations, so the cost of opening is in no measured time.
    iconv_t cd = iconv_open(m.to, m.from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv lacks the codes");
        return;
    }
    QByteArray ours, theirs;
    paired(
        state, in.size(), [&] { m.ours(ours, in); },
        [&] {
            // A new buffer in every run, so the reference's time includes allocating it.
            theirs = QByteArray(4 * in.size() + 16, Qt::Uninitialized);
            theirs.truncate(
                BenchSupport::IconvInto(cd, in.constData(), size_t(in.size()), theirs.data(), size_t(theirs.size())));
        });
    iconv_close(cd);
    // Compares what the last iteration left, after all timing; a fast but wrong conversion is
    // reported as an error instead of a figure.
    if (ours != theirs)
        state.SkipWithError("the outputs differ");
}

const QString& base64Text()
{
    // A line break goes in after each full 76 characters, the line length of MIME: 160 characters
    // become lines of 76, 76 and 8.
    static const QString text = QStringLiteral("Content-Transfer-Encoding: base64\r\n\r\n") +
                                QString::fromLatin1(codes().sjis.toBase64()).replace(
                                    QRegularExpression(QStringLiteral("(.{76})")), QStringLiteral("\\1\r\n"));
    return text;
}

void BM_Base64(benchmark::State& state)
{
    const QString& text = base64Text();
    // The reference gets only what follows the blank line (4 is the length of the two line ends),
    // because fromBase64 would take the header's letters for data. It skips the line breaks
    // itself.
    const QByteArray body = text.mid(text.indexOf(QStringLiteral("\r\n\r\n")) + 4).toLatin1();
    QByteArray ours, theirs;
    paired(
        state, body.size(), [&] { Convert.Base64ToSJis(ours, text); },
        [&] { theirs = QByteArray::fromBase64(body); });
    // Our side is given the header too, so its output need only end with the decoded bytes; those
    // must also equal the original sample.
    if (!ours.endsWith(theirs) || theirs != codes().sjis)
        state.SkipWithError("the outputs differ");
}

// The window's command on its text, against the same window given the text that iconv makes of it.
void BM_ToolsCommand(benchmark::State& state)
{
    const Mode& m = modeOf(int(state.range(0)));
    // The window holds text, not bytes, so the mode's input is decoded as if it had arrived in the
    // ANSI code.
    const QString text = AnsiCodec::decode(m.input());
    iconv_t cd = iconv_open(m.to, m.from);
    frmReceive window;
    QString ours, theirs;
    paired(
        state, m.input().size(),
        [&] {
            window.mnuToolConvert_Click(m.mode);
            ours = window.Text();
        },
        [&] {
            // The same round trip through the window as the command's: read the text, convert, set
            // the result, read it back.
            const QByteArray in = AnsiCodec::encode(window.Text());
            QByteArray out(4 * in.size() + 16, Qt::Uninitialized);
            out.truncate(BenchSupport::IconvInto(cd, in.constData(), size_t(in.size()), out.data(), size_t(out.size())));
            window.SetText(AnsiCodec::decode(out));
            theirs = window.Text();
        },
        [&] { window.SetText(text); });
    // The text is set anew before each run because both sides replace it; otherwise the second
    // would convert text already converted.
    iconv_close(cd);
    if (ours != theirs)
        state.SkipWithError("the outputs differ");
}

// The three ranges leave out 3 and 6, which the table lacks. Manual time makes the library count
// only what `paired` reports, not the reference's run as well.
BENCHMARK(BM_Steps)->DenseRange(1, 2)->DenseRange(4, 5)->DenseRange(7, 8)->Iterations(41)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64)->Iterations(41)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolsCommand)->Arg(1)->Arg(4)->Arg(8)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which picks the platform then; it lets the
    // windows exist without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Besides reporting the sizes, this builds the static samples before any benchmark runs.
    std::printf("sample: %lld characters; CP932 %lld bytes, ISO-2022-JP %lld, EUC-JP %lld\n",
                static_cast<long long>(sampleText().size()), static_cast<long long>(codes().sjis.size()),
                static_cast<long long>(codes().jis.size()), static_cast<long long>(codes().euc.size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
