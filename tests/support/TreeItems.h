#pragma once
// The rows of a tree widget by their first column's text, at the top (parent null) or under a row.
#include <QString>
#include <QStringList>
#include <QTreeWidget>

inline QTreeWidgetItem* ChildNamed(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text,
                                   Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
        if (item->text(0).compare(text, cs) == 0)
            return item;
    }
    return nullptr;
}

inline QStringList ChildTexts(QTreeWidget* tree, QTreeWidgetItem* parent)
{
    QStringList texts;
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        texts << (parent ? parent->child(i) : tree->topLevelItem(i))->text(0);
    return texts;
}
