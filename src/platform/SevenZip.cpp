/*
 * Runs the 7-Zip command-line program and turns its results into codes and entries. Each run looks
 * the program up anew and blocks the caller until it ends or its time is up. List feeds the
 * captured output to ParseSlt, Extract passes on just the code, and Version reads the banner of a
 * start without arguments. Zero means success, except from Version, where it means that no usable
 * version was found.
 */
#include "platform/SevenZip.h"

#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

namespace SevenZip {

namespace {
constexpr int DefaultTimeoutMs = 120000;
int g_timeoutMs = DefaultTimeoutMs;

bool parseSize(const QString& text, qint64* value)
{
    if (text.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = text.toLongLong(&ok);
    // Letters or a number beyond qint64 clear ok; such a size makes ParseSlt reject the whole
    // listing.
    return ok && *value >= 0;
}
} // namespace

QString Program()
{
    for (const char* name : {"7zz", "7z"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

// Zero and negative values restore the default, since QProcess would take -1 as waiting without
// limit.
void SetTimeoutMs(int milliseconds) { g_timeoutMs = milliseconds > 0 ? milliseconds : DefaultTimeoutMs; }

namespace {
Output run(const QStringList& arguments, const QString& workingFolder, int timeoutMs);
} // namespace

Output Run(const QStringList& arguments, const QString& workingFolder)
{
    return run(arguments, workingFolder, g_timeoutMs);
}

namespace {
Output run(const QStringList& arguments, const QString& workingFolder, int timeoutMs)
{
    Output out;
    const QString program = Program();
    if (program.isEmpty()) {
        out.code = NotFound;
        return out;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the user's other locale settings, so names arrive in the UTF-8 that
    // ParseSlt decodes.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    // A question from the program meets end of input at once instead of waiting for an answer
    // nobody can give.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs)) {
        out.code = NotFound;
        return out;
    }
    // The limit starts afresh here, so a slow start doesn't shorten the time for the work.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Gives the killed process up to five seconds to disappear before the QProcess object is
        // destroyed.
        process.waitForFinished(5000);
        out.code = TimedOut;
        return out;
    }
    out.text = process.readAllStandardOutput();
    // A crash leaves no meaningful exit code, so it is reported as TimedOut.
    out.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : TimedOut;
    return out;
}
} // namespace

int Version()
{
    // Asked at start-up: a program that does not answer soon counts as missing.
    constexpr int VersionTimeoutMs = 5000;
    const Output out = run({}, QString(), std::min(g_timeoutMs, VersionTimeoutMs));
    if (out.code != 0)
        return 0;
    // The lazy match stops at the first number pair with a dot on the line: in "7-Zip [64] 16.02"
    // it passes over 64 and captures 16 and 02.
    static const QRegularExpression version(QStringLiteral("7-Zip[^\\n]*?([0-9]+)\\.([0-9]+)"));
    const QRegularExpressionMatch m = version.match(QString::fromUtf8(out.text));
    if (!m.hasMatch())
        return 0;
    const int major = m.captured(1).toInt();
    const int minor = m.captured(2).toInt();
    // 16.02 becomes 1602. Capping the minor part at 99 keeps it from spilling into the major part,
    // and the largest result is 32799.
    return major > 327 ? 0 : major * 100 + std::min(minor, 99);
}

std::optional<QVector<Entry>> ParseSlt(const QByteArray& text)
{
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    qsizetype i = 0;
    // The lines above the dashes describe the archive itself, with a Path of its own, and must not
    // become an entry. Dashes with nothing after them give an empty list, not a failure.
    while (i < lines.size() && lines[i].trimmed() != QLatin1String("----------"))
        ++i;
    if (i == lines.size())
        return std::nullopt;
    ++i;
    QVector<Entry> entries;
    Entry entry;
    bool inBlock = false;
    bool hasPath = false;
    // Closes the current block at a blank line or at the end of the text. Repeated blank lines do
    // no harm, but a block without a Path fails the whole parse.
    auto finish = [&]() -> bool {
        if (!inBlock)
            return true;
        if (!hasPath)
            return false;
        entries.append(entry);
        entry = Entry();
        inBlock = hasPath = false;
        return true;
    };
    for (; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty()) {
            if (!finish())
                return std::nullopt;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1String(" = "));
        if (eq < 0) {
            // Covers an empty value whose trailing blank is gone; with the blank kept, the line
            // splits normally into a key and an empty value.
            if (line.endsWith(QLatin1String(" =")))
                continue; // an empty value
            return std::nullopt;
        }
        inBlock = true;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 3);
        if (key == QLatin1String("Path")) {
            if (hasPath || value.isEmpty())
                return std::nullopt;
            // Entry paths use "/" throughout: "a\b.txt" is stored as "a/b.txt".
            entry.path = QString(value).replace(u'\\', u'/');
            hasPath = true;
        } else if (key == QLatin1String("Size")) {
            if (!parseSize(value, &entry.size))
                return std::nullopt;
        } else if (key == QLatin1String("Packed Size")) {
            if (!parseSize(value, &entry.packedSize))
                return std::nullopt;
        } else if (key == QLatin1String("Folder")) {
            entry.folder = value == QLatin1String("+");
        } else if (key == QLatin1String("Attributes")) {
            // The Unix mode follows the first blank: "A lrwxrwxrwx" gives "lrwxrwxrwx", whose
            // leading l marks a link.
            const QString unixPart = value.section(u' ', 1).trimmed();
            if (value.startsWith(u'D'))
                entry.folder = true;
            entry.link = unixPart.startsWith(u'l');
        } else if (key == QLatin1String("Modified")) {
            // The first 19 characters end at the seconds, which drops any fraction; the time is
            // read as local time.
            const QDateTime t = QDateTime::fromString(value.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            entry.hasTime = t.isValid();
            entry.mtime = t.isValid() ? t.toSecsSinceEpoch() : 0;
        } else if (key == QLatin1String("Method")) {
            entry.method = value;
        }
    }
    if (!finish())
        return std::nullopt;
    return entries;
}

int List(const QString& archive, QVector<Entry>* entries)
{
    const Output out = Run(
        {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-spd"), QStringLiteral("--"), archive});
    // On any nonzero code, as on a failed parse, the caller's entries stay untouched.
    if (out.code != 0)
        return out.code;
    std::optional<QVector<Entry>> parsed = ParseSlt(out.text);
    if (!parsed)
        return Damaged;
    *entries = std::move(*parsed);
    return 0;
}

int Extract(const QString& archive, const QStringList& members, const QString& workFolder)
{
    // The folder must be joined to -o without a blank. -spd makes names literal, so "a[1].txt" or
    // "*" is no pattern, and "--" ends the switches. With no members, 7-Zip extracts the whole
    // archive.
    QStringList arguments{QStringLiteral("x"),
                          QStringLiteral("-y"),
                          QStringLiteral("-bd"),
                          QStringLiteral("-spd"),
                          QStringLiteral("-o") + workFolder,
                          QStringLiteral("--"),
                          archive};
    arguments += members;
    return Run(arguments, workFolder).code;
}

} // namespace SevenZip
