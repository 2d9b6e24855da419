#pragma once
// libsmbclient as built here has no thread support: it keeps one talloc stack and one protocol range for
// the whole process, so no two of its calls may run at the same time. Every user of the library in the
// process (the network tree's look-ups, the SMB copy) holds this lock for all the calls of one piece of work.
#include <mutex>

namespace SmbLibrary {

inline std::timed_mutex& Lock()
{
    static std::timed_mutex m;
    return m;
}

} // namespace SmbLibrary
