#pragma once
// The user list `LstView` as a view of the rows of the user list (UserRows): a table model over the
// store (six columns, the tick as the check state of the first, the presence picture "User" or "NoUser"
// as its decoration) that follows the store's signals and writes a tick the user gives back into it,
// and the view's part of the rows (selection, painting, column widths). One per list, a child of the
// list. The pictures come from the image list "ImgList" of the list's window.
#include "messaging/UserRows.h"

#include <QAbstractTableModel>
#include <QPointer>

class ImageList;
class QTreeView;

namespace TalveskB {

class UserListModel : public QAbstractTableModel, public UserRowsView {
    Q_OBJECT
public:
    // The presence key of a row ("User" or "NoUser"), in the first column.
    static constexpr int IconKeyRole = Qt::UserRole + 1;

    // The list shows the rows from now on: its model, with the user-list columns (InitUserListColumns).
    static UserListModel* Attach(QTreeView* list, UserRows* rows);
    // The model of a list, or nullptr.
    static UserListModel* Of(const QTreeView* list);
    ~UserListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool IsSelected(int position) const override;
    void SetSelected(int position, bool selected) override;
    QWidget* Owner() const override;
    void PrepareFill() override;
    void SetPainting(bool on) override;
    void FitColumns() override;

private:
    UserListModel(QTreeView* list, UserRows* rows);
    const ImageList* images() const;

    QPointer<QTreeView> m_list;
    QPointer<UserRows> m_rows;
    mutable QPointer<ImageList> m_images;
};

// Gives a list that shows the user-list model the header's behaviour and the initial column widths (the
// "No" column has width 0 until the columns are sized to their contents), and keeps the widths with it.
void InitUserListColumns(QTreeView* list);

// The presence key the row at the position shows ("User" or "NoUser"; empty for no such row).
QString UserRowIconKey(const QTreeView* list, int position);

} // namespace TalveskB
