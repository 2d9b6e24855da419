/*
 * Opens libsmbclient at run time and hands out its entry points as one table of function pointers,
 * either complete or not at all. The first Load() does the work, and its outcome, success or
 * failure, is kept for the rest of the process.
 */
#include "platform/SmbLibrary.h"

#include "platform/LoadedLibrary.h"

#include <QtGlobal>

namespace SmbLibrary {

namespace {

constexpr const char* SoName = "libsmbclient.so.0";

// When ok is false, calls may be partly filled with the symbols found before the missing one, so
// Load gives calls out only when ok is true.
struct Loaded {
    Calls calls{};
    QString why;
    bool ok = false;
};

Loaded load()
{
    Loaded l;
    void* library = LoadedLibrary::Open(SoName, "libsmbclient", &l.why);
    if (!library)
        return l;
    Calls& c = l.calls;
    const auto get = [&](const char* name, auto& function) {
        return LoadedLibrary::Resolve(library, SoName, name, function, &l.why);
    };
    // The chain stops at the first symbol that fails, so no later look-up can touch why. A
    // function added to Calls needs its get() here too, or it stays null while ok is true.
    l.ok = get("smbc_new_context", c.new_context) && get("smbc_init_context", c.init_context) &&
           get("smbc_free_context", c.free_context) && get("smbc_setDebug", c.setDebug) &&
           get("smbc_setTimeout", c.setTimeout) &&
           get("smbc_setFunctionAuthDataWithContext", c.setFunctionAuthDataWithContext) &&
           get("smbc_setOptionUserData", c.setOptionUserData) &&
           get("smbc_getOptionUserData", c.getOptionUserData) &&
           get("smbc_setOptionProtocols", c.setOptionProtocols) &&
           get("smbc_setOptionUseKerberos", c.setOptionUseKerberos) &&
           get("smbc_setOptionFallbackAfterKerberos", c.setOptionFallbackAfterKerberos) &&
           get("smbc_setOptionNoAutoAnonymousLogin", c.setOptionNoAutoAnonymousLogin) &&
           get("smbc_setOptionUseCCache", c.setOptionUseCCache) && get("smbc_getWorkgroup", c.getWorkgroup) &&
           get("smbc_getFunctionOpendir", c.getFunctionOpendir) &&
           get("smbc_getFunctionReaddir", c.getFunctionReaddir) &&
           get("smbc_getFunctionClosedir", c.getFunctionClosedir) &&
           get("smbc_getFunctionStat", c.getFunctionStat) && get("smbc_getFunctionMkdir", c.getFunctionMkdir) &&
           get("smbc_getFunctionOpen", c.getFunctionOpen) && get("smbc_getFunctionWrite", c.getFunctionWrite) &&
           get("smbc_getFunctionClose", c.getFunctionClose) &&
           get("smbc_getFunctionRename", c.getFunctionRename) &&
           get("smbc_getFunctionUnlink", c.getFunctionUnlink);
    return l;
}

} // namespace

const Calls* Load(QString* why)
{
    // A local static is initialized once, even when threads call together; the others wait. A
    // failure is warned about once and not retried.
    static const Loaded loaded = [] {
        Loaded l = load();
        if (!l.ok)
            qWarning("%s", qPrintable(l.why));
        return l;
    }();
    // Each failed call gets the stored reason, not just the first; on success *why is left
    // untouched.
    if (!loaded.ok && why)
        *why = loaded.why;
    return loaded.ok ? &loaded.calls : nullptr;
}

} // namespace SmbLibrary
