/*
 * Watches all events of the application for a frmPassword being shown, takes the next answer at
 * that moment and leaves the typing to a zero timer bound to the prompt. The application object
 * must exist before the fake is made.
 */
#include "support/FakePasswordPrompt.h"

#include "mainwindow/frmPassword.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

FakePasswordPrompt::FakePasswordPrompt() { QCoreApplication::instance()->installEventFilter(this); }

FakePasswordPrompt::~FakePasswordPrompt()
{
    // The application may already be gone when the fake ends.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void FakePasswordPrompt::queueTries(const QStringList& tries) { m_answers.append(tries); }

bool FakePasswordPrompt::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        if (auto* prompt = qobject_cast<frmPassword*>(watched)) {
            ++m_shown;
            const QStringList tries = m_answers.isEmpty() ? QStringList() : m_answers.takeFirst();
            // Answered from the prompt's own modal loop.
            QTimer::singleShot(0, prompt, [this, prompt, tries] { answer(prompt, tries); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void FakePasswordPrompt::answer(frmPassword* prompt, const QStringList& tries)
{
    // Becomes null if the callback or a click deletes the prompt.
    QPointer<frmPassword> p(prompt);
    if (m_onShow)
        m_onShow(prompt);
    for (const QString& text : tries) {
        // Once a try closes the prompt the rest are dropped: with "a" and "b" queued, "b" is typed
        // only if "a" left it open.
        if (!p || !p->isVisible())
            return;
        p->txtPassword->setText(text);
        p->cmdOk->click();
    }
    if (p && p->isVisible())
        p->cmdCancel->click();
}
