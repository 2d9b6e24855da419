#include "core/PaneText.h"

#include "core/TextHelpers.h"

#include <algorithm>

namespace TalveskB {

namespace {
constexpr char16_t BlockBreak = 0x2029; // between two blocks of a document's raw text
constexpr char16_t LineSeparator = 0x2028;
constexpr char16_t FrameStart = 0xFDD0; // a text document starts a block at these too
constexpr char16_t FrameEnd = 0xFDD1;
constexpr char16_t CrLf = 0; // the kind of a CR LF break in m_odd's terms: not kept there

bool endsBlock(char16_t c) { return c == u'\n' || c == BlockBreak || c == FrameStart || c == FrameEnd; }
} // namespace

QString PaneText::Set(const QString& text)
{
    m_breaks = 0;
    m_odd.clear();
    m_blank = true;
    return take(text);
}

QString PaneText::Append(const QString& text) { return take(QStringLiteral("\r\n") + text); }

QString PaneText::take(const QString& text)
{
    // The widget gets ToWidgetText's form, where it starts a block at every LF, U+2029 and frame mark;
    // what each of those was in the program's text is noted when it was not CR LF.
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u' ')
            m_blank = false;
        char16_t kind = c;
        if (c == u'\r') {
            if (i + 1 < n && text[i + 1] == u'\n') {
                ++i;
                kind = CrLf;
            }
        } else if (c != LineSeparator && !endsBlock(c)) {
            continue;
        }
        if (kind != CrLf)
            m_odd.emplace_back(m_breaks, kind);
        ++m_breaks;
    }
    return ToWidgetText(text);
}

QString PaneText::FromRaw(const QString& raw) const
{
    QString text;
    text.reserve(raw.size() + m_breaks);
    qsizetype breakNumber = 0;
    auto odd = m_odd.begin();
    for (const QChar ch : raw) {
        const char16_t c = ch.unicode();
        if (c != BlockBreak && c != LineSeparator) {
            text += ch;
            continue;
        }
        // A U+2028 in the raw text came from other code; the widget shows it as a line break.
        char16_t kind = CrLf;
        if (c == BlockBreak) {
            while (odd != m_odd.end() && odd->first < breakNumber)
                ++odd;
            if (odd != m_odd.end() && odd->first == breakNumber)
                kind = odd->second;
            ++breakNumber;
        }
        if (kind == CrLf)
            text += QStringLiteral("\r\n");
        else
            text += QChar(kind);
    }
    return text;
}

void PaneText::Adopt(const QString& raw)
{
    m_odd.clear();
    m_breaks = std::count(raw.begin(), raw.end(), QChar(BlockBreak));
    m_blank = std::all_of(raw.begin(), raw.end(), [](QChar c) { return c == u' '; });
}

} // namespace TalveskB
