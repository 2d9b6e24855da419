#pragma once
// The rows of the user list as data: what sending, the notices, the queue and the user commands read of
// a row and change on it. The list that shows them implements UserRows; it may change whenever events
// run, so a row is read again by its position after every yield.
#include <QList>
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
    virtual bool IsSelected(int position) const = 0;
    virtual void SetSelected(int position, bool selected) = 0;
    // The window that shows the list: the owner of what the commands on its rows open.
    virtual QWidget* Owner() const = 0;

    // ---- What the user directory does with the rows ----
    // A row of the list; it stays the same row while it is in the list, wherever it moves.
    using Row = const void*;
    virtual Row RowAt(int position) const = 0;
    // The position of a row, -1 once it is no longer in the list.
    virtual int PositionOf(Row row) const = 0;
    virtual UserRow Get(Row row) const = 0;
    // The rows whose computer name matches (ComputerNameMatches), from the first to the last, and the
    // highest "No" of all rows (UserRowNumber, 0 for none), both without reading every row.
    virtual QList<Row> RowsOf(const QString& computerName) const = 0;
    virtual int HighestNumber() const = 0;
    // A new unticked row at the end with all fields of `fields`, present or absent as it says.
    virtual Row Append(const UserRow& fields) = 0;
    virtual void MoveToEnd(Row row) = 0;
    virtual void Clear() = 0;
    // The user name, address, port and drop folder of `fields` into the row.
    virtual void SetDetails(Row row, const UserRow& fields) = 0;
    virtual void SetPresent(Row row, bool present) = 0;
    // Before a fill: the columns and pictures the rows need. Painting off while rows are added.
    virtual void PrepareFill() = 0;
    virtual void SetPainting(bool on) = 0;
    // The columns sized to their contents; yields to pending events.
    virtual void FitColumns() = 0;
};

// A "No" read as a number: its leading digits after blanks, 0 when there are none.
int UserRowNumber(const QString& no);

} // namespace TalveskB
