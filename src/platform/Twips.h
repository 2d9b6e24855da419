#pragma once
// Window positions and sizes are kept in twips (1/1440 inch); pixels follow the screen's logical DPI
// (15 twips per pixel at 96 DPI).
#include <QRect>

namespace Twips {

// A rectangle in twips, as the windows' layout arithmetic works with it.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    bool operator==(const Rect&) const = default;
};

// Twips per pixel, horizontally and vertically (15 at 96 DPI).
double perPixelX();
double perPixelY();
int toPixelsX(double twips);
int toPixelsY(double twips);
int fromPixelsX(int pixels);
int fromPixelsY(int pixels);
// A rectangle given in twips (left, top, width, height), in pixels.
QRect toPixels(double left, double top, double width, double height);
// The same rectangle with its edges rounded, not its size: rectangles that meet in twips meet in
// pixels, and one that ends at its container's edge ends there in pixels too.
QRect edgesToPixels(double left, double top, double width, double height);

} // namespace Twips
