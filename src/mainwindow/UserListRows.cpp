/*
 * Shows the user list widget as rows that the user commands can read and change. Each
 * QTreeWidgetItem is one row and holds its fields as column texts, with presence as an icon and
 * tick as a check state, so no second copy of the data has to be kept in step. Searches by
 * computer name and the highest number come from UserRowIndex, which follows the widget's model by
 * itself. PrepareFill belongs before a fill and FitColumns after it.
 */
#include "mainwindow/UserListRows.h"

#include "core/ColumnWidths.h"
#include "core/ImageList.h"
#include "core/ListHelpers.h"
#include "mainwindow/UserRowIndex.h"
#include "messaging/UserDirectory.h"
#include "messaging/UserListColumns.h"
#include "platform/Twips.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace TalveskB {

namespace {

// The presence key is kept beside the icon so that it can be read back.
constexpr int IconKeyRole = Qt::UserRole + 1;

// A Row handle is the address of the item, seen as const; the items are created non-const, so the
// cast may be undone to change them.
QTreeWidgetItem* itemOf(UserRows::Row row)
{
    return const_cast<QTreeWidgetItem*>(static_cast<const QTreeWidgetItem*>(row));
}

void setRowIcon(QTreeWidgetItem* item, const ImageList* images, const QString& key)
{
    // Without an image list the icon is empty, but the key is still stored, so presence can be
    // read back even when no picture shows.
    const QIcon icon = images ? images->icon(key) : QIcon();
    // The same picture again changes nothing (the list would measure and paint the row again).
    if (UserRowIconKey(item) == key && item->icon(LstCol::ComputerName).cacheKey() == icon.cacheKey())
        return;
    item->setIcon(LstCol::ComputerName, icon);
    item->setData(LstCol::ComputerName, IconKeyRole, key);
}

void setTextIfChanged(QTreeWidgetItem* item, int column, const QString& text)
{
    if (item->text(column) != text)
        item->setText(column, text);
}

} // namespace

void InitUserListColumns(QTreeWidget* list)
{
    if (!list)
        return;
    list->setColumnCount(LstCol::Last + 1);
    list->setHeaderLabels({QStringLiteral("ｺﾝﾋﾞﾟｭｰﾀ名"), QStringLiteral("ﾕｰｻﾞ名"), QStringLiteral("IPｱﾄﾞﾚｽ"),
                           QStringLiteral("ﾛｰｶﾙﾎﾟｰﾄ"), QStringLiteral("添付ﾌｧｲﾙ送信先"),
                           QStringLiteral("No")});
    list->setRootIsDecorated(false);
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    // One width per column, in the order of the header texts; the loop reads up to LstCol::Last,
    // so a new column needs an entry here as well.
    const int twips[] = {1440, 1440, 1000, 500, 1440, 1};
    for (int i = 0; i <= LstCol::Last; ++i)
        header->resizeSection(i, Twips::toPixelsX(twips[i]));
    // Sized after every update: the widths are kept with the list.
    ColumnWidths::Attach(list);
    // Called only to create the adapter; the result is not needed.
    UserListRows::Of(list);
}

QString UserRowIconKey(const QTreeWidgetItem* item)
{
    return item ? item->data(LstCol::ComputerName, IconKeyRole).toString() : QString();
}

// The adapter is looked up among the list's direct children, so each call for one list gives the
// same object and Qt deletes it with the list.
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

// The position must lie between 0 and Count() - 1, because topLevelItem gives nullptr outside that
// range and rowOf reads the item unchecked.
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
    // A row without a stored key also reads as absent.
    row.present = UserRowIconKey(item) == UserPresentKey;
    row.ticked = item->checkState(LstCol::ComputerName) != Qt::Unchecked;
    return row;
}

// When several rows carry the name, the one lowest in the list is returned.
std::optional<UserRow> UserListRows::LastOf(const QString& computerName) const
{
    const QTreeWidgetItem* found = m_list ? index()->LastRow(computerName) : nullptr;
    if (!found)
        return std::nullopt;
    return rowOf(found);
}

void UserListRows::SetTicked(int position, bool ticked)
{
    m_list->topLevelItem(position)->setCheckState(LstCol::ComputerName, ticked ? Qt::Checked : Qt::Unchecked);
}

bool UserListRows::IsSelected(int position) const { return m_list->topLevelItem(position)->isSelected(); }

