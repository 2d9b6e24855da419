#pragma once
// Placement of top-level windows in twips. A window's stored rectangle is its OUTER rectangle, frame and
// title bar included; placing a window from that rectangle takes the frame off again, so a rectangle that
// is stored and placed run after run keeps its size. Where the platform draws no frame (offscreen), outer
// and inner rectangles are the same.
#include <QMargins>
#include <QRect>
#include <QString>

#include <optional>

class QWidget;

namespace WindowPlacement {

// Window states with the numbers the program keeps in its fields.
enum class State { Normal = 0, Minimized = 1, Maximized = 2 };

State GetState(const QWidget* window);
// Sets the state; a hidden window takes it when it is next shown. A window that was never shown gets no
// native window before it is: its state and rectangle reach the window system together at its first
// show. While a window is hidden, a state change reported by the window system is undone.
void SetState(QWidget* window, State state);

// The frame's widths around the client rectangle (zero while the platform has not told them).
QMargins FrameMargins(const QWidget* window);
// Outer rectangle in pixels and in twips (left, top, width, height).
QRect OuterRect(const QWidget* window);
QRect OuterRectTwips(const QWidget* window);
// The outer rectangle moved and cut so that it lies on the available area (the screen less its panels):
// a width or height larger than the area is cut to it, a place beyond any edge is pulled back inside, so
// the title bar can always be reached.
QRect KeepOnScreen(const QRect& outer, const QRect& available);
// The available area of the screen that holds the most of the rectangle (the nearest screen when none
// does; the primary screen's when the rectangle is empty).
QRect AvailableAreaFor(const QRect& outer);

// Places the window so that its outer rectangle is the given one, kept on the screen (KeepOnScreen). The
// left and top are the frame's. Before the frame is known (a window never shown), place and size are
// corrected once the window is shown and its frame becomes known.
void SetOuterRect(QWidget* window, const QRect& outerPixels);
void SetOuterRectTwips(QWidget* window, const QRect& outerTwips);
// Outer size only; the position stays, unless the larger window would leave the screen: then it is
// pulled back onto it.
void SetOuterSizeTwips(QWidget* window, int widthTwips, int heightTwips);

// Centres the window's outer rectangle on the owner's (on the owner's screen when the owner is hidden or
// none), kept on the screen. A window not yet shown is centred with the frame it will have once shown.
void CentreOn(QWidget* window, const QWidget* owner);
// Centres the window's outer rectangle on the available area of the owner's screen (of the primary screen
// without an owner).
void CentreOnScreen(QWidget* window, const QWidget* owner);

// Stores the outer rectangle in twips as decimal texts, unless the window is minimized: then they stay.
void StoreRectTwips(const QWidget* window, QString& left, QString& top, QString& width, QString& height);

// Raises the window above the others and gives it the input focus.
void BringToFront(QWidget* window);

} // namespace WindowPlacement
