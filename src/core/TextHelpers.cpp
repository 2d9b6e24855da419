/*
 * Trims, tests and recases strings with character 32 as the only blank, so tabs and line ends
 * count as text, and converts line ends for the widgets. The results are new strings; the
 * arguments stay as they were.
 */
#include "core/TextHelpers.h"
#include "platform/AsciiCase.h"

namespace TalveskB {

QString LTrim(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

QString RTrim(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

QString Trim(const QString& s) { return RTrim(LTrim(s)); }

bool IsBlank(const QString& s)
{
    for (QChar c : s)
        if (c != u' ')
            return false;
    return true;
}

QString UCase(const QString& s) { return AsciiCase::Upper(s); }

QString LCase(const QString& s) { return AsciiCase::Lower(s); }

QString ProperCase(const QString& s)
{
    QString r = s;
    bool wordStart = true;
    for (QChar& c : r) {
        if (c == u' ') {
            wordStart = true;
            continue;
        }
        c = wordStart ? AsciiCase::Upper(c) : AsciiCase::Lower(c);
        wordStart = false;
    }
    return r;
}

QString ToWidgetText(const QString& s)
{
    QString r = s;
    // CR LF goes first; the next replacement would otherwise make two line ends of it.
    r.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    r.replace(u'\r', u'\n');
    r.replace(QChar(0x2028), u'\n');
    return r;
}

QString FromWidgetText(const QString& s)
{
    QString r = ToWidgetText(s);
    r.replace(QChar(0x2029), u'\n');
    // No CR is left by now, so this cannot produce CR CR LF.
    r.replace(u'\n', QStringLiteral("\r\n"));
    return r;
}

} // namespace TalveskB
