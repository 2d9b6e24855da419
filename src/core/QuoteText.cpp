#include "core/QuoteText.h"

#include "core/TalveskB.h"

namespace TalveskB {

QString QuoteText(const QString& source)
{
    if (Quote == QLatin1String("0"))
        return source;
    const QString lineEnd = QStringLiteral("\r\n");
    QString result;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = source.indexOf(lineEnd, start);
        if (end < 0)
            break;
        result += QuoteString + source.mid(start, end + 2 - start);
        start = end + 2;
    }
    if (start == 0)
        return QuoteString + source; // no line end at all: an empty source gives the prefix alone
    if (start < source.size())
        result += QuoteString + source.mid(start);
    return result;
}

} // namespace TalveskB
