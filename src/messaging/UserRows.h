#pragma once
// The rows of the user list as data: what sending, the notices, the queue and the user commands read of
// a row and change on it. The list that shows them implements UserRows; it may change whenever events
// run, so a row is read again by its position after every yield.
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace TalveskB {

struct UserRow {
    QString ComputerName;
    QString UserName;
    QString IPAddress;
    QString LocalPort;
    QString AddFolderName;
    // The entry index the row stands for, as the list shows it.
    QString No;
    // The station was last seen present ("User"), else absent ("NoUser").
    bool present = false;
    // A row counts as ticked unless its check box is plainly unticked.
    bool ticked = false;
    bool selected = false;
};

class UserRows : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The rows top to bottom; At takes a position below Count.
    virtual int Count() const = 0;
    virtual UserRow At(int position) const = 0;
    // The last row whose computer name matches (ComputerNameMatches), found without reading every row.
    virtual std::optional<UserRow> LastOf(const QString& computerName) const = 0;
    virtual void SetTicked(int position, bool ticked) = 0;
    virtual void SetSelected(int position, bool selected) = 0;
    // The window that shows the list: the owner of what the commands on its rows open.
    virtual QWidget* Owner() const = 0;
};

} // namespace TalveskB
