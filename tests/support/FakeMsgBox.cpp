/*
 * The handler given to MsgBox calls answer(), which picks the result first, then records the box
 * and runs the callback.
 */
#include "support/FakeMsgBox.h"

#include "platform/MsgBox.h"

FakeMsgBox::FakeMsgBox()
    : m_handler(MsgBox::setHandler, [this](const QString& prompt, int style, const QString& title) {
          return answer(prompt, style, title);
      })
{}

FakeMsgBox::~FakeMsgBox() = default;

void FakeMsgBox::queue(int answer) { m_answers.append(answer); }

void FakeMsgBox::setOnShow(std::function<void(const Box&)> onShow) { m_onShow = std::move(onShow); }

QString FakeMsgBox::lastText() const { return m_boxes.isEmpty() ? QString() : m_boxes.last().text; }

int FakeMsgBox::answer(const QString& prompt, int style, const QString& title)
{
    // Answers go to the boxes in the order they are shown, nested ones included.
    const int result = m_answers.isEmpty() ? MsgBox::vbOK : m_answers.takeFirst();
    // A local copy, because a nested box appends to m_boxes and could move its elements while the
    // callback still reads this one.
    const Box box{prompt, style, title};
    m_boxes.append(box);
    if (m_onShow)
        m_onShow(box);
    return result;
}
