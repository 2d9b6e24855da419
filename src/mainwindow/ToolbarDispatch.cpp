/*
 * Maps a toolbar key to a direct call of its command through one chain of comparisons, so at most
 * one branch runs. Window commands receive form, while the user list commands, the options and the
 * help take no argument. A null form stops those too.
 */
#include "mainwindow/ToolbarDispatch.h"

#include "core/TalveskB.h"
#include "mainwindow/PageHost.h"
#include "mainwindow/ReceivedPane.h"
#include "mainwindow/SendPage.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmOption.h"
#include "messaging/SendCommand.h"
#include "messaging/UserCommands.h"

#include <QPointer>

namespace TalveskB {

void tolBar_ButtonClick(PageHost* form, const QString& key)
{
    if (!form)
        return;
    // Keys are compared letter for letter, case included. A spelling such as "Reverce" or "Trush"
    // changed here but not on its button would leave that button doing nothing.
    if (key == QLatin1String("Exit"))
        form->cmdEnd_Click();
    else if (key == QLatin1String("Send"))
        cmdSend_Click(form);
    else if (key == QLatin1String("Reverce"))
        mnuFileRecvEdit_Click(form);
    else if (key == QLatin1String("Copy"))
        mnuFileCopy_Click(form);
    else if (key == QLatin1String("AllRecv"))
        mnuFileAllRecv_Click(form);
    else if (key == QLatin1String("Clear")) {
        // Both clears run; the second even when the first did nothing.
        WindowPortPtr<PageHost> self(form, form->WindowObject());
        // self is tested again after this call, because form would dangle if the window went away
        // during it.
        cmdSendClear_Click(form);
        if (self)
            cmdRecvClear_Click(form);
    } else if (key == QLatin1String("UserAdd"))
        UserAppend();
    else if (key == QLatin1String("Reflesh"))
        UserReflesh();
    else if (key == QLatin1String("Trush"))
        UserDelete();
    else if (key == QLatin1String("Font"))
        mnuOptionFont_Click(form);
    else if (key == QLatin1String("Option"))
        ShowOptions();
    else if (key == QLatin1String("Print"))
        mnuFilePrint_Click(form);
    else if (key == QLatin1String("Password"))
        tolBarPassword_Click(form);
    else if (key == QLatin1String("Help"))
        ShowHelp();
}

void timReflesh_Timer() { UserReflesh(); }

} // namespace TalveskB
