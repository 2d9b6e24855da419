#include "platform/DesktopApps.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

namespace DesktopApps {

namespace {

using Group = QHash<QString, QString>;
using KeyFile = QHash<QString, Group>;

KeyFile readKeyFile(const QString& path)
{
    KeyFile groups;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return groups;
    QString current;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || current.isEmpty())
            continue;
        Group& group = groups[current];
        const QString key = line.left(eq).trimmed();
        if (!group.contains(key)) // the first of repeated keys counts
            group.insert(key, line.mid(eq + 1).trimmed());
    }
    return groups;
}

// The string escapes of a desktop-entry value: \s \n \t \r \\.
QString unescapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[i + 1];
        if (n == u's')
            out += u' ';
        else if (n == u'n')
            out += u'\n';
        else if (n == u't')
            out += u'\t';
        else if (n == u'r')
            out += u'\r';
        else if (n == u'\\')
            out += u'\\';
        else {
            out += c;
            out += n;
        }
        ++i;
    }
    return out;
}

QStringList idList(const QString& value)
{
    QStringList ids;
    for (const QString& id : value.split(u';', Qt::SkipEmptyParts))
        if (!id.trimmed().isEmpty())
            ids.append(id.trimmed());
    return ids;
}

QStringList applicationFolders()
{
    QStringList folders;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(dir + QStringLiteral("/applications"));
    return folders;
}

QStringList currentDesktops()
{
    QStringList desktops;
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops.append(d.toLower());
    return desktops;
}

// The mimeapps.list files in their order of precedence; legacy defaults.list files last in their folder.
QStringList mimeAppsLists()
{
    const QStringList desktops = currentDesktops();
    QStringList files;
    auto addFolder = [&](const QString& folder, bool legacy) {
        for (const QString& d : desktops)
            files.append(folder + u'/' + d + QStringLiteral("-mimeapps.list"));
        files.append(folder + QStringLiteral("/mimeapps.list"));
        if (legacy)
            files.append(folder + QStringLiteral("/defaults.list"));
    };
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        addFolder(dir, false);
    for (const QString& dir : applicationFolders())
        addFolder(dir, true);
    return files;
}

// "kde-foo-bar.desktop" may live at kde/foo-bar.desktop or kde/foo/bar.desktop.
QStringList relativeCandidates(const QString& id)
{
    QStringList candidates{id};
    QString path = id;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == u'-') {
            path[i] = u'/';
            candidates.append(path);
        }
    }
    return candidates;
}

