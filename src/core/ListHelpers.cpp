#include "core/ListHelpers.h"

#include "core/ColumnWidths.h"
#include "core/ImageList.h"
#include "platform/Yield.h"

#include <QAction>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace TalveskB {

namespace {
constexpr char FlatProperty[] = "flat";
// A button's own autoRaise, kept while the toolbar is flat.
constexpr char SavedAutoRaiseProperty[] = "autoRaiseBeforeFlat";

bool isReportView(const QTreeView* list)
{
    // Only a dynamic property is looked at; the look-up by name walks the static ones first.
    static const QByteArray name = QByteArrayLiteral("view");
    return !list->dynamicPropertyNames().contains(name) ||
           list->property(name.constData()).toString() != QLatin1String("icon");
}

void selectRow(QWidget* window, const char* listName, int row)
{
    if (!window)
        return;
    auto* list = window->findChild<QTreeView*>(QLatin1String(listName));
    if (!list || !list->model() || list->model()->rowCount() == 0)
        return;
    if (row >= 1 && row <= list->model()->rowCount()) {
        const QModelIndex index = list->model()->index(row - 1, 0);
        list->setCurrentIndex(index);
        list->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    list->setFocus();
}
} // namespace

void AutoSizeColumns(QTreeView* list, int lastColumn)
{
    if (!list || !list->model() || list->model()->rowCount() == 0 || !isReportView(list))
        return;
    QPointer<QTreeView> guard(list);
    // Kept widths stay with the list once attached; a list without them is asked again per column.
    QPointer<ColumnWidths> kept = ColumnWidths::Of(list);
    for (int i = 0; i <= lastColumn; ++i) {
        if (i < guard->model()->columnCount()) {
            if (!kept)
                kept = ColumnWidths::Of(guard);
            if (kept)
                kept->Fit(i);
            else
                guard->resizeColumnToContents(i);
        }
        Yield();
        if (!guard) // closed while events ran
            return;
    }
}

void SelectAllOrNone(QTreeWidget* list)
{
    if (!list)
        return;
    list->setFocus();
    int selected = 0;
    const int rows = list->topLevelItemCount();
    for (int i = 0; i < rows; ++i)
        if (list->topLevelItem(i)->isSelected())
            ++selected;
    if (selected == rows)
        list->clearSelection();
    else
        list->selectAll();
}

QToolBar* AddButtonToolbar(QMainWindow* window, const char* name, const ImageList* pictures,
                           std::initializer_list<ToolButtonSpec> buttons,
                           std::function<void(const QString& key)> click)
{
    return AddButtonToolbar(window, name, pictures, std::span<const ToolButtonSpec>(buttons.begin(), buttons.size()),
                            std::move(click));
}

QToolBar* AddButtonToolbar(QMainWindow* window, const char* name, const ImageList* pictures,
                           std::span<const ToolButtonSpec> buttons, std::function<void(const QString& key)> click)
{
    auto* bar = new QToolBar(window);
    bar->setObjectName(QLatin1String(name));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->toggleViewAction()->setEnabled(false);
    bar->toggleViewAction()->setVisible(false);
    for (const ToolButtonSpec& b : buttons) {
        if (!b.key) {
            bar->addSeparator();
            continue;
        }
        QAction* a = bar->addAction(pictures->icon(QLatin1String(b.picture ? b.picture : b.key)), QString());
        a->setObjectName(QLatin1String(b.key));
        a->setToolTip(QString::fromUtf8(b.tip));
    }
    QObject::connect(bar, &QToolBar::actionTriggered, window,
                     [click = std::move(click)](QAction* a) { click(a->objectName()); });
    window->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

QStatusBar* AddStatusBar(QMainWindow* window, const char* name)
{
    auto* bar = new QStatusBar(window);
    bar->setObjectName(QLatin1String(name));
    window->setStatusBar(bar);
    return bar;
}

void ToggleFlatToolbar(QToolBar* toolBar)
{
    if (!toolBar)
        return;
    const bool flat = !toolBar->property(FlatProperty).toBool();
    const auto buttons = toolBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    for (QToolButton* button : buttons) {
        if (flat) {
            button->setProperty(SavedAutoRaiseProperty, button->autoRaise());
            button->setAutoRaise(true);
        } else {
            // A button added while the bar was flat has no saved value and ends with autoRaise
            // off.
            const QVariant saved = button->property(SavedAutoRaiseProperty);
            button->setAutoRaise(saved.isValid() && saved.toBool());
            // An invalid QVariant removes the property, so the next switch to flat saves a fresh
            // value.
            button->setProperty(SavedAutoRaiseProperty, QVariant());
        }
    }
    toolBar->setProperty(FlatProperty, flat);
    toolBar->update();
}

void SelectListItem(QWidget* window, int row) { selectRow(window, "LstView", row); }

void SelectAddFileItem(QWidget* window, int row) { selectRow(window, "lvwAddFile", row); }

namespace {

class GridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The item goes first, since its background would otherwise cover the lines.
        QStyledItemDelegate::paint(painter, option, index);
        const QRect r = option.rect;
        // The view shares this painter between items, so the pen must not leak into the next one.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

} // namespace

void ShowGridLines(QTreeView* list) { list->setItemDelegate(new GridLineDelegate(list)); }

} // namespace TalveskB
