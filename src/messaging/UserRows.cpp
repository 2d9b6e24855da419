/*
 * Reads an entry index from a row's text.
 */
#include "messaging/UserRows.h"

#include "core/TextHelpers.h"

namespace TalveskB {

int UserRowNumber(const QString& text)
{
    const QString no = Trim(text);
    int n = 0;
    for (QChar c : no) {
        // Stopping above 100000000 keeps n within int: at most 1000000009.
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || n > 100000000)
            break;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

} // namespace TalveskB