bool programExists(const QString& program)
{
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

std::optional<Entry> Find(const QString& id)
{
    if (id.isEmpty() || !id.endsWith(QLatin1String(".desktop")) || id.contains(QLatin1String("..")))
        return std::nullopt;
    for (const QString& folder : applicationFolders()) {
        for (const QString& rel : relativeCandidates(id)) {
            const QString path = folder + u'/' + rel;
            if (!QFileInfo(path).isFile())
                continue;
            // The first file of an id decides, also when it hides the entry.
            const Group g = readKeyFile(path).value(QStringLiteral("Desktop Entry"));
            const QString type = g.value(QStringLiteral("Type"), QStringLiteral("Application"));
            if (type != QLatin1String("Application") ||
                g.value(QStringLiteral("Hidden")) == QLatin1String("true"))
                return std::nullopt;
            Entry e;
            e.id = id;
            e.filePath = path;
            e.name = unescapeValue(g.value(QStringLiteral("Name")));
            e.exec = g.value(QStringLiteral("Exec"));
            e.icon = unescapeValue(g.value(QStringLiteral("Icon")));
            e.terminal = g.value(QStringLiteral("Terminal")) == QLatin1String("true");
            const QString tryExec = unescapeValue(g.value(QStringLiteral("TryExec")));
            if (e.exec.isEmpty() || (!tryExec.isEmpty() && !programExists(tryExec)))
                return std::nullopt;
            return e;
        }
    }
    return std::nullopt;
}

std::optional<Entry> ApplicationFor(const QString& mimeType)
{
    if (mimeType.isEmpty())
        return std::nullopt;
    const QStringList lists = mimeAppsLists();
    QVector<KeyFile> files;
    files.reserve(lists.size());
    for (const QString& path : lists)
        files.append(readKeyFile(path));

    const QString removedGroup = QStringLiteral("Removed Associations");
    QSet<QString> removed;
    for (const KeyFile& f : files) {
        for (const QString& id : idList(f.value(removedGroup).value(mimeType)))
            removed.insert(id);
        for (const QString& id : idList(f.value(QStringLiteral("Default Applications")).value(mimeType)))
            if (!removed.contains(id))
                if (std::optional<Entry> e = Find(id))
                    return e;
    }

    removed.clear();
    for (const KeyFile& f : files) {
        for (const QString& id : idList(f.value(removedGroup).value(mimeType)))
            removed.insert(id);
        for (const QString& id : idList(f.value(QStringLiteral("Added Associations")).value(mimeType)))
            if (!removed.contains(id))
                if (std::optional<Entry> e = Find(id))
                    return e;
    }
    for (const QString& folder : applicationFolders()) {
        const KeyFile cache = readKeyFile(folder + QStringLiteral("/mimeinfo.cache"));
        for (const QString& id : idList(cache.value(QStringLiteral("MIME Cache")).value(mimeType)))
            if (!removed.contains(id))
                if (std::optional<Entry> e = Find(id))
                    return e;
    }
    return std::nullopt;
}

std::optional<Entry> ApplicationForType(const QMimeType& type)
{
    if (!type.isValid())
        return std::nullopt;
    QStringList names{type.name()};
    names += type.aliases();
    names += type.allAncestors();
    for (const QString& name : names)
        if (std::optional<Entry> e = ApplicationFor(name))
            return e;
    return std::nullopt;
}

QStringList SplitExec(const QString& exec)
{
    const QString s = unescapeValue(exec);
    QStringList args;
    QString current;
    bool inArgument = false;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = s[i];
        if (c == u'"') {
            inArgument = true;
            ++i;
            while (i < n && s[i] != u'"') {
                if (s[i] == u'\\' && i + 1 < n && QStringLiteral("\"`$\\").contains(s[i + 1])) {
                    current += s[i + 1];
                    i += 2;
                } else {
                    current += s[i++];
                }
            }
            if (i >= n)
                return {};
            ++i;
        } else if (c == u'\'') {
            inArgument = true;
            const qsizetype close = s.indexOf(u'\'', i + 1);
            if (close < 0)
                return {};
            current += s.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == u'\\' && i + 1 < n) {
            inArgument = true;
            current += s[i + 1];
            i += 2;
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                args.append(current);
            current.clear();
            inArgument = false;
            ++i;
        } else {
            inArgument = true;
            current += c;
            ++i;
        }
    }
    if (inArgument)
        args.append(current);
    return args;
}

QStringList CommandFor(const Entry& entry, const QString& file)
{
    const QStringList args = SplitExec(entry.exec);
    if (args.isEmpty())
        return {};
    QStringList command;
    bool fileGiven = false;
    for (const QString& arg : args) {
        if (arg == QLatin1String("%f") || arg == QLatin1String("%F") || arg == QLatin1String("%u") ||
            arg == QLatin1String("%U")) {
            if (!fileGiven)
                command.append(file);
            fileGiven = true;
            continue;
        }
        if (arg == QLatin1String("%i")) {
            if (!entry.icon.isEmpty())
                command << QStringLiteral("--icon") << entry.icon;
            continue;
        }
        QString expanded;
        bool hadCode = false;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            if (arg[i] != u'%' || i + 1 >= arg.size()) {
                expanded += arg[i];
                continue;
            }
            const QChar code = arg[++i];
            hadCode = true;
            if (code == u'%') {
                expanded += u'%';
            } else if (code == u'f' || code == u'F' || code == u'u' || code == u'U') {
                expanded += file;
                fileGiven = true;
            } else if (code == u'c') {
                expanded += entry.name;
            } else if (code == u'k') {
                expanded += entry.filePath;
            }
            // %d %D %n %N %v %m and unknown codes expand to nothing.
        }
        if (!hadCode || !expanded.isEmpty())
            command.append(expanded);
    }
    if (command.isEmpty())
        return {};
    if (!fileGiven)
        command.append(file);
    if (entry.terminal)
        command = QStringList{QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")} + command;
    return command;
}

} // namespace DesktopApps
