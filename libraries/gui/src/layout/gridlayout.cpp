#include "layout/gridlayout.h"

#include "layout/s3griddata.h"
#include "widget/s3iwidget.h"
#include "widget/s3pane.h"
#include "zapp/zwindow.h"

#include <QWidget>

#include <algorithm>

namespace {

bool takesCell(const s3GridData* data)
{
    return !data || !(data->exclude || data->hidden || data->stashed);
}

GridLayout::Wish wishOf(const s3GridData* data)
{
    GridLayout::Wish wish;
    if (!data)
        return wish;
    wish.margins = data->margins;
    wish.linked = data->linked;
    wish.hAlign = quint8(data->hAlign.get());
    wish.vAlign = quint8(data->vAlign.get());
    wish.hasRecord = true;
    wish.linkAtLeft = data->linkMode == 1;
    return wish;
}

bool isRightToLeft(const s3IWidget* container)
{
    const QWidget* q = container->qWidget();
    return q && q->layoutDirection() == Qt::RightToLeft;
}

// Shares extra among the marked entries (the remainder to the last), or among
// all when none is marked.
void share(QVector<int>& sizes, int first, int count, int extra, const QVector<bool>& marked)
{
    if (count <= 0 || extra <= 0)
        return;
    int targets = 0;
    for (int i = first; i < first + count; ++i)
        targets += marked[i] ? 1 : 0;
    const bool all = targets == 0;
    if (all)
        targets = count;
    const int each = extra / targets;
    int last = -1;
    for (int i = first; i < first + count; ++i) {
        if (all || marked[i]) {
            sizes[i] += each;
            last = i;
        }
    }
    sizes[last] += extra - each * targets;
}

// Takes deficit from the marked entries in proportion to their size, none below 0.
void take(QVector<int>& sizes, int deficit, const QVector<bool>& marked)
{
    qint64 total = 0;
    for (int i = 0; i < sizes.size(); ++i)
        total += marked[i] ? sizes[i] : 0;
    const int remove = int(qMin<qint64>(deficit, total));
    if (remove <= 0)
        return;
    int removed = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        if (!marked[i])
            continue;
        const int r = int(qint64(remove) * sizes[i] / total);
        sizes[i] -= r;
        removed += r;
    }
    for (int i = sizes.size() - 1; i >= 0 && removed < remove; --i) {
        if (marked[i] && sizes[i] > 0) {
            const int r = qMin(sizes[i], remove - removed);
            sizes[i] -= r;
            removed += r;
        }
    }
}

bool scrollsItsContent(s3IWidget* w, const s3GridData* data)
{
    if (data && data->shrinks)
        return true;
    return w->scrollsItsContent();
}

} // namespace

QSize GridLayout::preferredSize(s3IWidget* widget, bool flushCache)
{
    s3GridData* data = widget->layoutData();
    if (data && !flushCache && data->cachedFor == QSize(-1, -1) && data->cachedSize.isValid())
        return data->cachedSize;
    const bool both = data && data->widthHint >= 0 && data->heightHint >= 0;
    QSize size;
    if (both)
        size = QSize(data->widthHint, data->heightHint);
    else if (GridLayout* grid = widget->gridLayout())
        size = grid->computeSize(widget, -1, -1, flushCache);
    else
        size = widget->layoutSizeHint(-1, -1, flushCache);
    if (data && !both) {
        if (data->widthHint >= 0)
            size.setWidth(data->widthHint);
        if (data->heightHint >= 0)
            size.setHeight(data->heightHint);
    }
    size = size.expandedTo(QSize(0, 0));
    if (data) {
        data->cachedFor = QSize(-1, -1);
        data->cachedSize = size;
    }
    return size;
}

