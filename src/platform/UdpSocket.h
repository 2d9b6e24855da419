#pragma once
// One UDP socket (IPv4, non-blocking) driven by the event loop. Every datagram that arrives is handed
// over once, whole, by DataArrival. Handlers may yield or run modal dialogs: datagrams that arrive
// meanwhile are delivered in the nested loop, each exactly once, in the order they were read. Closing
// or destroying the socket inside a handler is safe.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <vector>

class QSocketNotifier;

class UdpSocket : public QObject {
    Q_OBJECT
public:
    enum class SocketState { Closed = 0, Open = 1, Error = 9 };

    // The largest payload of one IPv4 UDP datagram.
    static constexpr int MaxDatagramSize = 65507;

    explicit UdpSocket(QObject* parent = nullptr);
    ~UdpSocket() override;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Closes the socket when it is not closed, then binds to localPort on localIp (a dotted address; empty
    // for every address). Port 0 takes a free port, see LocalPort(). Another socket already bound to the
    // same port makes the bind fail. Returns true and the state Open, or false and the state Error with
    // ErrorText() telling why.
    bool Bind(quint16 localPort, const QString& localIp = QString());
    // Back to Closed; datagrams not yet delivered are dropped.
    void Close();

    SocketState State() const { return m_state; }
    // Text of the last failure (bind or send), "" when none.
    QString ErrorText() const { return m_errorText; }
    // The system error number (errno) of the last failed send, 0 after a send that succeeded.
    int ErrorNumber() const { return m_errorNumber; }
    // The address the socket is bound to; the station's primary IPv4 address when it is closed or bound
    // to every address.
    QString LocalIP() const;
    // The bound port, 0 when not open.
    quint16 LocalPort() const { return m_boundPort; }
    // The host name of this computer.
    QString LocalHostName() const;

    // Sends the bytes as one datagram to remoteHost (a dotted IPv4 address or a computer name, looked up
    // with a bounded wait and no event processing) at remotePort. False, with ErrorText(), when the
    // socket is not open, the host is unknown, the port is 0 or the system refuses the datagram.
    bool SendData(const QByteArray& data, const QString& remoteHost, quint16 remotePort);

signals:
    void DataArrival(const QByteArray& datagram, const QString& senderIp, quint16 senderPort);

private:
    void onReadable();
    void releaseNotifier();
    void fail(const QString& text);

    int m_fd = -1;
    SocketState m_state = SocketState::Closed;
    QString m_errorText;
    int m_errorNumber = 0;
    QString m_boundIp;
    quint16 m_boundPort = 0;
    QSocketNotifier* m_notifier = nullptr;
    // DataArrival emissions in progress (nested ones included).
    int m_delivering = 0;
    // The last wait for room in the send queue ran out and no send has got through since.
    bool m_sendStalled = false;
    // Changes at every Bind and Close, so a reader loop started for one binding stops after it.
    quint64 m_generation = 0;
    std::vector<char> m_buffer;
};
