#pragma once
// Menus and menu items that carry the program's names as objectName, so code and tests find them by name.
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

namespace TalveskB {

QMenu* NamedMenu(QMenuBar* bar, const char* name, const QString& caption);
QAction* NamedItem(QMenu* menu, const char* name, const QString& caption);
QAction* NamedSeparator(QMenu* menu, const char* name);

} // namespace TalveskB
