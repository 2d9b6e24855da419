/*
 * Keeps the rows in list order together with three lookups: id to position, name key to ids, and
 * "No" to a count of rows. Every change to a row's place, name or "No" must update the lookups it
 * touches before the closing signal goes out, so that a slot already reads consistent data. Rows
 * are addressed by id or by position; an id no longer in the list is ignored, while a position is
 * not checked and must be below Count.
 */
#include "messaging/UserRows.h"

#include "core/TextHelpers.h"

#include <algorithm>

namespace TalveskB {

namespace {
QString nameKey(const QString& computerName) { return UCase(Trim(computerName)); }
} // namespace

int UserRowNumber(const QString& text)
{
    // Reading stops at the first non-digit, so "12a" gives 12 and "-5" gives 0. The bound keeps n
    // within int: "1234567890" stops at 123456789, before the tenth digit.
    const QString no = Trim(text);
    int n = 0;
    for (QChar c : no) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || n > 100000000)
            break;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

void UserRows::index(const Stored& row)
{
    m_byName[nameKey(row.fields.ComputerName)].append(row.id);
    // Counted, because several rows may share a number; rows without one count under 0.
    ++m_numbers[UserRowNumber(row.fields.No)];
}

// Must run while the row still has its old name and "No", since both keys are computed from them.
void UserRows::unindex(const Stored& row)
{
    const auto bucket = m_byName.find(nameKey(row.fields.ComputerName));
    if (bucket != m_byName.end()) {
        bucket->removeOne(row.id);
        if (bucket->isEmpty())
            m_byName.erase(bucket);
    }
    const auto number = m_numbers.find(UserRowNumber(row.fields.No));
    // A number leaves the map with its last row, so HighestNumber falls back: with 3 and 7 listed,
    // removing 7 gives 3.
    if (number != m_numbers.end() && --number->second == 0)
        m_numbers.erase(number);
}

void UserRows::renumberFrom(int position)
{
    for (int p = position; p < Count(); ++p)
        m_position[m_rows[p].id] = p;
}

std::optional<UserRow> UserRows::LastOf(const QString& computerName) const
{
    const QList<Row> rows = RowsOf(computerName);
    if (rows.isEmpty())
        return std::nullopt;
    return Get(rows.last());
}

void UserRows::SetTicked(int position, bool ticked)
{
    UserRow& row = m_rows[position].fields;
    if (row.ticked == ticked)
        return;
    row.ticked = ticked;
    emit rowChanged(position, TickChanged);
}

void UserRows::SetAllTicked(bool ticked)
{
    // With only rows 1 and 3 of 0..4 changing, a single signal covers 1..3, unchanged row 2
    // included.
    int first = -1, last = -1;
    for (int p = 0; p < Count(); ++p) {
        UserRow& row = m_rows[p].fields;
        if (row.ticked == ticked)
            continue;
        row.ticked = ticked;
        if (first < 0)
            first = p;
        last = p;
    }
    if (first >= 0)
        emit rowsChanged(first, last, TickChanged);
}

UserRow UserRows::Get(Row row) const
{
    const int at = PositionOf(row);
    return at < 0 ? UserRow{} : m_rows[at].fields;
}

QList<UserRows::Row> UserRows::RowsOf(const QString& computerName) const
{
    // The ids stand in the order they were indexed, which MoveToEnd does not update, hence the
    // sort by position.
    QList<Row> rows = m_byName.value(nameKey(computerName));
    // Rows of one name in the order of the list; several rows of one name are rare.
    if (rows.size() > 1)
        std::sort(rows.begin(), rows.end(), [this](Row a, Row b) { return PositionOf(a) < PositionOf(b); });
    return rows;
}

UserRows::Row UserRows::Append(const UserRow& fields)
{
    const int at = Count();
    emit rowsAboutToBeInserted(at, at);
    // Ids start at 1 and are not reused, even after Clear, so an old id can't reach a newer row.
    Stored row{++m_lastId, fields};
    row.fields.ticked = false;
    m_rows.append(row);
    m_position.insert(row.id, at);
    index(row);
    emit rowsInserted(at, at);
    return row.id;
}

void UserRows::MoveToEnd(Row row)
{
    const int at = PositionOf(row);
    const int last = Count() - 1;
    if (at < 0 || at == last)
        return;
    emit rowAboutToBeMoved(at, last);
    // The row is taken out before it is appended: moving B in A B C D gives A C D B, and positions
    // from 1 on are renewed.
    m_rows.append(m_rows.takeAt(at));
    renumberFrom(at);
    emit rowMoved(at, last);
}

void UserRows::Clear()
{
    emit aboutToBeReset();
    m_rows.clear();
    m_position.clear();
    m_byName.clear();
    m_numbers.clear();
    emit reset();
}

void UserRows::SetDetails(Row row, const UserRow& fields)
{
    const int at = PositionOf(row);
    if (at < 0)
        return;
    UserRow& r = m_rows[at].fields;
    // Name and "No" are left alone here, so the lookups stay valid.
    if (r.UserName == fields.UserName && r.IPAddress == fields.IPAddress && r.LocalPort == fields.LocalPort &&
        r.AddFolderName == fields.AddFolderName)
        return;
    r.UserName = fields.UserName;
    r.IPAddress = fields.IPAddress;
    r.LocalPort = fields.LocalPort;
    r.AddFolderName = fields.AddFolderName;
    emit rowChanged(at, FieldsChanged);
}

void UserRows::SetPresent(Row row, bool present)
{
    const int at = PositionOf(row);
    if (at < 0 || m_rows[at].fields.present == present)
        return;
    m_rows[at].fields.present = present;
    emit rowChanged(at, PresenceChanged);
}

void UserRows::Set(Row row, const UserRow& fields)
{
    const int at = PositionOf(row);
    if (at < 0)
        return;
    unindex(m_rows[at]);
    m_rows[at].fields = fields;
    index(m_rows[at]);
    emit rowChanged(at, FieldsChanged | PresenceChanged | TickChanged);
}

void UserRows::Remove(Row row)
{
    const int at = PositionOf(row);
    if (at < 0)
        return;
    emit rowAboutToBeRemoved(at);
    unindex(m_rows[at]);
    m_position.remove(row);
    m_rows.removeAt(at);
    renumberFrom(at);
    emit rowRemoved(at);
}

void UserRows::SetSelected(int position, bool selected)
{
    if (m_view)
        m_view->SetSelected(position, selected);
}

void UserRows::PrepareFill()
{
    if (m_view)
        m_view->PrepareFill();
}

void UserRows::SetPainting(bool on)
{
    if (m_view)
        m_view->SetPainting(on);
}

void UserRows::FitColumns()
{
    if (m_view)
        m_view->FitColumns();
}

} // namespace TalveskB
