#pragma once
// Answers the password prompt for a test: each prompt shown takes the next queued answer, types its
// tries one after another with OK after each, and clicks Cancel when the prompt is still open after the
// last try (a prompt with no answer queued is cancelled). Installed for the lifetime of the object.
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class frmPassword;

class FakePasswordPrompt : public QObject {
public:
    FakePasswordPrompt();
    ~FakePasswordPrompt() override;

    // The next prompt gets these texts typed, OK after each.
    void queueTries(const QStringList& tries);
    // The next prompt is cancelled.
    void queueCancel() { queueTries({}); }
    // Runs when a prompt is open, before it is answered (a datagram arriving meanwhile).
    void setOnShow(std::function<void(frmPassword*)> onShow) { m_onShow = std::move(onShow); }

    int shown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answer(frmPassword* prompt, const QStringList& tries);

    QList<QStringList> m_answers;
    std::function<void(frmPassword*)> m_onShow;
    int m_shown = 0;
};
