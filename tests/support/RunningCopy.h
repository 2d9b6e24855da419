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
    // What the copy writes to its standard error: shown with the test's output, or kept in a file.
    enum class Errors { Shown, Kept };

    RunningCopy(const TestNetwork& net, int host, QString hostName, Errors errors = Errors::Shown);
    ~RunningCopy();
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    // XDG_DATA_HOME of the copy; its program folder is home()/Talvesk.
    QString home() const { return m_home.path(); }
    QString programFolder() const { return home() + QStringLiteral("/Talvesk"); }
    QString iniPath() const { return programFolder() + QStringLiteral("/Talvesk.INI"); }
    QProcess* process() const { return m_process.get(); }
    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    // What the copy wrote to its standard error, with Errors::Kept.
    QByteArray errors() const;

    // Writes the settings file, starts the copy and waits until it catches SIGTERM.
    ::testing::AssertionResult start(const QByteArray& ini);
    // Starts the copy again on the settings file that its last run saved.
    ::testing::AssertionResult restart();
    // SIGTERM; the copy must end with exit code 0 within timeoutMs. tookMs gets how long it took.
    ::testing::AssertionResult stop(int timeoutMs = 10000, qint64* tookMs = nullptr);
    void kill();

private:
    QString errorFile() const { return home() + QStringLiteral("/stderr"); }

    const TestNetwork& m_net;
    int m_host;
    QString m_hostName;
    Errors m_errors;
    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_process;
};
