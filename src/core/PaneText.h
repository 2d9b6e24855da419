#pragma once
// The program's text (CR LF line ends) of a text widget that is only added to, such as the received pane,
// kept without a second copy of its characters: the widget's document holds them, one block per line,
// and this keeps what each line break was in the program's text and whether the text is blank. Adding
// costs only what is added, however long the text already is.
#include <QString>

#include <utility>
#include <vector>

namespace TalveskB {

class PaneText {
public:
    // The text becomes `text`; returns what the widget is to be set to (ToWidgetText(text)).
    QString Set(const QString& text);
    // The text becomes the text so far, CR LF and `text` (only `text` while the text is blank, which
    // callers do with Set); returns what the widget is to have added at its end.
    QString Append(const QString& text);
    // Only blanks (or nothing).
    bool Blank() const { return m_blank; }
    // The program's text from the widget document's raw text (QTextDocument::toRawText: the blocks
    // joined by U+2029).
    QString FromRaw(const QString& raw) const;
    // The document was changed by other code: its raw text is the text now, every line break in it a
    // CR LF.
    void Adopt(const QString& raw);

private:
    // Notes the line breaks of text added to the program's text; returns the widget's form of it.
    QString take(const QString& text);

    qsizetype m_breaks = 0;
    // The line breaks that were not CR LF, by their number (ascending): CR, LF, U+2028, U+2029, U+FDD0
    // or U+FDD1, each of which the widget shows as a block of its own.
    std::vector<std::pair<qsizetype, char16_t>> m_odd;
    bool m_blank = true;
};

} // namespace TalveskB
