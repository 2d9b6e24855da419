#pragma once
// The handling of every datagram that reaches the main window's socket.
//
// A datagram is taken apart at its first four CRs into SenderUser, SenderComputer, RecipientList,
// AttachmentList and the body; the marker at the head of the trimmed body tells a control datagram from
// an ordinary message. Absence mode and the running attach command refuse ordinary messages with an
// automatic answer and drop control datagrams; otherwise acknowledgements raise the delivery notice,
// start and stop notices update the user list, and ordinary messages are announced, logged, shown in
// the received pane and a window of their own (or the receive tab) and acknowledged.
//
// Automatic answers (absence and busy texts) are never given to a message that is itself an automatic
// reply (its RecipientList ends in "),", the form every reply has and a typed message never has), and
// at most one goes to the same sender (case-blind) per AutomaticAnswerInterval seconds, so two copies
// that both answer automatically stop after at most two datagrams.
#include <QByteArray>
#include <QString>
#include <QTime>

namespace TalveskB {

class Messenger;

enum class DatagramKind {
    Acknowledgement, // trimmed body begins "##OK"
    LoginNotice,     // head "##LOGIN ##"
    LogoutNotice,    // head "##LOGOUT##"
    LoginAnswer,     // head "@@LOGIN @@"
    LogoutAnswer,    // head "@@LOGOUT@@", ignored
    Message,         // any other body
};

struct ArrivedDatagram {
    QString senderUserField;     // field 1 as received
    QString senderComputerField; // field 2 as received
    QString recipientList;       // field 3 as received
    QString attachmentList;      // field 4 as received
    QString body;                // the rest, as received
    QString senderUser;          // field 1, or the own computer name (trimmed) when field 1 is blank
    QString sender;              // field 2 trimmed, or the own computer name (trimmed) when it is blank
    QString head;                // the first ten characters of the trimmed body
    QString loginInfo;           // the trimmed body from its eleventh character on
    DatagramKind kind = DatagramKind::Message;
    // An ordinary message that is an automatic reply of some copy.
    bool automaticReply = false;

    bool isControl() const { return kind != DatagramKind::Message; }
};

// Takes the text of a datagram apart. ownComputerName: user entry 0's computer name.
ArrivedDatagram TakeDatagramApart(const QString& text, const QString& ownComputerName);

// The display text of an ordinary message received at the given time of day (CR LF line ends).
QString DisplayText(const ArrivedDatagram& d, const QTime& received);

inline const QString BusyText = QStringLiteral("只今ﾒｯｾｰｼﾞは受け付けられません");
inline const QString WaitingCaption = QStringLiteral("ﾒｯｾｰｼﾞを受信しています");
constexpr int AutomaticAnswerInterval = 30;

// The handler of tcpServer's DataArrival: one datagram with its source address and port, shown in the
// messenger's window (dropped without one).
void tcpServer_DataArrival(Messenger* messenger, const QByteArray& datagram, const QString& senderIp,
                           quint16 senderPort);

} // namespace TalveskB
