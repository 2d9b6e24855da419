#pragma once
// A real copy of the program on one host of a TestNetwork, in a program folder of its own: the settings
// file is written before the start, SIGTERM ends the copy (which saves its settings), and a copy still
// running when the object goes is killed.
#include "support/TestNetwork.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class RunningCopy {
public:
    RunningCopy(const TestNetwork& net, int host, QString hostName);
    ~RunningCopy();
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    QString iniPath() const { return m_home.path() + QStringLiteral("/Talvesk/Talvesk.INI"); }
    bool running() const { return m_process && m_process->state() == QProcess::Running; }

    // Writes the settings file, starts the copy and waits until it catches SIGTERM.
    ::testing::AssertionResult start(const QByteArray& ini);
    // Starts the copy again on the settings file that its last run saved.
    ::testing::AssertionResult restart();
    // SIGTERM; the copy must end with exit code 0 within timeoutMs.
    ::testing::AssertionResult stop(int timeoutMs = 10000);

private:
    const TestNetwork& m_net;
    int m_host;
    QString m_hostName;
    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_process;
};

// Owns a socket descriptor.
struct ScopedFd {
    int fd = -1;
    explicit ScopedFd(int descriptor) : fd(descriptor) {}
    ~ScopedFd();
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
};
