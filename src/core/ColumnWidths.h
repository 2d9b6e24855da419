#pragma once
// The widths that fit the columns of a report list (QTreeView) to their contents, kept up to date as
// rows come, change and go, so that fitting a column costs the same however many rows the list has.
// A column's width is the widest of its cells, as the view's item delegate sizes them, and at least
// its header's: what QTreeView::resizeColumnToContents gives (which looks at no more than the header's
// resizeContentsPrecision rows, 1000 by default; these widths take every row). The header's minimum
// section size is read again when the header's font or style changes: a list that gives its header a
// minimum section size of its own gives it before the widths are attached.
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVarLengthArray>

#include <map>
#include <vector>

class QHeaderView;
class QModelIndex;
class QStyle;
class QTreeView;
class QAbstractItemDelegate;

namespace TalveskB {

// The advances of printable ASCII texts in a font, added up from the characters' own advances where
// the font is one that shaping cannot change them in (no kerning, ligatures or substitutions of those
// characters, no spacing of its own, every character in the font itself). Otherwise, or for any other
// text, Advance() gives -1 and the text is to be measured whole.
class AsciiAdvances {
public:
    AsciiAdvances() = default;
    explicit AsciiAdvances(const QFont& font);
    bool Exact() const { return m_exact; }
    // The text's advance rounded up as int(ceil(QFontMetricsF(font).horizontalAdvance(text))), or -1.
    int Advance(QStringView text) const;

private:
    bool m_exact = false;
    double m_advances[95] = {};
};

class ColumnWidths : public QObject {
    Q_OBJECT
public:
    // Keeps the widths with the list from now on (every row is measured once, then as it changes);
    // returns them. A list that is sized again and again (the user list) has them; one that is filled
    // and sized once is better sized by resizeColumnToContents.
    static ColumnWidths* Attach(QTreeView* list);
    // The widths kept with the list, or nullptr.
    static ColumnWidths* Of(const QTreeView* list);

    // The column sized as resizeColumnToContents would size it.
    void Fit(int column);
    // The width the column's cells and header ask for.
    int Width(int column);

private:
    explicit ColumnWidths(QTreeView* list);

    void rowsInserted(const QModelIndex& parent, int first, int last);
    void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void rowsMoved(const QModelIndex& parent, int first, int last, const QModelIndex& destination, int row);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

    // Measures again everything when the list's font, style, icon size or columns changed.
    void refresh();
    void rebuild();
    // A cell's width, and its text's advance when the width is that and what stands beside it (-1 when
    // the delegate measured the whole cell).
    struct Cell {
        int width = -1;
        int text = -1;
        bool check = false; // shows a check box
    };
    void measureRow(int row);
    void forgetRow(int row);
    void setCell(int row, int column, Cell cell);
    // textWidth: the text's advance when it is known to be the one measured before.
    Cell measure(const QModelIndex& index, int textWidth = -1);
    // The text's advance in the measured font, rounded up.
    int advance(const QString& text);
    int headerHint(int column);

    struct Signature {
        QFont font;
        const QStyle* style = nullptr;
        const QAbstractItemDelegate* delegate = nullptr;
        QSize iconSize;
        int columns = 0;
        int indentation = 0;
        int treeColumn = 0;
        bool rootDecorated = false;
        bool wordWrap = false;
        bool operator==(const Signature&) const = default;
    };
    Signature current() const;
    // The list is as it was when the widths were measured (the same as current() == m_signature).
    bool signatureHolds() const;

    QPointer<QTreeView> m_list;
    Signature m_signature;
    bool m_stale = true;
    QFontMetricsF m_metrics;
    AsciiAdvances m_ascii;
    // Advances taken in m_metrics, by text; a few hundred at most.
    QHash<QString, int> m_advances;
    // Each row's cell widths, by the row's position, and per column how many cells have each width.
    QList<QVarLengthArray<Cell, 6>> m_cells;
    std::vector<std::map<int, qsizetype>> m_counts;
    // What a cell asks for besides its text, by what it shows beside the text (icon, check box).
    QHash<QPair<qint64, int>, int> m_frames;
    // The header's size hint per column (-1: not taken yet), for the header as it was then.
    struct HeaderState {
        QFont font;
        const QStyle* style = nullptr;
        int minimum = 0, maximum = 0, sortSection = -1;
        bool sortShown = false;
        bool operator==(const HeaderState&) const = default;
    };
    HeaderState headerState() const;
    bool headerStateHolds() const;
    // The header's minimum section size, which the header works out from its font and style on every
    // read (unless it was given one); taken again when either changes.
    int headerMinimum() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    mutable QPointer<QObject> m_minimumHeader;
    mutable const QStyle* m_minimumStyle = nullptr;
    mutable QFont m_minimumFont;
    mutable int m_minimum = -1;
    // The list's style is one that style sheets make (measured by the delegate).
    bool m_styleSheetStyle = false;
    std::vector<int> m_headerHints;
    HeaderState m_headerState;
};

} // namespace TalveskB
