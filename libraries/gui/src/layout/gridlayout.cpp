#include "layout/gridlayout.h"

#include "layout/s3griddata.h"
#include "widget/s3iwidget.h"
#include "widget/s3pane.h"

#include <QAbstractScrollArea>
#include <QWidget>

#include <algorithm>

namespace {

bool takesCell(const s3GridData* data)
{
    return !data || !(data->exclude || data->hidden || data->stashed);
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
    return !w->isNativeWindows() && qobject_cast<const QAbstractScrollArea*>(w->qWidget()) != nullptr;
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

void GridLayout::collect(s3IWidget* container, bool flushCache, Grid& grid) const
{
    int nextFreeRow = 0;
    QVector<s3IWidget*> unplaced;
    for (s3IWidget* child : container->children()) {
        s3GridData* data = child->layoutData();
        if (!takesCell(data))
            continue;
        if (!data || data->row < 0) {
            unplaced.append(child);
            continue;
        }
        Cell cell{child, data, data->row, qBound(0, data->column, m_columns - 1), 1, qMax(1, data->vSpan), QSize()};
        cell.hSpan = qBound(1, data->hSpan, m_columns - cell.column);
        grid.cells.append(cell);
        nextFreeRow = qMax(nextFreeRow, cell.row + cell.vSpan);
    }
    // Children without a cell of their own take a full row each below the rest.
    for (s3IWidget* child : unplaced)
        grid.cells.append(Cell{child, child->layoutData(), nextFreeRow++, 0, m_columns, 1, QSize()});

    for (Cell& cell : grid.cells) {
        cell.size = preferredSize(cell.widget, flushCache);
        if (cell.data)
            cell.size += QSize(cell.data->margins.left() + cell.data->margins.right(),
                               cell.data->margins.top() + cell.data->margins.bottom());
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
    Grid grid;
    collect(container, flushCache, grid);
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
    if (!m_kept.valid || container->qObject()->children() != m_kept.objects)
        return false;
    for (int i = 0; i < m_kept.objects.size(); ++i) {
        const s3GridData* data = m_kept.records[i];
        if (!data)
            continue;
        const s3IWidget* w = m_kept.guards[i].isNull() ? nullptr : m_kept.widgets[i];
        if (!w || w->layoutData() != data || takesCell(data) != m_kept.takes[i])
            return false;
    }
    return true;
}

void GridLayout::keep(s3IWidget* container, const Grid& grid)
{
    m_kept.objects = container->qObject()->children();
    m_kept.guards.clear();
    m_kept.guards.reserve(m_kept.objects.size());
    for (QObject* object : m_kept.objects)
        m_kept.guards.append(object);
    m_kept.widgets.fill(nullptr, m_kept.objects.size());
    m_kept.records.fill(nullptr, m_kept.objects.size());
    m_kept.takes.fill(false, m_kept.objects.size());
    for (int i = 0; i < m_kept.objects.size(); ++i) {
        if (const s3IWidget* w = s3IWidgetOf(m_kept.objects[i])) {
            m_kept.widgets[i] = w;
            m_kept.records[i] = w->layoutData();
            m_kept.takes[i] = takesCell(w->layoutData());
        }
    }
    m_kept.grid = grid;
    // A child without record is placed anew each pass: it may get one any time.
    m_kept.valid = !m_kept.records.contains(nullptr) || grid.cells.isEmpty();
    for (const Cell& cell : grid.cells)
        m_kept.valid = m_kept.valid && cell.data != nullptr;
}

void GridLayout::layout(s3IWidget* container, bool flushCache)
{
    if (!container)
        return;
    ++m_passes;
    Grid grid;
    if (!flushCache && cacheHolds(container)) {
        grid = m_kept.grid;
    } else {
        collect(container, flushCache, grid);
        keep(container, grid);
    }
    const QSize preferred = gridSize(grid);

    const QPoint offset = container->scrollOffset();
    const QRect area = QRect(-offset.x(), -offset.y(), container->width(), container->height())
                           .marginsRemoved(m_margins);
    // Beyond the preferred size only grabbing columns and rows grow; without
    // them the space stays at the right and at the bottom. Short of it, only
    // the columns and rows of cells that scroll their content give up space.
    const int extraW = area.width() - (preferred.width() - m_margins.left() - m_margins.right());
    const int extraH = area.height() - (preferred.height() - m_margins.top() - m_margins.bottom());
    if (extraW > 0 && grid.grabColumn.contains(true))
        share(grid.widths, 0, m_columns, extraW, grid.grabColumn);
    if (extraH > 0 && grid.grabRow.contains(true))
        share(grid.heights, 0, grid.rows, extraH, grid.grabRow);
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
            take(grid.widths, -extraW, scrollColumn);
        if (extraH < 0)
            take(grid.heights, -extraH, scrollRow);
    }

    QVector<int> xs(m_columns + 1, area.left());
    for (int c = 0; c < m_columns; ++c)
        xs[c + 1] = xs[c] + grid.widths[c];
    QVector<int> ys(grid.rows + 1, area.top());
    for (int r = 0; r < grid.rows; ++r)
        ys[r + 1] = ys[r] + grid.heights[r] + m_rowSpacing;

    const bool rtl = isRightToLeft(container);
    for (const Cell& cell : grid.cells) {
        const int right = cell.data && cell.data->spanToRightEdge ? qMax(area.right() + 1, xs[cell.column + cell.hSpan])
                                                                   : xs[cell.column + cell.hSpan];
        QRect rect(xs[cell.column], ys[cell.row], right - xs[cell.column],
                   ys[cell.row + cell.vSpan] - m_rowSpacing - ys[cell.row]);
        if (rtl)
            rect.moveLeft(area.left() + area.right() - rect.right());
        placeInCell(cell.widget, rect, rtl ? 1 : 0, rtl);
    }
}

void GridLayout::placeInCell(s3IWidget* widget, const QRect& cell, int mode, bool rightToLeft)
{
    s3GridData* data = widget->layoutData();
    QRect rect = cell;
    if (data && data->linked) {
        s3GridData* linkedData = data->linked->layoutData();
        if (linkedData && linkedData->hidden && linkedData->layoutSize.isValid()) {
            const int w2 = qMin(linkedData->layoutSize.width(), rect.width());
            const int h2 = qMin(linkedData->layoutSize.height(), rect.height());
            const bool atLeft = (mode == 1) != (data->linkMode == 1);
            if (atLeft) {
                data->linked->setGeometry(rect.x(), rect.y() + (rect.height() - h2) / 2, w2, h2);
                rect.setLeft(rect.left() + w2);
            } else {
                data->linked->setGeometry(rect.right() + 1 - w2, rect.y() + (rect.height() - h2) / 2, w2, h2);
                rect.setRight(rect.right() - w2);
            }
        }
    }
    if (!data) {
        widget->setGeometry(rect);
        return;
    }
    QMargins m = data->margins;
    if (rightToLeft)
        m = QMargins(m.right(), m.top(), m.left(), m.bottom());
    rect = rect.marginsRemoved(m);
    const QSize want = preferredSize(widget, false);
    auto place = [](int start, int extent, int size, s3GridData::Align align, bool mirrored, int& outStart,
                    int& outSize) {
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
    place(rect.x(), qMax(0, rect.width()), want.width(), data->hAlign, rightToLeft, x, w);
    place(rect.y(), qMax(0, rect.height()), want.height(), data->vAlign, false, y, h);
    // A native window that keeps its place is not moved again.
    const QRect target(x, y, w, h);
    if (widget->geometry() != target)
        widget->setGeometry(target);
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
