/*
 * Each hook logs what it is given before replying: a launch returns the preset result, a question
 * takes the oldest queued answer, or true when none is left.
 */
#include "support/FakeShell.h"

FakeShell::FakeShell()
    : m_launcher(Programs::SetLauncher,
                 [this](const QString& program, const QStringList& arguments, const QString& workingFolder) {
                     m_launches.append({program, arguments, workingFolder});
                     return m_launchSucceeds;
                 }),
      m_ask(FileOperations::SetAskHook, [this](FileOperations::Question question, const QStringList& names) {
          m_questions.append({question, names});
          return m_answers.isEmpty() ? true : m_answers.takeFirst();
      })
{}

// The hooks are declared last and so destroyed first, before the lists their lambdas write to.
FakeShell::~FakeShell() = default;
