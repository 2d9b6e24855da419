#include "platform/CaretBlink.h"

#include <QApplication>
#include <QPointer>
#include <QStyleHints>

int CaretBlinkTime()
{
    // Asked for every arriving message: the desktop's cycle is read again only after it was changed.
    static QPointer<QStyleHints> watched;
    static int cycle = -1;
    QStyleHints* hints = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                             ? QGuiApplication::styleHints()
                             : nullptr;
    if (hints != watched.data()) {
        watched = hints;
        cycle = -1;
        if (hints)
            QObject::connect(hints, &QStyleHints::cursorFlashTimeChanged, hints, [] { cycle = -1; });
    }
    if (cycle < 0 || !hints)
        cycle = QApplication::cursorFlashTime();
    return cycle > 0 ? cycle / 2 : 530;
}
