#include "messaging/SendCommand.h"

#include "core/PathHelpers.h"
#include "core/ShellFileOps.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "messaging/AttachQueue.h"
#include "messaging/Datagram.h"
#include "messaging/MessengerWindow.h"
#include "messaging/TrafficLog.h"
#include "messaging/UserDirectory.h"
#include "messaging/UserListColumns.h"
#include "platform/MsgBox.h"
#include "platform/Shell.h"
#include "platform/UdpSocket.h"
#include "platform/Yield.h"

#include <QTreeWidget>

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

bool matches(const QTreeWidgetItem* row, const RowKey& key)
{
    return row->text(LstCol::No) == key.no && row->text(LstCol::ComputerName) == key.computerName;
}

QTreeWidgetItem* findRow(QTreeWidget* list, const RowKey& key)
{
    if (key.index < list->topLevelItemCount() && matches(list->topLevelItem(key.index), key))
        return list->topLevelItem(key.index);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (matches(list->topLevelItem(i), key))
            return list->topLevelItem(i);
    return nullptr;
}

// Whether a row gets the message, by the broadcast box and the row as they are now.
bool isRecipientNow(const QTreeWidgetItem* row, bool broadcast)
{
    if (row->text(LstCol::IPAddress).isEmpty())
        return false;
    if (broadcast)
        return row->text(LstCol::ComputerName) != ownComputerName();
    return IsUserRowTicked(row);
}

// The window's wait cursor while the send runs.
class WaitCursor {
public:
    explicit WaitCursor(MessengerWindow* w) : m_window(w) { m_window->SetWaitCursor(true); }
    ~WaitCursor()
    {
        if (m_window)
            m_window->SetWaitCursor(false);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    MessengerWindowPtr m_window;
};

} // namespace

bool IsUserRowTicked(const QTreeWidgetItem* row)
{
    return row && row->checkState(LstCol::ComputerName) != Qt::Unchecked;
}

QString RecipientName(const QTreeWidgetItem* row)
{
    const QString user = row->text(LstCol::UserName);
    return IsBlank(user) ? Trim(row->text(LstCol::ComputerName)) : Trim(user);
}

QString RecipientListField(const QList<const QTreeWidgetItem*>& rows)
{
    QStringList entries;
    for (const QTreeWidgetItem* row : rows)
        entries << RecipientName(row) + u'(' + UCase(row->text(LstCol::ComputerName)) + u')';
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
    form->AddAttachmentRow(path, folder);
    return true;
}

bool SendLoopRunning() { return sendRunning; }

