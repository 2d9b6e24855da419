/*
 * Creates menus, items and separators and names each one at once. The bar or menu passed in must
 * not be null and owns the result, so callers must not delete it.
 */
#include "core/NamedControls.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace TalveskB {

QMenu* NamedMenu(QMenuBar* bar, const char* name, const QString& caption)
{
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(QLatin1String(name));
    return m;
}

QAction* NamedItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

QAction* NamedSeparator(QMenu* menu, const char* name)
{
    QAction* a = menu->addSeparator();
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace TalveskB
