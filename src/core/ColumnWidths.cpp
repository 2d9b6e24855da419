#include "core/ColumnWidths.h"

#include <QEvent>
#include <QHeaderView>
#include <QRawFont>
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
        // UTF-16 units are tested one at a time; surrogates lie outside these ranges, so
        // characters beyond the basic plane count as plain.
        const char16_t c = ch.unicode();
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
            (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || (c >= 0xFDD0 && c <= 0xFDEF) ||
            c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFC))
            return false;
    }
    return true;
}

// Big-endian reads from a font table; every read is bounds-checked and a read past the end fails.
class TableReader {
public:
    explicit TableReader(const QByteArray& data) : m_data(data) {}
    bool u16(qsizetype at, quint32& value) const
    {
        if (at < 0 || at + 2 > m_data.size())
            return false;
        value = quint32(quint8(m_data[at])) << 8 | quint8(m_data[at + 1]);
        return true;
    }
    bool u32(qsizetype at, quint32& value) const
    {
        quint32 high = 0, low = 0;
        if (!u16(at, high) || !u16(at + 2, low))
            return false;
        value = high << 16 | low;
        return true;
    }

private:
    const QByteArray& m_data;
};

using GlyphSet = QVarLengthArray<quint32, 95>;

bool anyInRange(const GlyphSet& glyphs, quint32 first, quint32 last)
{
    return std::any_of(glyphs.begin(), glyphs.end(), [&](quint32 g) { return g >= first && g <= last; });
}

// Whether the coverage table at `at` may hold one of the glyphs (true when it cannot be read).
bool coverageHits(const TableReader& t, qsizetype at, const GlyphSet& glyphs)
{
    quint32 format = 0, count = 0;
    if (!t.u16(at, format) || !t.u16(at + 2, count))
        return true;
    for (quint32 i = 0; i < count; ++i) {
        quint32 first = 0, last = 0;
        if (format == 1) {
            if (!t.u16(at + 4 + 2 * qsizetype(i), first))
                return true;
            last = first;
        } else if (format == 2) {
            if (!t.u16(at + 4 + 6 * qsizetype(i), first) || !t.u16(at + 6 + 6 * qsizetype(i), last))
                return true;
        } else {
            return true;
        }
        if (anyInRange(glyphs, first, last))
            return true;
    }
    return false;
}

// Whether a substitution subtable of the type may change one of the glyphs.
bool subtableHits(const TableReader& t, quint32 type, qsizetype at, const GlyphSet& glyphs, bool nested)
{
    quint32 format = 0, coverage = 0;
    if (!t.u16(at, format))
        return true;
    switch (type) {
    case 1: // single
        if (format != 1 && format != 2)
            return true;
        break;
    case 2: // multiple
    case 3: // alternate
    case 4: // ligature
    case 8: // reverse chaining single
        if (format != 1)
            return true;
        break;
    case 7: { // extension: the subtable is elsewhere
        quint32 real = 0, offset = 0;
        if (nested || format != 1 || !t.u16(at + 2, real) || !t.u32(at + 4, offset) || real == 7)
            return true;
        return subtableHits(t, real, at + qsizetype(offset), glyphs, true);
    }
    default: // contextual lookups, and anything unknown
        return true;
    }
    if (!t.u16(at + 2, coverage))
        return true;
    return coverageHits(t, at + qsizetype(coverage), glyphs);
}

// Whether a lookup of the substitution table may change one of the glyphs: every lookup is looked at,
// whatever feature or script uses it.
bool substitutionsHit(const QByteArray& gsub, const GlyphSet& glyphs)
{
    if (gsub.isEmpty())
        return false;
    const TableReader t(gsub);
    quint32 major = 0, lookupList = 0, lookups = 0;
    if (!t.u16(0, major) || major != 1 || !t.u16(8, lookupList) || !t.u16(lookupList, lookups))
        return true;
    for (quint32 l = 0; l < lookups; ++l) {
        quint32 lookup = 0, type = 0, subtables = 0;
        if (!t.u16(lookupList + 2 + 2 * qsizetype(l), lookup))
            return true;
        const qsizetype at = qsizetype(lookupList) + lookup;
        if (!t.u16(at, type) || !t.u16(at + 4, subtables))
            return true;
        for (quint32 s = 0; s < subtables; ++s) {
            quint32 subtable = 0;
            if (!t.u16(at + 6 + 2 * qsizetype(s), subtable) ||
                subtableHits(t, type, at + qsizetype(subtable), glyphs, false))
                return true;
        }
    }
    return false;
}

