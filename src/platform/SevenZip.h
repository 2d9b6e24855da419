#pragma once
// The 7-Zip command-line program (7zz, else 7z, found on PATH), which reads the ARJ archives. It is always
// started with an argument list (never through a shell), its input closed, in the C.UTF-8 locale and
// for a bounded time, after which it is killed and the call fails.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace SevenZip {

// The program's path, "" when neither 7zz nor 7z is on PATH.
QString Program();

// The version as major * 100 + minor (26.02 gives 2602), 0 when the program is missing or tells none.
int Version();

// Failures of Run besides the program's own exit codes (which are above 0).
constexpr int NotFound = -1;
constexpr int TimedOut = -2;
constexpr int Damaged = -3; // the listing it printed cannot be read

struct Output {
    int code = 0; // 0, the exit code, NotFound or TimedOut
    QByteArray text;
};
// Runs the program with the arguments in the working folder (none: the current one).
Output Run(const QStringList& arguments, const QString& workingFolder = QString());

// The time a run may take; tests shorten it. 0 restores the default (120 s).
void SetTimeoutMs(int milliseconds);

struct Entry {
    QString path; // "/" separated
    qint64 size = 0;
    qint64 packedSize = -1;
    bool folder = false;
    bool link = false;
    bool hasTime = false;
    qint64 mtime = 0; // seconds since the epoch, from the local time printed
    QString method;
};

// The entries of "l -slt" output; nullopt when the text is damaged (no member block line, a block
// without a path, a size that is no number).
std::optional<QVector<Entry>> ParseSlt(const QByteArray& text);

// Lists an archive: 0 and the entries, or a failure (exit code, NotFound, TimedOut, Damaged).
int List(const QString& archive, QVector<Entry>* entries);

// Extracts the members (exact paths as List gives them) with their folders into workFolder.
int Extract(const QString& archive, const QStringList& members, const QString& workFolder);

} // namespace SevenZip
