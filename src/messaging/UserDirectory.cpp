#include "messaging/UserDirectory.h"

#include "core/ColumnWidths.h"
#include "core/ImageList.h"
#include "core/ListHelpers.h"
#include "core/Settings.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "core/WaitCursor.h"
#include "messaging/Datagram.h"
#include "messaging/UserRowIndex.h"
#include "platform/NetworkPath.h"
#include "platform/Twips.h"
#include "platform/Yield.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace TalveskB {

namespace {

// The presence key is kept beside the icon so that it can be read back.
constexpr int IconKeyRole = Qt::UserRole + 1;

std::function<QWidget*()>& mainFormHook()
{
    static std::function<QWidget*()> hook;
    return hook;
}

// Counts fills; a fill that finds the count changed after a yield has been replaced by a newer one.
quint64 fillGeneration = 0;
// While a fill runs: rows that UpdateUser made for entries the fill has not reached yet, by entry index;
// the entries by computer name (upper case, trimmed) up to entriesIndexed, indexed when an update first
// needs them.
bool filling = false;
QHash<int, QTreeWidgetItem*> rowsAheadOfFill;
QMultiHash<QString, int> entriesOfFill;
int entriesIndexed = 0;

bool isInside(const QObject* object, const QObject* ancestor)
{
    for (const QObject* o = object; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

// A window's child of that class and name; the last one found is kept, as this runs for every datagram.
template <class T>
T* namedChild(QWidget* form, const QString& name)
{
    static QPointer<QWidget> lastForm;
    static QPointer<T> lastChild;
    if (!form)
        return nullptr;
    if (form != lastForm || !lastChild || lastChild->objectName() != name || !isInside(lastChild, form)) {
        lastForm = form;
        lastChild = form->findChild<T*>(name);
    }
    return lastChild;
}

QTreeWidget* userListOf(QWidget* form) { return namedChild<QTreeWidget>(form, QStringLiteral("LstView")); }

ImageList* imagesOf(QWidget* form) { return namedChild<ImageList>(form, QStringLiteral("ImgList")); }

void ensureColumns(QTreeWidget* list)
{
    if (list->columnCount() < LstCol::Last + 1)
        InitUserListColumns(list);
}

void setRowIcon(QTreeWidgetItem* item, const ImageList* images, const QString& key)
{
    const QIcon icon = images ? images->icon(key) : QIcon();
    // The same picture again changes nothing (the list would measure and paint the row again).
    if (UserRowIconKey(item) == key && item->icon(LstCol::ComputerName).cacheKey() == icon.cacheKey())
        return;
    item->setIcon(LstCol::ComputerName, icon);
    item->setData(LstCol::ComputerName, IconKeyRole, key);
}

QTreeWidgetItem* newRow(QTreeWidget* list, const UserEntry& e, int index, const ImageList* images,
                        const QString& iconKey)
{
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setText(LstCol::ComputerName, e.ComputerName);
    item->setText(LstCol::UserName, e.UserName);
    item->setText(LstCol::IPAddress, e.IPAddress);
    item->setText(LstCol::LocalPort, e.LocalPort);
    item->setText(LstCol::AddFolderName, e.AddFolderName);
    item->setText(LstCol::No, QString::number(index));
    item->setCheckState(LstCol::ComputerName, Qt::Unchecked);
    setRowIcon(item, images, iconKey);
    list->addTopLevelItem(item);
    return item;
}

struct LoginInfo {
    QString address, user, folder;
};

// "address#user#folder"; a missing part is empty, further "#" stay in the folder, blanks are kept.
LoginInfo splitLoginInfo(const QString& info)
{
    LoginInfo r;
    const qsizetype first = info.indexOf(QLatin1Char('#'));
    if (first < 0) {
        r.address = info;
        return r;
    }
    r.address = info.left(first);
    const QString rest = info.mid(first + 1);
    const qsizetype second = rest.indexOf(QLatin1Char('#'));
    if (second < 0) {
        r.user = rest;
        return r;
    }
    r.user = rest.left(second);
    r.folder = rest.mid(second + 1);
    return r;
}

// A text from the network as it may stand in a log line: control characters become "?".
QString printable(QString text)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return text;
}

// Logs a drop folder that a datagram announced and that was not taken, once for each station (at most
// MaxReportedStations of them) of the window's list.
void reportRefusedFolder(QWidget* form, const QString& computerName, const QString& folder)
{
    constexpr char Reported[] = "refusedFolderStations";
    constexpr qsizetype MaxReportedStations = 100;
    QStringList reported = form->property(Reported).toStringList();
    const QString station = UCase(Trim(computerName));
    if (reported.contains(station) || reported.size() >= MaxReportedStations)
        return;
    form->setProperty(Reported, reported << station);
    std::fprintf(stderr, "talvesk: drop folder \"%s\" from %s is no network folder; not taken\n",
                 qPrintable(printable(folder)), qPrintable(printable(station)));
}

} // namespace

void SetMainForm(std::function<QWidget*()> hook) { mainFormHook() = std::move(hook); }

QWidget* MainForm()
{
    const auto& hook = mainFormHook();
    return hook ? hook() : nullptr;
}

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

bool ComputerNameMatches(const QString& strName, const QString& strOther)
{
    return UCase(Trim(strName)) == UCase(Trim(strOther));
}

QString UserRowIconKey(const QTreeWidgetItem* item)
{
    return item ? item->data(LstCol::ComputerName, IconKeyRole).toString() : QString();
}

void FillUserList(QWidget* form)
{
    QPointer<QTreeWidget> list = userListOf(form);
    if (!list)
        return;
    WaitCursor wait;
    QPointer<ImageList> images = imagesOf(form);
    ensureColumns(list);
    if (images)
        list->setIconSize(images->imageSize());
    const quint64 generation = ++fillGeneration;
    list->clear();
    // The list is painted once when filled, not after every row: the yields still run every other event.
    struct PaintOnceFilled {
        QPointer<QTreeWidget> list;
        ~PaintOnceFilled()
        {
            if (list)
                list->setUpdatesEnabled(true);
        }
    } paint{list};
    list->setUpdatesEnabled(false);
    struct Filling {
        Filling()
        {
            filling = true;
            rowsAheadOfFill.clear();
            entriesOfFill.clear();
            entriesIndexed = 0;
        }
        ~Filling()
        {
            filling = false;
            rowsAheadOfFill.clear();
            entriesOfFill.clear();
        }
    } running;
    const int upper = UserUBound();
    for (int i = 1; i <= upper; ++i) {
        // Entries may have been reloaded with fewer elements during a yield.
        if (i > UserUBound())
            break;
        // A row made during a yield for this entry moves to its place in entry order.
        QTreeWidgetItem* ahead = rowsAheadOfFill.take(i);
        const int at = ahead ? list->indexOfTopLevelItem(ahead) : -1;
        if (at >= 0)
            list->addTopLevelItem(list->takeTopLevelItem(at));
        else
            newRow(list, UserEntries[i], i, images, UserAbsentKey);
        Yield();
        if (!list || generation != fillGeneration)
            return;
    }
    list->setUpdatesEnabled(true);
    if (list->topLevelItemCount() > 0)
        AutoSizeColumns(list, LstCol::Last);
}

void FillUserList() { FillUserList(MainForm()); }

void UpdateUser(QWidget* form, const QString& strComputerName, const QString& strLoginInfo, bool booPresent,
                const QString& strSourceAddress)
{
    QTreeWidget* list = userListOf(form);
    if (!list)
        return;
    const ImageList* images = imagesOf(form);
    ensureColumns(list);

    LoginInfo info = splitLoginInfo(strLoginInfo);
    if (!strSourceAddress.isEmpty() && Trim(info.address) != Trim(strSourceAddress))
        info = LoginInfo{};
    // A folder from the network is taken only as a network folder (without the blanks around it, which
    // would make it a path of this host): any other would point the next attachments at this host's files.
    if (!strSourceAddress.isEmpty() && !IsBlank(info.folder)) {
        if (NetworkPath::IsNetworkFolder(Trim(info.folder))) {
            info.folder = Trim(info.folder);
        } else {
            reportRefusedFolder(form, strComputerName, info.folder);
            info.folder.clear();
        }
    }

    const UserRowIndex* rows = UserRowIndex::Of(list);
    const int highest = rows->HighestNumber();
    QList<QTreeWidgetItem*> matching = rows->Rows(strComputerName);
    // A station that a running fill has not reached yet has its entries: their rows come now, from them.
    if (matching.isEmpty() && filling) {
        // The entries as they are now, indexed as far as they go (again from the start when they shrank).
        if (UserUBound() < entriesIndexed) {
            entriesOfFill.clear();
            entriesIndexed = 0;
        }
        for (; entriesIndexed < UserUBound(); ++entriesIndexed)
            entriesOfFill.insert(UCase(Trim(UserEntries[entriesIndexed + 1].ComputerName)),
                                 entriesIndexed + 1);
        QList<int> entries = entriesOfFill.values(UCase(Trim(strComputerName)));
        std::sort(entries.begin(), entries.end());
        for (int i : entries) {
            if (i > UserUBound() || !ComputerNameMatches(UserEntries[i].ComputerName, strComputerName) ||
                rowsAheadOfFill.contains(i))
                continue;
            matching.append(newRow(list, UserEntries[i], i, images, UserAbsentKey));
            rowsAheadOfFill.insert(i, matching.last());
        }
    }
    const bool matched = !matching.isEmpty();
    for (QTreeWidgetItem* item : matching) {
        setRowIcon(item, images, booPresent ? UserPresentKey : UserAbsentKey);
        if (!IsBlank(info.user))
            item->setText(LstCol::UserName, info.user);
        const QString previousAddress = item->text(LstCol::IPAddress);
        if (!IsBlank(info.address)) {
            item->setText(LstCol::IPAddress, info.address);
            if (info.address != previousAddress) {
                const QString port = PortFromIPAddress(info.address);
                if (!port.isEmpty())
                    item->setText(LstCol::LocalPort, port);
            }
        }
        if (!IsBlank(info.folder))
            item->setText(LstCol::AddFolderName, info.folder);
        const int index = UserRowNumber(item);
        if (index >= 1 && index <= UserUBound()) {
            UserEntry& e = UserEntries[index];
            e.UserName = item->text(LstCol::UserName);
            e.IPAddress = item->text(LstCol::IPAddress);
            e.LocalPort = item->text(LstCol::LocalPort);
            e.AddFolderName = item->text(LstCol::AddFolderName);
        }
    }

    // A name that the settings file would read back empty is not listed: saved, it would end the list.
    if (!matched && !StoredValue(ProperCase(strComputerName)).isEmpty()) {
        const int n = std::max(highest, UserUBound()) + 1;
        UserEntries.resize(n + 1);
        UserEntry& e = UserEntries[n];
        e.ComputerName = ProperCase(strComputerName);
        e.UserName = IsBlank(info.user) ? e.ComputerName : info.user;
        e.IPAddress = info.address;
        e.LocalPort = PortFromIPAddress(info.address);
        e.AddFolderName = Trim(info.folder);
        newRow(list, e, n, images, UserPresentKey);
    }

    if (list->topLevelItemCount() > 0)
        AutoSizeColumns(list, LstCol::Last);
}

void UpdateUser(const QString& strComputerName, const QString& strLoginInfo, bool booPresent,
                const QString& strSourceAddress)
{
    UpdateUser(MainForm(), strComputerName, strLoginInfo, booPresent, strSourceAddress);
}

void MarkAllUsersAbsent(QWidget* form)
{
    QTreeWidget* list = userListOf(form);
    if (!list)
        return;
    const ImageList* images = imagesOf(form);
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        setRowIcon(list->topLevelItem(r), images, UserAbsentKey);
}

void MarkAllUsersAbsent() { MarkAllUsersAbsent(MainForm()); }

} // namespace TalveskB
