#pragma once
// Makes file permissions count for this thread and the threads it starts, also when the tests run as
// root: the thread's file-system user and group become "nobody" for the lifetime of the object, which
// also drops the rights to read, write and search any file. Nothing changes for a user who is not root.
#include <sys/fsuid.h>
#include <unistd.h>

class ScopedFileUser {
public:
    ScopedFileUser() : m_root(::geteuid() == 0)
    {
        if (!m_root)
            return;
        ::setfsgid(Nobody);
        ::setfsuid(Nobody);
    }
    ~ScopedFileUser()
    {
        if (!m_root)
            return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    ScopedFileUser(const ScopedFileUser&) = delete;
    ScopedFileUser& operator=(const ScopedFileUser&) = delete;

    static constexpr unsigned Nobody = 65534;

private:
    bool m_root;
};
