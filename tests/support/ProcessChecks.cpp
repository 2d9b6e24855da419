/*
 * Reads a process's signal mask from /proc, and parses a settings file strictly, without
 * QSettings, so that deviations in its line format show up as errors.
 */
#include "support/ProcessChecks.h"

#include <QFile>
#include <QList>

bool catchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            // The mask is hexadecimal with signal n at bit n - 1, so SIGTERM (15) is bit 14, or
            // 0x4000.
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ull << (15 - 1)));
        }
    return false;
}

// Entries are added to what out already holds, and those read before a bad line stay in it. A
// repeated key keeps its last value.
bool parseIni(const QByteArray& bytes, IniSections* out, QString* why)
{
    if (!bytes.endsWith("\r\n")) {
        *why = QStringLiteral("the file does not end with CR LF");
        return false;
    }
    QByteArray section;
    QByteArrayList lines = bytes.split('\n');
    // The final line feed leaves an empty piece after the split, which would fail the CR check
    // below.
    lines.removeLast();
    for (const QByteArray& raw : lines) {
        // Counting also refuses a stray CR inside a line.
        if (!raw.endsWith('\r') || raw.count('\r') != 1) {
            *why = QStringLiteral("not a CR LF line: ") + QString::fromLatin1(raw.toPercentEncoding());
            return false;
        }
        const QByteArray line = raw.chopped(1);
        if (line.startsWith('[') && line.endsWith(']')) {
            // Indexing the map next creates the section even if no key follows. Keys split at the
            // first "=", so "a=b=c" gives A with "b=c", while "=b" is refused.
            section = line.mid(1, line.size() - 2).toUpper();
            (*out)[section];
        } else if (const qsizetype eq = line.indexOf('='); eq > 0) {
            (*out)[section][line.left(eq).toUpper()] = line.mid(eq + 1);
        } else if (!line.isEmpty()) {
            *why = QStringLiteral("a line that is neither section nor key: ") + QString::fromLatin1(line);
            return false;
        }
    }
    return true;
}
