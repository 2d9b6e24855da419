#include "core/ColumnWidths.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace TalveskB {

namespace {

// A text whose width in a cell is its advance in the list's font: nothing that a text layout treats
// otherwise than the advance does (line and paragraph breaks, tabs, controls, format characters,
// blanks at either end, which a layout leaves out at a line's end).
bool plainText(const QString& text)
{
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        return false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
            (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || (c >= 0xFDD0 && c <= 0xFDEF) ||
            c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFC))
            return false;
    }
    return true;
}

bool shown(const QVariant& v) { return v.isValid() && !v.isNull(); }

void dropOne(std::map<int, qsizetype>& counts, int width)
{
    const auto it = counts.find(width);
    if (it != counts.end() && --it->second == 0)
        counts.erase(it);
}

} // namespace

ColumnWidths* ColumnWidths::Attach(QTreeView* list)
{
    if (!list)
        return nullptr;
    if (ColumnWidths* found = Of(list))
        return found;
    return new ColumnWidths(list);
}

ColumnWidths* ColumnWidths::Of(const QTreeView* list)
{
    return list ? list->findChild<ColumnWidths*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ColumnWidths::ColumnWidths(QTreeView* list) : QObject(list), m_list(list), m_metrics(list->font())
{
    QAbstractItemModel* model = list->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnWidths::rowsInserted);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ColumnWidths::rowsAboutToBeRemoved);
    connect(model, &QAbstractItemModel::rowsMoved, this, &ColumnWidths::rowsMoved);
    connect(model, &QAbstractItemModel::dataChanged, this, &ColumnWidths::dataChanged);
    const auto measureAgain = [this] { m_stale = true; };
    connect(model, &QAbstractItemModel::modelReset, this, measureAgain);
    connect(model, &QAbstractItemModel::layoutChanged, this, measureAgain);
    connect(model, &QAbstractItemModel::columnsInserted, this, measureAgain);
    connect(model, &QAbstractItemModel::columnsRemoved, this, measureAgain);
    connect(model, &QAbstractItemModel::columnsMoved, this, measureAgain);
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { m_headerHints.clear(); });
}

ColumnWidths::Signature ColumnWidths::current() const
{
    Signature s;
    s.font = m_list->font();
    s.style = m_list->style();
    s.delegate = m_list->itemDelegate();
    s.iconSize = m_list->iconSize();
    s.columns = m_list->model()->columnCount();
    s.indentation = m_list->indentation();
    s.treeColumn = m_list->treePosition() >= 0 ? m_list->treePosition() : m_list->header()->logicalIndex(0);
    s.rootDecorated = m_list->rootIsDecorated();
    s.wordWrap = m_list->wordWrap();
    return s;
}

bool ColumnWidths::signatureHolds() const
{
    // Compared in place: a copy of the fonts for every fit costs more than the fit.
    const Signature& s = m_signature;
    return m_list->font() == s.font && m_list->style() == s.style && m_list->itemDelegate() == s.delegate &&
           m_list->iconSize() == s.iconSize && m_list->model()->columnCount() == s.columns &&
           m_list->indentation() == s.indentation &&
           (m_list->treePosition() >= 0 ? m_list->treePosition() : m_list->header()->logicalIndex(0)) ==
               s.treeColumn &&
           m_list->rootIsDecorated() == s.rootDecorated && m_list->wordWrap() == s.wordWrap;
}

void ColumnWidths::refresh()
{
    if (!m_list)
        return;
    // As resizeColumnToContents, which measures the polished view.
    m_list->ensurePolished();
    if (m_stale || !signatureHolds())
        rebuild();
}

void ColumnWidths::rebuild()
{
    m_signature = current();
    m_styleSheetStyle = m_signature.style && m_signature.style->inherits("QStyleSheetStyle");
    m_metrics = QFontMetricsF(m_signature.font);
    m_advances.clear();
    m_frames.clear();
    m_headerHints.clear();
    m_cells.clear();
    m_counts.assign(size_t(std::max(0, m_signature.columns)), {});
    m_stale = false;
    const int rows = m_list->model()->rowCount();
    m_cells.resize(rows);
    for (int r = 0; r < rows; ++r)
        measureRow(r);
}

void ColumnWidths::measureRow(int row)
{
    QAbstractItemModel* model = m_list->model();
    for (int c = 0; c < int(m_counts.size()); ++c)
        setCell(row, c, measure(model->index(row, c)));
}

void ColumnWidths::setCell(int row, int column, Cell cell)
{
    QVarLengthArray<Cell, 6>& cells = m_cells[row];
    while (cells.size() <= column)
        cells.append(Cell{});
    if (cells[column].width >= 0)
        dropOne(m_counts[size_t(column)], cells[column].width);
    cells[column] = cell;
    ++m_counts[size_t(column)][cell.width];
}

