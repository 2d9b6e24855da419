/*
 * Looks up desktop entries through GIO and turns an entry into the argument list that opens a
 * file. Every look-up ends in entryOf, which copies what is needed into a plain Entry, so no GIO
 * object leaves this code. The GIO functions sit in one table, filled at the first look-up and
 * shared by the later ones; without it a look-up answers nullopt, just as for an unknown
 * application. CommandFor works on the Entry and GLib alone and does not need the table.
 */
#include "platform/DesktopApps.h"

#include "platform/LoadedLibrary.h"

// GLib's headers name a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <memory>
#include <optional>

namespace DesktopApps {

namespace {

// GIO (and GObject, which it brings) is opened at the first look-up; GLib itself is loaded with Qt.
constexpr const char* SoName = "libgio-2.0.so.0";

// Each pointer takes its type from the GIO headers, so calls are checked against the real
// signatures. A new function needs a field here and a matching get() in gio().
struct Gio {
    decltype(&g_object_unref) object_unref;
    decltype(&g_type_check_instance_is_a) type_check_instance_is_a;
    decltype(&g_desktop_app_info_get_type) desktop_app_info_get_type;
    decltype(&g_desktop_app_info_new) desktop_app_info_new;
    decltype(&g_desktop_app_info_get_is_hidden) desktop_app_info_get_is_hidden;
    decltype(&g_desktop_app_info_get_filename) desktop_app_info_get_filename;
    decltype(&g_desktop_app_info_get_string) desktop_app_info_get_string;
    decltype(&g_desktop_app_info_get_boolean) desktop_app_info_get_boolean;
    decltype(&g_app_info_get_default_for_type) app_info_get_default_for_type;
    decltype(&g_app_info_get_id) app_info_get_id;
    decltype(&g_app_info_get_name) app_info_get_name;
    decltype(&g_app_info_get_commandline) app_info_get_commandline;
};

// nullptr (after one warning) when GIO cannot be loaded: then no application is found.
const Gio* gio()
{
    // Runs once, also when several threads arrive together. A failure is kept as well: loading is
    // not tried again.
    static const std::optional<Gio> loaded = []() -> std::optional<Gio> {
        QString why;
        void* library = LoadedLibrary::Open(SoName, "libglib2.0-0", &why);
        Gio g{};
        const auto get = [&](const char* name, auto& function) {
            return LoadedLibrary::Resolve(library, SoName, name, function, &why);
        };
        // The chain stops at the first missing function, and the table is handed out only when
        // complete, so callers need not test single pointers.
        if (library && get("g_object_unref", g.object_unref) &&
            get("g_type_check_instance_is_a", g.type_check_instance_is_a) &&
            get("g_desktop_app_info_get_type", g.desktop_app_info_get_type) &&
            get("g_desktop_app_info_new", g.desktop_app_info_new) &&
            get("g_desktop_app_info_get_is_hidden", g.desktop_app_info_get_is_hidden) &&
            get("g_desktop_app_info_get_filename", g.desktop_app_info_get_filename) &&
            get("g_desktop_app_info_get_string", g.desktop_app_info_get_string) &&
            get("g_desktop_app_info_get_boolean", g.desktop_app_info_get_boolean) &&
            get("g_app_info_get_default_for_type", g.app_info_get_default_for_type) &&
            get("g_app_info_get_id", g.app_info_get_id) && get("g_app_info_get_name", g.app_info_get_name) &&
            get("g_app_info_get_commandline", g.app_info_get_commandline))
            return g;
        qWarning("%s", qPrintable(why));
        return std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

// gio() is not tested here: an object to release can only have come through the table, and
// unique_ptr skips the deleter for null.
struct Unref {
    void operator()(gpointer object) const { gio()->object_unref(object); }
};
using AppInfo = std::unique_ptr<GDesktopAppInfo, Unref>;

struct FreeString {
    void operator()(gchar* text) const { g_free(text); }
};

// For strings the caller must free: takes ownership and frees the text after copying it. utf8() is
// for strings that GIO keeps.
QString takeString(gchar* text)
{
    const std::unique_ptr<gchar, FreeString> owned(text);
    return text ? QString::fromUtf8(text) : QString();
}

QString utf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

std::optional<Entry> entryOf(const Gio& g, const AppInfo& info)
{
    // Null is accepted because Find and ApplicationFor pass on GIO's result unchecked.
    if (!info || g.desktop_app_info_get_is_hidden(info.get()))
        return std::nullopt;
    // A GDesktopAppInfo is a GAppInfo: an interface of an object is the object itself.
    auto* app = reinterpret_cast<GAppInfo*>(info.get());
    Entry e;
    e.id = utf8(g.app_info_get_id(app));
    e.filePath = utf8(g.desktop_app_info_get_filename(info.get()));
    e.name = utf8(g.app_info_get_name(app));
    e.exec = utf8(g.app_info_get_commandline(app));
    // Unlike the getters above, this one returns a newly allocated string.
    e.icon = takeString(g.desktop_app_info_get_string(info.get(), G_KEY_FILE_DESKTOP_KEY_ICON));
    e.terminal = g.desktop_app_info_get_boolean(info.get(), G_KEY_FILE_DESKTOP_KEY_TERMINAL);
    if (e.exec.isEmpty())
        return std::nullopt;
    return e;
}

// The arguments of a command line as GLib splits it; empty when a quote is left open.
QStringList splitCommandLine(const QString& commandLine)
{
    gint argc = 0;
    gchar** argv = nullptr;
    // On failure argv is not set, so there is nothing to free. On success, viewer "a b" %f gives
    // three arguments: viewer, a b and %f.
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
    // Only a bare file name with the suffix is looked up; anything shaped like a path is refused
    // before GIO is loaded.
    if (id.isEmpty() || !id.endsWith(QLatin1String(".desktop")) || id.contains(QLatin1String("..")) ||
        id.contains(u'/'))
        return std::nullopt;
    const Gio* g = gio();
    if (!g)
        return std::nullopt;
    return entryOf(*g, AppInfo(g->desktop_app_info_new(id.toUtf8().constData())));
}

std::optional<Entry> ApplicationFor(const QString& mimeType)
{
    if (mimeType.isEmpty())
        return std::nullopt;
    const Gio* g = gio();
    if (!g)
        return std::nullopt;
    // FALSE also accepts applications that take only file paths, not URIs.
    GAppInfo* app = g->app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE);
    // GAppInfo is an interface, and the desktop getters work only on a GDesktopAppInfo. Another
    // kind is released by hand, as no AppInfo owns it yet; null goes on to entryOf.
    if (app && !g->type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(app), g->desktop_app_info_get_type())) {
        g->object_unref(app);
        return std::nullopt;
    }
    return entryOf(*g, AppInfo(reinterpret_cast<GDesktopAppInfo*>(app)));
}

std::optional<Entry> ApplicationForType(const QMimeType& type)
{
    if (!type.isValid())
        return std::nullopt;
    // The order decides: the first name with a usable entry wins, so a parent type such as
    // text/plain is asked only after the type's own names.
    QStringList names{type.name()};
    names += type.aliases();
    names += type.allAncestors();
    for (const QString& name : names)
        if (std::optional<Entry> e = ApplicationFor(name))
            return e;
    return std::nullopt;
}

// Codes are expanded after the split, so a path with spaces or quotes stays within one argument.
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
            // The file is added once for stand-alone codes: viewer %f %U gives viewer and one
            // path.
            if (!fileGiven)
                command.append(file);
            fileGiven = true;
            continue;
        }
        // Only a stand-alone %i becomes two arguments; inside a longer argument it expands to
        // nothing.
        if (arg == QLatin1String("%i")) {
            if (!entry.icon.isEmpty())
                command << QStringLiteral("--icon") << entry.icon;
            continue;
        }
        QString expanded;
        bool hadCode = false;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            // A percent sign at the very end has no code after it and is kept as it is.
            if (arg[i] != u'%' || i + 1 >= arg.size()) {
                expanded += arg[i];
                continue;
            }
            // Stepping over the code character keeps it from being read again: %%f becomes the
            // literal text %f, not the file.
            const QChar code = arg[++i];
            hadCode = true;
            if (code == u'%') {
                expanded += u'%';
            } else if (code == u'f' || code == u'F' || code == u'u' || code == u'U') {
                // With the file /tmp/a b, --open=%f becomes the single argument --open=/tmp/a b.
                expanded += file;
                fileGiven = true;
            } else if (code == u'c') {
                expanded += entry.name;
            } else if (code == u'k') {
                expanded += entry.filePath;
            }
            // %d %D %n %N %v %m and unknown codes expand to nothing.
        }
        // An argument that held only dropped codes, such as %d, disappears, while one written as
        // "" stays as an empty argument.
        if (!hadCode || !expanded.isEmpty())
            command.append(expanded);
    }
    // Tested before the file is appended; otherwise a line of nothing but %d would make the file
    // the program.
    if (command.isEmpty())
        return {};
    if (!fileGiven)
        command.append(file);
    // Put in front last, so the finished command follows -e: x-terminal-emulator -e viewer file.
    if (entry.terminal)
        command = QStringList{QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")} + command;
    return command;
}

} // namespace DesktopApps
