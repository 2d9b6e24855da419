#pragma once
// The user list widget `LstView` as the view of the rows of the user list (UserRows): it shows every row
// of the store, follows the store's signals, writes a tick the user gives back into the store, and does
// the view's part (selection, painting, column widths). One per list, a child of the list. The presence
// icons come from the image list "ImgList" of the list's window.
#include "messaging/UserRows.h"

#include <QObject>
#include <QPointer>

class ImageList;
class QTreeWidget;
class QTreeWidgetItem;

namespace TalveskB {

class UserListRows : public QObject, public UserRowsView {
    Q_OBJECT
public:
    // Shows the rows in the list from now on (the list's rows are made again from them).
    static UserListRows* Attach(QTreeWidget* list, UserRows* rows);
    // The view of a list, or nullptr.
    static UserListRows* Of(QTreeWidget* list);
    ~UserListRows() override;

    bool IsSelected(int position) const override;
    void SetSelected(int position, bool selected) override;
    QWidget* Owner() const override;
    void PrepareFill() override;
    void SetPainting(bool on) override;
    void FitColumns() override;

private:
    UserListRows(QTreeWidget* list, UserRows* rows);
    const ImageList* images() const;
    void ensureColumns();
    QTreeWidgetItem* makeItem(const UserRow& row) const;
    void show(QTreeWidgetItem* item, const UserRow& row) const;
    void rebuild();

    QPointer<QTreeWidget> m_list;
    QPointer<UserRows> m_rows;
    mutable QPointer<ImageList> m_images;
    // While the view sets an item from the store, its changes are not written back.
    bool m_showing = false;
};

// Gives a list the six user-list columns with their header texts and initial widths (the "No" column
// has width 0 until the columns are sized to their contents). Called when the list is created; the view
// also calls it on a list that has fewer columns.
void InitUserListColumns(QTreeWidget* list);

// The presence key a row shows ("User" or "NoUser"; empty for a row the user directory did not make).
QString UserRowIconKey(const QTreeWidgetItem* item);

} // namespace TalveskB
