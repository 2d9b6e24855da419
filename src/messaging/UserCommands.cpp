#include "messaging/UserCommands.h"

#include "messaging/SendCommand.h"

#include "core/Settings.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "messaging/AttachQueue.h"
#include "messaging/Datagram.h"
#include "messaging/MessengerWindow.h"
#include "messaging/UserDirectory.h"
#include "platform/MsgBox.h"
#include "platform/UdpSocket.h"

#include <QTreeWidget>

namespace TalveskB {

namespace {

bool refreshBusy = false;

std::function<bool()>& sendRunningHook()
{
    static std::function<bool()> hook;
    return hook;
}

QTreeWidgetItem* firstSelectedRow(QTreeWidget* list)
{
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        if (list->topLevelItem(r)->isSelected())
            return list->topLevelItem(r);
    return nullptr;
}

// The entry index in a row's "No"; -1 when it holds none.
int rowEntryIndex(const QTreeWidgetItem* row)
{
    bool ok = false;
    const int n = Trim(row->text(LstCol::No)).toInt(&ok);
    return ok ? n : -1;
}

void markOwnRowPresent(MessengerWindow* form)
{
    UpdateUser(form->Window(), UserEntries.value(0).ComputerName, QString(), true);
}

// After a change: the list rebuilt, the start notice out whatever Login says, the own row present.
void announceChange(const MessengerWindowPtr& form)
{
    FillUserList(form->Window());
    if (!form)
        return;
    BroadcastLogin(true);
    if (!form)
        return;
    markOwnRowPresent(form);
}

// Entry 0 without the blank entries that a delete left, as the save and load would give them.
void dropBlankEntries()
{
    for (int i = UserUBound(); i >= 1; --i)
        if (IsBlank(UserEntries[i].ComputerName))
            UserEntries.remove(i);
}

} // namespace

// ---------------------------------------------------------------- add and update

void UserAppend()
{
    MessengerWindowPtr form = TheMessengerWindow();
    if (!form)
        return;
    AppendOk = false;
    if (!form->OpenUserEntry(nullptr))
        return;
    if (!AppendOk || !form)
        return;
    announceChange(form);
}

void UserUpdate()
{
    MessengerWindowPtr form = TheMessengerWindow();
    if (!form)
        return;
    QTreeWidget* list = form->UserList();
    QTreeWidgetItem* row = firstSelectedRow(list);
    if (!row)
        return;
    const int position = list->indexOfTopLevelItem(row) + 1;
    UserEntryPreset preset;
    preset.computerName = Trim(row->text(LstCol::ComputerName));
    preset.userNameEditable = preset.computerName == Trim(UserEntries.value(0).ComputerName);
    preset.userName = Trim(row->text(LstCol::UserName));
    preset.ipAddress = Trim(row->text(LstCol::IPAddress));
    preset.addFolderName = Trim(row->text(LstCol::AddFolderName));
    preset.entryIndex = rowEntryIndex(row);
    row = nullptr; // the list may change while the dialog is open

    if (!form->OpenUserEntry(&preset))
        return;
    if (!AppendOk || !form)
        return;
    announceChange(form);
    if (!form)
        return;
    form->SelectUserRow(position);
    // The socket stays bound where it is, also when the own address and port changed.
    if (preset.userNameEditable)
        form->ShowOwnIdentity();
}

// ---------------------------------------------------------------- delete

void UserDelete()
{
    MessengerWindowPtr form = TheMessengerWindow();
    if (!form)
        return;
    bool deleted = false;
    const int rows = form->UserList()->topLevelItemCount();
    for (int r = 0; r < rows; ++r) {
        if (!form)
            return;
        if (r >= form->UserList()->topLevelItemCount())
            break;
        const QTreeWidgetItem* row = form->UserList()->topLevelItem(r);
        if (!row->isSelected())
            continue;
        // The row as it was confirmed; the boxes let events run.
        const QString computer = row->text(LstCol::ComputerName);
        const int index = rowEntryIndex(row);
        if (ComputerNameMatches(computer, UserEntries.value(0).ComputerName) &&
            MsgBox::show(QStringLiteral("自ｺﾝﾋﾟｭｰﾀを削除しようとしています　よろしいですか"),
                         MsgBox::vbOKCancel + MsgBox::vbExclamation) == MsgBox::vbCancel)
            break;
        if (MsgBox::show(QStringLiteral("ﾕｰｻﾞを削除します　よろしいですか"),
                         MsgBox::vbOKCancel + MsgBox::vbExclamation) == MsgBox::vbCancel)
            break;
        if (index >= 1 && index <= UserUBound())
            UserEntries[index] = UserEntry{};
        DiscardQueueFolder(computer);
        deleted = true;
    }
    if (!deleted || !form)
        return;

    if (SaveSettings()) {
        LoadSettings();
    } else {
        // Reading the file back now would undo every change made since start; the entries lose their
        // blanks in memory as the save would have dropped them.
        dropBlankEntries();
        MsgBox::show(QStringLiteral("設定ﾌｧｲﾙに書き込めませんでした\r\n") + IniPath(),
                     MsgBox::vbOKOnly + MsgBox::vbExclamation);
        if (!form)
            return;
    }
    announceChange(form);
}

// ---------------------------------------------------------------- refresh

bool RefreshRunning() { return refreshBusy; }

bool SendRunning()
{
    const auto& hook = sendRunningHook();
    return SendLoopRunning() || (hook && hook());
}

void SetSendRunningHook(std::function<bool()> hook) { sendRunningHook() = std::move(hook); }

void UserReflesh()
{
    if (refreshBusy || SendRunning())
        return;
    MessengerWindowPtr form = TheMessengerWindow();
    if (!form)
        return;
    struct Busy {
        Busy() { refreshBusy = true; }
        ~Busy() { refreshBusy = false; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    } busy;

    MarkAllUsersAbsent(form->Window());
    BroadcastLogin(true);
    if (!form)
        return;
    markOwnRowPresent(form);
    if (!form)
        return;
    SendPendingFiles(form->UserList());
}

// ---------------------------------------------------------------- register own

void RegisterOwnComputer()
{
    MessengerWindowPtr form = TheMessengerWindow();
    if (!form)
        return;
    if (const QTreeWidgetItem* row = firstSelectedRow(form->UserList())) {
        if (UserEntries.isEmpty())
            UserEntries.resize(1);
        UserEntry& own = UserEntries[0];
        own.ComputerName = row->text(LstCol::ComputerName);
        own.UserName = row->text(LstCol::UserName);
        own.IPAddress = row->text(LstCol::IPAddress);
        own.LocalPort = row->text(LstCol::LocalPort);
        own.AddFolderName = row->text(LstCol::AddFolderName);
        form->ShowOwnIdentity();

        if (!own.LocalPort.isEmpty()) {
            UdpSocket* socket = &form->Socket();
            if (socket->State() != UdpSocket::SocketState::Closed)
                socket->Close();
            bool ok = false;
            const uint port = Trim(own.LocalPort).toUInt(&ok);
            QString why;
            if (!ok || port > 65535)
                why = QStringLiteral("invalid port");
            else if (!socket->Bind(quint16(port), Trim(own.IPAddress)))
                why = socket->ErrorText();
            if (!why.isEmpty()) {
                MsgBox::show(QStringLiteral("ﾎﾟｰﾄ %1 (%2) を開けませんでした。\r\n%3")
                                 .arg(own.LocalPort, own.IPAddress, why),
                             MsgBox::vbOKOnly + MsgBox::vbExclamation);
                return;
            }
        }
    }
    MsgBox::show(u'"' + UserEntries.value(0).ComputerName +
                     QStringLiteral("\" を自ｺﾝﾋﾟｭｰﾀとして登録しました"),
                 MsgBox::vbOKOnly + MsgBox::vbInformation);
}

} // namespace TalveskB
