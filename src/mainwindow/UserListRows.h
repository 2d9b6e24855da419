#pragma once
// The user list widget `LstView` seen as the rows of the user list (UserRows): one adapter per list,
// a child of the list, so it lives as long as the list does.
#include "messaging/UserRows.h"

#include <QPointer>

class QTreeWidget;
class QTreeWidgetItem;

namespace TalveskB {

class UserListRows : public UserRows {
    Q_OBJECT
public:
    // The list's adapter, made on first use; nullptr for no list.
    static UserListRows* Of(QTreeWidget* list);

    int Count() const override;
    UserRow At(int position) const override;
    std::optional<UserRow> LastOf(const QString& computerName) const override;
    void SetTicked(int position, bool ticked) override;
    void SetSelected(int position, bool selected) override;
    QWidget* Owner() const override;

private:
    explicit UserListRows(QTreeWidget* list);
    static UserRow rowOf(const QTreeWidgetItem* item);

    QPointer<QTreeWidget> m_list;
};

} // namespace TalveskB
