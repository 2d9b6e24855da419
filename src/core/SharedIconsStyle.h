#pragma once
// The application's style with its standard pictures made once and shared: every toolbar's extension
// button, every list's folder and file picture and every dialog's icon would otherwise read the same
// picture files again for each window that shows them. Drawing is the style's own.
#include <QHash>
#include <QIcon>
#include <QProxyStyle>

class SharedIconsStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Puts the style over the application's current one (once).
    static void Install();

private:
    mutable QHash<quint64, QIcon> m_icons;
};
