#pragma once
// What the libFuzzer targets share: a broken invariant stops the run with its line, and a folder of the
// run's own, removed when the run ends.
#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace FuzzSupport {

// A broken invariant stops the run with its line.
[[noreturn]] inline void fail(int line)
{
    std::fprintf(stderr, "invariant broken at line %d\n", line);
    std::abort();
}

// The folder of this run; empty until MakeRunFolder made it.
inline QString& RunFolder()
{
    static QString* folder = new QString;
    return *folder;
}

// Makes the folder of this run from a mkdtemp(3) pattern ("/tmp/name-XXXXXX"), removed when the run
// ends; false when it cannot be made.
inline bool MakeRunFolder(const char* pattern)
{
    std::string folder(pattern);
    if (!mkdtemp(folder.data()))
        return false;
    RunFolder() = QString::fromLocal8Bit(folder.c_str());
    std::atexit([] { QDir(RunFolder()).removeRecursively(); });
    return true;
}

} // namespace FuzzSupport

#define check(ok) ((ok) ? void() : FuzzSupport::fail(__LINE__))
