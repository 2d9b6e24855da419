#pragma once
// Helpers for the windows' list views and toolbars. A list view is a QTreeWidget; it shows the report
// view unless its dynamic property "view" is "icon". Rows are numbered from 1.
class QTreeWidget;
class QToolBar;
class QWidget;

namespace TalveskB {

// Fits columns 0..lastColumn of a report list to their contents, yielding to pending events after each
// column: with the widths kept with the list when it has them (ColumnWidths, for a list that is sized
// again and again: a fit then does not grow with the rows), else by resizeColumnToContents. An empty
// list, or one in icon view, is left alone.
void AutoSizeColumns(QTreeWidget* list, int lastColumn);

// Switches the flat look of a toolbar: flat gives every tool button autoRaise; switching back restores
// each button's own setting. The state is the toolbar's dynamic property "flat" (absent: not flat).
void ToggleFlatToolbar(QToolBar* toolBar);

// Grid lines on a report list: each item is painted as usual, then a light line (the palette's midlight)
// along its right and bottom edge. The list keeps its check boxes and icons.
void ShowGridLines(QTreeWidget* list);

// Selects row `row` of the window's list "LstView" (or "lvwAddFile") and gives the list the focus. Only
// when the list has rows; a row beyond the list selects nothing but the list still gets the focus.
void SelectListItem(QWidget* window, int row);
void SelectAddFileItem(QWidget* window, int row);

} // namespace TalveskB
