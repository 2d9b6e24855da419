#include "platform/FontPicker.h"

#include <QFontDialog>
#include <QFontInfo>
#include <QPointer>

namespace FontPicker {

namespace {
Handler& handlerSlot()
{
    static Handler handler;
    return handler;
}
} // namespace

QFont Show(QWidget* parent, const QFont& preset)
{
    if (const Handler& handler = handlerSlot())
        return handler(parent, preset);
    // The dialog lists installed faces only: it is opened at the face the preset's name maps to.
    const QString face = QFontInfo(preset).family();
    QFont shown = preset;
    shown.setFamily(face);
    // On the heap: the owner may be unloaded while the dialog's loop runs, and takes the dialog with it.
    QPointer<QFontDialog> dialog = new QFontDialog(shown, parent);
    const int result = dialog->exec();
    if (!dialog || result != QDialog::Accepted)
        return preset;
    QFont chosen = dialog->selectedFont();
    delete dialog;
    if (chosen.family() == face)
        chosen.setFamily(preset.family());
    return chosen;
}

void SetHandler(Handler handler) { handlerSlot() = std::move(handler); }

} // namespace FontPicker
