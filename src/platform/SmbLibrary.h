#pragma once
// libsmbclient, opened at its first use (it brings some hundred libraries of its own, which an idle copy
// need not hold).
//
// libsmbclient as built here has no thread support: it keeps one talloc stack and one protocol range for
// the whole process, so no two of its calls may run at the same time. Every user of the library in the
// process (the network tree's look-ups, the SMB copy) holds this lock for all the calls of one piece of work.
#include <QString>

#include <libsmbclient.h>

#include <mutex>

namespace SmbLibrary {

inline std::timed_mutex& Lock()
{
    static std::timed_mutex m;
    return m;
}

// The library's functions that the program calls, by their names without "smbc_".
struct Calls {
    decltype(&smbc_new_context) new_context;
    decltype(&smbc_init_context) init_context;
    decltype(&smbc_free_context) free_context;
    decltype(&smbc_setDebug) setDebug;
    decltype(&smbc_setTimeout) setTimeout;
    decltype(&smbc_setFunctionAuthDataWithContext) setFunctionAuthDataWithContext;
    decltype(&smbc_setOptionUserData) setOptionUserData;
    decltype(&smbc_getOptionUserData) getOptionUserData;
    decltype(&smbc_setOptionProtocols) setOptionProtocols;
    decltype(&smbc_setOptionUseKerberos) setOptionUseKerberos;
    decltype(&smbc_setOptionFallbackAfterKerberos) setOptionFallbackAfterKerberos;
    decltype(&smbc_setOptionNoAutoAnonymousLogin) setOptionNoAutoAnonymousLogin;
    decltype(&smbc_setOptionUseCCache) setOptionUseCCache;
    decltype(&smbc_getWorkgroup) getWorkgroup;
    decltype(&smbc_getFunctionOpendir) getFunctionOpendir;
    decltype(&smbc_getFunctionReaddir) getFunctionReaddir;
    decltype(&smbc_getFunctionClosedir) getFunctionClosedir;
    decltype(&smbc_getFunctionStat) getFunctionStat;
    decltype(&smbc_getFunctionMkdir) getFunctionMkdir;
    decltype(&smbc_getFunctionOpen) getFunctionOpen;
    decltype(&smbc_getFunctionWrite) getFunctionWrite;
    decltype(&smbc_getFunctionClose) getFunctionClose;
    decltype(&smbc_getFunctionRename) getFunctionRename;
    decltype(&smbc_getFunctionUnlink) getFunctionUnlink;
};

// The library's functions, loaded at the first call and kept. nullptr when the library or one of them
// cannot be loaded; *why (when given) then says what is missing and which package brings it.
const Calls* Load(QString* why = nullptr);

} // namespace SmbLibrary
