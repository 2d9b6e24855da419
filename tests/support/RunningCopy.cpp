#include "support/RunningCopy.h"

#include "support/ProcessChecks.h"
#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QThread>

#include <unistd.h>

RunningCopy::RunningCopy(const TestNetwork& net, int host, QString hostName)
    : m_net(net), m_host(host), m_hostName(std::move(hostName))
{}

RunningCopy::~RunningCopy()
{
    if (running()) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

::testing::AssertionResult RunningCopy::start(const QByteArray& ini)
{
    if (!m_home.isValid() || !writeFileBytes(iniPath(), ini))
        return ::testing::AssertionFailure() << "cannot write the settings file";
    return restart();
}

::testing::AssertionResult RunningCopy::restart()
{
    if (running())
        return ::testing::AssertionFailure() << "the copy is running";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process = m_net.start(m_host, m_hostName, QStringLiteral(TALVESK_BINARY), {}, env);
    QDeadlineTimer ready(30000);
    while (running() && !catchesSigterm(m_process->processId()) && !ready.hasExpired())
        QThread::msleep(10);
    if (!running() || !catchesSigterm(m_process->processId()))
        return ::testing::AssertionFailure() << "the copy did not start";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RunningCopy::stop(int timeoutMs)
{
    if (!running())
        return ::testing::AssertionFailure() << "the copy was not running";
    m_process->terminate();
    if (!m_process->waitForFinished(timeoutMs))
        return ::testing::AssertionFailure() << "SIGTERM did not end the copy within " << timeoutMs << " ms";
    if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0)
        return ::testing::AssertionFailure() << "exit code " << m_process->exitCode();
    return ::testing::AssertionSuccess();
}

ScopedFd::~ScopedFd()
{
    if (fd >= 0)
        ::close(fd);
}
