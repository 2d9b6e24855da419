#pragma once
// The SMB road of the file operations in tests: every copy and listing asked is recorded and answered as
// set. Installed for the lifetime of the object; afterwards (and in every test program from its start) the
// road sees no network at all, so no test reaches a real one.
#include "platform/SmbCopy.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class FakeSmbCopy {
public:
    FakeSmbCopy();
    ~FakeSmbCopy();
    FakeSmbCopy(const FakeSmbCopy&) = delete;
    FakeSmbCopy& operator=(const FakeSmbCopy&) = delete;

    struct Call {
        QString folder;
        QStringList sources; // host paths
        int flags = 0;
    };
    // What a copy answers (default: success, every source finished).
    void setCopyCode(int code);
    // Whether a listing succeeds (default: yes).
    void setListable(bool listable);

    QVector<Call> copies() const;
    QStringList listed() const;

    // Puts back the road that sees no network.
    static void InstallNoNetwork();

    struct State;

private:
    std::shared_ptr<State> m_state;
};