void ColumnWidths::forgetRow(int row)
{
    if (row < 0 || row >= m_cells.size())
        return;
    const QVarLengthArray<Cell, 6>& cells = m_cells[row];
    for (qsizetype c = 0; c < cells.size() && c < qsizetype(m_counts.size()); ++c)
        if (cells[c].width >= 0)
            dropOne(m_counts[size_t(c)], cells[c].width);
    m_cells.removeAt(row);
}

int ColumnWidths::advance(const QString& text)
{
    // Texts that repeat down a column (ports, folders, states) are shaped once for the font.
    if (const auto known = m_advances.constFind(text); known != m_advances.constEnd())
        return *known;
    if (m_advances.size() >= 512)
        m_advances.clear();
    const int width = int(std::ceil(m_metrics.horizontalAdvance(text)));
    m_advances.insert(text, width);
    return width;
}

ColumnWidths::Cell ColumnWidths::measure(const QModelIndex& index, int textWidth)
{
    // The tree's column is indented by one level when the top level is decorated.
    const int indent =
        index.column() == m_signature.treeColumn && m_signature.rootDecorated ? m_signature.indentation : 0;
    const QAbstractItemDelegate* delegate = m_list->itemDelegateForIndex(index);
    const QVariant display = index.data(Qt::DisplayRole);
    const QVariant decoration = index.data(Qt::DecorationRole);
    // The delegate's own measure, unless the cell is one whose width is its text's advance and what
    // stands beside the text: a plain styled delegate and style, a plain text, no font or size of its own.
    const bool usual = delegate && delegate->metaObject() == &QStyledItemDelegate::staticMetaObject &&
                       !m_styleSheetStyle && !m_signature.wordWrap &&
                       display.typeId() == QMetaType::QString && !index.data(Qt::FontRole).isValid() &&
                       !index.data(Qt::SizeHintRole).isValid() &&
                       (!shown(decoration) || decoration.typeId() == QMetaType::QIcon);
    if (usual && textWidth < 0) {
        const QString text = display.toString();
        if (plainText(text))
            textWidth = advance(text);
    }
    const bool check = shown(index.data(Qt::CheckStateRole));
    if (!usual || textWidth < 0)
        return {m_list->sizeHintForIndex(index).width() + indent, -1, check};

    const qint64 icon = shown(decoration) ? qvariant_cast<QIcon>(decoration).cacheKey() : -1;
    const QPair<qint64, int> beside(icon, check ? 1 : 0);
    auto frame = m_frames.constFind(beside);
    if (frame == m_frames.constEnd()) {
        if (m_frames.size() > 256) // many different icons: their sizes are taken again as they come
            m_frames.clear();
        frame = m_frames.insert(beside, m_list->sizeHintForIndex(index).width() - textWidth);
    }
    return {*frame + textWidth + indent, textWidth, check};
}

void ColumnWidths::rowsInserted(const QModelIndex& parent, int first, int last)
{
    if (m_stale)
        return;
    if (parent.isValid()) { // child rows: the lists sized here have none; measured again when used
        m_stale = true;
        return;
    }
    if (first > m_cells.size()) {
        m_stale = true;
        return;
    }
    m_cells.insert(first, last - first + 1, QVarLengthArray<Cell, 6>());
    for (int r = first; r <= last; ++r)
        measureRow(r);
}

void ColumnWidths::rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (m_stale || parent.isValid())
        return;
    for (int r = last; r >= first; --r)
        forgetRow(r);
}

void ColumnWidths::rowsMoved(const QModelIndex& parent, int first, int last, const QModelIndex& destination,
                             int row)
{
    if (m_stale)
        return;
    if (parent.isValid() || destination.isValid() || last >= m_cells.size() || row > m_cells.size()) {
        m_stale = true;
        return;
    }
    // The rows' cells go with them: taken out, then put before what stood at `row`.
    QList<QVarLengthArray<Cell, 6>> moved = m_cells.mid(first, last - first + 1);
    m_cells.remove(first, last - first + 1);
    const int at = row > last ? row - (last - first + 1) : row;
    for (qsizetype i = 0; i < moved.size(); ++i)
        m_cells.insert(at + i, moved[i]);
}

