/*
 * Recorder, installed as the SmbCopy backend, writes each request into a State it shares with the
 * fake and answers from the settings there. The test changes and reads that State through the
 * fake's own functions, under one mutex, so copies may run on another thread. When the fake ends,
 * NoNetwork replaces the recorder, whatever backend was installed before.
 */
#include "support/FakeSmbCopy.h"

#include "platform/FileOperations.h"

#include <QFile>
#include <QVector>

#include <mutex>

// Named in the public part of the class because Recorder, which is no member of it, holds a
// pointer to it.
struct FakeSmbCopy::State {
    mutable std::mutex m;
    int code = FileOperations::NoError;
    bool listable = true;
    QVector<Call> copies;
    QStringList listed;
};

namespace {

class Recorder : public SmbCopy::Backend {
public:
    explicit Recorder(std::shared_ptr<FakeSmbCopy::State> state) : m_state(std::move(state)) {}

    SmbCopy::Outcome Copy(const std::vector<std::string>& sources, const QString& folder, int flags,
                          const SmbCopy::Callbacks&) override
    {
        const std::lock_guard lock(m_state->m);
        FakeSmbCopy::Call call{folder, {}, flags};
        // The sources come as encoded bytes of host paths and are decoded to text for comparing in
        // tests.
        for (const std::string& s : sources)
            call.sources << QFile::decodeName(QByteArray::fromStdString(s));
        m_state->copies << call;
        // A set failure counts no source as finished, whereas success reports them all: three
        // sources give 3. The call is recorded either way.
        if (m_state->code != FileOperations::NoError)
            return {m_state->code, 0, QStringLiteral("refused by the test")};
        return {FileOperations::NoError, int(sources.size()), {}};
    }
    bool List(const QString& folder, QString* failure) override
    {
        const std::lock_guard lock(m_state->m);
        m_state->listed << folder;
        // The caller may pass null when it does not want the reason, which is written only on
        // failure.
        if (!m_state->listable && failure)
            *failure = QStringLiteral("refused by the test");
        return m_state->listable;
    }

private:
    std::shared_ptr<FakeSmbCopy::State> m_state;
};

// No network: nothing answers.
class NoNetwork : public SmbCopy::Backend {
public:
    SmbCopy::Outcome Copy(const std::vector<std::string>&, const QString& folder, int,
                          const SmbCopy::Callbacks&) override
    {
        // Fails as a destination error with nothing finished, and names the folder in the message.
        return {FileOperations::ErrDestination, 0, folder + QStringLiteral(": no network in tests")};
    }
    bool List(const QString&, QString*) override { return false; }
};

} // namespace

FakeSmbCopy::FakeSmbCopy() : m_state(std::make_shared<State>())
{
    SmbCopy::SetBackend(std::make_shared<Recorder>(m_state));
}

FakeSmbCopy::~FakeSmbCopy() { InstallNoNetwork(); }

void FakeSmbCopy::setCopyCode(int code)
{
    const std::lock_guard lock(m_state->m);
    m_state->code = code;
}

void FakeSmbCopy::setListable(bool listable)
{
    const std::lock_guard lock(m_state->m);
    m_state->listable = listable;
}

// Returns a copy taken under the lock, so later calls do not change what the test holds.
QVector<FakeSmbCopy::Call> FakeSmbCopy::copies() const
{
    const std::lock_guard lock(m_state->m);
    return m_state->copies;
}

QStringList FakeSmbCopy::listed() const
{
    const std::lock_guard lock(m_state->m);
    return m_state->listed;
}

void FakeSmbCopy::InstallNoNetwork() { SmbCopy::SetBackend(std::make_shared<NoNetwork>()); }
