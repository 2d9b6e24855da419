#include "messaging/Datagram.h"

#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "messaging/Messenger.h"
#include "messaging/OwnIdentity.h"
#include "messaging/UserRows.h"
#include "platform/AnsiCodec.h"
#include "platform/UdpSocket.h"
#include "platform/Yield.h"

#include <QPointer>

namespace TalveskB {

namespace {
const UserEntry& ownEntry()
{
    // The static blank entry outlives the call, so callers can hold the reference and read empty
    // fields while no user entry exists.
    static const UserEntry none;
    return UserEntries.isEmpty() ? none : UserEntries.first();
}

QString withoutLineBreaks(QString field)
{
    // Each break becomes a space instead of being removed, so a stray CR cannot shift the later
    // fields and the padded computer field keeps its width.
    for (QChar& c : field)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return field;
}

// The port column as a port number, 0 when it is none.
quint16 rowPort(const QString& text)
{
    const QString digits = Trim(text);
    // Five digits at most keep the sum within 99999, so it cannot overflow before the range check:
    // " 2001 " gives 2001, "70000" gives 0.
    if (digits.isEmpty() || digits.size() > 5)
        return 0;
    int port = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        port = port * 10 + (c.unicode() - u'0');
    }
    return port <= 65535 ? quint16(port) : 0;
}
} // namespace

QString PortFromIPAddress(const QString& strIPAddress)
{
    const qsizetype dot = strIPAddress.lastIndexOf(u'.');
    const QString lastPart = dot < 0 ? strIPAddress : strIPAddress.mid(dot + 1);
    if (lastPart.size() >= 4)
        return QString();
    int number = 0;
    for (QChar c : lastPart) {
        if (c < u'0' || c > u'9')
            break;
        number = number * 10 + (c.unicode() - u'0');
    }
    return QString::number(1000 + number);
}

QString SenderUserField() { return Trim(ownEntry().UserName); }

QString SenderComputerField()
{
    // Padding or cutting gives the field a fixed width; TakeDatagramApart trims the spaces off
    // again.
    return UCase(Trim(ownEntry().ComputerName)).leftJustified(SenderComputerLength, u' ', /*truncate=*/true);
}

QString DatagramText(const QString& strSenderUser, const QString& strSenderComputer,
                     const QString& strRecipientList, const QString& strAttachmentList,
                     const QString& strMessageBody)
{
    // The body keeps its line breaks because the receiver cuts only at the first four CRs and
    // takes everything after them as body.
    return withoutLineBreaks(strSenderUser) + u'\r' + withoutLineBreaks(strSenderComputer) + u'\r' +
           withoutLineBreaks(strRecipientList) + u'\r' + withoutLineBreaks(strAttachmentList) + u'\r' +
           strMessageBody;
}

QByteArray EncodeDatagram(const QString& strSenderUser, const QString& strSenderComputer,
                          const QString& strRecipientList, const QString& strAttachmentList,
                          const QString& strMessageBody)
{
    return AnsiCodec::encode(
        DatagramText(strSenderUser, strSenderComputer, strRecipientList, strAttachmentList, strMessageBody));
}

QByteArray OwnDatagram(const QString& strRecipientList, const QString& strAttachmentList,
                       const QString& strMessageBody)
{
    return EncodeDatagram(SenderUserField(), SenderComputerField(), strRecipientList, strAttachmentList,
                          strMessageBody);
}

QString LoginNoticeBody()
{
    const UserEntry& own = ownEntry();
    return MarkerLogin + own.IPAddress + u'#' + own.UserName + u'#' + AnnouncedDropFolder(own.AddFolderName);
}

QString LoginAnswerBody()
{
    const UserEntry& own = ownEntry();
    // Unlike the login notice, the answer carries no drop folder name.
    return MarkerLoginAnswer + own.IPAddress + u'#' + own.UserName;
}

bool SendToRow(UdpSocket& socket, const UserRow& row, const QByteArray& datagram)
{
    // Any SendMode other than "0" addresses the row by computer name, which must then resolve to a
    // host.
    const QString host = SendMode != QLatin1String("0") ? row.ComputerName : row.IPAddress;
    // A port column that is no port number gives 0, which the socket refuses with its error noted.
    return socket.SendData(datagram, host, rowPort(row.LocalPort));
}

void SendToComputer(UserRows* lst, UdpSocket& socket, const QString& strComputerName, const QString& strBody)
{
    if (!lst)
        return;
    // A row with an empty IP address gets nothing, even when SendMode would address it by computer
    // name.
    const std::optional<UserRow> found = lst->LastOf(strComputerName);
    if (!found || found->IPAddress.isEmpty())
        return;
    // The result looks like "Ann(PC1),". The closing "),", is what TakeDatagramApart recognises as
    // an automatic reply, so changing it would let two absent users keep answering each other.
    const QString recipients = found->UserName + u'(' + UCase(strComputerName) + QStringLiteral("),");
    SendToRow(socket, *found, OwnDatagram(recipients, QStringLiteral(" "), strBody));
}

namespace {
// The start or stop notice of the own entry, encoded once: the parts before and after the recipient field.
// Remade when the own entry changes while events run.
struct OwnNotice {
    explicit OwnNotice(bool booLogin) : login(booLogin) {}

    const bool login;
    QString computer, user, ip, folder;
    bool made = false;
    QString ownKey;
    QByteArray head, tail;

    void refresh()
    {
        const UserEntry& own = ownEntry();
        if (made && computer == own.ComputerName && user == own.UserName && ip == own.IPAddress &&
            folder == own.AddFolderName)
            return;
        made = true;
        computer = own.ComputerName;
        user = own.UserName;
        ip = own.IPAddress;
        folder = own.AddFolderName;
        ownKey = UCase(Trim(computer));
        // The datagram without its recipient, cut where the recipient goes: the text is encoded character
        // by character, so the parts joined at a "\r" give the same bytes.
        const QString text = DatagramText(SenderUserField(), SenderComputerField(), QString(),
                                          QStringLiteral(" "), login ? LoginNoticeBody() : MarkerLogout);
        const qsizetype cut = text.indexOf(u'\r', text.indexOf(u'\r') + 1) + 1;
        head = AnsiCodec::encode(text.left(cut));
        tail = AnsiCodec::encode(text.mid(cut));
    }

    QByteArray datagram(const QString& recipient) const
    {
        return head + AnsiCodec::encode(withoutLineBreaks(recipient)) + tail;
    }
};
} // namespace

void BroadcastLoginRows(UserRows* lst, UdpSocket& socket, bool booLogin)
{
    const QPointer<UserRows> list(lst);
    const QPointer<UdpSocket> sock(&socket);
    OwnNotice notice(booLogin);
    // The list may change while events run, so each row is fetched afresh by its position.
    for (int i = 0; list && sock && i < list->Count(); ++i) {
        const UserRow row = list->At(i);
        notice.refresh();
        if (UCase(Trim(row.ComputerName)) != notice.ownKey && !row.IPAddress.isEmpty())
            SendToRow(*sock, row, notice.datagram(Trim(row.ComputerName)));
        Yield();
    }
}

void BroadcastLogin(bool booLogin)
{
    if (Messenger* m = TheMessenger())
        BroadcastLoginRows(&m->Users(), m->Socket(), booLogin);
}

} // namespace TalveskB
