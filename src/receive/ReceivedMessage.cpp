/*
 * Fills received-message windows and hands the main window the callbacks that make, fill and
 * prepare them. ShowReceivedMessage() loads the form, sets the text, lists the attachments,
 * applies the password lock and then shows the window. Events run between the rows, so the window
 * can vanish midway and other messages can be shown through the same function; names from the
 * message are checked before they become paths.
 */
#include "receive/ReceivedMessage.h"

#include "archive/ShowArchiveViews.h"
#include "core/AttachIcons.h"
#include "core/ImageList.h"
#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/ReceiveWindows.h"
#include "platform/FolderProbe.h"
#include "platform/NetworkPath.h"
#include "platform/WindowPlacement.h"
#include "platform/Yield.h"
#include "receive/frmReceive.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolBar>
#include <QTreeWidget>

namespace TalveskB {

void RegisterReceiveWindows()
{
    SetReceiveWindowMaker({[] { return NewReceiveWindow(); },
                           [](QWidget* window, const QString& displayText, const QString& attachmentField,
                              int slot, const QString& sender) {
                               ShowReceivedMessage(window, displayText, attachmentField, slot, sender);
                           },
                           [](QWidget* window) {
                               if (auto* w = qobject_cast<frmReceive*>(window))
                                   w->PrepareAhead();
                           }});
}

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 32 || c.unicode() == 127 || c == u'\\' || c == u'/' || c == u':')
            return false;
    return true;
}

namespace {

void AddAttachmentRow(frmReceive* w, const QString& path, const QString& key)
{
    auto* item = new QTreeWidgetItem(QStringList{path});
    // The large list may be missing or lack the key; the window's own list then gives the icon.
    const ImageList* large = LargeIconList(w->lvwAddFile);
    item->setIcon(0, large && large->contains(key) ? large->icon(key) : w->ImgList->icon(key));
    item->setData(0, Qt::UserRole, key);
    w->lvwAddFile->addTopLevelItem(item);
}

// The icon of an attachment row. Only a path in the own drop folder is looked at, through its host path;
// once the folder has not answered in time (lookAtFiles turns false), and for a name without a drop
// folder, the name is known by its extension alone.
QString AttachmentIconKey(frmReceive* w, const QString& path, const QString& name, bool& lookAtFiles)
{
    if (lookAtFiles) {
        const FolderProbe::Probe probe = FolderProbe::ProbePath(NetworkPath::ToHostPath(path));
        if (probe.isFolder)
            return QStringLiteral("Closed");
        // The flag is the caller's and lasts from row to row: if the first of ten names gets no
        // answer, the other nine are not probed.
        lookAtFiles = probe.answered;
    }
    return GetIconKey(w, 6, lookAtFiles ? path : QString(), GetExtension(name));
}

} // namespace

QWidget* NewReceiveWindow() { return new frmReceive; }

void ShowReceivedMessage(QWidget* window, const QString& displayText, const QString& attachmentField,
                         int slot, const QString& sender)
{
    // Null for a window of another class, and turns null when the window is destroyed during a
    // Yield().
    QPointer<frmReceive> w = qobject_cast<frmReceive*>(window);
    if (!w)
        return;
    ReceiveOpening = true;
    w->SlotIndex = slot;
    if (!sender.isEmpty())
        w->SetSender(sender);
    // Two digits: slot 7 makes "007", cut to "07"; slot 12 makes "0012", cut to "12".
    w->setWindowTitle((QStringLiteral("00") + QString::number(slot)).right(2) + u'.' +
                      frmReceive::DesignCaption);
    w->Form_Load();

    // Text already in the window stays, and the new text starts on the line below it.
    if (!IsBlank(w->Text()))
        w->SetText(w->Text() + QStringLiteral("\r\n") + displayText);
    else
        w->SetText(displayText);

    InitAttachList(w);
    RecvAddFileWidth = frmReceive::CollapsedPaneWidth;
    const bool withAttachments = !IsBlank(attachmentField);
    if (withAttachments) {
        // Read once, so that the rows and the window's property name the same folder even if the
        // entries change during a Yield().
        const QString folder = UserEntries.isEmpty() ? QString() : UserEntries[0].AddFolderName;
        w->setProperty(ListedFolderProperty, folder); // the window's commands act in this folder
        const bool inDropFolder = !IsBlank(folder);
        bool lookAtFiles = inDropFolder;
        // Empty pieces are kept by the split, as in "a.txt,,b.txt"; the name check below skips
        // them.
        const QStringList names = attachmentField.split(u',');
        for (const QString& name : names) {
            if (!IsPlainFileName(name))
                continue;
            const QString path = inDropFolder ? AddBackslash(folder) + name : name;
            AddAttachmentRow(w, path, AttachmentIconKey(w, path, name, lookAtFiles));
            Yield();
            if (!w)
                return;
        }
        // The width is shared between calls: one run from a Yield() above may have set it back to
        // the collapsed width. It is only raised here, so a wider pane stays.
        if (RecvAddFileWidth <= frmReceive::AttachedPaneWidth)
            RecvAddFileWidth = frmReceive::AttachedPaneWidth;
    }
    for (QAction* a : {w->mnuFileOpen, w->mnuFileMove, w->mnuFileDelete})
        a->setEnabled(withAttachments);

    // Every value but the text "0" locks the window: the message is already in the text box, which
    // is hidden, and Copy is off while Password is on.
    const bool locked = PasswordUsed != QLatin1String("0");
    w->txtReceive->setVisible(!locked);
    if (QAction* a = w->tolBar->findChild<QAction*>(QStringLiteral("Password")))
        a->setEnabled(locked);
    if (QAction* a = w->tolBar->findChild<QAction*>(QStringLiteral("Copy")))
        a->setEnabled(!locked);

    w->show();
    // Showing a window does not end its minimized state. SetState() clears the maximized flag too,
    // so a window minimized from maximized comes back at normal size.
    if (WindowPlacement::GetState(w) == WindowPlacement::State::Minimized)
        WindowPlacement::SetState(w, WindowPlacement::State::Normal);
    // The window may be gone after this, so nothing below may use it.
    Yield();
}

void SetReceivedMessageSender(QWidget* window, const QString& sender)
{
    if (auto* w = qobject_cast<frmReceive*>(window))
        w->SetSender(sender);
}

void QuoteText(const QPlainTextEdit* source, QPlainTextEdit* target)
{
    if (!source || !target)
        return;
    // The inner call, with one argument, is the overload that quotes a string. The source is read
    // in full before the target is written, so both may be the same editor.
    target->setPlainText(ToWidgetText(QuoteText(FromWidgetText(source->toPlainText()))));
}

} // namespace TalveskB
