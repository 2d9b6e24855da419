#pragma once
#include <QtGlobal>

// Painting of the program's windows at most once per frame of their screen. A window asks to be painted
// after every change; while it was painted less than a frame ago, the request waits until the frame is
// over and the window is then painted once, with everything that changed meanwhile. A yield or the event
// loop thus lets datagrams and timers run without painting the whole window each time, and what the
// windows show in the end is the same.
void PacePainting(bool on);
bool PaintingPaced();

class QWidget;
// The length of a frame of the widget's screen in milliseconds (at least 1).
qint64 FrameMs(const QWidget* widget);
