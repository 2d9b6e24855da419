#include "messaging/UserCommands.h"

#include "messaging/SendCommand.h"

#include "core/Settings.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "messaging/AttachQueue.h"
#include "messaging/Datagram.h"
#include "messaging/Messenger.h"
#include "messaging/MessengerWindow.h"
#include "messaging/UserDirectory.h"
#include "messaging/UserRows.h"
#include "platform/MsgBox.h"
#include "platform/UdpSocket.h"

namespace TalveskB {

namespace {

bool refreshBusy = false;

std::function<bool()>& sendRunningHook()
{
    static std::function<bool()> hook;
    return hook;
}

// The position of the first selected row, -1 when none is.
int firstSelectedRow(const UserRows& list)
{
    for (int r = 0; r < list.Count(); ++r)
        if (list.IsSelected(r))
            return r;
    return -1;
}

// The entry index in a row's "No"; -1 when it holds none.
int rowEntryIndex(const UserRow& row)
{
    bool ok = false;
    const int n = Trim(row.No).toInt(&ok);
    return ok ? n : -1;
}

void markOwnRowPresent()
{
    UpdateUser(TheMessenger(), UserEntries.value(0).ComputerName, QString(), true);
}

// After a change: the list rebuilt, the start notice out whatever Login says, the own row present.
void announceChange(const WindowHostPtr& form)
{
    FillUserList(TheMessenger());
    if (!form)
        return;
    BroadcastLogin(true);
    if (!form)
        return;
    markOwnRowPresent();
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
    announceChange(WindowHostPtr(form.get()));
}

void UserUpdate()
{
    MessengerWindowPtr form = TheMessengerWindow();
    if (!form)
        return;
    const int selected = firstSelectedRow(TheMessenger()->Users());
    if (selected < 0)
        return;
    const int position = selected + 1;
    // The row as it is now; the list may change while the dialog is open.
    const UserRow row = TheMessenger()->Users().At(selected);
    UserEntryPreset preset;
    preset.computerName = Trim(row.ComputerName);
    preset.userNameEditable = preset.computerName == Trim(UserEntries.value(0).ComputerName);
    preset.userName = Trim(row.UserName);
    preset.ipAddress = Trim(row.IPAddress);
    preset.addFolderName = Trim(row.AddFolderName);
    preset.entryIndex = rowEntryIndex(row);

    if (!form->OpenUserEntry(&preset))
        return;
    if (!AppendOk || !form)
        return;
    announceChange(WindowHostPtr(form.get()));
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
    const int rows = TheMessenger()->Users().Count();
    for (int r = 0; r < rows; ++r) {
        if (!form)
            return;
        if (r >= TheMessenger()->Users().Count())
            break;
        if (!TheMessenger()->Users().IsSelected(r))
            continue;
        const UserRow row = TheMessenger()->Users().At(r);
        // The row as it was confirmed; the boxes let events run.
        const QString computer = row.ComputerName;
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
    announceChange(WindowHostPtr(form.get()));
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

    MarkAllUsersAbsent(TheMessenger());
    BroadcastLogin(true);
    if (!form)
        return;
    markOwnRowPresent();
    if (!form)
        return;
    SendPendingFiles(&TheMessenger()->Users());
}

// ---------------------------------------------------------------- register own

void RegisterOwnComputer()
{
    MessengerWindowPtr form = TheMessengerWindow();
    if (!form)
        return;
    if (const int selected = firstSelectedRow(TheMessenger()->Users()); selected >= 0) {
        const UserRow row = TheMessenger()->Users().At(selected);
        if (UserEntries.isEmpty())
            UserEntries.resize(1);
        UserEntry& own = UserEntries[0];
        own.ComputerName = row.ComputerName;
        own.UserName = row.UserName;
        own.IPAddress = row.IPAddress;
        own.LocalPort = row.LocalPort;
        own.AddFolderName = row.AddFolderName;
        form->ShowOwnIdentity();

        if (!own.LocalPort.isEmpty()) {
            UdpSocket* socket = &TheMessenger()->Socket();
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
