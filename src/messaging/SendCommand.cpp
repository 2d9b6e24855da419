#include "messaging/SendCommand.h"

#include "core/PathHelpers.h"
#include "core/SourceList.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "messaging/AttachQueue.h"
#include "messaging/Datagram.h"
#include "messaging/Messenger.h"
#include "messaging/MessengerWindow.h"
#include "messaging/TrafficLog.h"
#include "messaging/UserDirectory.h"
#include "messaging/UserListColumns.h"
#include "messaging/UserRows.h"
#include "platform/FileOperations.h"
#include "platform/MsgBox.h"
#include "platform/UdpSocket.h"
#include "platform/Yield.h"

namespace TalveskB {

namespace {

// A send loop runs; a second start meanwhile (the button, the toolbar or the menu while the loop yields)
// would log and deliver the same message again.
bool sendRunning = false;

QString ownComputerName() { return UserEntries.isEmpty() ? QString() : UserEntries.first().ComputerName; }

// A user-list row as it was when the send began; the list may change whenever events run, so the row
// is found again by these before it is used.
struct RowKey {
    int index;
    QString no;
    QString computerName;
};

// Address, tick and user name are not part of the key, so a row edited during the send is still
// found and is served with its new values.
bool matches(const UserRow& row, const RowKey& key)
{
    return row.No == key.no && row.ComputerName == key.computerName;
}

// The row in the list as it is now (valid until events run), nullptr when it has gone.
const UserRow* findRow(const UserRows& list, const RowKey& key)
{
    if (key.index < list.Count()) {
        const UserRow& row = list.Ref(key.index);
        if (matches(row, key))
            return &row;
    }
    for (int i = 0; i < list.Count(); ++i) {
        const UserRow& row = list.Ref(i);
        if (matches(row, key))
            return &row;
    }
    return nullptr;
}

// Whether a row gets the message, by the broadcast box and the row as they are now.
bool isRecipientNow(const UserRow& row, bool broadcast)
{
    if (row.IPAddress.isEmpty())
        return false;
    if (broadcast)
        return row.ComputerName != ownComputerName();
    return IsUserRowTicked(row);
}

// The window's wait cursor while the send runs.
class WindowBusy {
public:
    explicit WindowBusy(WindowHost* w) : m_window(w) { m_window->SetWaitCursor(true); }
    ~WindowBusy()
    {
        if (m_window)
            m_window->SetWaitCursor(false);
    }
    WindowBusy(const WindowBusy&) = delete;
    WindowBusy& operator=(const WindowBusy&) = delete;

private:
    WindowHostPtr m_window;
};

} // namespace

bool IsUserRowTicked(const UserRow& row) { return row.ticked; }

QString RecipientName(const UserRow& row)
{
    return IsBlank(row.UserName) ? Trim(row.ComputerName) : Trim(row.UserName);
}

// A user "Sato" on "pc1" and a blank user name on "pc2" give "Sato(PC1),pc2(PC2)".
QString RecipientListField(const QList<UserRow>& rows)
{
    QStringList entries;
    for (const UserRow& row : rows)
        entries << RecipientName(row) + u'(' + UCase(row.ComputerName) + u')';
    return entries.isEmpty() ? QStringLiteral(" ") : entries.join(u',');
}

QString AttachmentListField(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths) {
        const QString name = GetFileName(path);
        if (!IsBlank(name))
            names << name;
    }
    return names.isEmpty() ? QStringLiteral(" ") : names.join(u',');
}

bool IsAttachableFileName(const QString& name)
{
    for (const QChar c : name)
        if (c == u'\r' || c == u'\n' || c == u',' || c == u'\\')
            return false;
    return true;
}

void ShowAttachRefused(const QString& path)
{
    MsgBox::show(QStringLiteral("ﾌｧｲﾙ名に「,」「\\」や改行を含むﾌｧｲﾙは添付できません\r\nﾌｧｲﾙ名 = ") + path,
                 MsgBox::vbOKOnly + MsgBox::vbExclamation);
}

bool AddAttachment(MessengerWindow* form, const QString& path, bool folder)
{
    if (!form)
        return false;
    if (!IsAttachableFileName(path.mid(path.lastIndexOf(u'/') + 1))) {
        ShowAttachRefused(path);
        return false;
    }
    if (Messenger* messenger = TheMessenger())
        messenger->Attachments().Append(path, folder);
    return true;
}

bool SendLoopRunning() { return sendRunning; }

void cmdSend_Click(MessengerWindow* form) { cmdSend_Click(form, form); }

