/*
 * Turns settings texts into numbers, independent of the process locale. LeadingNumber accepts
 * trailing text, while WholeNumberIsZero and WholeTwips need everything left after Trim to be a
 * number. StoredRectTwips relies on WholeTwips for each of its four values.
 */
#include "core/NumberText.h"

#include <QByteArray>
#include <QLocale>

#include "core/TextHelpers.h"

#include <charconv>
#include <cmath>

namespace TalveskB {

double LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    const auto isDigit = [&](qsizetype k) {
        return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9');
    };
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    // Digits on both sides of the point count together: ".5" and "5." are numbers, "-" and "." are
    // not.
    if (digits == 0)
        return 0.0;
    qsizetype end = i;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        // The exponent counts only when it has digits; "2e+" leaves `end` after the 2 and gives 2.
        if (isDigit(i)) {
            while (isDigit(i))
                ++i;
            end = i;
        }
    }
    // Independent of the process locale; a number beyond the range of a double gives +-infinity, so
    // callers can tell "too large" from "no number".
    QByteArray number = text.mid(start, end - start).toLatin1();
    // from_chars accepts no plus sign. The minus is set aside as well, so that "-1e999" can become
    // minus infinity below.
    const bool negative = number.startsWith('-');
    if (number.startsWith('+') || negative)
        number.remove(0, 1);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(number.constData(), number.constData() + number.size(), value);
    // from_chars leaves `value` unchanged here, so the exponent's sign decides: "1e-999" gives 0,
    // "1e999" infinity.
    if (ec == std::errc::result_out_of_range) // too large, or too small for a double
        value = (number.contains("e-") || number.contains("E-")) ? 0.0 : HUGE_VAL;
    return negative ? -value : value;
}

bool WholeNumberIsZero(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(Trim(text), &ok);
    // In the default rounding mode halves go to the even number, so "0.5" counts as zero and "1.5"
    // does not.
    return ok && std::nearbyint(value) == 0.0;
}

bool WholeTwips(const QString& text, int* value)
{
    bool ok = false;
    const double v = Trim(text).toDouble(&ok);
    // The limit keeps the rounded value within the range of int, where the conversion is defined.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e9)
        return false;
    *value = int(std::nearbyint(v));
    return true;
}

std::optional<QRect> StoredRectTwips(const QString& left, const QString& top, const QString& width,
                                     const QString& height)
{
    int l = 0, t = 0, w = 0, h = 0;
    if (!WholeTwips(left, &l) || !WholeTwips(top, &t) || !WholeTwips(width, &w) || !WholeTwips(height, &h))
        return std::nullopt;
    return QRect(l, t, w, h);
}

} // namespace TalveskB
