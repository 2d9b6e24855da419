#include "messaging/AttachmentList.h"

namespace TalveskB {

QStringList AttachmentList::Paths() const
{
    QStringList paths;
    paths.reserve(m_items.size());
    for (const Attachment& a : m_items)
        paths << a.path;
    return paths;
}

void AttachmentList::Append(const QString& path, bool folder)
{
    m_items.append({path, folder});
    emit appended(Count() - 1);
}

void AttachmentList::RemoveAt(int position)
{
    if (position < 0 || position >= Count())
        return;
    m_items.removeAt(position);
    emit removed(position);
}

void AttachmentList::Clear()
{
    m_items.clear();
    emit cleared();
}

} // namespace TalveskB