// GCC's instrumented builds (the thread sanitizer's) take QVector's shared
// empty header for the place an appended cell is written and warn of an
// overflow that cannot happen: a vector appended to owns room of its own.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
void GridLayout::collect(const QVector<s3IWidget*>& children, bool flushCache, Grid& grid) const
{
    int nextFreeRow = 0;
    QVector<s3IWidget*> unplaced;
    for (s3IWidget* child : children) {
        s3GridData* data = child->layoutData();
        if (!takesCell(data))
            continue;
        if (!data || data->row < 0) {
            unplaced.append(child);
            continue;
        }
        Cell cell(child, data, data->row, qBound(0, data->column, m_columns - 1), 1, qMax(1, data->vSpan));
        cell.hSpan = qBound(1, data->hSpan, m_columns - cell.column);
        grid.cells.append(cell);
        nextFreeRow = qMax(nextFreeRow, cell.row + cell.vSpan);
    }
    // Children without a cell of their own take a full row each below the rest.
    for (s3IWidget* child : unplaced)
        grid.cells.append(Cell(child, child->layoutData(), nextFreeRow++, 0, m_columns, 1));

    for (Cell& cell : grid.cells) {
        cell.preferred = preferredSize(cell.widget, flushCache);
        cell.size = cell.preferred;
        cell.wish = wishOf(cell.data);
        if (cell.data) {
            cell.spanToRightEdge = cell.data->spanToRightEdge;
            cell.edgeToEdge = cell.data->edgeToEdge;
            cell.size += QSize(cell.data->margins.left() + cell.data->margins.right(),
                               cell.data->margins.top() + cell.data->margins.bottom());
            // A widget placed with this one takes its width beside it in the cell.
            if (const s3GridData* linked = s3LayoutDataOf(cell.data->linked); linked && linked->hidden && linked->layoutSize.isValid())
                cell.size.rwidth() += linked->layoutSize.width();
        }
        grid.rows = qMax(grid.rows, cell.row + cell.vSpan);
    }
    grid.widths.fill(0, m_columns);
    grid.heights.fill(0, grid.rows);
    grid.grabColumn.fill(false, m_columns);
    grid.grabRow.fill(false, grid.rows);

    // One column (row) first, then the spanning cells from the narrowest span up.
    for (const Cell& cell : grid.cells) {
        const bool grabH = cell.data && cell.data->grabH;
        const bool grabV = cell.data && cell.data->grabV;
        if (cell.hSpan == 1) {
            grid.widths[cell.column] = qMax(grid.widths[cell.column], cell.size.width());
            grid.grabColumn[cell.column] = grid.grabColumn[cell.column] || grabH;
        }
        if (cell.vSpan == 1) {
            grid.heights[cell.row] = qMax(grid.heights[cell.row], cell.size.height());
            grid.grabRow[cell.row] = grid.grabRow[cell.row] || grabV;
        }
    }
    QVector<const Cell*> spanning;
    for (const Cell& cell : grid.cells)
        if (cell.hSpan > 1 || cell.vSpan > 1)
            spanning.append(&cell);
    std::stable_sort(spanning.begin(), spanning.end(), [](const Cell* a, const Cell* b) {
        return qMax(a->hSpan, a->vSpan) < qMax(b->hSpan, b->vSpan);
    });
    for (const Cell* cell : spanning) {
        if (cell->hSpan > 1) {
            // A grabbing cell over columns that grab nothing makes its last column grab.
            bool any = false;
            for (int c = cell->column; c < cell->column + cell->hSpan; ++c)
                any = any || grid.grabColumn[c];
            if (!any && cell->data && cell->data->grabH)
                grid.grabColumn[cell->column + cell->hSpan - 1] = true;
            int have = 0;
            for (int c = cell->column; c < cell->column + cell->hSpan; ++c)
                have += grid.widths[c];
            share(grid.widths, cell->column, cell->hSpan, cell->size.width() - have, grid.grabColumn);
        }
        if (cell->vSpan > 1) {
            bool any = false;
            for (int r = cell->row; r < cell->row + cell->vSpan; ++r)
                any = any || grid.grabRow[r];
            if (!any && cell->data && cell->data->grabV)
                grid.grabRow[cell->row + cell->vSpan - 1] = true;
            int have = m_rowSpacing * (cell->vSpan - 1);
            for (int r = cell->row; r < cell->row + cell->vSpan; ++r)
                have += grid.heights[r];
            share(grid.heights, cell->row, cell->vSpan, cell->size.height() - have, grid.grabRow);
        }
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

QSize GridLayout::gridSize(const Grid& grid) const
{
    int w = m_margins.left() + m_margins.right();
    for (int width : grid.widths)
        w += width;
    int h = m_margins.top() + m_margins.bottom() + m_rowSpacing * qMax(0, grid.rows - 1);
    for (int height : grid.heights)
        h += height;
    return QSize(w, h);
}

QSize GridLayout::computeSize(s3IWidget* container, int wHint, int hHint, bool flushCache)
{
    if (!container)
        return QSize();
    s3GridData* own = container->layoutData();
    const QSize request(wHint, hHint);
    if (own && !flushCache && own->cachedFor == request && own->cachedSize.isValid())
        return own->cachedSize;
    const QVector<s3IWidget*> children = container->children();
    Grid grid;
    collect(children, flushCache, grid);
    // The next pass places these cells.
    keep(container, grid, !flushCache);
    QSize size = gridSize(grid);
    if (wHint != -1)
        size.setWidth(wHint);
    if (hHint != -1)
        size.setHeight(hHint);
    if (own) {
        own->cachedFor = request;
        own->cachedSize = size;
    }
    // A pane asks its own container (a splitter, a scroll area) for what its grid needs.
    if (request == QSize(-1, -1))
        if (s3Pane* pane = container->toPane())
            pane->setSizeHint(size);
    return size;
}

bool GridLayout::cacheHolds(s3IWidget* container) const
{
    // An unchanged list of children shares its data with the kept copy.
    return m_kept.valid && m_kept.changes == s3LayoutChanges() && container->qObject()->children() == m_kept.objects;
}

void GridLayout::keep(s3IWidget* container, const Grid& grid, bool remember)
{
    // The same children, none of them deleted in between (a new one may take
    // an old one's address): their cells may remember where they were put.
    // After a flush every widget is asked where it stands.
    const QObjectList& objects = container->qObject()->children();
    const bool sameChildren = remember && !m_kept.grid.cells.isEmpty() && objects == m_kept.objects && m_kept.widgetsDeleted == s3WidgetsDeleted();
    m_kept.objects = objects;
    const QVector<Cell> before = m_kept.grid.cells;
    m_kept.grid = grid;
    if (sameChildren && before.size() == grid.cells.size()) {
        for (int i = 0; i < before.size(); ++i) {
            Cell& cell = m_kept.grid.cells[i];
            if (before[i].widget != cell.widget || before[i].data != cell.data)
                continue;
            cell.placed = before[i].placed;
            cell.placedKnown = before[i].placedKnown;
            cell.linkedPlaced = before[i].linkedPlaced;
            cell.linkedKnown = before[i].linkedKnown;
        }
    }
    m_kept.solution.valid = false;
    m_kept.placedForSolution = false;
    m_kept.linkless = std::none_of(grid.cells.begin(), grid.cells.end(),
                                   [](const Cell& cell) { return cell.wish.linked != nullptr; });
    // A widget without record is asked its size each pass: it may change any time.
    m_kept.valid = std::all_of(grid.cells.begin(), grid.cells.end(), [](const Cell& cell) { return cell.data; });
    m_kept.changes = s3LayoutChanges();
    m_kept.widgetsDeleted = s3WidgetsDeleted();
}

void GridLayout::solve(const Grid& grid, const QRect& area, bool rightToLeft, Solution& out) const
{
    QVector<int> widths = grid.widths;
    QVector<int> heights = grid.heights;
    const QSize preferred = gridSize(grid);
    // Beyond the preferred size only grabbing columns and rows grow; without
    // them the space stays at the right and at the bottom. Short of it, only
    // the columns and rows of cells that scroll their content give up space.
    const int extraW = area.width() - (preferred.width() - m_margins.left() - m_margins.right());
    const int extraH = area.height() - (preferred.height() - m_margins.top() - m_margins.bottom());
    if (extraW > 0 && grid.grabColumn.contains(true))
        share(widths, 0, m_columns, extraW, grid.grabColumn);
    if (extraH > 0 && grid.grabRow.contains(true))
        share(heights, 0, grid.rows, extraH, grid.grabRow);
    if (extraW < 0 || extraH < 0) {
        QVector<bool> scrollColumn(m_columns, false);
        QVector<bool> scrollRow(grid.rows, false);
        for (const Cell& cell : grid.cells) {
            if (!scrollsItsContent(cell.widget, cell.data))
                continue;
            for (int c = cell.column; c < cell.column + cell.hSpan; ++c)
                scrollColumn[c] = true;
            for (int r = cell.row; r < cell.row + cell.vSpan; ++r)
                scrollRow[r] = true;
        }
        if (extraW < 0)
            take(widths, -extraW, scrollColumn);
        if (extraH < 0)
            take(heights, -extraH, scrollRow);
    }

    out.area = area;
    out.rightToLeft = rightToLeft;
    out.xs.fill(area.left(), m_columns + 1);
    for (int c = 0; c < m_columns; ++c)
        out.xs[c + 1] = out.xs[c] + widths[c];
    out.ys.fill(area.top(), grid.rows + 1);
    for (int r = 0; r < grid.rows; ++r)
        out.ys[r + 1] = out.ys[r] + heights[r] + m_rowSpacing;
    out.valid = true;
}

namespace {

// Where a widget goes in its cell rectangle, and its linked widget when that
// is placed with it.
struct Placement
{
    QRect widget;
    s3IWidget* linked = nullptr;
    QRect linkedRect;
};

Placement placementIn(const GridLayout::Wish& wish, const QSize& want, const QRect& cell, int mode, bool rightToLeft)
{
    Placement out;
    QRect rect = cell;
    // A linked widget takes its width off the cell and then stands right
    // beside its widget (left of it with mode 1), wherever the widget's
    // alignment puts it in the rest.
    int w2 = 0, h2 = 0;
    bool atLeft = false;
    if (wish.linked) {
        const s3GridData* linkedData = wish.linked->layoutData();
        if (linkedData && linkedData->hidden && linkedData->layoutSize.get().isValid()) {
            w2 = qMin(linkedData->layoutSize.get().width(), rect.width());
            h2 = qMin(linkedData->layoutSize.get().height(), rect.height());
            atLeft = (mode == 1) != wish.linkAtLeft;
            out.linked = wish.linked;
            if (atLeft)
                rect.setLeft(rect.left() + w2);
            else
                rect.setRight(rect.right() - w2);
        }
    }
    if (!wish.hasRecord) {
        out.widget = rect;
        return out;
    }
    QMargins m = wish.margins;
    if (rightToLeft)
        m = QMargins(m.right(), m.top(), m.left(), m.bottom());
    rect = rect.marginsRemoved(m);
    auto place = [](int start, int extent, int size, int align, bool mirrored, int& outStart, int& outSize) {
        if (align == s3GridData::Fill) {
            outStart = start;
            outSize = extent;
            return;
        }
        outSize = qMin(size, extent);
        if (mirrored && align != s3GridData::Center)
            align = align == s3GridData::Begin ? s3GridData::End : s3GridData::Begin;
        if (align == s3GridData::Begin)
            outStart = start;
        else if (align == s3GridData::End)
            outStart = start + extent - outSize;
        else
            outStart = start + (extent - outSize) / 2;
    };
    int x, w, y, h;
    place(rect.x(), qMax(0, rect.width()), want.width(), wish.hAlign, rightToLeft, x, w);
    place(rect.y(), qMax(0, rect.height()), want.height(), wish.vAlign, false, y, h);
    out.widget = QRect(x, y, w, h);
    if (out.linked)
        out.linkedRect = QRect(atLeft ? x - w2 : x + w, y + (h - h2) / 2, w2, h2);
    return out;
}

// A window that keeps its place is not moved again. Asking a native window
// where it is costs a round to the window system right after it moved, so
// the rectangle this grid gave it last stands for its place; one the grid
// has not placed yet is asked.
void moveTo(s3IWidget* widget, const QRect& target, QRect& placed, bool& known)
{
    if (known ? placed != target : widget->geometry() != target)
        widget->setGeometry(target);
    placed = target;
    known = true;
}

} // namespace

void GridLayout::layout(s3IWidget* container, bool flushCache)
{
    if (!container)
        return;
    ++m_passes;
    const bool cellsKept = !flushCache && cacheHolds(container);
    if (!cellsKept) {
        const QVector<s3IWidget*> children = container->children();
        Grid grid;
        collect(children, flushCache, grid);
        keep(container, grid, !flushCache);
    }
    Grid& grid = m_kept.grid;

    const QPoint offset = container->scrollOffset();
    const QRect area = QRect(-offset.x(), -offset.y(), container->width(), container->height())
                           .marginsRemoved(m_margins);
    const bool rtl = isRightToLeft(container);
    Solution& solution = m_kept.solution;
    if (!solution.valid || solution.area != area || solution.rightToLeft != rtl) {
        solve(grid, area, rtl, solution);
        m_kept.placedForSolution = false;
    }
    // The same cells in the same area go where they already are: a resize
    // lays the pane out on hearing it, and a caller may ask again.
    if (cellsKept && m_kept.placedForSolution && m_kept.linkless)
        return;
    const QVector<int>& xs = solution.xs;
    const QVector<int>& ys = solution.ys;

    // The rows that hold cells: a window part in the first or last of them
    // reaches the top or bottom edge.
    int firstRow = grid.rows;
    int lastRow = -1;
    for (const Cell& cell : grid.cells) {
        firstRow = qMin(firstRow, cell.row);
        lastRow = qMax(lastRow, cell.row + cell.vSpan - 1);
    }
    // Native windows move together when the pass ends, each told once.
    const zDeferredPlacement batch(SWP_NOSENDCHANGING);
    const int count = grid.cells.size();
    Cell* const cells = grid.cells.data();
    for (int i = 0; i < count; ++i) {
        // The widgets lie all over the heap: the one a few cells ahead is
        // fetched while this one is placed, and its cell before that.
        if (i + 8 < count) {
            const char* cellAhead = reinterpret_cast<const char*>(cells + i + 8);
            __builtin_prefetch(cellAhead);
            __builtin_prefetch(cellAhead + 64);
            __builtin_prefetch(cellAhead + sizeof(Cell) - 1);
        }
        if (i + 4 < count) {
            const char* ahead = reinterpret_cast<const char*>(cells[i + 4].widget);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        Cell& cell = cells[i];
        const int right = cell.spanToRightEdge ? qMax(area.right() + 1, xs[cell.column + cell.hSpan])
                                               : xs[cell.column + cell.hSpan];
        QRect rect(xs[cell.column], ys[cell.row], right - xs[cell.column],
                   ys[cell.row + cell.vSpan] - m_rowSpacing - ys[cell.row]);
        if (rtl)
            rect.moveLeft(area.left() + area.right() - rect.right());
        if (cell.edgeToEdge) {
            const QRect whole = area.marginsAdded(m_margins);
            rect.setLeft(whole.left());
            rect.setRight(whole.right());
            if (cell.row == firstRow)
                rect.setTop(whole.top());
            if (cell.row + cell.vSpan - 1 == lastRow)
                rect.setBottom(whole.bottom());
        }
        const Placement p = placementIn(cell.wish, cell.preferred, rect, rtl ? 1 : 0, rtl);
        if (p.linked)
            moveTo(p.linked, p.linkedRect, cell.linkedPlaced, cell.linkedKnown);
        moveTo(cell.widget, p.widget, cell.placed, cell.placedKnown);
    }
    m_kept.placedForSolution = true;
}

void GridLayout::placeInCell(s3IWidget* widget, const QRect& cell, int mode, bool rightToLeft)
{
    s3GridData* data = widget->layoutData();
    const Placement p = placementIn(wishOf(data), data ? preferredSize(widget, false) : QSize(), cell, mode, rightToLeft);
    QRect placed;
    bool known = false;
    if (p.linked)
        moveTo(p.linked, p.linkedRect, placed, known);
    known = false;
    moveTo(widget, p.widget, placed, known);
}

QSize GridLayout::updateLayoutSize(s3IWidget* container)
{
    GridLayout* grid = container ? container->gridLayout() : nullptr;
    if (!grid)
        return QSize();
    const QSize size = grid->computeSize(container, -1, -1, true);
    if (s3GridData* data = container->layoutData())
        data->layoutSize = size;
    return size;
}
