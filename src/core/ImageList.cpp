/*
 * Keeps pictures in the order they were added and finds them by a linear search, so the earliest
 * one wins when two share a key. Positions turn into vector indexes by subtracting 1.
 */
#include "core/ImageList.h"

ImageList::ImageList(const QString& name, QObject* parent, QSize imageSize)
    : QObject(parent), m_size(imageSize)
{
    setObjectName(name);
}

int ImageList::add(const QString& key, const QIcon& icon)
{
    m_items.append({key, icon});
    return int(m_items.size());
}

void ImageList::setKey(int position, const QString& key)
{
    // A position outside 1..count is ignored, and the new key isn't compared with those of other
    // entries.
    if (position >= 1 && position <= m_items.size())
        m_items[position - 1].key = key;
}

bool ImageList::contains(const QString& key) const
{
    for (const auto& item : m_items)
        if (!key.isEmpty() && item.key == key)
            return true;
    return false;
}

QIcon ImageList::icon(const QString& key) const
{
    for (const auto& item : m_items)
        if (!key.isEmpty() && item.key == key)
            return item.icon;
    return {};
}

QString ImageList::keyAt(int position) const
{
    return (position >= 1 && position <= m_items.size()) ? m_items[position - 1].key : QString();
}
