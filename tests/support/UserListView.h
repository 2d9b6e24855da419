#pragma once
// The user list `LstView` of a window as the tests read and click it: a row as the view shows it (its
// texts, tick, picture and selection), written to only as a user would (the tick through the model).
#include "mainwindow/UserListModel.h"
#include "messaging/UserListColumns.h"

#include <QIcon>
#include <QItemSelectionModel>
#include <QTreeView>

// A row of a user list; `->` reads like a list item's.
class ShownUserRow {
public:
    ShownUserRow(const QTreeView* list, int position) : m_list(list), m_position(position) {}

    const ShownUserRow* operator->() const { return this; }
    explicit operator bool() const { return m_list && m_position >= 0 && m_position < rows(); }
    bool operator==(const ShownUserRow& other) const
    {
        return m_list == other.m_list && m_position == other.m_position;
    }

    QString text(int column) const { return index(column).data(Qt::DisplayRole).toString(); }
    Qt::CheckState checkState(int column) const
    {
        return Qt::CheckState(index(column).data(Qt::CheckStateRole).toInt());
    }
    // As a click on the box does.
    void setCheckState(int column, Qt::CheckState state) const
    {
        const_cast<QAbstractItemModel*>(m_list->model())->setData(index(column), state, Qt::CheckStateRole);
    }
    QIcon icon(int column) const { return qvariant_cast<QIcon>(index(column).data(Qt::DecorationRole)); }
    QString iconKey() const { return TalveskB::UserRowIconKey(m_list, m_position); }
    bool isSelected() const { return m_list->selectionModel()->isSelected(index(0)); }
    void setSelected(bool selected) const
    {
        m_list->selectionModel()->select(index(0), (selected ? QItemSelectionModel::Select
                                                             : QItemSelectionModel::Deselect) |
                                                       QItemSelectionModel::Rows);
    }
    int position() const { return m_position; }
    QModelIndex index(int column) const { return m_list->model()->index(m_position, column); }

private:
    int rows() const { return m_list->model() ? m_list->model()->rowCount() : 0; }
    const QTreeView* m_list;
    int m_position;
};

inline QTreeView* UserList(const QObject* window)
{
    return window ? window->findChild<QTreeView*>(QStringLiteral("LstView")) : nullptr;
}
// The row at the position (0 for the first).
inline ShownUserRow UserListRow(const QObject* window, int position) { return {UserList(window), position}; }
inline int UserListRowCount(const QObject* window)
{
    const QTreeView* list = UserList(window);
    return list && list->model() ? list->model()->rowCount() : 0;
}
inline QString UserRowIconKey(const ShownUserRow& row) { return row.iconKey(); }
