#pragma once
// A window's image list: pictures found by text keys, at positions counted from 1. Windows own their
// image lists as children with the program's names ("ImgList", "ImgListDummy", ...), so helpers can
// reach them with findChild.
#include <QIcon>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector>

class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(const QString& name, QObject* parent = nullptr, QSize imageSize = QSize(16, 16));

    QSize imageSize() const { return m_size; }
    void setImageSize(QSize size) { m_size = size; }
    // Adds a picture; returns its position (1-based). An empty key adds a picture without a key.
    int add(const QString& key, const QIcon& icon);
    // Gives the picture at a position (1-based) its key.
    void setKey(int position, const QString& key);
    bool contains(const QString& key) const;
    // The picture with the key, or a null icon.
    QIcon icon(const QString& key) const;
    int count() const { return int(m_items.size()); }
    QString keyAt(int position) const;
    void clear() { m_items.clear(); }

private:
    struct Item {
        QString key;
        QIcon icon;
    };
    QSize m_size;
    QVector<Item> m_items;
};
