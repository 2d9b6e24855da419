#pragma once
// The user list widget `LstView` seen as the rows of the user list (UserRows): one adapter per list, a
// child of the list, so it lives as long as the list does. The presence icons come from the image list
// "ImgList" of the list's window.
#include "messaging/UserRows.h"

#include <QPointer>

class ImageList;
class QTreeWidget;
class QTreeWidgetItem;

namespace TalveskB {
class UserRowIndex;
}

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
    bool IsSelected(int position) const override;
    void SetSelected(int position, bool selected) override;
    QWidget* Owner() const override;

    Row RowAt(int position) const override;
    int PositionOf(Row row) const override;
    UserRow Get(Row row) const override;
    QList<Row> RowsOf(const QString& computerName) const override;
    int HighestNumber() const override;
    Row Append(const UserRow& fields) override;
    void MoveToEnd(Row row) override;
    void Clear() override;
    void SetDetails(Row row, const UserRow& fields) override;
    void SetPresent(Row row, bool present) override;
    void PrepareFill() override;
    void SetPainting(bool on) override;
    void FitColumns() override;

private:
    explicit UserListRows(QTreeWidget* list);
    static UserRow rowOf(const QTreeWidgetItem* item);
    const ImageList* images() const;
    UserRowIndex* index() const;
    void ensureColumns();

    QPointer<QTreeWidget> m_list;
    mutable QPointer<ImageList> m_images;
    mutable QPointer<UserRowIndex> m_index;
};

// Gives a list the six user-list columns with their header texts and initial widths (the "No" column
// has width 0 until the columns are sized to their contents), and its rows (UserListRows). Called when
// the list is created; the rows also call it on a list that has fewer columns.
void InitUserListColumns(QTreeWidget* list);

// The presence key a row shows ("User" or "NoUser"; empty for a row the user directory did not make).
QString UserRowIconKey(const QTreeWidgetItem* item);

} // namespace TalveskB
