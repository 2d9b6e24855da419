#pragma once
// Stands in for the desktop shell for a test: programs (Programs::Launch) are recorded instead of
// started, and the questions of the file operations are answered from a queue (yes when it is empty).
// Installed for the lifetime of the object.
#include "platform/FileOperations.h"
#include "platform/Programs.h"
#include "support/ScopedHook.h"

#include <QList>
#include <QString>
#include <QStringList>

class FakeShell {
public:
    struct Launch {
        QString program;
        QStringList arguments;
        QString workingFolder;
    };
    struct Asked {
        FileOperations::Question question;
        QStringList names;
    };

    FakeShell();
    ~FakeShell();
    FakeShell(const FakeShell&) = delete;
    FakeShell& operator=(const FakeShell&) = delete;

    // Whether the next programs can be started (a program that does not exist cannot).
    void setLaunchSucceeds(bool succeeds) { m_launchSucceeds = succeeds; }
    // The answer to the next question: true goes on, false cancels.
    void queueAnswer(bool answer) { m_answers.append(answer); }

    const QList<Launch>& launches() const { return m_launches; }
    const QList<Asked>& questions() const { return m_questions; }

private:
    bool m_launchSucceeds = true;
    QList<bool> m_answers;
    QList<Launch> m_launches;
    QList<Asked> m_questions;
    ScopedHook m_launcher;
    ScopedHook m_ask;
};
