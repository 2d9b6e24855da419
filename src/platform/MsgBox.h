#pragma once
// Message boxes in the program's styles: OK, OK/Cancel or Retry/Cancel, with a warning, critical, question or
// information icon. The text is always shown as plain text. The box runs a nested modal loop, so queued
// events (datagrams, timers) are handled while it is open.
#include <QString>

#include <functional>

namespace MsgBox {

// Styles: one button set plus one icon, added together (vbOKCancel + vbQuestion).
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbRetryCancel = 5;
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;

// Results.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbRetry = 4;

// The title a box carries when none is given.
QString programTitle();

// Shows the box and returns vbOK, vbRetry or vbCancel (closing a box with Cancel is Cancel). An empty title
// gives programTitle().
int show(const QString& prompt, int style = vbOKOnly, const QString& title = QString());

// The box of the windows, installed at start-up (InstallDesktopServices). Without one the text goes to
// standard error and the answer is OK for a box with only OK, Cancel otherwise.
using Handler = std::function<int(const QString& prompt, int style, const QString& title)>;
void setBox(Handler box);

// Replaces the real box (tests). The handler gets the title already resolved; an empty function
// restores the real box.
void setHandler(Handler handler);

} // namespace MsgBox
