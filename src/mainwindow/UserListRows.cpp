#include "mainwindow/UserListRows.h"

#include "core/ColumnWidths.h"
#include "core/ImageList.h"
#include "core/ListHelpers.h"
#include "messaging/UserDirectory.h"
#include "messaging/UserListColumns.h"
#include "platform/Twips.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace TalveskB {

namespace {

// The presence key is kept beside the icon so that it can be read back.
constexpr int IconKeyRole = Qt::UserRole + 1;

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
    const int twips[] = {1440, 1440, 1000, 500, 1440, 1};
    for (int i = 0; i <= LstCol::Last; ++i)
        header->resizeSection(i, Twips::toPixelsX(twips[i]));
    // Sized after every update: the widths are kept with the list.
    ColumnWidths::Attach(list);
}

QString UserRowIconKey(const QTreeWidgetItem* item)
{
    return item ? item->data(LstCol::ComputerName, IconKeyRole).toString() : QString();
}

UserListRows* UserListRows::Of(QTreeWidget* list)
{
    return list ? list->findChild<UserListRows*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

UserListRows* UserListRows::Attach(QTreeWidget* list, UserRows* rows)
{
    if (!list || !rows)
        return nullptr;
    delete Of(list);
    return new UserListRows(list, rows);
}

UserListRows::UserListRows(QTreeWidget* list, UserRows* rows) : QObject(list), m_list(list), m_rows(rows)
{
    rows->SetView(this);
    connect(rows, &QObject::destroyed, this, [this] { m_rows = nullptr; });
    connect(rows, &UserRows::rowsInserted, this, [this](int first, int last) {
        ensureColumns();
        QList<QTreeWidgetItem*> items;
        for (int p = first; p <= last; ++p)
            items.append(makeItem(m_rows->At(p)));
        m_showing = true;
        m_list->insertTopLevelItems(first, items);
        m_showing = false;
    });
    connect(rows, &UserRows::rowChanged, this, [this](int position) {
        if (QTreeWidgetItem* item = m_list->topLevelItem(position)) {
            m_showing = true;
            show(item, m_rows->At(position));
            m_showing = false;
        }
    });
    connect(rows, &UserRows::rowMoved, this, [this](int from, int to) {
        if (QTreeWidgetItem* item = m_list->takeTopLevelItem(from)) {
            m_showing = true;
            m_list->insertTopLevelItem(to, item);
            m_showing = false;
        }
    });
    connect(rows, &UserRows::rowRemoved, this, [this](int position) { delete m_list->takeTopLevelItem(position); });
    connect(rows, &UserRows::reset, this, [this] { m_list->clear(); });
    // The user's tick into the store.
    connect(list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_showing || !m_rows || column != LstCol::ComputerName)
            return;
        const int position = m_list->indexOfTopLevelItem(item);
        if (position >= 0 && position < m_rows->Count())
            m_rows->SetTicked(position, item->checkState(LstCol::ComputerName) != Qt::Unchecked);
    });
    rebuild();
}

UserListRows::~UserListRows()
{
    if (m_rows && m_rows->View() == this)
        m_rows->SetView(nullptr);
}

void UserListRows::rebuild()
{
    m_list->clear();
    if (m_rows->Count() == 0)
        return;
    ensureColumns();
    QList<QTreeWidgetItem*> items;
    for (int p = 0; p < m_rows->Count(); ++p)
        items.append(makeItem(m_rows->At(p)));
    m_showing = true;
    m_list->addTopLevelItems(items);
    m_showing = false;
}

QTreeWidgetItem* UserListRows::makeItem(const UserRow& row) const
{
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setText(LstCol::ComputerName, row.ComputerName);
    item->setText(LstCol::UserName, row.UserName);
    item->setText(LstCol::IPAddress, row.IPAddress);
    item->setText(LstCol::LocalPort, row.LocalPort);
    item->setText(LstCol::AddFolderName, row.AddFolderName);
    item->setText(LstCol::No, row.No);
    item->setCheckState(LstCol::ComputerName, row.ticked ? Qt::Checked : Qt::Unchecked);
    setRowIcon(item, images(), row.present ? UserPresentKey : UserAbsentKey);
    return item;
}

void UserListRows::show(QTreeWidgetItem* item, const UserRow& row) const
{
    setTextIfChanged(item, LstCol::ComputerName, row.ComputerName);
    setTextIfChanged(item, LstCol::UserName, row.UserName);
    setTextIfChanged(item, LstCol::IPAddress, row.IPAddress);
    setTextIfChanged(item, LstCol::LocalPort, row.LocalPort);
    setTextIfChanged(item, LstCol::AddFolderName, row.AddFolderName);
    setTextIfChanged(item, LstCol::No, row.No);
    const Qt::CheckState check = row.ticked ? Qt::Checked : Qt::Unchecked;
    // A partly ticked box counts as ticked and stays as it is.
    if ((item->checkState(LstCol::ComputerName) != Qt::Unchecked) != row.ticked)
        item->setCheckState(LstCol::ComputerName, check);
    setRowIcon(item, images(), row.present ? UserPresentKey : UserAbsentKey);
}

bool UserListRows::IsSelected(int position) const
{
    const QTreeWidgetItem* item = m_list ? m_list->topLevelItem(position) : nullptr;
    return item && item->isSelected();
}

void UserListRows::SetSelected(int position, bool selected)
{
    if (QTreeWidgetItem* item = m_list ? m_list->topLevelItem(position) : nullptr)
        item->setSelected(selected);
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
