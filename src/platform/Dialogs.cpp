/*
 * Holds the switch between installed pickers and Qt's own, and implements the latter. Each Qt
 * picker checks that widgets are available, builds its dialog from the request, runs it through
 * runModal, copies the choice out and then disposes of the dialog. An answer starts out as not
 * accepted with no error, so a cancelled dialog needs no code of its own. Results may be read only
 * after runModal returns true, because the dialog can vanish while it runs.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDatabase>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// A reference to the pointer itself is returned, so setCurrent can assign through it.
Dialogs*& installed()
{
    static Dialogs* dialogs = nullptr;
    return dialogs;
}

// Dialogs need a widget application; a program without one gets no dialog.
bool canShowDialogs() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Runs a dialog made on the heap: the owner may be destroyed while the dialog's nested loop runs, and
// the dialog with it. Returns true when it was accepted and still exists.
template <typename D>
bool runModal(QPointer<D>& dialog)
{
    const int result = dialog->exec();
    return dialog && result == QDialog::Accepted;
}

template <typename D>
void dispose(QPointer<D>& dialog)
{
    // The pointer is null when the owner already destroyed the dialog, and deleting null does
    // nothing.
    delete dialog.data();
}

} // namespace

Dialogs& Dialogs::current()
{
    if (Dialogs* d = installed())
        return *d;
    static QtDialogs qt;
    return qt;
}

// The returned value may be nullptr, meaning Qt's pickers were in use; passing it back later
// restores exactly that state.
Dialogs* Dialogs::setCurrent(Dialogs* dialogs)
{
    Dialogs* previous = installed();
    installed() = dialogs;
    return previous;
}

Dialogs::FileAnswer QtDialogs::pickFile(const FileRequest& request)
{
    FileAnswer answer;
    if (!canShowDialogs()) {
        answer.notShown = true;
        return answer;
    }
    QPointer<QFileDialog> dialog = new QFileDialog(request.owner, request.title, request.initialFolder);
    dialog->setOptions(request.options | QFileDialog::DontUseNativeDialog |
                       QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(request.fileMode);
    if (request.showHidden)
        dialog->setFilter(dialog->filter() | QDir::Hidden);
    if (!request.nameFilters.isEmpty()) {
        dialog->setNameFilters(request.nameFilters);
        // An index outside the list falls back to the first filter: with two filters, index 5
        // selects the first.
        dialog->selectNameFilter(request.nameFilters.value(request.filterIndex, request.nameFilters.first()));
    }
    dialog->setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    if (runModal(dialog)) {
        answer.accepted = true;
        answer.files = dialog->selectedFiles();
    }
    dispose(dialog);
    return answer;
}

Dialogs::FolderAnswer QtDialogs::pickFolder(const FolderRequest& request)
{
    FolderAnswer answer;
    if (!canShowDialogs()) {
        answer.notShown = true;
        return answer;
    }
    QPointer<QFileDialog> dialog = new QFileDialog(request.owner, request.title, request.initialFolder);
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    if (runModal(dialog)) {
        answer.accepted = true;
        // value(0) gives an empty string instead of failing when the list is empty.
        answer.folder = dialog->selectedFiles().value(0);
    }
    dispose(dialog);
    return answer;
}

Dialogs::FontAnswer QtDialogs::pickFont(const FontRequest& request)
{
    FontAnswer answer;
    if (!canShowDialogs()) {
        answer.notShown = true;
        return answer;
    }
    // Reported as an error before a dialog is made, since there would be nothing to choose from.
    if (QFontDatabase::families().isEmpty()) {
        answer.errorCode = NoFonts;
        return answer;
    }
    // The dialog lists installed faces only: it opens at the face the stored name maps to, and a choice
    // of that face keeps the stored name, so a Windows font name stays as it was.
    const QString face = QFontInfo(request.font).family();
    QFont shown = request.font;
    shown.setFamily(face);
    QPointer<QFontDialog> dialog = new QFontDialog(shown, request.owner);
    dialog->setOptions(request.options | QFontDialog::DontUseNativeDialog);
    if (runModal(dialog)) {
        answer.accepted = true;
        answer.font = dialog->selectedFont();
        // If the stored family "A" is displayed with the installed face "B" and the user leaves
        // "B" selected, the answer says "A" again. Choosing another face "C" is returned as "C".
        // Size and style come from the dialog in both cases.
        if (answer.font.family() == face)
            answer.font.setFamily(request.font.family());
    }
    dispose(dialog);
    return answer;
}

Dialogs::PrintAnswer QtDialogs::pickPrint(const PrintRequest& request)
{
    PrintAnswer answer;
    // The request's numbers are copied first, so a cancelled, failed or default-printer answer
    // still carries them.
    answer.fromPage = request.fromPage;
    answer.toPage = request.toPage;
    answer.minPage = request.minPage;
    answer.maxPage = request.maxPage;
    answer.copies = request.copies;
    // This comes before the widget check because it shows nothing, so it also works in a program
    // without a QApplication.
    if (request.returnDefault) {
        if (QPrinterInfo::defaultPrinter().isNull())
            answer.errorCode = NoDefaultPrinter;
        else
            answer.accepted = true;
        return answer;
    }
    if (!canShowDialogs()) {
        answer.notShown = true;
        return answer;
    }
    // The dialog keeps a pointer to this printer, so the printer must outlive it; dispose runs
    // before the function returns.
    QPrinter printer;
    printer.setCopyCount(qMax(1, request.copies));
    printer.setCollateCopies(request.collate);
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, request.owner);
    dialog->setOptions(request.options);
    // Limits of 0 and 0 mean none were given and leave the dialog's own in place, as does a
    // reversed pair such as 5 and 2.
    if ((request.minPage != 0 || request.maxPage != 0) && request.minPage <= request.maxPage)
        dialog->setMinMax(request.minPage, request.maxPage);
    // A from page of 0 means no preset range. Pages 2 to 4 are preset, while 4 to 2 is ignored.
    if (request.fromPage > 0 && request.fromPage <= request.toPage)
        dialog->setFromTo(request.fromPage, request.toPage);
    dialog->setPrintRange(request.printRange);
    if (runModal(dialog)) {
        answer.accepted = true;
        // The accepted dialog stores its settings in the printer, so pages and copies are read
        // from there, while the limits belong to the dialog.
        answer.fromPage = printer.fromPage();
        answer.toPage = printer.toPage();
        answer.minPage = dialog->minPage();
        answer.maxPage = dialog->maxPage();
        answer.copies = printer.copyCount();
    }
    dispose(dialog);
    return answer;
}

Dialogs::ColorAnswer QtDialogs::pickColor(const ColorRequest& request)
{
    ColorAnswer answer;
    if (!canShowDialogs()) {
        answer.notShown = true;
        return answer;
    }
    // Custom colours are shared by all of Qt's colour dialogs, so they remain set for later ones.
    // Colours beyond the number of slots are left out, and slots without a requested colour keep
    // what they had.
    for (int i = 0; i < request.customColors.size() && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, request.customColors.at(i));
    QPointer<QColorDialog> dialog = new QColorDialog(request.color, request.owner);
    dialog->setOptions(QColorDialog::DontUseNativeDialog);
    if (runModal(dialog)) {
        answer.accepted = true;
        answer.color = dialog->selectedColor();
    }
    dispose(dialog);
    return answer;
}
