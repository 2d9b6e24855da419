#pragma once
// Shared by the user directory's tests: entries of the settings table and a yield counter.
#include "core/TalveskB.h"
#include "platform/Yield.h"
#include "support/ScopedHook.h"

#include <QString>
#include <QStringList>

#include <functional>

inline TalveskB::UserEntry entry(const QString& computer, const QString& user, const QString& ip,
                                 const QString& port, const QString& folder)
{
    return TalveskB::UserEntry{computer, user, ip, port, folder};
}

inline QStringList entryTexts(int i)
{
    const TalveskB::UserEntry& e = TalveskB::UserEntries[i];
    return {e.ComputerName, e.UserName, e.IPAddress, e.LocalPort, e.AddFolderName};
}

// Counts yields while it lives; an optional action runs at a given yield (1-based).
struct YieldCounter {
    int count = 0;
    int actAt = 0;
    std::function<void()> action;
    ScopedHook hook{SetYieldHook, [this] {
                        ++count;
                        if (count == actAt && action)
                            action();
                    }};
};
