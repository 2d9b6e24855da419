// libFuzzer target: LoadSettings and SaveSettings over a fuzzed Talvesk.INI in a program folder of its
// own, and WriteIni/ReadIni with a fuzzed value. A saved file loads again, and a second load and save
// of it writes the same bytes.
#include "FuzzSupport.h"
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

struct Environment {
    int argc = 1;
    char name[16] = "fuzz_settings";
    char* argv[2] = {name, nullptr};
    QCoreApplication* app = nullptr;

    Environment()
    {
        // A folder in memory where there is one: every save syncs the file, which on a disk costs
        // milliseconds. Never the user's own program folder.
        check(FuzzSupport::MakeRunFolder("/dev/shm/fuzz_settings-XXXXXX") ||
              FuzzSupport::MakeRunFolder("/tmp/fuzz_settings-XXXXXX"));
        setenv("XDG_DATA_HOME", FuzzSupport::RunFolder().toLocal8Bit().constData(), 1);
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
