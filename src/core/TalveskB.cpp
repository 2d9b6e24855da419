/*
 * Resets the shared state and manages the received-window slots. ReceiveSlots and ReceiveForms run
 * in parallel and must grow together; a blank text marks a free slot. Freed slots stay in the
 * arrays and are reused, lowest index first.
 */
#include "core/TalveskB.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"

namespace TalveskB {

void ResetState()
{
    // Assigning into the existing object keeps the references to its members valid.
    Shared = SharedState();
    ResetSettings();
}

void ResetSharedState()
{
    ModemFree = true;
    ReceiveOpening = false;
    MessageWaiting = false;
    BlinkOn = false;
    MainPlaced = false;
    LastSender.clear();
    UserEntries = QVector<UserEntry>(1);
    ReceiveSlots = QStringList{QString()};
    ReceiveForms = QVector<QPointer<QObject>>(1);
}

int TakeReceiveSlot(const std::function<QObject*()>& create)
{
    if (ReceiveSlots.isEmpty()) {
        ReceiveSlots = QStringList{QString()};
        ReceiveForms = QVector<QPointer<QObject>>(1);
    }
    int i = 0;
    const int last = int(ReceiveSlots.size()) - 1;
    while (i < last && !IsBlank(ReceiveSlots[i]))
        ++i;
    // With slots 0 to 99 taken, the search ends at index 100 and is refused.
    if (i >= MaxReceiveSlots)
        return -1;
    if (QObject* old = ReceiveForms[i].data()) {
        ReceiveForms[i].clear();
        old->deleteLater();
    }
    // Marked as taken before the window is created, so a nested call during creation picks another
    // slot.
    ReceiveSlots[i] = QString::number(i);
    ReceiveForms[i] = create ? create() : nullptr;
    if (i == last) {
        ReceiveSlots.append(QString());
        ReceiveForms.append(nullptr);
    }
    return i;
}

void FreeReceiveSlot(int i)
{
    if (i < 0 || i >= ReceiveSlots.size())
        return;
    if (QObject* w = ReceiveForms[i].data()) {
        // Cleared before closing, so a close handler that frees this slot again finds no window.
        ReceiveForms[i].clear();
        // The window's own close (its close event runs); the slots know windows only as objects.
        QMetaObject::invokeMethod(w, "close", Qt::DirectConnection);
        w->deleteLater();
    }
    ReceiveSlots[i].clear();
}

} // namespace TalveskB
