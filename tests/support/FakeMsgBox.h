#pragma once
// Answers message boxes for a test: answers queued before the code asks are given in order, OK when none
// is left; every box is recorded. Installed for the lifetime of the object.
#include "support/ScopedHook.h"

#include <QList>
#include <QString>

#include <functional>

class FakeMsgBox {
public:
    struct Box {
        QString text;
        int style = 0;
        QString title;
    };

    FakeMsgBox();
    ~FakeMsgBox();
    FakeMsgBox(const FakeMsgBox&) = delete;
    FakeMsgBox& operator=(const FakeMsgBox&) = delete;

    // Queues the answer (MsgBox::vbOK or MsgBox::vbCancel) for the next box.
    void queue(int answer);
    // Runs while a box is "open", as the nested loop of a real box would let events run.
    void setOnShow(std::function<void(const Box&)> onShow);

    const QList<Box>& boxes() const { return m_boxes; }
    // Text of the last box, or an empty text when none was shown.
    QString lastText() const;
    int pendingAnswers() const { return int(m_answers.size()); }

private:
    int answer(const QString& prompt, int style, const QString& title);

    QList<int> m_answers;
    QList<Box> m_boxes;
    std::function<void(const Box&)> m_onShow;
    ScopedHook m_handler;
};
