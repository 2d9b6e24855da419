#include "platform/MsgBox.h"

#include <cstdio>

namespace MsgBox {

namespace {

Handler& handlerSlot()
{
    static Handler handler;
    return handler;
}

Handler& boxSlot()
{
    static Handler box;
    return box;
}

} // namespace

QString programTitle() { return QStringLiteral("たるべすく"); }

int show(const QString& prompt, int style, const QString& title)
{
    const QString shownTitle = title.isEmpty() ? programTitle() : title;
    if (const Handler& handler = handlerSlot())
        return handler(prompt, style, shownTitle);
    if (const Handler& box = boxSlot())
        return box(prompt, style, shownTitle);
    // No window to ask in: the text goes to the terminal and the answer is the safe one.
    std::fprintf(stderr, "talvesk: %s: %s\n", qPrintable(shownTitle), qPrintable(prompt));
    return (style & 0x7) == vbOKOnly ? vbOK : vbCancel;
}

void setHandler(Handler handler) { handlerSlot() = std::move(handler); }

void setBox(Handler box) { boxSlot() = std::move(box); }

} // namespace MsgBox
