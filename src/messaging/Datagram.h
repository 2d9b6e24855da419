#pragma once
// The one wire format of the program and its sending primitives.
//
// A datagram is five fields joined by a single CR, CP932-encoded, with nothing after the last field:
//   SenderUser CR SenderComputer CR RecipientList CR AttachmentList CR MessageBody
// Fields 1 to 4 never hold CR or LF (they are replaced by blanks); the body runs to the end and may hold
// line breaks. Control messages start the body with a ten-character marker.
#include <QByteArray>
#include <QString>

#include "messaging/UserListColumns.h"

class UdpSocket;

namespace TalveskB {

struct UserRow;
class UserRows;

// Body markers (ten characters each).
inline const QString MarkerLogin = QStringLiteral("##LOGIN ##");        // start notice
inline const QString MarkerLoginAnswer = QStringLiteral("@@LOGIN @@");  // answer to a start notice
inline const QString MarkerLogout = QStringLiteral("##LOGOUT##");       // stop notice
inline const QString MarkerOk = QStringLiteral("##OK    ##");           // acknowledgement
inline const QString MarkerLogoutAnswer = QStringLiteral("@@LOGOUT@@"); // recognised, never sent
// Every body that starts (after trimming) with this is an acknowledgement.
inline const QString MarkerOkPrefix = QStringLiteral("##OK");
constexpr int MarkerLength = 10;
// SenderComputer is padded or cut to this many characters.
constexpr int SenderComputerLength = 15;

// The port of a station: 1000 plus the number the part after the last "." begins with (0 when it
// begins with no digit), as decimal text; "" when that part has four or more characters.
QString PortFromIPAddress(const QString& strIPAddress);

// Field 1: user entry 0's user name, trimmed.
QString SenderUserField();
// Field 2: user entry 0's computer name trimmed, in upper case, padded with blanks or cut to 15 characters.
QString SenderComputerField();
// The datagram text of the five fields; CR and LF in fields 1 to 4 become blanks.
QString DatagramText(const QString& strSenderUser, const QString& strSenderComputer,
                     const QString& strRecipientList, const QString& strAttachmentList,
                     const QString& strMessageBody);
// DatagramText in CP932, as it goes on the wire.
QByteArray EncodeDatagram(const QString& strSenderUser, const QString& strSenderComputer,
                          const QString& strRecipientList, const QString& strAttachmentList,
                          const QString& strMessageBody);
// A datagram of this station (fields 1 and 2 from user entry 0) in CP932.
QByteArray OwnDatagram(const QString& strRecipientList, const QString& strAttachmentList,
                       const QString& strMessageBody);

// Start-notice body: marker, entry 0's IP address, "#", user name, "#", drop folder (as stored).
QString LoginNoticeBody();
// Body of the answer to a start notice: marker, entry 0's IP address, "#", user name (as stored).
QString LoginAnswerBody();

// Sends one datagram to the peer of a user-list row: to the row's computer name when SendMode is not
// "0", else to its IP address column, at its port column. Nothing yields on the way. False when the
// port column is not a port number or the socket cannot send.
bool SendToRow(UdpSocket& socket, const UserRow& row, const QByteArray& datagram);

// One datagram with the body to the last row of the list whose computer name matches (trimmed, case
// blind); nothing when no row matches or the row has no IP address. Never yields, reports nothing.
void SendToComputer(UserRows* lst, UdpSocket& socket, const QString& strComputerName, const QString& strBody);

// The start notice (booLogin) or the stop notice to every row but the own computer's and rows without
// an IP address, yielding to pending events after every row. Stops when the list or the socket is
// destroyed meanwhile.
void BroadcastLoginRows(UserRows* lst, UdpSocket& socket, bool booLogin);

// BroadcastLoginRows over the main window's user list and socket (defined with the main window).
void BroadcastLogin(bool booLogin);

} // namespace TalveskB
