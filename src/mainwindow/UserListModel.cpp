/*
 * Presents a UserRows store to the user list's tree view as a flat table. Attach puts a model on
 * the list and sets up its columns; the constructor then translates the store's change signals
 * into Qt's model notifications, in begin and end pairs around each structural change. The model
 * keeps no row data: data() reads the store directly and setData() passes ticks back to it. The
 * tick, the picture and its key belong to the computer name column, while selection covers whole
 * rows.
 */
#include "mainwindow/UserListModel.h"

#include "core/ColumnWidths.h"
#include "core/ImageList.h"
#include "core/ListHelpers.h"
#include "messaging/UserDirectory.h"
#include "messaging/UserListColumns.h"
#include "platform/Twips.h"

#include <QHeaderView>
#include <QTreeView>

namespace TalveskB {

namespace {

// Returns a reference into row, valid only as long as that row is. A column without a case of its
// own gives No.
const QString& field(const UserRow& row, int column)
{
    switch (column) {
    case LstCol::ComputerName:
        return row.ComputerName;
    case LstCol::UserName:
        return row.UserName;
    case LstCol::IPAddress:
        return row.IPAddress;
    case LstCol::LocalPort:
        return row.LocalPort;
    case LstCol::AddFolderName:
        return row.AddFolderName;
    default:
        return row.No;
    }
}

const QString& presenceKey(const UserRow& row) { return row.present ? UserPresentKey : UserAbsentKey; }

} // namespace

void InitUserListColumns(QTreeView* list)
{
    if (!list)
        return;
    list->setRootIsDecorated(false);
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    // One width per column in LstCol order, so a new column needs an entry here. 1440 twips make
    // an inch, which is 96 pixels at 96 dpi.
    const int twips[] = {1440, 1440, 1000, 500, 1440, 1};
    for (int i = 0; i <= LstCol::Last; ++i)
        header->resizeSection(i, Twips::toPixelsX(twips[i]));
    // Sized after every update: the widths are kept with the list.
    ColumnWidths::Attach(list);
}

QString UserRowIconKey(const QTreeView* list, int position)
{
    const QAbstractItemModel* model = list ? list->model() : nullptr;
    if (!model || position < 0 || position >= model->rowCount())
        return QString();
    // Asks through the item role rather than the store, so it needs no UserListModel pointer. A
    // null list, a list without a model or a position out of range gives an empty string.
    return model->index(position, LstCol::ComputerName).data(UserListModel::IconKeyRole).toString();
}

UserListModel* UserListModel::Of(const QTreeView* list)
{
    return list ? qobject_cast<UserListModel*>(list->model()) : nullptr;
}

UserListModel* UserListModel::Attach(QTreeView* list, UserRows* rows)
{
    if (!list || !rows)
        return nullptr;
    auto* model = new UserListModel(list, rows);
    QAbstractItemModel* before = list->model();
    list->setModel(model);
    // setModel() does not delete the model it replaces. The old one is deleted here only if the
    // list is its parent, as it is for models made by Attach; one owned elsewhere is left alone.
    if (before && before->parent() == list)
        delete before;
    // The header has sections to resize only once the model is set, so this has to follow
    // setModel().
    InitUserListColumns(list);
    return model;
}

UserListModel::UserListModel(QTreeView* list, UserRows* rows)
    : QAbstractTableModel(list), m_list(list), m_rows(rows)
{
    rows->SetView(this);
    // Once the store is gone, the null m_rows makes rowCount() 0 and data() empty. The reset tells
    // the view to drop the rows it knew.
    connect(rows, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_rows = nullptr;
        endResetModel();
    });
    connect(rows, &UserRows::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(rows, &UserRows::rowsInserted, this, [this] { endInsertRows(); });
    connect(rows, &UserRows::rowChanged, this, [this](int position, int what) {
        const QModelIndex first = index(position, LstCol::ComputerName);
        // what is a set of bits, so one signal can lead to several dataChanged calls. Each names
        // just the roles concerned, and presence and ticks touch only the first column.
        if (what & UserRows::FieldsChanged) {
            emit dataChanged(first, index(position, LstCol::Last), {Qt::DisplayRole, Qt::EditRole});
        }
        if (what & UserRows::PresenceChanged)
            emit dataChanged(first, first, {Qt::DecorationRole, IconKeyRole});
        if (what & UserRows::TickChanged)
            emit dataChanged(first, first, {Qt::CheckStateRole});
    });
    connect(rows, &UserRows::rowsChanged, this, [this](int first, int last, int what) {
        const QModelIndex top = index(first, LstCol::ComputerName);
        if (what & UserRows::FieldsChanged)
            emit dataChanged(top, index(last, LstCol::Last), {Qt::DisplayRole, Qt::EditRole});
        const QModelIndex bottom = index(last, LstCol::ComputerName);
        if (what & UserRows::PresenceChanged)
            emit dataChanged(top, bottom, {Qt::DecorationRole, IconKeyRole});
        if (what & UserRows::TickChanged)
            emit dataChanged(top, bottom, {Qt::CheckStateRole});
    });
    // Qt wants the row to insert before, counted as the rows stand before the move. Moving row 2
    // down to 5 passes 6, and the row ends up at 5.
    connect(rows, &UserRows::rowAboutToBeMoved, this,
            [this](int from, int to) { beginMoveRows(QModelIndex(), from, from, QModelIndex(), to + 1); });
    connect(rows, &UserRows::rowMoved, this, [this] { endMoveRows(); });
    connect(rows, &UserRows::rowAboutToBeRemoved, this,
            [this](int position) { beginRemoveRows(QModelIndex(), position, position); });
    connect(rows, &UserRows::rowRemoved, this, [this] { endRemoveRows(); });
    connect(rows, &UserRows::aboutToBeReset, this, [this] { beginResetModel(); });
    connect(rows, &UserRows::reset, this, [this] { endResetModel(); });
}

UserListModel::~UserListModel()
{
    // When Attach replaces a model on the same store, the new one has already registered as its
    // view before the old one is deleted. The comparison keeps the old one from clearing that
    // registration.
    if (m_rows && m_rows->View() == this)
        m_rows->SetView(nullptr);
}

int UserListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a cell, and cells in a flat table have no children.
    return parent.isValid() || !m_rows ? 0 : m_rows->Count();
}

int UserListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : LstCol::Last + 1;
}

QVariant UserListModel::data(const QModelIndex& index, int role) const
{
    // An index may be older than the last removal, so its row is checked against the current count
    // before Ref().
    if (!m_rows || !index.isValid() || index.row() >= m_rows->Count())
        return QVariant();
    const UserRow& row = m_rows->Ref(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return field(row, index.column());
    case Qt::CheckStateRole:
        if (index.column() == LstCol::ComputerName)
            return row.ticked ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::DecorationRole:
        if (index.column() == LstCol::ComputerName) {
            const ImageList* pictures = images();
            return pictures ? pictures->icon(presenceKey(row)) : QIcon();
        }
        break;
    case IconKeyRole:
        if (index.column() == LstCol::ComputerName)
            return presenceKey(row);
        break;
    default:
        break;
    }
    return QVariant();
}

bool UserListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Ticks are the only thing the view can change. No dataChanged is emitted here; the view hears
    // of a tick through the store's signals with TickChanged.
    if (!m_rows || !index.isValid() || index.row() >= m_rows->Count() || role != Qt::CheckStateRole ||
        index.column() != LstCol::ComputerName)
        return false;
    // Anything but Unchecked counts as ticked, including PartiallyChecked.
    m_rows->SetTicked(index.row(), value.toInt() != Qt::Unchecked);
    return true;
}

Qt::ItemFlags UserListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The checkable flag is given for every column, but a box appears only where data() answers
    // CheckStateRole, in the computer name column.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The headings stand in LstCol order and have to keep step with field() and the widths in
    // InitUserListColumns.
    static const QString texts[] = {QStringLiteral("ｺﾝﾋﾞﾟｭｰﾀ名"),     QStringLiteral("ﾕｰｻﾞ名"),
                                    QStringLiteral("IPｱﾄﾞﾚｽ"),        QStringLiteral("ﾛｰｶﾙﾎﾟｰﾄ"),
                                    QStringLiteral("添付ﾌｧｲﾙ送信先"), QStringLiteral("No")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section <= LstCol::Last)
        return texts[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool UserListModel::IsSelected(int position) const
{
    return m_list && m_list->selectionModel() &&
           m_list->selectionModel()->isSelected(index(position, LstCol::ComputerName));
}

void UserListModel::SetSelected(int position, bool selected)
{
    if (!m_list || !m_list->selectionModel())
        return;
    // The Rows flag widens the one index to its whole row. Without a Clear flag, the selection of
    // other rows stays as it is.
    m_list->selectionModel()->select(
        index(position, LstCol::ComputerName),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

QWidget* UserListModel::Owner() const { return m_list ? m_list->window() : nullptr; }

const ImageList* UserListModel::images() const
{
    // Looked up by object name on first use. A failed search is repeated at the next call, so the
    // picture list may be created after the model.
    if (!m_images && m_list)
        m_images = m_list->window()->findChild<ImageList*>(QStringLiteral("ImgList"));
    return m_images;
}

void UserListModel::PrepareFill()
{
    if (!m_list)
        return;
    if (const ImageList* pictures = images())
        m_list->setIconSize(pictures->imageSize());
}

void UserListModel::SetPainting(bool on)
{
    // Updates switched off stay off until a call with true, so each call with false needs its
    // counterpart.
    if (m_list)
        m_list->setUpdatesEnabled(on);
}

void UserListModel::FitColumns() { AutoSizeColumns(m_list, LstCol::Last); }

} // namespace TalveskB
