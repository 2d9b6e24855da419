#pragma once
// Window positions and sizes are kept in twips (1/1440 inch); pixels follow the screen's logical DPI
// (15 twips per pixel at 96 DPI).
#include <QRect>

namespace Twips {

// Twips per pixel, horizontally and vertically (15 at 96 DPI).
double perPixelX();
double perPixelY();
int toPixelsX(double twips);
int toPixelsY(double twips);
int fromPixelsX(int pixels);
int fromPixelsY(int pixels);
// A rectangle given in twips (left, top, width, height), in pixels.
QRect toPixels(double left, double top, double width, double height);

} // namespace Twips
