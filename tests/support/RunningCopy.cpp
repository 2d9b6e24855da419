/*
 * Runs the real program as a child process with a temporary data folder and an offscreen display.
 * start() writes the settings and hands over to restart(), which can also be called alone after
 * stop() to run on what the copy saved. Both return once the SIGTERM handler is seen in /proc,
 * which makes a following stop() an orderly shut-down.
 */
#include "support/RunningCopy.h"

#include "support/ProcessChecks.h"
#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>

RunningCopy::RunningCopy(const TestNetwork& net, int host, QString hostName, Errors errors)
    : m_net(net), m_host(host), m_hostName(std::move(hostName)), m_errors(errors)
{}

RunningCopy::~RunningCopy() { kill(); }

QByteArray RunningCopy::errors() const { return readFileBytes(errorFile()); }

::testing::AssertionResult RunningCopy::start(const QByteArray& ini)
{
    if (!m_home.isValid() || !writeFileBytes(iniPath(), ini))
        return ::testing::AssertionFailure() << "cannot write the settings file";
    return restart();
}

::testing::AssertionResult RunningCopy::restart()
{
    // A second start would replace the process object that still owns the running copy.
    if (running())
        return ::testing::AssertionFailure() << "the copy is running";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // sh takes the first word after the script as $0, the program, and the next as $1, the error
    // file. exec puts the program in the shell's place, under the same process id. The redirection
    // empties the file, so errors() covers the latest run only.
    if (m_errors == Errors::Kept)
        m_process = m_net.start(m_host, m_hostName, QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), QStringLiteral("exec \"$0\" 2>\"$1\""),
                                 QStringLiteral(TALVESK_BINARY), errorFile()},
                                env);
    else
        m_process = m_net.start(m_host, m_hostName, QStringLiteral(TALVESK_BINARY), {}, env);
    QDeadlineTimer ready(30000);
    // Until the handler is installed, SIGTERM would end the copy at once without saving. The loop
    // also ends early when the copy exits.
    while (running() && !catchesSigterm(m_process->processId()) && !ready.hasExpired())
        QThread::msleep(10);
    if (!running() || !catchesSigterm(m_process->processId()))
        return ::testing::AssertionFailure() << "the copy did not start";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RunningCopy::stop(int timeoutMs, qint64* tookMs)
{
    if (!running())
        return ::testing::AssertionFailure() << "the copy was not running";
    QElapsedTimer clock;
    clock.start();
    m_process->terminate();
    // On a timeout the copy is left running; kill() or the destructor ends it.
    if (!m_process->waitForFinished(timeoutMs))
        return ::testing::AssertionFailure() << "SIGTERM did not end the copy within " << timeoutMs << " ms";
    if (tookMs)
        *tookMs = clock.elapsed();
    // A crash counts as a failure whatever the exit code says.
    if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0)
        return ::testing::AssertionFailure() << "exit code " << m_process->exitCode();
    return ::testing::AssertionSuccess();
}

void RunningCopy::kill()
{
    if (running()) {
        // SIGKILL cannot be caught, so the copy saves nothing here.
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}
