#include "support/FakeShell.h"

FakeShell::FakeShell()
    : m_launcher(Shell::SetLauncher,
                 [this](const QString& program, const QStringList& arguments, const QString& workingFolder) {
                     m_launches.append({program, arguments, workingFolder});
                     return m_launchSucceeds;
                 }),
      m_ask(Shell::SetAskHook, [this](Shell::Question question, const QStringList& names) {
          m_questions.append({question, names});
          return m_answers.isEmpty() ? true : m_answers.takeFirst();
      })
{}

FakeShell::~FakeShell() = default;
