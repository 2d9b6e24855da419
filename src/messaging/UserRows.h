#pragma once
// The rows of the user list as data: what sending, the notices, the queue and the user commands read of
// a row and change on it. The rows may change whenever events run, so a row is read again by its
// position, or by its id, after every yield. A view (the user list) shows them through the signals and
// does what is the view's: selection, painting, column widths.
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <map>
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

// What the view of the rows does for the user directory and the commands.
class UserRowsView {
public:
    virtual ~UserRowsView() = default;
    virtual bool IsSelected(int position) const = 0;
    virtual void SetSelected(int position, bool selected) = 0;
    // The window that shows the list: the owner of what the commands on its rows open.
    virtual QWidget* Owner() const = 0;
    // Before a fill: the columns and pictures the rows need. Painting off while rows are added.
    virtual void PrepareFill() = 0;
    virtual void SetPainting(bool on) = 0;
    // The columns sized to their contents; yields to pending events.
    virtual void FitColumns() = 0;
};

class UserRows : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A row's id: it stays the same row while it is in the list, wherever it moves; 0 is no row.
    using Row = quint64;
    // What rowChanged says changed.
    enum RowChange { FieldsChanged = 1, PresenceChanged = 2, TickChanged = 4 };

    // The rows top to bottom; At takes a position below Count.
    int Count() const { return int(m_rows.size()); }
    UserRow At(int position) const { return m_rows[position].fields; }
    // The row at the position as it is now, until the rows change.
    const UserRow& Ref(int position) const { return m_rows[position].fields; }
    // The last row whose computer name matches (ComputerNameMatches), found without reading every row.
    std::optional<UserRow> LastOf(const QString& computerName) const;
    void SetTicked(int position, bool ticked);
    // Every row ticked or unticked, as one change (rowsChanged) of the rows between the first and the
    // last whose tick changed.
    void SetAllTicked(bool ticked);

    Row RowAt(int position) const { return m_rows[position].id; }
    // The position of a row, -1 once it is no longer in the list.
    int PositionOf(Row row) const { return m_position.value(row, -1); }
    UserRow Get(Row row) const;
    // The rows whose computer name matches (ComputerNameMatches), from the first to the last, and the
    // highest "No" of all rows (UserRowNumber, 0 for none), both without reading every row.
    QList<Row> RowsOf(const QString& computerName) const;
    int HighestNumber() const { return m_numbers.empty() ? 0 : m_numbers.rbegin()->first; }
    // A new unticked row at the end with all fields of `fields`, present or absent as it says.
    Row Append(const UserRow& fields);
    void MoveToEnd(Row row);
    void Clear();
    // The user name, address, port and drop folder of `fields` into the row.
    void SetDetails(Row row, const UserRow& fields);
    void SetPresent(Row row, bool present);
    // Every field of the row, its name and "No" too.
    void Set(Row row, const UserRow& fields);
    // Takes the row out of the list.
    void Remove(Row row);

    // ---- The view's part; without a view nothing is selected and nothing is painted ----
    void SetView(UserRowsView* view) { m_view = view; }
    UserRowsView* View() const { return m_view; }
    bool IsSelected(int position) const { return m_view && m_view->IsSelected(position); }
    void SetSelected(int position, bool selected);
    QWidget* Owner() const { return m_view ? m_view->Owner() : nullptr; }
    void PrepareFill();
    void SetPainting(bool on);
    void FitColumns();

signals:
    // Rows first..last are about to come / came at those positions.
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    // What of the row at the position changed (RowChange flags).
    void rowChanged(int position, int what);
    // The same for the rows first..last (some of them may be as they were).
    void rowsChanged(int first, int last, int what);
    // The row at `from` is about to move / moved to the end (`to`).
    void rowAboutToBeMoved(int from, int to);
    void rowMoved(int from, int to);
    void rowAboutToBeRemoved(int position);
    void rowRemoved(int position);
    // Every row is about to go / went.
    void aboutToBeReset();
    void reset();

private:
    struct Stored {
        Row id;
        UserRow fields;
    };
    void index(const Stored& row);
    void unindex(const Stored& row);
    void renumberFrom(int position);

    QList<Stored> m_rows;
    QHash<Row, int> m_position;
    QHash<QString, QList<Row>> m_byName;
    std::map<int, qsizetype> m_numbers;
    Row m_lastId = 0;
    UserRowsView* m_view = nullptr;
};

// A "No" read as a number: its leading digits after blanks, 0 when there are none.
int UserRowNumber(const QString& no);

} // namespace TalveskB
