#pragma once
// Case changes that touch a-z and A-Z only, whatever the locale: the case rule of the settings file and
// of the program's own text helpers.
#include <QString>

namespace AsciiCase {

inline QChar Upper(QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c; }
inline QChar Lower(QChar c) { return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c; }

inline QString Upper(QString s)
{
    for (QChar& c : s)
        c = Upper(c);
    return s;
}

inline QString Lower(QString s)
{
    for (QChar& c : s)
        c = Lower(c);
    return s;
}

} // namespace AsciiCase
