#pragma once
// Helpers for the windows' list views and toolbars. A list view is a QTreeView (most are QTreeWidgets);
// it shows the report view unless its dynamic property "view" is "icon". Rows are numbered from 1.
#include <QString>

#include <functional>
#include <initializer_list>
#include <span>

class ImageList;
class QMainWindow;
class QTreeView;
class QTreeWidget;
class QStatusBar;
class QToolBar;
class QWidget;

namespace TalveskB {

// Gives the list the focus, then selects every row, or none when every row is selected (an empty list
// counts as all selected).
void SelectAllOrNone(QTreeWidget* list);

// One button of a toolbar: its key (the action's objectName; nullptr makes a separator), its tool tip
// and the key of its picture (the button's key when nullptr).
struct ToolButtonSpec {
    const char* key;
    const char* tip;
    const char* picture = nullptr;
};
// A toolbar named `name` along the window's top edge, fixed in place and not to be hidden by the user,
// with 16-pixel pictures from `pictures`; a click calls `click` with the button's key.
QToolBar* AddButtonToolbar(QMainWindow* window, const char* name, const ImageList* pictures,
                           std::initializer_list<ToolButtonSpec> buttons,
                           std::function<void(const QString& key)> click);
QToolBar* AddButtonToolbar(QMainWindow* window, const char* name, const ImageList* pictures,
                           std::span<const ToolButtonSpec> buttons, std::function<void(const QString& key)> click);
// A status bar named `name` along the window's bottom edge.
QStatusBar* AddStatusBar(QMainWindow* window, const char* name);

// Fits columns 0..lastColumn of a report list to their contents, yielding to pending events after each
// column: with the widths kept with the list when it has them (ColumnWidths, for a list that is sized
// again and again: a fit then does not grow with the rows), else by resizeColumnToContents. An empty
// list, or one in icon view, is left alone.
void AutoSizeColumns(QTreeView* list, int lastColumn);

// Switches the flat look of a toolbar: flat gives every tool button autoRaise; switching back restores
// each button's own setting. The state is the toolbar's dynamic property "flat" (absent: not flat).
void ToggleFlatToolbar(QToolBar* toolBar);

// Grid lines on a report list: each item is painted as usual, then a light line (the palette's midlight)
// along its right and bottom edge. The list keeps its check boxes and icons.
void ShowGridLines(QTreeView* list);

// Selects row `row` of the window's list "LstView" (or "lvwAddFile") and gives the list the focus. Only
// when the list has rows; a row beyond the list selects nothing but the list still gets the focus.
void SelectListItem(QWidget* window, int row);
void SelectAddFileItem(QWidget* window, int row);

} // namespace TalveskB
