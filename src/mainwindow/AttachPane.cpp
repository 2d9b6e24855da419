#include "mainwindow/AttachPane.h"

#include "core/AttachIcons.h"
#include "core/ListHelpers.h"
#include "core/ShellFileOps.h"
#include "core/TalveskB.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/frmServer.h"
#include "messaging/Messenger.h"
#include "platform/NetworkPath.h"
#include "platform/ProgramFolder.h"
#include "platform/FolderProbe.h"
#include "platform/Programs.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>

namespace TalveskB {

namespace {

// Hands the list's mouse and key events to the pane's handlers.
class AttachPaneEvents : public QObject {
public:
    AttachPaneEvents(frmServer* form, QTreeWidget* list) : QObject(form), m_form(form), m_list(list)
    {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QTreeWidget* list = m_list;
        if (!m_form || !list)
            return false;
        if (watched == list->viewport()) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
                lvwAddFile_MouseDown(m_form, static_cast<QMouseEvent*>(event)->buttons());
                m_pressed = true;
                break;
            case QEvent::MouseButtonRelease:
                if (m_pressed) {
                    m_pressed = false;
                    if (m_form->AddFileRightClick) {
                        lvwAddFile_Click(m_form);
                        return true;
                    }
                }
                break;
            case QEvent::MouseButtonDblClick: {
                const auto* me = static_cast<QMouseEvent*>(event);
                lvwAddFile_MouseDown(m_form, me->buttons());
                m_pressed = false;
                if (me->button() == Qt::LeftButton) {
                    lvwAddFile_DblClick(m_form);
                    return true;
                }
                break;
            }
            default:
                break;
            }
        } else if (watched == list && event->type() == QEvent::KeyPress) {
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
                lvwAddFile_KeyDown(m_form, vbKeyDelete);
                return true;
            }
        }
        return false;
    }

private:
    QPointer<frmServer> m_form;
    QPointer<QTreeWidget> m_list;
    bool m_pressed = false;
};

// The folder in the file manager; whether it could be started is not looked at.
void openFolder(const QString& hostPath)
{
    QStringList command;
    if (const auto manager = Programs::FileManager())
        command = DesktopApps::CommandFor(*manager, hostPath);
    if (command.isEmpty())
        command = QStringList{QStringLiteral("xdg-open"), hostPath};
    Programs::Launch(command.front(), command.mid(1), ProgramFolder::path());
}

} // namespace

void mnuPopUpTempOpen_Click(frmServer* form)
{
    if (!form)
        return;
    const QList<int> selected = form->SelectedAttachments();
    if (selected.isEmpty())
        return;
    const QString path = form->Messages().Attachments().At(selected.first()).path;
    const QString hostPath = NetworkPath::ToHostPath(path);
    const FolderProbe::Probe probe = FolderProbe::ProbePath(hostPath);
    if (!probe.answered || !probe.exists)
        return;
    if (probe.isFolder)
        openFolder(hostPath);
    else
        ShellOpenFile(path);
}

void mnuPopUpTempDelete_Click(frmServer* form) { lvwAddFile_KeyDown(form, vbKeyDelete); }

void lvwAddFile_MouseDown(frmServer* form, Qt::MouseButtons buttons)
{
    if (form)
        form->AddFileRightClick = buttons == Qt::RightButton;
}

void lvwAddFile_Click(frmServer* form)
{
    if (form && form->AddFileRightClick)
        form->ShowAttachmentMenu();
}

void lvwAddFile_DblClick(frmServer* form) { mnuPopUpTempOpen_Click(form); }

void lvwAddFile_KeyDown(frmServer* form, int KeyCode)
{
    if (!form || KeyCode != vbKeyDelete)
        return;
    AttachmentList& attachments = form->Messages().Attachments();
    const QList<int> selected = form->SelectedAttachments();
    for (auto it = selected.crbegin(); it != selected.crend(); ++it)
        attachments.RemoveAt(*it);
    if (attachments.IsEmpty()) {
        attachments.Clear();
        AddFileWidth = MainLayout::CollapsedPaneWidth;
        form->Form_Resize();
        return;
    }
    SelectAddFileItem(form, 1);
}

void ConnectAttachPane(frmServer* form, QTreeWidget* list, QAction* open, QAction* remove)
{
    new AttachPaneEvents(form, list);
    QObject::connect(open, &QAction::triggered, form, [form] { mnuPopUpTempOpen_Click(form); });
    QObject::connect(remove, &QAction::triggered, form, [form] { mnuPopUpTempDelete_Click(form); });
}

} // namespace TalveskB