void UserListRows::SetSelected(int position, bool selected)
{
    m_list->topLevelItem(position)->setSelected(selected);
}

QWidget* UserListRows::Owner() const { return m_list ? m_list->window() : nullptr; }

// The image list is searched for on first need and then remembered. A search that finds nothing is
// repeated at the next call, so the image list may be created after the adapter.
const ImageList* UserListRows::images() const
{
    if (!m_images && m_list)
        m_images = m_list->window()->findChild<ImageList*>(QStringLiteral("ImgList"));
    return m_images;
}

// InitUserListColumns asks for the list's adapter in turn and finds this one, already a child of
// the list, so no second adapter is made.
void UserListRows::ensureColumns()
{
    if (m_list->columnCount() < LstCol::Last + 1)
        InitUserListColumns(m_list);
}

UserRows::Row UserListRows::RowAt(int position) const { return m_list->topLevelItem(position); }

// Gives -1 when the list is gone or the row is not in it, which MoveToEnd relies on.
int UserListRows::PositionOf(Row row) const { return m_list ? m_list->indexOfTopLevelItem(itemOf(row)) : -1; }

UserRow UserListRows::Get(Row row) const { return rowOf(static_cast<const QTreeWidgetItem*>(row)); }

QList<UserRows::Row> UserListRows::RowsOf(const QString& computerName) const
{
    QList<Row> rows;
    for (QTreeWidgetItem* item : index()->Rows(computerName))
        rows.append(item);
    return rows;
}

int UserListRows::HighestNumber() const { return index()->HighestNumber(); }

// Made on first use, since building it reads every row of the list.
UserRowIndex* UserListRows::index() const
{
    if (!m_index)
        m_index = UserRowIndex::Of(m_list);
    return m_index;
}

UserRows::Row UserListRows::Append(const UserRow& fields)
{
    ensureColumns();
    auto* item = new QTreeWidgetItem;
    // Leaving out the editable flag keeps the user from typing into a row; the tick remains
    // changeable.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setText(LstCol::ComputerName, fields.ComputerName);
    item->setText(LstCol::UserName, fields.UserName);
    item->setText(LstCol::IPAddress, fields.IPAddress);
    item->setText(LstCol::LocalPort, fields.LocalPort);
    item->setText(LstCol::AddFolderName, fields.AddFolderName);
    item->setText(LstCol::No, fields.No);
    item->setCheckState(LstCol::ComputerName, Qt::Unchecked);
    setRowIcon(item, images(), fields.present ? UserPresentKey : UserAbsentKey);
    // The item goes in last, complete with its texts, because the index reads the name and number
    // at the moment of insertion.
    m_list->addTopLevelItem(item);
    return item;
}

void UserListRows::MoveToEnd(Row row)
{
    const int at = PositionOf(row);
    // The same item is put back, so handles to it stay valid while positions shift: of rows 0, 1
    // and 2, moving row 0 makes the old 1 and 2 into 0 and 1 and the moved row 2.
    if (at >= 0)
        m_list->addTopLevelItem(m_list->takeTopLevelItem(at));
}

// This deletes the items, so Row handles obtained earlier must not be used afterwards; the columns
// stay.
void UserListRows::Clear() { m_list->clear(); }

// Computer name and number are left alone whatever the fields hold, so the row keeps its place in
// the index.
void UserListRows::SetDetails(Row row, const UserRow& fields)
{
    QTreeWidgetItem* item = itemOf(row);
    setTextIfChanged(item, LstCol::UserName, fields.UserName);
    setTextIfChanged(item, LstCol::IPAddress, fields.IPAddress);
    setTextIfChanged(item, LstCol::LocalPort, fields.LocalPort);
    setTextIfChanged(item, LstCol::AddFolderName, fields.AddFolderName);
}

void UserListRows::SetPresent(Row row, bool present)
{
    setRowIcon(itemOf(row), images(), present ? UserPresentKey : UserAbsentKey);
}

void UserListRows::PrepareFill()
{
    ensureColumns();
    if (const ImageList* pictures = images())
        m_list->setIconSize(pictures->imageSize());
}

// Painting turned off stays off until a call with true, so a fill has to end with one.
void UserListRows::SetPainting(bool on) { m_list->setUpdatesEnabled(on); }

void UserListRows::FitColumns() { AutoSizeColumns(m_list, LstCol::Last); }

} // namespace TalveskB
