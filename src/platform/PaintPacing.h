#pragma once
#include <QtGlobal>

// Painting of the program's windows at most once per frame of their screen. A window asks to be painted
// after every change; while it was painted less than a frame ago, the request waits until the frame is
// over and the window is then painted once, with everything that changed meanwhile. A request made while
// a handler yields waits at least a frame, so that the handler's yields let datagrams and timers run
// without painting, and paints at most ten times a second while handlers go on yielding. What the windows
// show in the end is the same. A window other than a modal one that is exposed while a handler yields (just
// shown, say) is painted a frame later, when the handler has gone on.
void PacePainting(bool on);
bool PaintingPaced();

class QWidget;
// The length of a frame of the widget's screen in milliseconds (at least 1).
qint64 FrameMs(const QWidget* widget);
