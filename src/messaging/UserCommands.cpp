#include "messaging/UserCommands.h"

#include "messaging/SendCommand.h"

#include "core/ListHelpers.h"
#include "core/Settings.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/frmServer.h"
#include "messaging/AttachQueue.h"
#include "messaging/Datagram.h"
#include "messaging/UserDirectory.h"
#include "messaging/frmAppend.h"
#include "platform/MsgBox.h"
#include "platform/UdpSocket.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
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

void markOwnRowPresent(frmServer* form)
{
    UpdateUser(form, UserEntries.value(0).ComputerName, QString(), true);
}

// After a change: the list rebuilt, the start notice out whatever Login says, the own row present.
void announceChange(const QPointer<frmServer>& form)
{
    FillUserList(form);
    if (!form)
        return;
    BroadcastLogin(true);
    if (!form)
        return;
    markOwnRowPresent(form);
}

// A freshly loaded dialog; nullptr while one is open already.
frmAppend* freshAppendDialog()
{
    if (frmAppend* old = Existing<frmAppend>()) {
        if (old->isVisible())
            return nullptr;
        Release<frmAppend>();
        old->deleteLater();
    }
    return Instance<frmAppend>();
}

// Entry 0 without the blank entries that a delete left, as the save and load would give them.
void dropBlankEntries()
{
    for (int i = UserUBound(); i >= 1; --i)
        if (IsBlank(UserEntries[i].ComputerName))
            UserEntries.remove(i);
}

// The user list's mouse and key events. The command runs once the event has been handled by the list,
// so a right-button press has selected its row before the popup opens, and no modal loop runs inside the
// list's own event handling.
class UserListEvents : public QObject {
public:
    explicit UserListEvents(frmServer* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        frmServer* form = m_form;
        if (!form)
            return false;
        if (watched == form->LstView && event->type() == QEvent::KeyPress) {
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
                QMetaObject::invokeMethod(
                    form, [] { UserDelete(); }, Qt::QueuedConnection);
        } else if (watched == form->LstView->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                                            event->type() == QEvent::MouseButtonDblClick)) {
            const auto* me = static_cast<QMouseEvent*>(event);
            if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::RightButton) {
                const QPoint at = me->globalPosition().toPoint();
                QMetaObject::invokeMethod(
                    form, [form, at] { form->mnuListPopUpMenu->exec(at); }, Qt::QueuedConnection);
            } else if (event->type() == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton) {
                QMetaObject::invokeMethod(
                    form, [] { UserUpdate(); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    QPointer<frmServer> m_form;
};

} // namespace

void ConnectUserCommands(frmServer* form)
{
    const std::pair<QAction*, void (*)()> items[] = {
        {form->mnuUserAppend, &UserAppend},
        {form->mnuUserUpdate, &UserUpdate},
        {form->mnuUserDelete, &UserDelete},
        {form->mnuUserReflesh, &UserReflesh},
        {form->mnuListPopUpMyComputer, &RegisterOwnComputer},
        {form->mnuListPopUpAdd, &UserAppend},
        {form->mnuListPopUpUpdate, &UserUpdate},
        {form->mnuListPopUpDelete, &UserDelete},
    };
    for (const auto& [action, command] : items)
        QObject::connect(action, &QAction::triggered, form, [c = command] { c(); });

    auto* events = new UserListEvents(form);
    form->LstView->installEventFilter(events);
    form->LstView->viewport()->installEventFilter(events);
}

void ShowOwnIdentityLabels(frmServer* form)
{
    if (!form)
        return;
    const UserEntry own = UserEntries.value(0);
    form->lblMyComputer->setText(own.UserName + u'(' + own.ComputerName + u')');
    form->lblMyIPAddress->setText(own.IPAddress);
    form->lblLocalPort->setText(own.LocalPort);
}

// ---------------------------------------------------------------- add and update

void UserAppend()
{
    QPointer<frmServer> form = Existing<frmServer>();
    if (!form)
        return;
    AppendOk = false;
    QPointer<frmAppend> dialog = freshAppendDialog();
    if (!dialog)
        return;
    dialog->exec();
    if (!AppendOk || !form)
        return;
    announceChange(form);
}

void UserUpdate()
{
    QPointer<frmServer> form = Existing<frmServer>();
    if (!form)
        return;
    QTreeWidgetItem* row = firstSelectedRow(form->LstView);
    if (!row)
        return;
    const int position = form->LstView->indexOfTopLevelItem(row) + 1;
    const QString computer = Trim(row->text(LstCol::ComputerName));
    const bool ownRow = computer == Trim(UserEntries.value(0).ComputerName);

    QPointer<frmAppend> dialog = freshAppendDialog();
    if (!dialog)
        return;
    dialog->txtComputer->setText(computer);
    dialog->txtComputer->setEnabled(false);
    dialog->cmdRemoteName->setEnabled(false);
    dialog->txtUser->setText(Trim(row->text(LstCol::UserName)));
    dialog->txtUser->setEnabled(ownRow);
    dialog->txtIpAddress->setText(Trim(row->text(LstCol::IPAddress)));
    dialog->txtAddFolderName->setText(Trim(row->text(LstCol::AddFolderName)));
    dialog->UpdateIndex = rowEntryIndex(row);
    row = nullptr; // the list may change while the dialog is open

    AppendOk = false;
    dialog->exec();
    if (!AppendOk || !form)
        return;
    announceChange(form);
    if (!form)
        return;
    SelectListItem(form, position);
    // The socket stays bound where it is, also when the own address and port changed.
    if (ownRow)
        ShowOwnIdentityLabels(form);
}

// ---------------------------------------------------------------- delete

void UserDelete()
{
    QPointer<frmServer> form = Existing<frmServer>();
    if (!form)
        return;
    bool deleted = false;
    const int rows = form->LstView->topLevelItemCount();
    for (int r = 0; r < rows; ++r) {
        if (!form)
            return;
        if (r >= form->LstView->topLevelItemCount())
            break;
        const QTreeWidgetItem* row = form->LstView->topLevelItem(r);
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
    QPointer<frmServer> form = Existing<frmServer>();
    if (!form)
        return;
    struct Busy {
        Busy() { refreshBusy = true; }
        ~Busy() { refreshBusy = false; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    } busy;

    MarkAllUsersAbsent(form);
    BroadcastLogin(true);
    if (!form)
        return;
    markOwnRowPresent(form);
    if (!form)
        return;
    SendPendingFiles(form->LstView);
}

// ---------------------------------------------------------------- register own

void RegisterOwnComputer()
{
    QPointer<frmServer> form = Existing<frmServer>();
    if (!form)
        return;
    if (const QTreeWidgetItem* row = firstSelectedRow(form->LstView)) {
        if (UserEntries.isEmpty())
            UserEntries.resize(1);
        UserEntry& own = UserEntries[0];
        own.ComputerName = row->text(LstCol::ComputerName);
        own.UserName = row->text(LstCol::UserName);
        own.IPAddress = row->text(LstCol::IPAddress);
        own.LocalPort = row->text(LstCol::LocalPort);
        own.AddFolderName = row->text(LstCol::AddFolderName);
        ShowOwnIdentityLabels(form);

        if (!own.LocalPort.isEmpty()) {
            UdpSocket* socket = form->tcpServer;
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
