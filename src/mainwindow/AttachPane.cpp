/*
 * Shows the messenger's attachments as rows and turns mouse, key and menu events into commands on
 * them. Commands change the AttachmentList, and the handlers connected in showAttachments then
 * insert or take the matching row, so that a row's index serves as its attachment's position. The
 * event filter calls the free functions with the host, and these come back to the pane for the
 * selection, the popup menu and the right-button flag.
 */
#include "mainwindow/AttachPane.h"

#include "core/AttachIcons.h"
#include "core/ImageList.h"
#include "core/ListHelpers.h"
#include "core/NamedControls.h"
#include "core/PathHelpers.h"
#include "core/ShellFileOps.h"
#include "core/TalveskB.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/PageHost.h"
#include "messaging/AttachmentList.h"
#include "messaging/Messenger.h"
#include "platform/FolderProbe.h"
#include "platform/NetworkPath.h"
#include "platform/ProgramFolder.h"
#include "platform/Programs.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>

namespace TalveskB {

namespace {

// The folder in the file manager; whether it could be started is not looked at.
void openFolder(const QString& hostPath)
{
    // xdg-open steps in both when there is no file manager and when its command comes out empty,
    // which also keeps front() below from being called on an empty list.
    QStringList command;
    if (const auto manager = Programs::FileManager())
        command = DesktopApps::CommandFor(*manager, hostPath);
    if (command.isEmpty())
        command = QStringList{QStringLiteral("xdg-open"), hostPath};
    Programs::Launch(command.front(), command.mid(1), ProgramFolder::path());
}

} // namespace

void mnuPopUpTempOpen_Click(PageHost* form)
{
    if (!form)
        return;
    const QList<int> selected = form->Attach().Selected();
    if (selected.isEmpty())
        return;
    const QString path = form->Messages().Attachments().At(selected.first()).path;
    // The probe and the file manager work on the host path, while ShellOpenFile is handed the path
    // as the attachment stores it.
    const QString hostPath = NetworkPath::ToHostPath(path);
    const FolderProbe::Probe probe = FolderProbe::ProbePath(hostPath);
    if (!probe.answered || !probe.exists)
        return;
    if (probe.isFolder)
        openFolder(hostPath);
    else
        ShellOpenFile(path);
}

void mnuPopUpTempDelete_Click(PageHost* form) { lvwAddFile_KeyDown(form, vbKeyDelete); }

void lvwAddFile_MouseDown(PageHost* form, Qt::MouseButtons buttons)
{
    if (form)
        form->Attach().AddFileRightClick = buttons == Qt::RightButton;
}

void lvwAddFile_Click(PageHost* form)
{
    if (form && form->Attach().AddFileRightClick)
        form->Attach().ShowMenu();
}

void lvwAddFile_DblClick(PageHost* form) { mnuPopUpTempOpen_Click(form); }

void lvwAddFile_KeyDown(PageHost* form, int KeyCode)
{
    if (!form || KeyCode != vbKeyDelete)
        return;
    AttachmentList& attachments = form->Messages().Attachments();
    const QList<int> selected = form->Attach().Selected();
    // From the bottom up, because a removal moves the later rows: with rows 1 and 3 selected,
    // removing 1 first would make 3 into 2, and the second call would hit the wrong attachment.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it)
        attachments.RemoveAt(*it);
    // Reached with nothing selected too: an empty list then collapses the pane again, and a filled
    // one just gets its first row selected.
    if (attachments.IsEmpty()) {
        attachments.Clear();
        // Set before the resize, so that the new layout can already use the collapsed width.
        AddFileWidth = MainLayout::CollapsedPaneWidth;
        form->Form_Resize();
        return;
    }
    SelectAddFileItem(form->Window(), 1);
}

AttachPane::AttachPane(PageHost* host, QWidget* frame, QMenuBar* menus, const QSize& iconSize)
    : QObject(frame), lvwAddFile(new QTreeWidget(frame)), m_host(host)
{
    lvwAddFile->setObjectName(QStringLiteral("lvwAddFile"));
    lvwAddFile->setRootIsDecorated(false);
    lvwAddFile->setHeaderHidden(true);
    lvwAddFile->setColumnCount(1);
    lvwAddFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwAddFile->setIconSize(iconSize);
    lvwAddFile->setTextElideMode(Qt::ElideLeft); // a narrow pane shows the file's name, not the folder's

    mnuPopUpTempMenu = NamedMenu(menus, "mnuPopUpTempMenu", QStringLiteral("添付ﾌｧｲﾙ"));
    mnuPopUpTempOpen = NamedItem(mnuPopUpTempMenu, "mnuPopUpTempOpen", QStringLiteral("開く(&O)"));
    mnuPopUpTempMenu->addSeparator();
    mnuPopUpTempDelete = NamedItem(mnuPopUpTempMenu, "mnuPopUpTempDelete", QStringLiteral("解除(&D)"));
    // The menu bar only holds this menu: its entry there stays hidden, and ShowMenu opens it at
    // the pointer.
    mnuPopUpTempMenu->menuAction()->setVisible(false);

    showAttachments();
    // An item view gets its key events itself but its mouse events through the viewport, so the
    // filter has to sit on both.
    lvwAddFile->installEventFilter(this);
    lvwAddFile->viewport()->installEventFilter(this);
    connect(mnuPopUpTempOpen, &QAction::triggered, this, [host] { mnuPopUpTempOpen_Click(host); });
    connect(mnuPopUpTempDelete, &QAction::triggered, this, [host] { mnuPopUpTempDelete_Click(host); });
}

QList<int> AttachPane::Selected() const
{
    // Walking by index gives ascending positions, which the remove command relies on when it goes
    // through them backwards.
    QList<int> selected;
    for (int i = 0; i < lvwAddFile->topLevelItemCount(); ++i)
        if (lvwAddFile->topLevelItem(i)->isSelected())
            selected << i;
    return selected;
}

void AttachPane::ShowMenu() { mnuPopUpTempMenu->exec(QCursor::pos()); }

QTreeWidgetItem* AttachPane::AddRow(const QString& path, const QString& iconKey)
{
    // Append takes no icon key, so the key reaches the appended handler through this member. That
    // needs the signal to be delivered inside Append; the reset afterwards lets attachments added
    // by other routes get a key of their own.
    m_nextKey = iconKey;
    m_host->Messages().Attachments().Append(path, iconKey == QLatin1String("Closed"));
    m_nextKey.reset();
    return lvwAddFile->topLevelItem(lvwAddFile->topLevelItemCount() - 1);
}

void AttachPane::showAttachments()
{
    AttachmentList& attachments = m_host->Messages().Attachments();
    connect(&attachments, &AttachmentList::appended, this, [this](int position) {
        const Attachment& a = m_host->Messages().Attachments().At(position);
        QWidget* window = m_host->Window();
        // A key left by AddRow wins. Otherwise a folder's key is asked for without path or
        // extension, and a file's key with both.
        const QString iconKey = m_nextKey ? *m_nextKey
                                : a.folder ? GetIconKey(window, 16, QString(), QString())
                                           : GetIconKey(window, 6, a.path, GetExtension(a.path));
        auto* item = new QTreeWidgetItem(QStringList{a.path});
        const ImageList* icons = SmallIconList(lvwAddFile);
        // A key that the list's own icons lack is looked up in the host's images instead.
        item->setIcon(0, icons && icons->contains(iconKey) ? icons->icon(iconKey) : m_host->Images()->icon(iconKey));
        item->setData(0, Qt::UserRole, iconKey);
        lvwAddFile->insertTopLevelItem(position, item);
    });
    // takeTopLevelItem gives up ownership of the row, so it is deleted here; for a position out of
    // range it returns null, which delete ignores.
    connect(&attachments, &AttachmentList::removed, this,
            [this](int position) { delete lvwAddFile->takeTopLevelItem(position); });
    // The list emptied, the icon caches back to their base pictures.
    connect(&attachments, &AttachmentList::cleared, this, [this] { InitAttachList(m_host->Window()); });
}

// Hands the list's mouse and key events to the pane's handlers.
bool AttachPane::eventFilter(QObject* watched, QEvent* event)
{
    PageHost* form = m_host;
    if (watched == lvwAddFile->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            lvwAddFile_MouseDown(form, static_cast<QMouseEvent*>(event)->buttons());
            // The press still goes on to the list, which can select the row under the pointer
            // before the menu opens on release.
            m_pressed = true;
            break;
        case QEvent::MouseButtonRelease:
            if (m_pressed) {
                // Cleared before the click is handled, as the popup menu runs its own event loop
                // and further events may arrive meanwhile.
                m_pressed = false;
                if (AddFileRightClick) {
                    lvwAddFile_Click(form);
                    return true;
                }
            }
            break;
        case QEvent::MouseButtonDblClick: {
            const auto* me = static_cast<QMouseEvent*>(event);
            lvwAddFile_MouseDown(form, me->buttons());
            // The release that ends a double click must not count as another click, or a right
            // double click would open the menu a second time.
            m_pressed = false;
            // button() is the one that caused this event, whereas buttons() above is the set held
            // down.
            if (me->button() == Qt::LeftButton) {
                lvwAddFile_DblClick(form);
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (watched == lvwAddFile && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            lvwAddFile_KeyDown(form, vbKeyDelete);
            return true;
        }
    }
    return false;
}

} // namespace TalveskB
