#pragma once
// The attachments of the message being written: paths, each with whether it is a folder, in the order
// they were added. The attachment pane shows them; the send command, the unsent message and the queue
// read them.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace TalveskB {

struct Attachment {
    QString path;
    bool folder = false;
};

class AttachmentList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    const Attachment& At(int position) const { return m_items[position]; }
    // The paths top to bottom.
    QStringList Paths() const;

    void Append(const QString& path, bool folder);
    void RemoveAt(int position);
    void Clear();

signals:
    void appended(int position);
    void removed(int position);
    void cleared();

private:
    QList<Attachment> m_items;
};

} // namespace TalveskB
