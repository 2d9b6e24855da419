// AnsiCodec beside glibc's iconv CP932 on the same few megabytes of Japanese text. Both sides convert between
// CP932 bytes and UTF-16 (the QString form) and allocate their output per run, so the times compare the
// conversions themselves. After the runs the ratios of our time to iconv's are printed.
#include "BenchSupport.h"
#include "platform/AnsiCodec.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const QString& text()
{
    // Built on the first call and shared by every benchmark, so all of them convert the same text.
    // The last word drawn may carry it a little past 2,000,000 UTF-16 units.
    static const QString instance = BenchSupport::MixedJapaneseText(2'000'000);
    return instance;
}

const QByteArray& bytes()
{
    // This input comes from AnsiCodec itself, which is why outputsAgree() compares it with iconv's
    // own encoding.
    static const QByteArray instance = AnsiCodec::encode(text());
    return instance;
}

void BM_Decode_AnsiCodec(benchmark::State& state)
{
    const QByteArray& in = bytes();
    for (auto _ : state) {
        QString out = AnsiCodec::decode(in);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * in.size());
}

void BM_Decode_Iconv(benchmark::State& state)
{
    const QByteArray& in = bytes();
    // The explicit LE form matches QString's memory on a little-endian machine and carries no byte
    // order mark, which would add a character to the output.
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("no CP932 in iconv");
        return;
    }
    for (auto _ : state) {
        // A CP932 byte gives at most one UTF-16 unit, so in.size() units are enough. For 会議, 4
        // bytes come in, 8 bytes of room are offered, 4 are written, and truncate(4 / 2) leaves 2
        // units.
        QString out(in.size(), Qt::Uninitialized);
        const qsizetype written = BenchSupport::IconvInto(cd, in.constData(), size_t(in.size()),
                                          reinterpret_cast<char*>(out.data()), size_t(out.size()) * 2);
        if (written < 0) {
            state.SkipWithError("iconv refused the input");
            // Leaving by break rather than return still reaches iconv_close below.
            break;
        }
        out.truncate(written / 2);
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * in.size());
}

void BM_Encode_AnsiCodec(benchmark::State& state)
{
    const QString& in = text();
    for (auto _ : state) {
        QByteArray out = AnsiCodec::encode(in);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the CP932 size, not the UTF-16 input, so encode and decode throughput are in the same
    // unit.
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

void BM_Encode_Iconv(benchmark::State& state)
{
    const QString& in = text();
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("no CP932 in iconv");
        return;
    }
    for (auto _ : state) {
        // A UTF-16 unit needs at most two CP932 bytes. OK会議 has 4 units: 8 bytes are reserved and
        // 6 used, one for each ASCII letter and two for each kanji.
        QByteArray out(in.size() * 2, Qt::Uninitialized);
        const qsizetype written = BenchSupport::IconvInto(cd, reinterpret_cast<const char*>(in.utf16()),
                                          size_t(in.size()) * 2, out.data(), size_t(out.size()));
        if (written < 0) {
            state.SkipWithError("iconv refused the input");
            break;
        }
        out.truncate(written);
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

// main() looks the results up by these function names, so a renamed benchmark must be renamed
// there too.
BENCHMARK(BM_Decode_AnsiCodec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Iconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_AnsiCodec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_Iconv)->Unit(benchmark::kMillisecond);

// Both sides must produce the same output for the times to compare like with like.
bool outputsAgree()
{
    iconv_t toText = iconv_open("UTF-16LE", "CP932");
    iconv_t toBytes = iconv_open("CP932", "UTF-16LE");
    bool agree = toText != reinterpret_cast<iconv_t>(-1) && toBytes != reinterpret_cast<iconv_t>(-1);
    if (agree) {
        QString decoded(bytes().size(), Qt::Uninitialized);
        const qsizetype n = BenchSupport::IconvInto(toText, bytes().constData(), size_t(bytes().size()),
                                    reinterpret_cast<char*>(decoded.data()), size_t(decoded.size()) * 2);
        // A refused conversion becomes an empty string, which cannot equal the non-empty sample,
        // so it counts as disagreement.
        decoded.truncate(n < 0 ? 0 : n / 2);
        QByteArray encoded(text().size() * 2, Qt::Uninitialized);
        const qsizetype m = BenchSupport::IconvInto(toBytes, reinterpret_cast<const char*>(text().utf16()),
                                    size_t(text().size()) * 2, encoded.data(), size_t(encoded.size()));
        encoded.truncate(m < 0 ? 0 : m);
        // Checks both decoders against each other and against the original text, then both
        // encoders byte for byte.
        agree = decoded == AnsiCodec::decode(bytes()) && decoded == text() && encoded == bytes();
    }
    // Either descriptor may have opened without the other, so each is tested on its own.
    if (toText != reinterpret_cast<iconv_t>(-1))
        iconv_close(toText);
    if (toBytes != reinterpret_cast<iconv_t>(-1))
        iconv_close(toBytes);
    return agree;
}

// Keeps the real time of every run to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregates and failed runs are left out. Repetitions under one name overwrite each
        // other, so the last one stays.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        // The base class prints the table; without this call only the ratios would appear.
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const char* what, const std::string& ours, const std::string& theirs) const
    {
        const auto a = m_times.find(ours);
        const auto b = m_times.find(theirs);
        // A benchmark that was filtered out or skipped has no entry, and then no ratio is printed.
        // With 6 ms against 8 ms the line shows 0.750; below 1 means AnsiCodec is faster.
        if (a != m_times.end() && b != m_times.end() && b->second > 0)
            std::printf("%s ratio (AnsiCodec / iconv): %.3f\n", what, a->second / b->second);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv, so it must run before the check for unrecognized
    // ones.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Also builds both samples before any timing starts. A "NO" is only printed; the benchmarks
    // still run.
    std::printf("sample: %lld characters, %lld CP932 bytes; iconv gives the same output: %s\n",
                static_cast<long long>(text().size()), static_cast<long long>(bytes().size()),
                outputsAgree() ? "yes" : "NO");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("decode", "BM_Decode_AnsiCodec", "BM_Decode_Iconv");
    reporter.printRatio("encode", "BM_Encode_AnsiCodec", "BM_Encode_Iconv");
    benchmark::Shutdown();
    return 0;
}