// Whether the positioning table has any feature (true when it cannot be read).
bool positionsAny(const QByteArray& gpos)
{
    if (gpos.isEmpty())
        return false;
    const TableReader t(gpos);
    quint32 major = 0, featureList = 0, features = 0;
    return !t.u16(0, major) || major != 1 || !t.u16(6, featureList) || !t.u16(featureList, features) ||
           features != 0;
}

// Whether the glyph definitions class one of the glyphs as a mark (true when they cannot be read).
bool marksAny(const QByteArray& gdef, const GlyphSet& glyphs)
{
    if (gdef.isEmpty())
        return false;
    const TableReader t(gdef);
    quint32 major = 0, classDef = 0, format = 0;
    if (!t.u16(0, major) || major != 1 || !t.u16(4, classDef))
        return true;
    if (classDef == 0)
        return false;
    if (!t.u16(classDef, format))
        return true;
    constexpr quint32 mark = 3;
    if (format == 1) {
        quint32 start = 0, count = 0;
        if (!t.u16(classDef + 2, start) || !t.u16(classDef + 4, count))
            return true;
        for (const quint32 g : glyphs) {
            quint32 cls = 0;
            if (g >= start && g - start < count &&
                (!t.u16(classDef + 6 + 2 * qsizetype(g - start), cls) || cls == mark))
                return true;
        }
        return false;
    }
    if (format == 2) {
        quint32 ranges = 0;
        if (!t.u16(classDef + 2, ranges))
            return true;
        for (quint32 r = 0; r < ranges; ++r) {
            quint32 first = 0, last = 0, cls = 0;
            const qsizetype at = classDef + 4 + 6 * qsizetype(r);
            if (!t.u16(at, first) || !t.u16(at + 2, last) || !t.u16(at + 4, cls))
                return true;
            if (cls == mark && anyInRange(glyphs, first, last))
                return true;
        }
        return false;
    }
    return true;
}

bool shown(const QVariant& v) { return v.isValid() && !v.isNull(); }

void dropOne(std::map<int, qsizetype>& counts, int width)
{
    // An entry that reaches zero must go, because Width takes the last key as the widest. With two
    // cells of 40 and one of 75, dropping 75 leaves 40 as the last key.
    const auto it = counts.find(width);
    if (it != counts.end() && --it->second == 0)
        counts.erase(it);
}

} // namespace

AsciiAdvances::AsciiAdvances(const QFont& font)
{
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase ||
        (font.stretch() != 0 && font.stretch() != 100))
        return;
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return;
    QString ascii;
    for (char16_t c = 0x20; c <= 0x7E; ++c) {
        if (!raw.supportsCharacter(QChar(c)))
            return;
        ascii.append(QChar(c));
    }
    const QList<quint32> indexes = raw.glyphIndexesForString(ascii);
    if (indexes.size() != ascii.size() || indexes.contains(0u))
        return;
    const GlyphSet glyphs(indexes.begin(), indexes.end());
    // Tables that kern, position, substitute or track glyphs in the shaper.
    for (const char* table : {"kern", "kerx", "morx", "mort", "trak"})
        if (!raw.fontTable(table).isEmpty())
            return;
    if (positionsAny(raw.fontTable("GPOS")) || substitutionsHit(raw.fontTable("GSUB"), glyphs) ||
        marksAny(raw.fontTable("GDEF"), glyphs))
        return;
    const QFontMetricsF metrics(font);
    for (int i = 0; i < 95; ++i)
        m_advances[i] = metrics.horizontalAdvance(QChar(char16_t(0x20 + i)));
    m_exact = true;
}

int AsciiAdvances::Advance(QStringView text) const
{
    if (!m_exact)
        return -1;
    // The advances are in 64ths of a pixel: the sum is exact.
    double sum = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c > 0x7E)
            return -1;
        sum += m_advances[c - 0x20];
    }
    return int(std::ceil(sum));
}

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
    m_ascii = AsciiAdvances(m_signature.font);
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
    // Most texts (names, addresses, numbers) are added up from their characters' advances.
    if (const int sum = m_ascii.Advance(text); sum >= 0)
        return sum;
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
    // refresh comes first, as it may replace m_counts and decide which columns are in range.
    refresh();
    if (!m_list)
        return -1;
    const bool inRange = column >= 0 && column < int(m_counts.size());
    // The map is ordered by width, so its last key is the widest cell. Cells up to 75 under a
    // header of 60 give 75; under a header of 90 they give 90. An empty column counts as -1 and
    // leaves the header to decide.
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
