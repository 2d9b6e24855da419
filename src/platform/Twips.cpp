/*
 * Converts between twips and pixels, each axis with its own DPI. The DPI is read from the primary
 * screen at every call, so results follow a change of it. Results round to the nearest whole
 * number.
 */
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace Twips {

namespace {
double dpiX()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
    // Keeps the divisor in perPixelX() above zero.
    return dpi > 0 ? dpi : 96.0;
}
double dpiY()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchY() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}
} // namespace

double perPixelX() { return 1440.0 / dpiX(); }
double perPixelY() { return 1440.0 / dpiY(); }
int toPixelsX(double twips) { return int(std::lround(twips / perPixelX())); }
int toPixelsY(double twips) { return int(std::lround(twips / perPixelY())); }
int fromPixelsX(int pixels) { return int(std::lround(pixels * perPixelX())); }
int fromPixelsY(int pixels) { return int(std::lround(pixels * perPixelY())); }

QRect toPixels(double left, double top, double width, double height)
{
    return QRect(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
}

QRect edgesToPixels(double left, double top, double width, double height)
{
    const int l = toPixelsX(left);
    const int t = toPixelsY(top);
    // At 96 DPI, left 20 and width 20 give edges 1 and 3, so width 2; toPixels() gives width 1. A
    // negative width becomes 0.
    return QRect(l, t, std::max(0, toPixelsX(left + width) - l), std::max(0, toPixelsY(top + height) - t));
}

} // namespace Twips
