#pragma once
// One running copy per program folder: an exclusive flock() on the lock file "Talvesk.lock" in that
// folder, held for as long as the object lives (normally the whole process). The lock is per open file,
// so two objects in one process exclude each other as two processes do.
//
// When another copy holds the lock, acquire() creates and changes nothing: the lock file already exists
// and is only opened. Only a first copy creates the folder (mode 0700) and the lock file.
#include <QString>

class SingleInstance {
public:
    enum class Result {
        Acquired, // this object holds the lock
        Busy,     // another copy holds it
        Failed    // the lock could not be taken for another reason (no folder, no locking)
    };

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock of the given program folder; a held lock is released first.
    Result acquire(const QString& folder);
    void release();
    bool held() const { return m_fd >= 0; }

    // Name of the lock file inside the program folder.
    static QString lockFileName();

private:
    int m_fd = -1;
};
