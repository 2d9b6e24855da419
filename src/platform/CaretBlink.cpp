/*
 * Halves Qt's full flash cycle: 1000 ms gives 500.
 */
#include "platform/CaretBlink.h"

#include <QApplication>

int CaretBlinkTime()
{
    const int cycle = QApplication::cursorFlashTime();
    return cycle > 0 ? cycle / 2 : 530;
}
