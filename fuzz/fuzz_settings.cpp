// libFuzzer target: LoadSettings and SaveSettings over a fuzzed Talvesk.INI in a program folder of its
// own, and WriteIni/ReadIni with a fuzzed value. A saved file loads again, and a second load and save
// of it writes the same bytes.
#include "core/Settings.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramFolder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace TalveskB;

namespace {

// A broken invariant stops the run with its line.
void fail(int line)
{
    std::fprintf(stderr, "invariant broken at line %d\n", line);
    std::abort();
}
#define check(ok) ((ok) ? void() : fail(__LINE__))

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(f.write(bytes) == bytes.size());
}

// The temporary folder of this run, removed when the run ends.
QString& madeFolder()
{
    static QString* folder = new QString;
    return *folder;
}

struct Environment {
    int argc = 1;
    char name[16] = "fuzz_settings";
    char* argv[2] = {name, nullptr};
    QCoreApplication* app = nullptr;

    Environment()
    {
        // A folder in memory where there is one: every save syncs the file, which on a disk costs
        // milliseconds. Never the user's own program folder.
        char memory[] = "/dev/shm/fuzz_settings-XXXXXX";
        char disk[] = "/tmp/fuzz_settings-XXXXXX";
        const char* made = mkdtemp(memory);
        if (!made)
            made = mkdtemp(disk);
        check(made != nullptr);
        setenv("XDG_DATA_HOME", made, 1);
        madeFolder() = QString::fromLocal8Bit(made);
        std::atexit([] { QDir(madeFolder()).removeRecursively(); });
        app = new QCoreApplication(argc, argv);
        check(ProgramFolder::ensure());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Environment* env = new Environment;
    (void)env;
    // The input is the file; its last line, read as CP932, is also written as one value.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = IniPath();
    writeAll(path, bytes);

    ResetSharedState();
    LoadSettings();
    check(!UserEntries.isEmpty());
    check(SaveSettings());
    const QByteArray saved = readAll(path);

    ResetSharedState();
    LoadSettings();
    check(SaveSettings());
    check(readAll(path) == saved);

    const QString value = AnsiCodec::decode(bytes.mid(bytes.lastIndexOf('\n') + 1));
    WriteIni(QStringLiteral("Fuzz"), QStringLiteral("Value"), value);
    const QString read = ReadIni(QStringLiteral("Fuzz"), QStringLiteral("Value"));
    check(AnsiCodec::byteLength(read) <= 255);
    if (IsBlank(value))
        check(read.isEmpty());
    else if (!value.contains(u'"'))
        check(read == AnsiCodec::cutText(LTrim(read), 255) && value.contains(read));
    return 0;
}
