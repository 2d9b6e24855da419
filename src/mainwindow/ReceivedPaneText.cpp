/*
 * Holds the pane's text as a pair of widget properties: the string as given, and the widget's own
 * reading of it. The given string is returned only while the widget still shows that reading.
 */
#include "mainwindow/ReceivedPaneText.h"

#include "core/TextHelpers.h"
#include "mainwindow/frmServer.h"

#include <QPlainTextEdit>
#include <QVariant>

namespace TalveskB {

namespace {
// The kept text, and what the widget gave back right after it was set.
constexpr const char* KeptText = "talveskText";
constexpr const char* ShownText = "talveskShownText";
} // namespace

QString ReceivedPaneText(const frmServer* form)
{
    if (!form || !form->txtOutPut)
        return QString();
    const QPlainTextEdit* pane = form->txtOutPut;
    const QString shown = pane->toPlainText();
    const QVariant kept = pane->property(KeptText);
    // A pane never set here has no such property, so its text comes from the widget.
    if (kept.isValid() && pane->property(ShownText).toString() == shown)
        return kept.toString();
    return FromWidgetText(shown);
}

void SetReceivedPaneText(frmServer* form, const QString& text)
{
    if (!form || !form->txtOutPut)
        return;
    QPlainTextEdit* pane = form->txtOutPut;
    pane->setPlainText(ToWidgetText(text));
    pane->setProperty(KeptText, text);
    // Read back after setPlainText, so that any change the widget makes to the characters does not
    // count as a foreign edit.
    pane->setProperty(ShownText, pane->toPlainText());
}

} // namespace TalveskB
