/*
 * Logs each add, modify and remove, then applies it to the shown state if the tray would accept
 * it, so a refused call still counts.
 */
#include "support/FakeTray.h"

FakeTray::FakeTray()
{
    Tray::setCurrent(this);
}

FakeTray::~FakeTray()
{
    Tray::setCurrent(nullptr);
}

void FakeTray::record(const Call& c)
{
    // onCall runs before the caller updates the shown state, so a callback still sees the earlier
    // picture and tip.
    calls.append(c);
    if (onCall) onCall(c);
}

void FakeTray::add(const QString& key, const QIcon&, const QString& tip)
{
    record({QStringLiteral("add"), key, tip});
    if (m_shown) return;
    m_shown = true;
    shownKey = key;
    shownTip = tip;
}

void FakeTray::modify(const QString& key, const QIcon&, const QString& tip)
{
    record({QStringLiteral("modify"), key, tip});
    if (!m_shown) return;
    // An empty key changes the tip alone.
    if (!key.isEmpty()) shownKey = key;
    shownTip = tip;
}

void FakeTray::remove()
{
    record({QStringLiteral("remove"), QString(), QString()});
    m_shown = false;
}

int FakeTray::count(const QString& op) const
{
    int n = 0;
    for (const Call& c : calls)
        n += c.op == op;
    return n;
}
