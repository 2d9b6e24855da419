/*
 * Finds desktop entries through GIO and turns their command lines into argument lists. Lookups by
 * id and by MIME type both end in entryOf, which copies what is needed into an Entry, so no GLib
 * object outlives the lookup. CommandFor then works on the copied Entry alone: it splits first and
 * expands field codes afterwards, so spaces or quotes in a file name cannot create extra
 * arguments.
 */
#include "platform/DesktopApps.h"

// GLib's headers name a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <memory>

namespace DesktopApps {

namespace {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfo = std::unique_ptr<GDesktopAppInfo, Unref>;

struct FreeString {
    void operator()(gchar* text) const { g_free(text); }
};

QString takeString(gchar* text)
{
    const std::unique_ptr<gchar, FreeString> owned(text);
    return text ? QString::fromUtf8(text) : QString();
}

QString utf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

std::optional<Entry> entryOf(const AppInfo& info)
{
    // GIO returns null for an entry it cannot load, and both lookups pass that on to be turned
    // into nullopt here.
    if (!info || g_desktop_app_info_get_is_hidden(info.get()))
        return std::nullopt;
    GAppInfo* app = G_APP_INFO(info.get());
    Entry e;
    e.id = utf8(g_app_info_get_id(app));
    e.filePath = utf8(g_desktop_app_info_get_filename(info.get()));
    e.name = utf8(g_app_info_get_name(app));
    e.exec = utf8(g_app_info_get_commandline(app));
    e.icon = takeString(g_desktop_app_info_get_string(info.get(), G_KEY_FILE_DESKTOP_KEY_ICON));
    e.terminal = g_desktop_app_info_get_boolean(info.get(), G_KEY_FILE_DESKTOP_KEY_TERMINAL);
    if (e.exec.isEmpty())
        return std::nullopt;
    return e;
}

// The arguments of a command line as GLib splits it; empty when a quote is left open.
QStringList splitCommandLine(const QString& commandLine)
{
    gint argc = 0;
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(commandLine.toUtf8().constData(), &argc, &argv, nullptr))
        return {};
    QStringList args;
    for (gint i = 0; i < argc; ++i)
        args.append(QString::fromUtf8(argv[i]));
    g_strfreev(argv);
    return args;
}

} // namespace

std::optional<Entry> Find(const QString& id)
{
    if (id.isEmpty() || !id.endsWith(QLatin1String(".desktop")) || id.contains(QLatin1String("..")) ||
        id.contains(u'/'))
        return std::nullopt;
    return entryOf(AppInfo(g_desktop_app_info_new(id.toUtf8().constData())));
}

std::optional<Entry> ApplicationFor(const QString& mimeType)
{
    if (mimeType.isEmpty())
        return std::nullopt;
    // FALSE also admits applications that take only file paths and not URIs. The returned
    // reference is owned here, so it is either released below or handed to AppInfo.
    GAppInfo* app = g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE);
    if (app && !G_IS_DESKTOP_APP_INFO(app)) {
        g_object_unref(app);
        return std::nullopt;
    }
    return entryOf(AppInfo(G_DESKTOP_APP_INFO(app)));
}

std::optional<Entry> ApplicationForType(const QMimeType& type)
{
    if (!type.isValid())
        return std::nullopt;
    // The order runs from specific to general: text/x-csrc is tried before its ancestor
    // text/plain, so a general text editor is chosen only when nothing closer is set.
    QStringList names{type.name()};
    names += type.aliases();
    names += type.allAncestors();
    for (const QString& name : names)
        if (std::optional<Entry> e = ApplicationFor(name))
            return e;
    return std::nullopt;
}

QStringList CommandFor(const Entry& entry, const QString& file)
{
    const QStringList args = splitCommandLine(entry.exec);
    if (args.isEmpty())
        return {};
    QStringList command;
    bool fileGiven = false;
    for (const QString& arg : args) {
        if (arg == QLatin1String("%f") || arg == QLatin1String("%F") || arg == QLatin1String("%u") ||
            arg == QLatin1String("%U")) {
            // A second stand-alone file code is dropped, so "%f %u" passes the file once.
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
            // A lone percent sign at the end of an argument has no code after it and is kept as it
            // is.
            if (arg[i] != u'%' || i + 1 >= arg.size()) {
                expanded += arg[i];
                continue;
            }
            const QChar code = arg[++i];
            hadCode = true;
            if (code == u'%') {
                expanded += u'%';
            } else if (code == u'f' || code == u'F' || code == u'u' || code == u'U') {
                // Within a longer argument the path is joined to the text: "--open=%f" with "/a
                // b.txt" gives the single argument "--open=/a b.txt".
                expanded += file;
                fileGiven = true;
            } else if (code == u'c') {
                expanded += entry.name;
            } else if (code == u'k') {
                expanded += entry.filePath;
            }
            // %d %D %n %N %v %m and unknown codes expand to nothing.
        }
        // An argument whose codes all expand to nothing disappears, while an argument that was
        // written as an empty string has no code and stays. For example, "%c" with an empty name
        // is dropped, but "--name=%c" still gives "--name=".
        if (!hadCode || !expanded.isEmpty())
            command.append(expanded);
    }
    if (command.isEmpty())
        return {};
    if (!fileGiven)
        command.append(file);
    // The terminal goes in front only now, after the empty check and the appended file, so "-e" is
    // followed by the complete command.
    if (entry.terminal)
        command = QStringList{QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")} + command;
    return command;
}

} // namespace DesktopApps
