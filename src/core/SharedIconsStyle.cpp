#include "core/SharedIconsStyle.h"

#include <QApplication>
#include <QWidget>

QIcon SharedIconsStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                     const QWidget* widget) const
{
    // A picture asked for with an option may depend on it; only those without one are shared, by the
    // direction they are drawn for.
    if (option)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    const Qt::LayoutDirection direction =
        widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    const quint64 key = (quint64(standardIcon) << 1) | (direction == Qt::RightToLeft ? 1 : 0);
    const auto it = m_icons.constFind(key);
    if (it != m_icons.constEnd())
        return *it;
    return *m_icons.insert(key, QProxyStyle::standardIcon(standardIcon, option, widget));
}

void SharedIconsStyle::Install()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        qobject_cast<SharedIconsStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new SharedIconsStyle(QApplication::style()->name()));
}
