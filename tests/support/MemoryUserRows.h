/*
 * Keeps the rows in list order as separately allocated objects, and hands out their addresses as
 * Row handles. A handle therefore stays valid while the vector grows or rows change places, until
 * Clear() frees them. Positions are plain indexes that shift when a row moves, and the selection
 * is stored by handle so that it follows its row.
 */
#pragma once
// The rows of a user list kept in memory, without any widget: for driving the user directory, sending
// and the user commands as plain logic.
#include "core/TextHelpers.h"
#include "messaging/UserRows.h"

#include <QList>
#include <QSet>

#include <memory>
#include <vector>

class MemoryUserRows : public TalveskB::UserRows {
public:
    using TalveskB::UserRows::UserRows;

    int fits = 0; // FitColumns calls
    bool painting = true;

    int Count() const override { return int(m_rows.size()); }
    // Returns a copy; the position is not checked and must lie in 0 to Count() - 1.
    TalveskB::UserRow At(int position) const override { return *m_rows[position]; }
    std::optional<TalveskB::UserRow> LastOf(const QString& computerName) const override
    {
        const QList<Row> rows = RowsOf(computerName);
        if (rows.isEmpty())
            return std::nullopt;
        // Last in list order, so a row that MoveToEnd() put at the back wins over one appended
        // later.
        return Get(rows.last());
    }
    void SetTicked(int position, bool ticked) override { m_rows[position]->ticked = ticked; }
    bool IsSelected(int position) const override { return m_selected.contains(RowAt(position)); }
    void SetSelected(int position, bool selected) override
    {
        if (selected)
            m_selected.insert(RowAt(position));
        else
            m_selected.remove(RowAt(position));
    }
    QWidget* Owner() const override { return nullptr; }

    Row RowAt(int position) const override { return m_rows[position].get(); }
    int PositionOf(Row row) const override
    {
        // Compares addresses without reading through the handle, so an unknown row simply gives
        // -1.
        for (int i = 0; i < Count(); ++i)
            if (m_rows[i].get() == row)
                return i;
        return -1;
    }
    TalveskB::UserRow Get(Row row) const override { return *static_cast<const TalveskB::UserRow*>(row); }
    QList<Row> RowsOf(const QString& computerName) const override
    {
        QList<Row> rows;
        // Both names are trimmed and upper-cased for the comparison alone; the stored name keeps
        // its spelling.
        for (const auto& r : m_rows)
            if (TalveskB::UCase(TalveskB::Trim(r->ComputerName)) ==
                TalveskB::UCase(TalveskB::Trim(computerName)))
                rows.append(r.get());
        return rows;
    }
    int HighestNumber() const override
    {
        // An empty list gives 0, and so does one whose numbers are all 0 or less.
        int highest = 0;
        for (const auto& r : m_rows)
            highest = std::max(highest, TalveskB::UserRowNumber(r->No));
        return highest;
    }
    Row Append(const TalveskB::UserRow& fields) override
    {
        m_rows.push_back(std::make_unique<TalveskB::UserRow>(fields));
        // A new row starts unticked, even when the fields were copied from a ticked one.
        m_rows.back()->ticked = false;
        return m_rows.back().get();
    }
    void MoveToEnd(Row row) override
    {
        const int at = PositionOf(row);
        if (at < 0)
            return;
        // Moves the owning pointer, not the row, so handles and selection survive. Moving A in A,
        // B, C gives B, C, A.
        auto moved = std::move(m_rows[at]);
        m_rows.erase(m_rows.begin() + at);
        m_rows.push_back(std::move(moved));
    }
    void Clear() override
    {
        m_rows.clear();
        // The set holds addresses of the rows just freed; a later row could be given the same
        // address and would then appear selected.
        m_selected.clear();
    }
    void SetDetails(Row row, const TalveskB::UserRow& fields) override
    {
        // Number, computer name, tick and presence are left as they were.
        auto* r = mutableRow(row);
        r->UserName = fields.UserName;
        r->IPAddress = fields.IPAddress;
        r->LocalPort = fields.LocalPort;
        r->AddFolderName = fields.AddFolderName;
    }
    void SetPresent(Row row, bool present) override { mutableRow(row)->present = present; }
    void PrepareFill() override {}
    void SetPainting(bool on) override { painting = on; }
    void FitColumns() override { ++fits; }

private:
    TalveskB::UserRow* mutableRow(Row row)
    {
        // Casting const away is allowed because Append() creates the rows as non-const objects.
        return const_cast<TalveskB::UserRow*>(static_cast<const TalveskB::UserRow*>(row));
    }

    std::vector<std::unique_ptr<TalveskB::UserRow>> m_rows;
    QSet<Row> m_selected;
};
