#pragma once
// The rows of a user list (`LstView`) found by computer name, and the highest "No" among them, kept
// with the list as its rows come, change and go, so that finding a station's rows does not grow with
// the number of rows. A computer name matches as ComputerNameMatches says: trimmed of blanks, without
// regard to ASCII case.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "messaging/UserRows.h"

#include <map>

class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;

namespace TalveskB {

// A row's "No" read as a number (UserRowNumber of its text).
int UserRowNumber(const QTreeWidgetItem* item);

class UserRowIndex : public QObject {
    Q_OBJECT
public:
    // The index of the list, made (every row read once) on first use and kept with the list.
    static UserRowIndex* Of(QTreeWidget* list);

    // The rows whose computer name matches, from the first to the last.
    QList<QTreeWidgetItem*> Rows(const QString& computerName) const;
    // The last of them, or nullptr.
    QTreeWidgetItem* LastRow(const QString& computerName) const;
    // The highest "No" of the rows (UserRowNumber), 0 for an empty list.
    int HighestNumber() const;

private:
    explicit UserRowIndex(QTreeWidget* list);

    void add(QTreeWidgetItem* item);
    void remove(QTreeWidgetItem* item);
    void rebuild();

    struct Keys {
        QString name;
        int number = 0;
    };
    QPointer<QTreeWidget> m_list;
    QHash<QTreeWidgetItem*, Keys> m_rows;
    QHash<QString, QList<QTreeWidgetItem*>> m_byName;
    std::map<int, qsizetype> m_numbers;
};

} // namespace TalveskB
