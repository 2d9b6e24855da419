#include "mainwindow/SendPage.h"

#include "attach/FileSelect.h"
#include "core/AttachIcons.h"
#include "core/CommonDlg.h"
#include "core/ListHelpers.h"
#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/frmServer.h"
#include "messaging/Messenger.h"
#include "messaging/SendCommand.h"
#include "platform/ProgramFolder.h"
#include "platform/Yield.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

namespace TalveskB {

void cmdSendClear_Click(frmServer* form)
{
    if (!form)
        return;
    form->SetSendText(QString());
    form->Messages().Attachments().Clear();
    if (form->BroadcastTicked())
        form->SetBroadcastTicked(false);
    else
        SetAllUserChecks(&form->Users(), UserCheckOff);
    AddFileWidth = MainLayout::CollapsedPaneWidth;
    form->Form_Resize();
}

void cmdAddFile_Click(frmServer* form)
{
    if (!form)
        return;
    QPointer<frmServer> self(form);
    form->AddFileBusy = true;
    struct ClearBusy {
        QPointer<frmServer>& self;
        ~ClearBusy()
        {
            if (self)
                self->AddFileBusy = false;
        }
    } clearBusy{self};

    if (Common != QLatin1String("0")) {
        DialogOk = false;
        ShowFileSelect(form);
        if (!self)
            return;
        if (DialogOk && AddFileWidth <= MainLayout::AttachedPaneWidth) {
            AddFileWidth = MainLayout::AttachedPaneWidth;
            self->Form_Resize();
            Yield();
            if (!self)
                return;
        }
    } else {
        const QString initialFolder = DefaultFolder.isEmpty() ? ProgramFolder::path() : DefaultFolder;
        const QString path =
            FileOpenDialog(form, QStringLiteral("添付ﾌｧｲﾙを開く"), QStringLiteral("添付ﾌｧｲﾙ (*.*)|*.*"),
                           QStringLiteral("*.*"), 1, initialFolder);
        if (!self)
            return;
        if (!path.isEmpty() && !path.startsWith(u'*')) {
            DefaultFolder = AddBackslash(GetFolderName(path));
            if (AddAttachment(self, path, false)) {
                Yield();
                if (!self)
                    return;
                if (AddFileWidth <= MainLayout::AttachedPaneWidth) {
                    AddFileWidth = MainLayout::AttachedPaneWidth;
                    self->Form_Resize();
                    Yield();
                }
            }
            if (!self)
                return;
        }
    }
    if (!self->Messages().Attachments().IsEmpty())
        SelectAddFileItem(self, 1);
}

void chkDoho_Click(frmServer* form)
{
    if (form)
        SetAllUserChecks(&form->Users(), form->BroadcastTicked() ? UserCheckOn : UserCheckOff);
}
} // namespace TalveskB
