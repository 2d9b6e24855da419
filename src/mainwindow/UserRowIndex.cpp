/*
 * Answers which rows carry a computer name and what the highest number is without scanning the
 * list. The constructor reads all rows once and then listens to the list's model, so that
 * insertions, removals, changes and resets reach add, remove or rebuild without help from the
 * list's users. Three maps are kept in step: m_rows remembers the keys each item was filed under,
 * m_byName groups items by name, and m_numbers counts the rows per number.
 */
#include "mainwindow/UserRowIndex.h"

#include "core/TextHelpers.h"
#include "messaging/UserListColumns.h"

#include <QTreeWidget>

#include <algorithm>

namespace TalveskB {

namespace {
// Filing and lookup both go through this key, so " pc1 " and "PC1" meet in one bucket.
QString nameKey(const QString& computerName) { return UCase(Trim(computerName)); }
} // namespace

int UserRowNumber(const QTreeWidgetItem* item) { return UserRowNumber(item->text(LstCol::No)); }

UserRowIndex* UserRowIndex::Of(QTreeWidget* list)
{
    if (!list)
        return nullptr;
    if (auto* found = list->findChild<UserRowIndex*>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new UserRowIndex(list);
}

UserRowIndex::UserRowIndex(QTreeWidget* list) : QObject(list), m_list(list)
{
    QAbstractItemModel* model = list->model();
    // The user list has top-level rows only.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (!parent.isValid())
                    for (int r = first; r <= last; ++r)
                        add(m_list->topLevelItem(r));
            });
    // The signal before the removal is used because topLevelItem can still give the items then.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (!parent.isValid())
                    for (int r = first; r <= last; ++r)
                        remove(m_list->topLevelItem(r));
            });
    // A reset may delete the items, so their pointers are dropped beforehand and the rows are read
    // anew once it is over.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_rows.clear();
        m_byName.clear();
        m_numbers.clear();
    });
    connect(model, &QAbstractItemModel::modelReset, this, &UserRowIndex::rebuild);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                // An empty role list means that anything may have changed, so it counts as a text
                // change; a new icon or tick alone is passed over.
                if (topLeft.parent().isValid() ||
                    (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole)))
                    return;
                // A change lying wholly between the name and number columns touches neither key.
                if (topLeft.column() > LstCol::ComputerName && bottomRight.column() < LstCol::No)
                    return;
                for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
                    QTreeWidgetItem* item = m_list->topLevelItem(r);
                    remove(item);
                    add(item);
                }
            });
    rebuild();
}

void UserRowIndex::rebuild()
{
    m_rows.clear();
    m_byName.clear();
    m_numbers.clear();
    for (int r = 0; r < m_list->topLevelItemCount(); ++r)
        add(m_list->topLevelItem(r));
}

void UserRowIndex::add(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const Keys keys{nameKey(item->text(LstCol::ComputerName)), UserRowNumber(item)};
    m_rows.insert(item, keys);
    // Items are filed in order of arrival, which need not be list order; Rows sorts them when
    // read.
    m_byName[keys.name].append(item);
    ++m_numbers[keys.number];
}

void UserRowIndex::remove(QTreeWidgetItem* item)
{
    // The item's texts may already be the new ones, so the stored keys tell where it was filed. An
    // unknown item, nullptr included, is ignored.
    const auto it = m_rows.find(item);
    if (it == m_rows.end())
        return;
    const auto bucket = m_byName.find(it->name);
    if (bucket != m_byName.end()) {
        bucket->removeOne(item);
        if (bucket->isEmpty())
            m_byName.erase(bucket);
    }
    // With two rows numbered 7, removing one lowers the count to 1 and 7 can still be the highest;
    // removing the other erases the entry, so HighestNumber falls to the next lower number.
    const auto number = m_numbers.find(it->number);
    if (number != m_numbers.end() && --number->second == 0)
        m_numbers.erase(number);
    m_rows.erase(it);
}

QList<QTreeWidgetItem*> UserRowIndex::Rows(const QString& computerName) const
{
    QList<QTreeWidgetItem*> rows = m_byName.value(nameKey(computerName));
    // Rows of one name in the order of the list; several rows of one name are rare.
    if (rows.size() > 1 && m_list)
        std::sort(rows.begin(), rows.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return m_list->indexOfTopLevelItem(a) < m_list->indexOfTopLevelItem(b);
        });
    return rows;
}

QTreeWidgetItem* UserRowIndex::LastRow(const QString& computerName) const
{
    const QList<QTreeWidgetItem*> rows = Rows(computerName);
    return rows.isEmpty() ? nullptr : rows.last();
}

// The map is ordered by number, so its last entry is the highest.
int UserRowIndex::HighestNumber() const { return m_numbers.empty() ? 0 : m_numbers.rbegin()->first; }

} // namespace TalveskB
