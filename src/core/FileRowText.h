#pragma once
// What the windows that list a folder share of their rows: the order of names, the date text of a file
// row and the attribute letters of an entry. Plain logic; the windows make the rows.
#include "platform/FolderProbe.h"

#include <QCollator>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <vector>

namespace TalveskB {

// The collator of the name order: the locale's, case-blind.
QCollator NameCollator();

// Items in name order: by the collator's key, names that collate equal by their exact text; items of the
// same text keep their order. Each name is keyed once; the items are moved once.
template <class T, class NameOf>
void SortByName(QVector<T>& items, const NameOf& nameOf)
{
    const QCollator collator = NameCollator();
    std::vector<QCollatorSortKey> keys;
    std::vector<QString> names;
    keys.reserve(size_t(items.size()));
    names.reserve(size_t(items.size()));
    for (const T& item : items) {
        names.push_back(nameOf(item));
        keys.push_back(collator.sortKey(names.back()));
    }
    std::vector<qsizetype> order(size_t(items.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = keys[size_t(a)].compare(keys[size_t(b)]);
        return c != 0 ? c < 0 : names[size_t(a)] < names[size_t(b)];
    });
    QVector<T> sorted;
    sorted.reserve(items.size());
    for (const qsizetype i : order)
        sorted.append(std::move(items[i]));
    items = std::move(sorted);
}

// Sorts names in that order.
void SortNames(QStringList& names);

// Local time of a file row, 17 characters: 01/03/05 07:08:09 (the year 2000 gives "00").
QString FileDateText(qint64 modifiedMs);

// The letters of an entry whose name reads as name: "H" for a leading dot, then "R" when its mode bits
// deny the user writing it (FolderProbe::ModeDeniesWriting, root included).
QString AttributeLetters(const QString& name, const FolderProbe::FolderEntry& entry);

} // namespace TalveskB
