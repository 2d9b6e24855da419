#include "messaging/UserDirectory.h"

#include "core/Settings.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "messaging/Datagram.h"
#include "messaging/Messenger.h"
#include "messaging/UserRows.h"
#include "platform/BusyPointer.h"
#include "platform/NetworkPath.h"
#include "platform/Yield.h"

#include <QHash>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <cstdio>

namespace TalveskB {

namespace {

UserRow rowFor(const UserEntry& e, int index, bool present)
{
    UserRow row;
    row.ComputerName = e.ComputerName;
    row.UserName = e.UserName;
    row.IPAddress = e.IPAddress;
    row.LocalPort = e.LocalPort;
    row.AddFolderName = e.AddFolderName;
    row.No = QString::number(index);
    row.present = present;
    return row;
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
void reportRefusedFolder(Messenger* messenger, const QString& computerName, const QString& folder)
{
    constexpr qsizetype MaxReportedStations = 100;
    QStringList& reported = messenger->RefusedFolderStations();
    const QString station = UCase(Trim(computerName));
    if (reported.contains(station) || reported.size() >= MaxReportedStations)
        return;
    reported << station;
    std::fprintf(stderr, "talvesk: drop folder \"%s\" from %s is no network folder; not taken\n",
                 qPrintable(printable(folder)), qPrintable(printable(station)));
}

} // namespace

bool ComputerNameMatches(const QString& strName, const QString& strOther)
{
    return UCase(Trim(strName)) == UCase(Trim(strOther));
}

void FillUserList(Messenger* messenger)
{
    if (!messenger)
        return;
    QPointer<UserRows> list = &messenger->Users();
    UserFillState& fill = messenger->Fill();
    const BusyPointer::Scope wait;
    list->PrepareFill();
    const quint64 generation = ++fill.generation;
    list->Clear();
    // The list is painted once when filled, not after every row: the yields still run every other event.
    struct PaintOnceFilled {
        QPointer<UserRows> list;
        ~PaintOnceFilled()
        {
            if (list)
                list->SetPainting(true);
        }
    } paint{list};
    list->SetPainting(false);
    struct Filling {
        QPointer<Messenger> messenger;
        explicit Filling(Messenger* m) : messenger(m)
        {
            UserFillState& fill = m->Fill();
            fill.filling = true;
            fill.rowsAhead.clear();
            fill.entries.clear();
            fill.entriesIndexed = 0;
        }
        ~Filling()
        {
            if (!messenger)
                return;
            UserFillState& fill = messenger->Fill();
            fill.filling = false;
            fill.rowsAhead.clear();
            fill.entries.clear();
        }
    } running{messenger};
    const int upper = UserUBound();
    for (int i = 1; i <= upper; ++i) {
        // Entries may have been reloaded with fewer elements during a yield.
        if (i > UserUBound())
            break;
        // A row made during a yield for this entry moves to its place in entry order.
        const UserRows::Row ahead = fill.rowsAhead.take(i);
        if (ahead && list->PositionOf(ahead) >= 0)
            list->MoveToEnd(ahead);
        else
            list->Append(rowFor(UserEntries[i], i, false));
        Yield();
        if (!list || generation != fill.generation)
            return;
    }
    list->SetPainting(true);
    if (list->Count() > 0)
        list->FitColumns();
}

void FillUserList() { FillUserList(TheMessenger()); }

void UpdateUser(Messenger* messenger, const QString& strComputerName, const QString& strLoginInfo,
                bool booPresent, const QString& strSourceAddress)
{
    if (!messenger)
        return;
    UserRows* list = &messenger->Users();
    UserFillState& fill = messenger->Fill();

    LoginInfo info = splitLoginInfo(strLoginInfo);
    if (!strSourceAddress.isEmpty() && Trim(info.address) != Trim(strSourceAddress))
        info = LoginInfo{};
    // A folder from the network is taken only as a network folder (without the blanks around it, which
    // would make it a path of this host): any other would point the next attachments at this host's files.
    if (!strSourceAddress.isEmpty() && !IsBlank(info.folder)) {
        if (NetworkPath::IsNetworkFolder(Trim(info.folder))) {
            info.folder = Trim(info.folder);
        } else {
            reportRefusedFolder(messenger, strComputerName, info.folder);
            info.folder.clear();
        }
    }

    const int highest = list->HighestNumber();
    QList<UserRows::Row> matching = list->RowsOf(strComputerName);
    // A station that a running fill has not reached yet has its entries: their rows come now, from them.
    if (matching.isEmpty() && fill.filling) {
        // The entries as they are now, indexed as far as they go (again from the start when they shrank).
        if (UserUBound() < fill.entriesIndexed) {
            fill.entries.clear();
            fill.entriesIndexed = 0;
        }
        for (; fill.entriesIndexed < UserUBound(); ++fill.entriesIndexed)
            fill.entries.insert(UCase(Trim(UserEntries[fill.entriesIndexed + 1].ComputerName)),
                                fill.entriesIndexed + 1);
        QList<int> entries = fill.entries.values(UCase(Trim(strComputerName)));
        std::sort(entries.begin(), entries.end());
        for (int i : entries) {
            if (i > UserUBound() || !ComputerNameMatches(UserEntries[i].ComputerName, strComputerName) ||
                fill.rowsAhead.contains(i))
                continue;
            matching.append(list->Append(rowFor(UserEntries[i], i, false)));
            fill.rowsAhead.insert(i, matching.last());
        }
    }
    const bool matched = !matching.isEmpty();
    for (const UserRows::Row item : matching) {
        list->SetPresent(item, booPresent);
        UserRow row = list->Get(item);
        if (!IsBlank(info.user))
            row.UserName = info.user;
        if (!IsBlank(info.address)) {
            const QString previousAddress = row.IPAddress;
            row.IPAddress = info.address;
            if (info.address != previousAddress) {
                const QString port = PortFromIPAddress(info.address);
                if (!port.isEmpty())
                    row.LocalPort = port;
            }
        }
        if (!IsBlank(info.folder))
            row.AddFolderName = info.folder;
        list->SetDetails(item, row);
        const int index = UserRowNumber(row.No);
        if (index >= 1 && index <= UserUBound()) {
            UserEntry& e = UserEntries[index];
            e.UserName = row.UserName;
            e.IPAddress = row.IPAddress;
            e.LocalPort = row.LocalPort;
            e.AddFolderName = row.AddFolderName;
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
        list->Append(rowFor(e, n, true));
    }

    if (list->Count() > 0)
        list->FitColumns();
}

void UpdateUser(const QString& strComputerName, const QString& strLoginInfo, bool booPresent,
                const QString& strSourceAddress)
{
    UpdateUser(TheMessenger(), strComputerName, strLoginInfo, booPresent, strSourceAddress);
}

void MarkAllUsersAbsent(Messenger* messenger)
{
    if (!messenger)
        return;
    UserRows* list = &messenger->Users();
    for (int r = 0; r < list->Count(); ++r)
        list->SetPresent(list->RowAt(r), false);
}

void MarkAllUsersAbsent() { MarkAllUsersAbsent(TheMessenger()); }

} // namespace TalveskB
