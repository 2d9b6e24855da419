#include "messaging/SendCommand.h"

#include "core/AttachIcons.h"
#include "core/CommonDlg.h"
#include "core/ListHelpers.h"
#include "core/PathHelpers.h"
#include "core/ShellFileOps.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "core/WaitCursor.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/frmServer.h"
#include "messaging/AttachQueue.h"
#include "messaging/Datagram.h"
#include "messaging/TrafficLog.h"
#include "messaging/UserListColumns.h"
#include "platform/MsgBox.h"
#include "platform/ProgramFolder.h"
#include "platform/FileOperations.h"
#include "platform/UdpSocket.h"
#include "platform/Yield.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeWidget>

namespace TalveskB {

namespace {

std::function<void(frmServer*)>& fileSelectWindow()
{
    static std::function<void(frmServer*)> show;
    return show;
}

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

bool AddAttachment(frmServer* form, const QString& path, bool folder)
{
    if (!form)
        return false;
    if (!IsAttachableFileName(path.mid(path.lastIndexOf(u'/') + 1))) {
        ShowAttachRefused(path);
        return false;
    }
    form->AddFileRow(path, folder ? GetIconKey(form, 16, QString(), QString())
                                  : GetIconKey(form, 6, path, GetExtension(path)));
    return true;
}

void SetFileSelectWindow(std::function<void(frmServer* owner)> show) { fileSelectWindow() = std::move(show); }

bool SendLoopRunning() { return sendRunning; }

void cmdSend_Click(frmServer* form)
{
    if (!form || sendRunning)
        return;
    QTreeWidget* list = form->LstView;
    if (IsBlank(form->SendText()) && form->lvwAddFile->topLevelItemCount() == 0)
        return;
    if (UserEntries.isEmpty() || UserEntries.first().LocalPort.isEmpty()) {
        MsgBox::show(
            QStringLiteral("自ｺﾝﾋﾟｭｰﾀの設定が行われていません\r\nﾕｰｻﾞ一覧より自ｺﾝﾋﾟｭｰﾀを選択して下さい"),
            MsgBox::vbOKOnly + MsgBox::vbExclamation);
        return;
    }
    if (form->mnuPopUpNotStay->isChecked()) {
        MsgBox::show(QStringLiteral("不在通知ﾓｰﾄﾞになっています\r\n解除後再度送信して下さい"),
                     MsgBox::vbOKOnly + MsgBox::vbExclamation);
        return;
    }
    int ticked = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (IsUserRowTicked(list->topLevelItem(i)))
            ++ticked;
    if (!form->chkDoho->isChecked() && ticked == 0) {
        MsgBox::show(QStringLiteral("送信先を指定して下さい"), MsgBox::vbOKOnly + MsgBox::vbExclamation);
        return;
    }

    sendRunning = true;
    struct Running {
        ~Running() { sendRunning = false; }
    } running;
    QPointer<frmServer> self(form);
    WaitCursor cursor(form);

    // The recipients and the attachments, taken once; nothing lets events run from here to the loop.
    const bool broadcastAtStart = form->chkDoho->isChecked();
    QList<RowKey> rows;
    QList<const QTreeWidgetItem*> recipients;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        rows.append({i, row->text(LstCol::No), row->text(LstCol::ComputerName)});
        if (broadcastAtStart ? row->text(LstCol::ComputerName) != ownComputerName() : IsUserRowTicked(row))
            recipients.append(row);
    }
    const QString recipientList = RecipientListField(recipients);
    QStringList attachments;
    for (int i = 0; i < form->lvwAddFile->topLevelItemCount(); ++i)
        attachments << form->lvwAddFile->topLevelItem(i)->text(0);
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
    const QMetaObject::Connection watchText = QObject::connect(
        form->txtSendData->document(), &QTextDocument::contentsChanged, [&made] { made.textChanged = true; });
    struct Unwatch {
        const QMetaObject::Connection& connection;
        ~Unwatch() { QObject::disconnect(connection); }
    } unwatch{watchText};
    const auto datagram = [&made, &recipientList, &attachmentList](frmServer* w) -> const QByteArray& {
        const QString user = SenderUserField(), computer = SenderComputerField();
        if (made.textChanged || user != made.user || computer != made.computer) {
            made = {user, computer,
                    EncodeDatagram(user, computer, recipientList, attachmentList, w->SendText())};
            made.textChanged = false;
        }
        return made.datagram;
    };

    for (const RowKey& key : rows) {
        QTreeWidgetItem* row = findRow(self->LstView, key);
        if (!row)
            continue;
        const bool broadcast = self->chkDoho->isChecked();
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
            row = findRow(self->LstView, key);
            if (!row)
                continue;
        }

        if (!IsBlank(row->text(LstCol::AddFolderName)) && !attachments.isEmpty()) {
            const QString computerName = row->text(LstCol::ComputerName);
            if (FileOperation(self, FileOperations::FO_COPY, sourceList, row->text(LstCol::AddFolderName)) > 0)
                QueueAttachments(self, computerName, sourceList);
            if (!self)
                return;
            row = findRow(self->LstView, key);
            if (!row)
                continue;
        }

        UdpSocket& socket = *self->tcpServer;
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

    self->chkDoho->setChecked(false);
}

void cmdSendClear_Click(frmServer* form)
{
    if (!form)
        return;
    form->SetSendText(QString());
    InitAttachList(form);
    if (form->chkDoho->isChecked())
        form->chkDoho->setChecked(false);
    else
        SetAllUserChecks(form->LstView, UserCheckOff);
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
        if (const auto& show = fileSelectWindow())
            show(form);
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
    if (self->lvwAddFile->topLevelItemCount() > 0)
        SelectAddFileItem(self, 1);
}

void chkDoho_Click(frmServer* form)
{
    if (form)
        SetAllUserChecks(form->LstView, form->chkDoho->isChecked() ? UserCheckOn : UserCheckOff);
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

void SetAllUserChecks(int lngState)
{
    if (frmServer* f = Existing<frmServer>())
        SetAllUserChecks(f->LstView, lngState);
}

void ConnectSendCommands(frmServer* form)
{
    QObject::connect(form->cmdSend, &QPushButton::clicked, form, [form] { cmdSend_Click(form); });
    QObject::connect(form->cmdSendClear, &QPushButton::clicked, form, [form] { cmdSendClear_Click(form); });
    QObject::connect(form->cmdAddFile, &QPushButton::clicked, form, [form] { cmdAddFile_Click(form); });
    QObject::connect(form->chkDoho, &QCheckBox::toggled, form, [form] { chkDoho_Click(form); });
}

} // namespace TalveskB
