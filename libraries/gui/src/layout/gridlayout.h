#pragma once

// The grid layout of a container widget: it lays the container's children out
// by their layout records (s3GridData) in the container's rectangle shifted by
// its scroll offset, and computes the size the container wants. The container
// owns it and deletes it as a plain object.
//
// Column widths and row heights start from the preferred sizes of the cells
// that span one column (one row); cells that span more then widen their
// columns where they lack room, grabbing columns first. Space beyond the
// preferred size goes to the columns (rows) that hold a grabbing cell, else it
// stays at the right (bottom); less space shrinks nothing. Hidden and excluded
// children take no cell; invisible ones keep theirs.
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QVector>

class s3GridData;
class s3IWidget;

class GridLayout
{
public:
    explicit GridLayout(int columns = 1, const QMargins& margins = QMargins(), int rowSpacing = 0)
        : m_columns(columns < 1 ? 1 : columns), m_margins(margins), m_rowSpacing(rowSpacing)
    {
    }

    // Places the children; flushCache drops the sizes the records cache, in
    // this container and every container below it.
    void layout(s3IWidget* container, bool flushCache);
    // The size the container wants: margins, columns and rows with the row
    // spacing between rows; a hint other than -1 replaces its direction. The
    // answer for (-1, -1) is cached in the container's layout record.
    QSize computeSize(s3IWidget* container, int wHint, int hHint, bool flushCache);

    int columns() const { return m_columns; }
    const QMargins& margins() const { return m_margins; }
    int rowSpacing() const { return m_rowSpacing; }
    // How often the container has been laid out.
    int passes() const { return m_passes; }

    // The preferred size of a cell's widget, without its margins: DIM where
    // given, a container's own computed size, else the widget's answer. Cached
    // in its record until a flush.
    static QSize preferredSize(s3IWidget* widget, bool flushCache);
    // A container's size for (-1, -1) from scratch, stored in its layout
    // record as its layout size; a pane takes it as its preferred size.
    static QSize updateLayoutSize(s3IWidget* container);
    // Places a widget in its cell rectangle: a linked widget whose record is
    // hidden and has a computed size comes first (at the right end, or at the
    // left with mode 1, narrowing the cell), then the record's margins come off
    // and the widget takes its aligned preferred size in the rest.
    static void placeInCell(s3IWidget* widget, const QRect& cell, int mode, bool rightToLeft);

    // What placing a widget reads of its record, copied into its cell so a
    // pass walks one array instead of every record.
    struct Wish
    {
        QMargins margins;
        s3IWidget* linked = nullptr;
        quint8 hAlign = 0, vAlign = 1; // s3GridData::Align
        bool hasRecord = false;
        bool linkAtLeft = false; // the record's link mode 1
    };

private:
    struct Cell
    {
        Cell() = default;
        Cell(s3IWidget* w, s3GridData* d, int r, int c, int h, int v)
            : widget(w), data(d), row(r), column(c), hSpan(h), vSpan(v)
        {
        }
        s3IWidget* widget = nullptr;
        s3GridData* data = nullptr; // null: a default record (next free row)
        int row = 0, column = 0, hSpan = 1, vSpan = 1;
        Wish wish;
        bool spanToRightEdge = false, edgeToEdge = false;
        // The rectangles this grid last gave the widget and its linked
        // widget; unknown until the first pass that placed them.
        bool placedKnown = false, linkedKnown = false;
        QSize size;      // preferred size with the cell margins
        QSize preferred; // the preferred size alone, as the record cached it
        QRect placed, linkedPlaced;
    };
    struct Grid
    {
        QVector<Cell> cells;
        QVector<int> widths, heights;
        QVector<bool> grabColumn, grabRow;
        int rows = 0;
    };
    // Where the columns and rows of the kept cells start for one area: the
    // solution a pass at the same size and direction takes again.
    struct Solution
    {
        QRect area;
        bool rightToLeft = false;
        QVector<int> xs, ys;
        bool valid = false;
    };
    void collect(const QVector<s3IWidget*>& children, bool flushCache, Grid& grid) const;
    QSize gridSize(const Grid& grid) const;
    void solve(const Grid& grid, const QRect& area, bool rightToLeft, Solution& out) const;
    // The cells of the last pass, reused while the container's children are
    // the same and nothing a grid reads of them changed since (one count
    // moves with every such change), and no flush is asked for.
    bool cacheHolds(s3IWidget* container) const;
    void keep(s3IWidget* container, const Grid& grid, bool remember);
    struct Kept
    {
        QObjectList objects;
        quint64 changes = 0;        // the layout change count the cells were made at
        quint64 widgetsDeleted = 0; // ... and the count of deleted widgets
        Grid grid;
        Solution solution;
        bool valid = false;
        // Every cell stands where the kept solution puts it: the last pass
        // walked them all for it and no cell places a linked widget (whose
        // size its record may change between passes).
        bool placedForSolution = false;
        bool linkless = false;
    };
    Kept m_kept;

    int m_columns;
    QMargins m_margins;
    int m_rowSpacing;
    int m_passes = 0;
};
