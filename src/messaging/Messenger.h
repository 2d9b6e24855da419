#pragma once
// The messenger: what messaging keeps while the program runs. It owns the UDP socket (`tcpServer`),
// the rows of the user list, the attachments of the message being written, the records of automatic
// answers and delivery notices and the state of a running fill of the user list. Datagrams that reach
// the socket go to the arrival handler with the window the messenger shows them in (MessengerWindow),
// set by that window.
//
// The program has one; the window that makes it registers it (RegisterMessenger), and messaging reaches
// it, and through it the window, as TheMessenger().
#include "messaging/AttachmentList.h"
#include "messaging/UserRows.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class UdpSocket;

namespace TalveskB {

class MessengerWindow;
class WindowHost;

// When the last automatic answer went to each sender (upper case).
class AutomaticAnswers {
public:
    // True, and the answer noted, when one may go to the sender now.
    bool take(const QString& sender);

private:
    QHash<QString, QDateTime> m_last;
};

// The delivery notices, one box at a time: a notice that arrives while a box is open waits and is shown
// after it closes, so the boxes never nest and the socket never stops for them. Equal notices in a row
// wait as one text and a count; only a flood of different ones fills the bound, beyond which a notice is
// dropped (logged once).
class DeliveryNotices {
public:
    // Shows the text, or lets it wait; the boxes shown run while the messenger lives, and waiting
    // notices are dropped once the window has gone or its shut-down has begun.
    void show(QObject* owner, WindowHost* window, const QString& text);

    static constexpr qsizetype MaxWaiting = 10000;

private:
    struct Waiting {
        QString text;
        qint64 count;
    };
    QList<Waiting> m_waiting;
    bool m_open = false;
    bool m_dropReported = false;
};

// What a running fill of the user list keeps: rows that UpdateUser made for entries the fill has not
// reached yet, by entry index; the entries by computer name (upper case, trimmed) up to entriesIndexed,
// indexed when an update first needs them.
struct UserFillState {
    // Counts fills; a fill that finds the count changed after a yield has been replaced by a newer one.
    quint64 generation = 0;
    bool filling = false;
    QHash<int, UserRows::Row> rowsAhead;
    QMultiHash<QString, int> entries;
    int entriesIndexed = 0;
};

class Messenger : public QObject {
    Q_OBJECT
public:
    explicit Messenger(QObject* parent = nullptr);
    ~Messenger() override;

    UdpSocket& Socket() { return *m_socket; }
    UserRows& Users() { return *m_users; }
    const UserRows& Users() const { return *m_users; }
    AttachmentList& Attachments() { return *m_attachments; }
    const AttachmentList& Attachments() const { return *m_attachments; }
    AutomaticAnswers& Answers() { return m_answers; }
    DeliveryNotices& Notices() { return m_notices; }
    UserFillState& Fill() { return m_fill; }
    // The stations (upper case) whose refused drop folder was logged already.
    QStringList& RefusedFolderStations() { return m_refusedFolderStations; }

    // The window that shows what arrives; nullptr for none (datagrams are then dropped).
    void SetWindow(MessengerWindow* window);
    MessengerWindow* Window() const;

private:
    UdpSocket* m_socket;
    UserRows* m_users;
    AttachmentList* m_attachments;
    AutomaticAnswers m_answers;
    DeliveryNotices m_notices;
    UserFillState m_fill;
    QStringList m_refusedFolderStations;
    MessengerWindow* m_window = nullptr;
    QPointer<QObject> m_windowObject;
};

// The program's messenger: the one registered while it lives, else nullptr. A messenger registered
// while another lives leaves that one registered.
void RegisterMessenger(Messenger* messenger);
Messenger* TheMessenger();

} // namespace TalveskB
