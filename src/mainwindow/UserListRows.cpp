#include "mainwindow/UserListRows.h"

#include "messaging/UserDirectory.h"
#include "messaging/UserListColumns.h"
#include "messaging/UserRowIndex.h"

#include <QTreeWidget>

namespace TalveskB {

UserListRows* UserListRows::Of(QTreeWidget* list)
{
    if (!list)
        return nullptr;
    if (auto* found = list->findChild<UserListRows*>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new UserListRows(list);
}

UserListRows::UserListRows(QTreeWidget* list) : UserRows(list), m_list(list) {}

int UserListRows::Count() const { return m_list ? m_list->topLevelItemCount() : 0; }

UserRow UserListRows::At(int position) const { return rowOf(m_list->topLevelItem(position)); }

UserRow UserListRows::rowOf(const QTreeWidgetItem* item)
{
    UserRow row;
    row.ComputerName = item->text(LstCol::ComputerName);
    row.UserName = item->text(LstCol::UserName);
    row.IPAddress = item->text(LstCol::IPAddress);
    row.LocalPort = item->text(LstCol::LocalPort);
    row.AddFolderName = item->text(LstCol::AddFolderName);
    row.No = item->text(LstCol::No);
    row.present = UserRowIconKey(item) == UserPresentKey;
    row.ticked = item->checkState(LstCol::ComputerName) != Qt::Unchecked;
    row.selected = item->isSelected();
    return row;
}

std::optional<UserRow> UserListRows::LastOf(const QString& computerName) const
{
    const QTreeWidgetItem* found = m_list ? UserRowIndex::Of(m_list)->LastRow(computerName) : nullptr;
    if (!found)
        return std::nullopt;
    return rowOf(found);
}

void UserListRows::SetTicked(int position, bool ticked)
{
    m_list->topLevelItem(position)->setCheckState(LstCol::ComputerName, ticked ? Qt::Checked : Qt::Unchecked);
}

void UserListRows::SetSelected(int position, bool selected)
{
    m_list->topLevelItem(position)->setSelected(selected);
}

QWidget* UserListRows::Owner() const { return m_list ? m_list->window() : nullptr; }

} // namespace TalveskB