void cmdSend_Click(MessengerWindow* form)
{
    if (!form || sendRunning)
        return;
    QTreeWidget* list = form->UserList();
    if (IsBlank(form->SendText()) && form->AttachmentPaths().isEmpty())
        return;
    if (UserEntries.isEmpty() || UserEntries.first().LocalPort.isEmpty()) {
        MsgBox::show(
            QStringLiteral("自ｺﾝﾋﾟｭｰﾀの設定が行われていません\r\nﾕｰｻﾞ一覧より自ｺﾝﾋﾟｭｰﾀを選択して下さい"),
            MsgBox::vbOKOnly + MsgBox::vbExclamation);
        return;
    }
    if (form->AbsenceModeOn()) {
        MsgBox::show(QStringLiteral("不在通知ﾓｰﾄﾞになっています\r\n解除後再度送信して下さい"),
                     MsgBox::vbOKOnly + MsgBox::vbExclamation);
        return;
    }
    int ticked = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (IsUserRowTicked(list->topLevelItem(i)))
            ++ticked;
    if (!form->BroadcastTicked() && ticked == 0) {
        MsgBox::show(QStringLiteral("送信先を指定して下さい"), MsgBox::vbOKOnly + MsgBox::vbExclamation);
        return;
    }

    sendRunning = true;
    struct Running {
        ~Running() { sendRunning = false; }
    } running;
    MessengerWindowPtr self(form);
    WaitCursor cursor(form);

    // The recipients and the attachments, taken once; nothing lets events run from here to the loop.
    const bool broadcastAtStart = form->BroadcastTicked();
    QList<RowKey> rows;
    QList<const QTreeWidgetItem*> recipients;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        rows.append({i, row->text(LstCol::No), row->text(LstCol::ComputerName)});
        if (broadcastAtStart ? row->text(LstCol::ComputerName) != ownComputerName() : IsUserRowTicked(row))
            recipients.append(row);
    }
    const QString recipientList = RecipientListField(recipients);
    const QStringList attachments = form->AttachmentPaths();
    const QString attachmentList = AttachmentListField(attachments);
    QString sourceList;
    for (const QString& path : attachments)
        sourceList += path + QChar(0);

    // One entry for the whole send, written before any recipient is asked or served.
    if (TrafficLogOn())
        AppendTrafficLog(LogLabelTo, recipientList, form->SendText());

    // The datagram is made again only when what it is made of has changed since the last row: the send
    // text (changed while events ran) or the own user and computer names.
    struct Made {
        QString user, computer;
        QByteArray datagram;
        bool textChanged = true;
    } made;
    const QMetaObject::Connection watchText = form->WatchSendText([&made] { made.textChanged = true; });
    struct Unwatch {
        const QMetaObject::Connection& connection;
        ~Unwatch() { QObject::disconnect(connection); }
    } unwatch{watchText};
    const auto datagram = [&made, &recipientList, &attachmentList](MessengerWindow* w) -> const QByteArray& {
        const QString user = SenderUserField(), computer = SenderComputerField();
        if (made.textChanged || user != made.user || computer != made.computer) {
            made = {user, computer,
                    EncodeDatagram(user, computer, recipientList, attachmentList, w->SendText())};
            made.textChanged = false;
        }
        return made.datagram;
    };

    for (const RowKey& key : rows) {
        QTreeWidgetItem* row = findRow(self->UserList(), key);
        if (!row)
            continue;
        const bool broadcast = self->BroadcastTicked();
        if (!isRecipientNow(row, broadcast))
            continue;

        if (SendCheck != QLatin1String("0") && (!broadcast || DohoNoCheck == QLatin1String("0"))) {
            const int answer = MsgBox::show(QStringLiteral("ﾕｰｻﾞ \"") + RecipientName(row) +
                                                QStringLiteral("\" にﾒｯｾｰｼﾞを送信します"),
                                            MsgBox::vbOKCancel + MsgBox::vbQuestion);
            if (!self)
                return;
            if (answer == MsgBox::vbCancel)
                continue;
            // The list may have changed while the box was open.
            row = findRow(self->UserList(), key);
            if (!row)
                continue;
        }

        if (!IsBlank(row->text(LstCol::AddFolderName)) && !attachments.isEmpty()) {
            const QString computerName = row->text(LstCol::ComputerName);
            if (FileOperation(self->Window(), Shell::FO_COPY, sourceList, row->text(LstCol::AddFolderName)) >
                0)
                QueueAttachments(self->Window(), computerName, sourceList);
            if (!self)
                return;
            row = findRow(self->UserList(), key);
            if (!row)
                continue;
        }

        UdpSocket& socket = self->Socket();
        const bool sent = SendToRow(socket, row, datagram(self));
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

    self->SetBroadcastTicked(false);
}

void SetAllUserChecks(QTreeWidget* list, int lngState)
{
    if (!list)
        return;
    // The state's check-box part: 1 is unticked, anything else ticked, as IsUserRowTicked reads it.
    const Qt::CheckState state = (lngState & -4096) / 4096 == 1 ? Qt::Unchecked : Qt::Checked;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(LstCol::ComputerName, state);
}

void TickOnlyComputer(QTreeWidget* list, const QString& computerName)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        const bool match = ComputerNameMatches(row->text(LstCol::ComputerName), computerName);
        row->setSelected(match);
        row->setCheckState(LstCol::ComputerName, match ? Qt::Checked : Qt::Unchecked);
    }
}

void SetAllUserChecks(int lngState)
{
    if (MessengerWindow* w = TheMessengerWindow())
        SetAllUserChecks(w->UserList(), lngState);
}

} // namespace TalveskB
