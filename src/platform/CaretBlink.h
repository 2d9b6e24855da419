#pragma once
// The system's caret blink time in milliseconds (half a blink cycle), 530 when the desktop sets none.
int CaretBlinkTime();
