#pragma once
// What the windows that list a folder share of their rows: the order of names, the date text of a file
// row and the attribute letters of an entry. Plain logic; the windows make the rows.
#include "platform/Shell.h"

#include <QCollator>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <functional>

namespace TalveskB {

// The collator of the name order: the locale's, case-blind.
QCollator NameCollator();

// Items in name order: by the collator's key, names that collate equal by their exact text; items of the
// same text keep their order.
template <class T>
void SortByName(QVector<T>& items, const std::function<QString(const T&)>& nameOf)
{
    const QCollator collator = NameCollator();
    struct Keyed {
        QCollatorSortKey key;
        QString name;
        qsizetype index;
    };
    QVector<Keyed> keyed;
    keyed.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString name = nameOf(items[i]);
        keyed.append({collator.sortKey(name), std::move(name), i});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    QVector<T> sorted;
    sorted.reserve(items.size());
    for (const Keyed& k : keyed)
        sorted.append(std::move(items[k.index]));
    items = std::move(sorted);
}

// Sorts names in that order.
void SortNames(QStringList& names);

// Local time of a file row, 17 characters: 01/03/05 07:08:09 (the year 2000 gives "00").
QString FileDateText(qint64 modifiedMs);

// The letters of an entry whose name reads as name: "H" for a leading dot, then "R" when its mode bits
// deny the user writing it (Shell::ModeDeniesWriting, root included).
QString AttributeLetters(const QString& name, const Shell::FolderEntry& entry);

} // namespace TalveskB