void cmdSend_Click(WindowHost* host, SendView* form)
{
    if (!host || !form || sendRunning)
        return;
    Messenger* messenger = TheMessenger();
    if (!messenger)
        return;
    const UserRows& list = messenger->Users();
    if (IsBlank(form->SendText()) && messenger->Attachments().IsEmpty())
        return;
    if (UserEntries.isEmpty() || UserEntries.first().LocalPort.isEmpty()) {
        MsgBox::show(
            QStringLiteral("自ｺﾝﾋﾟｭｰﾀの設定が行われていません\r\nﾕｰｻﾞ一覧より自ｺﾝﾋﾟｭｰﾀを選択して下さい"),
            MsgBox::vbOKOnly + MsgBox::vbExclamation);
        return;
    }
    if (host->AbsenceModeOn()) {
        MsgBox::show(QStringLiteral("不在通知ﾓｰﾄﾞになっています\r\n解除後再度送信して下さい"),
                     MsgBox::vbOKOnly + MsgBox::vbExclamation);
        return;
    }
    int ticked = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (IsUserRowTicked(list.At(i)))
            ++ticked;
    if (!form->BroadcastTicked() && ticked == 0) {
        MsgBox::show(QStringLiteral("送信先を指定して下さい"), MsgBox::vbOKOnly + MsgBox::vbExclamation);
        return;
    }

    sendRunning = true;
    struct Running {
        ~Running() { sendRunning = false; }
    } running;
    WindowHostPtr self(host);
    WindowBusy cursor(host);

    // The recipients and the attachments, taken once; nothing lets events run from here to the loop.
    const bool broadcastAtStart = form->BroadcastTicked();
    QList<RowKey> rows;
    QList<UserRow> recipients;
    for (int i = 0; i < list.Count(); ++i) {
        const UserRow row = list.At(i);
        rows.append({i, row.No, row.ComputerName});
        if (broadcastAtStart ? row.ComputerName != ownComputerName() : IsUserRowTicked(row))
            recipients.append(row);
    }
    const QString recipientList = RecipientListField(recipients);
    const QStringList attachments = messenger->Attachments().Paths();
    const QString attachmentList = AttachmentListField(attachments);

    // One entry for the whole send, written before any recipient is asked or served.
    if (TrafficLogOn())
        AppendTrafficLog(LogLabelTo, recipientList, form->SendText());

    // The datagram is made again only when what it is made of has changed since the last row: the send
    // text (changed while events ran) or the own user and computer names.
    struct Made {
        // The own entry's user and computer names as they were when the datagram was made.
        QString ownUser, ownComputer;
        QByteArray datagram;
        bool textChanged = true;
    } made;
    const QMetaObject::Connection watchText = form->WatchSendText([&made] { made.textChanged = true; });
    struct Unwatch {
        const QMetaObject::Connection& connection;
        ~Unwatch() { QObject::disconnect(connection); }
    } unwatch{watchText};
    const auto datagram = [&made, &recipientList, &attachmentList](const SendView* w) -> const QByteArray& {
        // The sender fields are made from the own entry's names; equal names give equal fields.
        static const QString none;
        const QString& ownUser = UserEntries.isEmpty() ? none : UserEntries.first().UserName;
        const QString& ownComputer = UserEntries.isEmpty() ? none : UserEntries.first().ComputerName;
        if (made.textChanged || ownUser != made.ownUser || ownComputer != made.ownComputer) {
            made = {ownUser, ownComputer,
                    EncodeDatagram(SenderUserField(), SenderComputerField(), recipientList, attachmentList,
                                   w->SendText())};
            made.textChanged = false;
        }
        return made.datagram;
    };

    for (const RowKey& key : rows) {
        const UserRow* row = findRow(TheMessenger()->Users(), key);
        if (!row)
            continue;
        const bool broadcast = form->BroadcastTicked();
        if (!isRecipientNow(*row, broadcast))
            continue;

        if (SendCheck != QLatin1String("0") && (!broadcast || DohoNoCheck == QLatin1String("0"))) {
            const int answer = MsgBox::show(QStringLiteral("ﾕｰｻﾞ \"") + RecipientName(*row) +
                                                QStringLiteral("\" にﾒｯｾｰｼﾞを送信します"),
                                            MsgBox::vbOKCancel + MsgBox::vbQuestion);
            if (!self)
                return;
            if (answer == MsgBox::vbCancel)
                continue;
            // The list may have changed while the box was open.
            row = findRow(TheMessenger()->Users(), key);
            if (!row)
                continue;
        }

        if (!IsBlank(row->AddFolderName) && !attachments.isEmpty()) {
            // Copies: the copy lets events run, which may change the list.
            const QString computerName = row->ComputerName;
            const QString folder = row->AddFolderName;
            if (FileOperation(self->Window(), FileOperations::FO_COPY, attachments, folder) > 0)
                QueueAttachments(self->Window(), computerName, attachments);
            if (!self)
                return;
            row = findRow(TheMessenger()->Users(), key);
            if (!row)
                continue;
        }

        UdpSocket& socket = TheMessenger()->Socket();
        const bool sent = SendToRow(socket, *row, datagram(form));
        const int errorNumber = socket.ErrorNumber();
        const QString errorText = socket.ErrorText();
        Yield();
        if (!self)
            return;
        if (!sent) {
            MsgBox::show(QStringLiteral("送信に失敗しました\r\nErr#:") + QString::number(errorNumber) + u' ' +
                             errorText,
                         MsgBox::vbOKOnly + MsgBox::vbCritical);
            if (!self)
                return;
        }
    }

    form->SetBroadcastTicked(false);
}

void SetAllUserChecks(UserRows* list, int lngState)
{
    if (!list)
        return;
    // The state's check-box part: 1 is unticked, anything else ticked, as IsUserRowTicked reads it.
    const bool ticked = (lngState & -4096) / 4096 != 1;
    list->SetAllTicked(ticked);
}

// Several rows with a matching name are all ticked; when none matches, the list ends with nothing
// selected or ticked.
void TickOnlyComputer(UserRows& list, const QString& computerName)
{
    for (int i = 0; i < list.Count(); ++i) {
        const bool match = ComputerNameMatches(list.At(i).ComputerName, computerName);
        list.SetSelected(i, match);
        list.SetTicked(i, match);
    }
}

void SetAllUserChecks(int lngState)
{
    if (Messenger* m = TheMessenger())
        SetAllUserChecks(&m->Users(), lngState);
}

} // namespace TalveskB