void ColumnWidths::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles)
{
    if (m_stale)
        return;
    if (topLeft.parent().isValid()) {
        m_stale = true;
        return;
    }
    static const int sizing[] = {Qt::DisplayRole,    Qt::EditRole, Qt::DecorationRole,
                                 Qt::CheckStateRole, Qt::FontRole, Qt::SizeHintRole};
    if (!roles.isEmpty() &&
        std::none_of(std::begin(sizing), std::end(sizing), [&](int role) { return roles.contains(role); }))
        return;
    // Of the roles, those that size a cell.
    QList<int> sizingRoles;
    for (int role : roles)
        if (std::find(std::begin(sizing), std::end(sizing), role) != std::end(sizing))
            sizingRoles.append(role);
    // A new icon or check box leaves the text's width as it was.
    const bool besideOnly =
        !sizingRoles.isEmpty() && std::all_of(sizingRoles.begin(), sizingRoles.end(), [](int role) {
            return role == Qt::DecorationRole || role == Qt::CheckStateRole;
        });
    // A tick set or cleared leaves the cell as wide as it was, as long as it shows a check box.
    const bool tickOnly = sizingRoles.size() == 1 && sizingRoles.first() == Qt::CheckStateRole;
    QAbstractItemModel* model = m_list->model();
    const int lastColumn = std::min(bottomRight.column(), int(m_counts.size()) - 1);
    if (bottomRight.row() >= m_cells.size()) {
        m_stale = true;
        return;
    }
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        for (int c = std::max(0, topLeft.column()); c <= lastColumn; ++c) {
            const QVarLengthArray<Cell, 6>& known = m_cells[r];
            const bool isKnown = c < known.size() && known[c].width >= 0;
            const Cell before = isKnown ? known[c] : Cell{};
            const QModelIndex index = model->index(r, c);
            if (tickOnly && isKnown && before.check && shown(index.data(Qt::CheckStateRole)))
                continue;
            setCell(r, c, measure(index, besideOnly && isKnown ? before.text : -1));
        }
    }
}

ColumnWidths::HeaderState ColumnWidths::headerState() const
{
    const QHeaderView* header = m_list->header();
    HeaderState s;
    s.font = header->font();
    s.style = header->style();
    s.minimum = headerMinimum();
    s.maximum = header->maximumSectionSize();
    s.sortShown = header->isSortIndicatorShown();
    s.sortSection = header->sortIndicatorSection();
    return s;
}

int ColumnWidths::headerMinimum() const
{
    QHeaderView* header = m_list->header();
    if (m_minimumHeader != header) {
        if (m_minimumHeader)
            m_minimumHeader->removeEventFilter(const_cast<ColumnWidths*>(this));
        m_minimumHeader = header;
        header->installEventFilter(const_cast<ColumnWidths*>(this));
        m_minimum = -1;
    }
    if (m_minimumStyle != header->style() || !(m_minimumFont == header->font())) {
        m_minimumStyle = header->style();
        m_minimumFont = header->font();
        m_minimum = -1;
    }
    if (m_minimum < 0)
        m_minimum = header->minimumSectionSize();
    return m_minimum;
}

bool ColumnWidths::eventFilter(QObject* watched, QEvent* event)
{
    // What the header works its minimum section size out from.
    if (watched == m_minimumHeader &&
        (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
         event->type() == QEvent::ScreenChangeInternal))
        m_minimum = -1;
    return false;
}

bool ColumnWidths::headerStateHolds() const
{
    const QHeaderView* header = m_list->header();
    const HeaderState& s = m_headerState;
    return header->font() == s.font && header->style() == s.style &&
           header->maximumSectionSize() == s.maximum && header->isSortIndicatorShown() == s.sortShown &&
           header->sortIndicatorSection() == s.sortSection && headerMinimum() == s.minimum;
}

int ColumnWidths::headerHint(int column)
{
    if (m_headerHints.size() != m_counts.size() || !headerStateHolds()) {
        m_headerState = headerState();
        m_headerHints.assign(m_counts.size(), -1);
    }
    QHeaderView* header = m_list->header();
    // A hidden section asks for nothing; that is not kept.
    if (column >= int(m_headerHints.size()) || header->isSectionHidden(column))
        return header->sectionSizeHint(column);
    int& hint = m_headerHints[size_t(column)];
    if (hint < 0)
        hint = header->sectionSizeHint(column);
    return hint;
}

int ColumnWidths::Width(int column)
{
    refresh();
    if (!m_list)
        return -1;
    const bool inRange = column >= 0 && column < int(m_counts.size());
    const int contents =
        inRange && !m_counts[size_t(column)].empty() ? m_counts[size_t(column)].rbegin()->first : -1;
    const int header = m_list->header()->isHidden() ? 0 : headerHint(column);
    return std::max(contents, header);
}

void ColumnWidths::Fit(int column)
{
    if (!m_list || column < 0 || column >= m_list->header()->count())
        return;
    const int width = Width(column);
    QHeaderView* header = m_list->header();
    // A section that has its width already is left alone (the header would look at it and do nothing).
    if (!header->isSectionHidden(column) && header->sectionSize(column) == width)
        return;
    header->resizeSection(column, width);
}

} // namespace TalveskB
