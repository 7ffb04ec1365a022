// Where rows and columns show, what a point hits, scrolling and the two
// scroll bars. The label column and the locked columns stay at the left; the
// other columns scroll by whole columns, the rows by whole rows.
#include "grid.h"

#include <platform/scrollbar.h>

#include <algorithm>
#include <cstdlib>

namespace pvdt {

namespace {

// How far from a heading's right edge a press sizes the column.
constexpr int kEdgeGrip = 3;

} // namespace

// A hidden column counts as zero wide, and so do labels that are not shown, so sums over the
// columns need no style test of their own. Any position but DTPOS_LABELS goes straight to the
// store and has to be a column there.
int Grid::columnWidth(int visual) const
{
    if (visual == DTPOS_LABELS)
        return labelsShown() ? m_labelWidth : 0;
    const Column& c = m_store.column(visual);
    return (c.style & DTCS_HIDDEN) ? 0 : c.width;
}

// Bars still waiting to be placed would leave the client size and the two shown flags stale, so
// they are settled first. That can move the view, which is why this is not const; code that must
// not set off a layout uses currentArea().
RECT Grid::dataArea()
{
    settle();
    return currentArea();
}

// Works from what the last placeBars() stored. With a client 200 wide and a bar of 17 the area
// ends at 183; where the client is narrower than the bar, the area becomes empty rather than
// inverted.
RECT Grid::currentArea() const
{
    RECT area = m_client;
    if (m_vbarShown)
        area.right = std::max(area.left, area.right - m_vbarWidth);
    if (m_hbarShown)
        area.bottom = std::max(area.top, area.bottom - m_hbarHeight);
    return area;
}

// Gives the summed width of the columns that are neither hidden nor locked, and appends their
// numbers to the list if there is one. The numbers ascend, which the binary searches on the list
// rely on. The horizontal bar counts places in this list, not column numbers: with column 1
// hidden, place 1 is column 2.
int Grid::scrollingColumns(std::vector<int>* list) const
{
    int width = 0;
    for (int c = 0; c < m_store.columnCount(); ++c) {
        const Column& column = m_store.column(c);
        if (column.style & (DTCS_HIDDEN | DTCS_LOCKED))
            continue;
        if (list)
            list->push_back(c);
        width += column.width;
    }
    return width;
}

// Runs from left to right: labels, locked columns, then the scrolling ones from m_leftColumn on.
// With labels 40 wide, one locked column of 50, scrolling columns of 60 and an area ending at 180,
// the entries start at 0, 40, 90 and 150. The last one is cut off at the edge but keeps its full
// width here.
std::vector<Grid::Shown> Grid::shownColumns()
{
    const RECT area = dataArea();
    std::vector<Shown> shown;
    int x = 0;
    if (labelsShown()) {
        shown.push_back(Shown{DTPOS_LABELS, 0, m_labelWidth, 0});
        x = m_labelWidth;
    }
    for (int c = 0; c < m_store.columnCount(); ++c) {
        const Column& column = m_store.column(c);
        if ((column.style & DTCS_LOCKED) && !(column.style & DTCS_HIDDEN)) {
            shown.push_back(Shown{c, x, column.width, DTPANE_LOCKED});
            x += column.width;
        }
    }
    for (int c = std::max(0, m_leftColumn); c < m_store.columnCount() && x < area.right; ++c) {
        const Column& column = m_store.column(c);
        if (column.style & (DTCS_HIDDEN | DTCS_LOCKED))
            continue;
        shown.push_back(Shown{c, x, column.width, DTPANE_SCROLLING});
        x += column.width;
    }
    return shown;
}

// The rectangle is not clipped: a cell scrolled away gets one outside the area, even with a
// negative left, and callers test for that. False means that the row or column does not exist, is
// not shown as a heading or label, or is asked for in the wrong pane.
bool Grid::cellRect(int row, int visual, int pane, RECT& rect)
{
    int top = 0;
    int height = 0;
    if (row == DTPOS_HEADINGS && (m_style & DTS_HEADINGS)) {
        height = m_headingHeight;
    } else if (validRow(row)) {
        top = rowTop(row);
        height = m_rowHeight;
    } else {
        return false;
    }
    int left = labelsShown() ? m_labelWidth : 0;
    int width = 0;
    if (visual == DTPOS_LABELS) {
        if (!labelsShown())
            return false;
        left = 0;
        width = m_labelWidth;
    } else if (validColumn(visual)) {
        const bool locked = m_store.column(visual).style & DTCS_LOCKED;
        // A column lives in one pane: a locked one is found with DTPANE_LOCKED, a scrolling one
        // with any other value.
        if (locked != (pane == DTPANE_LOCKED))
            return false;
        // A scrolling column starts after all the locked ones, a locked one after those before it.
        // Columns scrolled off are subtracted: with labels of 40, no locked columns, widths of 50
        // and m_leftColumn 2, column 3 starts at 40 + 50 = 90 and column 1 at 40 - 50 = -10.
        for (int c = 0; c < m_store.columnCount(); ++c) {
            const bool cLocked = m_store.column(c).style & DTCS_LOCKED;
            if (cLocked && (!locked || c < visual))
                left += columnWidth(c);
            else if (!locked && !cLocked && c >= m_leftColumn && c < visual)
                left += columnWidth(c);
            else if (!locked && !cLocked && c >= visual && c < m_leftColumn)
                left -= columnWidth(c);
        }
        width = columnWidth(visual);
    } else {
        return false;
    }
    rect = RECT{left, top, left + width, top + height};
    return true;
}

// A row cut off at the bottom does not count: an area of 105 less headings of 20 holds 85 / 20 = 4
// rows of 20. The result can be 0, so callers that page or divide the view raise it to 1.
int Grid::fullRows()
{
    const RECT area = dataArea();
    return std::max(0, int(area.bottom - headingHeight()) / std::max(1, m_rowHeight));
}

// A point outside the area, on a scroll bar for one, gives the untouched Hit. Otherwise the row is
// found first, then a column border in the headings, then the column under the point.
Grid::Hit Grid::hitTest(int x, int y)
{
    Hit hit;
    const RECT area = dataArea();
    if (x < 0 || y < 0 || x >= area.right || y >= area.bottom)
        return hit;
    if (y < headingHeight())
        hit.row = DTPOS_HEADINGS;
    else if (const int r = m_topRow + (y - headingHeight()) / std::max(1, m_rowHeight); r < m_store.rowCount())
        hit.row = r;
    const std::vector<Shown> shown = shownColumns();
    // Borders are tried before the headings themselves, as the grip reaches over both neighbours.
    if (hit.row == DTPOS_HEADINGS && (m_style & DTS_COLSIZING)) {
        int nearest = kEdgeGrip + 1;
        for (const Shown& s : shown) {
            const int distance = std::abs(x - (s.x + s.width));
            // On a tie the later column wins. A column sized down to nothing shares its right edge
            // with the column before it, so this lets it be pulled open again.
            if (distance <= nearest) {
                nearest = distance;
                hit.part = DTCP_COLBORDER;
                hit.column = s.visual;
                hit.pane = s.pane;
            }
        }
        if (hit.part == DTCP_COLBORDER)
            return hit;
    }
    for (const Shown& s : shown)
        if (x >= s.x && x < s.x + s.width) {
            hit.column = s.visual;
            hit.pane = s.pane;
        }
    // The part follows from row and column together. Right of the last column a heading hit is
    // DTCP_BEYOND and a row hit DTCP_NOWHERE; below the last row the part stays as Hit sets it.
    if (hit.row == DTPOS_HEADINGS)
        hit.part = hit.column == DTPOS_LABELS ? DTCP_LABEL : hit.column >= 0 ? DTCP_HEADING
                                                                             : DTCP_BEYOND;
    else if (hit.row >= 0)
        hit.part = hit.column == DTPOS_LABELS ? DTCP_LABEL : hit.column >= 0 ? DTCP_CELL
                                                                             : DTCP_NOWHERE;
    return hit;
}

// The row is clamped so that the last page stays full: with 100 rows of which 12 fit, the top row
// is at most 88. A call that changes nothing tells the parent nothing. The notification comes last
// because the grid may be gone after it, so callers check gone() before going on.
void Grid::setTopRow(int row)
{
    const int lastTop = std::max(0, m_store.rowCount() - std::max(1, fullRows()));
    row = std::clamp(row, 0, lastTop);
    if (row == m_topRow)
        return;
    m_topRow = row;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, m_topRow, 0};
    SendMessageW(m_vbar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    m_editor.follow();
    invalidate();
    tell(DTN_SCROLLED, m_topRow, m_leftColumn);
}

// Takes any column number. A hidden or locked one stands for the next scrolling column after it,
// and one past the end is brought back to the last allowed place.
void Grid::setLeftColumn(int visual)
{
    std::vector<int> list;
    scrollingColumns(&list);
    if (list.empty())
        return;
    const RECT area = dataArea();
    const int fixed = fixedWidth();
    // The last place from which the remaining columns fill the view.
    const int room = int(area.right) - fixed;
    // Walks back from the end while the columns still fit. Five columns of 50 in a room of 120:
    // columns 4 and 3 take 100, a third would make 150, so the last place is 3. If even the final
    // column is too wide, it is the last place itself.
    size_t last = list.size() - 1;
    for (int width = 0; last > 0 && width + m_store.column(list[last]).width <= room;) {
        width += m_store.column(list[last]).width;
        if (width + m_store.column(list[last - 1]).width > room)
            break;
        --last;
    }
    size_t index = size_t(std::lower_bound(list.begin(), list.end(), visual) - list.begin());
    index = std::min(index, last);
    if (list[index] == m_leftColumn)
        return;
    m_leftColumn = list[index];
    // The bar gets the place in the list, as scrolled() reads it back.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, int(index), 0};
    SendMessageW(m_hbar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    m_editor.follow();
    invalidate();
    tell(DTN_SCROLLED, m_topRow, m_leftColumn);
}

// Scrolls no further than needed, rows first and then columns. A row below the view becomes the
// last full one: row 30 with 12 rows showing gives a top row of 30 - 12 + 1 = 19.
void Grid::makeVisible(int row, int visual)
{
    if (validRow(row)) {
        const int rows = std::max(1, fullRows());
        if (row < m_topRow)
            setTopRow(row);
        else if (row >= m_topRow + rows)
            setTopRow(row - rows + 1);
        // Scrolling the rows has told the parent, which may have destroyed the grid.
        if (gone())
            return;
    }
    if (!validColumn(visual) || (m_store.column(visual).style & (DTCS_LOCKED | DTCS_HIDDEN)))
        return;
    if (visual < m_leftColumn) {
        setLeftColumn(visual);
        return;
    }
    std::vector<int> list;
    scrollingColumns(&list);
    const auto first = std::find(list.begin(), list.end(), m_leftColumn);
    const auto wanted = std::find(list.begin(), list.end(), visual);
    if (first == list.end() || wanted == list.end())
        return;
    // The first left column from which the wanted one ends inside the view.
    const int room = int(dataArea().right) - fixedWidth();
    auto left = first;
    int width = 0;
    for (auto it = first; it <= wanted; ++it)
        width += m_store.column(*it).width;
    // Columns are dropped from the left until the rest fits. From column 2 to a wanted column 5,
    // each 50 wide in a room of 120, the width goes 200, 150, 100 and column 4 becomes the left
    // one. A column wider than the view ends up at the left itself.
    while (left < wanted && width > room) {
        width -= m_store.column(*left).width;
        ++left;
    }
    setLeftColumn(*left);
}

int Grid::fixedWidth() const
{
    int width = labelsShown() ? m_labelWidth : 0;
    for (int c = 0; c < m_store.columnCount(); ++c)
        if (m_store.column(c).style & DTCS_LOCKED)
            width += columnWidth(c);
    return width;
}

// Many changes in a row lead to one layout, done when the timer fires or when settle() is called
// before that.
void Grid::barsLater()
{
    if (m_barsPending)
        return;
    m_barsPending = true;
    SetTimer(m_hwnd, kBarsTimer, 0, nullptr);
}

void Grid::settle()
{
    if (m_barsPending)
        placeBars();
}

// Decides which bars are needed, places them, then brings the view and the bars' ranges into line
// with the new sizes. The pending flag is cleared first, so that a settle() reached on the way
// does not start the layout again.
void Grid::placeBars()
{
    m_barsPending = false;
    GetClientRect(m_hwnd, &m_client);
    const RECT client = m_client;
    const int cx = m_vbarWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int cy = m_hbarHeight = GetSystemMetrics(SM_CYHSCROLL);
    std::vector<int> list;
    const int scrollWidth = scrollingColumns(&list);
    const int fixed = fixedWidth();
    bool needV = false;
    bool needH = false;
    int rowsFit = 0;
    // Each bar takes room from the other, hence two passes. With a client of 200 by 200, bars of
    // 17, ten rows of 20 without headings and columns of 210 in all, the first pass needs just the
    // horizontal bar. That leaves a height of 183 and 9 rows, so the second pass needs the
    // vertical one too.
    for (int pass = 0; pass < 2; ++pass) {
        const int height = int(client.bottom) - (needH ? cy : 0);
        rowsFit = std::max(0, (height - headingHeight()) / std::max(1, m_rowHeight));
        needV = m_store.rowCount() > rowsFit;
        const int width = int(client.right) - (needV ? cx : 0);
        needH = !list.empty() && fixed + scrollWidth > width;
    }
    const auto place = [this](HWND bar, bool shown, int x, int y, int w, int h) {
        if (!bar)
            return;
        if (shown)
            SetWindowPos(bar, nullptr, x, y, std::max(0, w), std::max(0, h), SWP_NOZORDER | SWP_NOACTIVATE);
        if (bool(IsWindowVisible(bar)) != shown) {
            ShowWindow(bar, shown ? SW_SHOWNA : SW_HIDE);
            invalidate();
        }
    };
    place(m_vbar, needV, client.right - cx, 0, cx, client.bottom - (needH ? cy : 0));
    place(m_hbar, needH, 0, client.bottom - cy, client.right - (needV ? cx : 0), cy);
    // A bar whose window does not exist takes no room from the area, even if it is needed.
    m_vbarShown = needV && m_vbar;
    m_hbarShown = needH && m_hbar;

    // The view keeps its rows and columns inside what there is.
    const int lastTop = std::max(0, m_store.rowCount() - std::max(1, rowsFit));
    // Set directly and not by setTopRow(), so the parent gets no DTN_SCROLLED for it.
    if (m_topRow > lastTop) {
        m_topRow = lastTop;
        invalidate();
    }
    // With a page set, a scroll bar stops at its maximum less the page plus one. For 100 rows and
    // a page of 12 that is 99 - 12 + 1 = 88, the same limit as lastTop.
    SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, m_store.rowCount() - 1),
                 UINT(std::max(1, rowsFit)), m_topRow, 0};
    SendMessageW(m_vbar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&v));
    if (!list.empty()) {
        // The left column may have been hidden, locked or removed since. The next scrolling column
        // takes its place, or the last one if none follows.
        if (std::find(list.begin(), list.end(), m_leftColumn) == list.end()) {
            auto next = std::lower_bound(list.begin(), list.end(), m_leftColumn);
            m_leftColumn = next == list.end() ? list.back() : *next;
        }
        const int width = int(client.right) - (needV ? cx : 0) - fixed;
        const auto index = int(std::find(list.begin(), list.end(), m_leftColumn) - list.begin());
        int fit = 0;
        // Counts the columns that show in full from the left one on, as the bar's page: with 120
        // to fill and widths of 50 that is 2.
        for (int i = index, used = 0; i < int(list.size()) && used + m_store.column(list[size_t(i)]).width <= width; ++i) {
            used += m_store.column(list[size_t(i)]).width;
            ++fit;
        }
        SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, int(list.size()) - 1, UINT(std::max(1, fit)), index, 0};
        SendMessageW(m_hbar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&h));
    }
}

// The bar's own data gives the position to start from. The new one may lie outside the range, as a
// line up from 0 gives -1; it is clamped on its way to the view, and the setters then write the
// real position back to the bar.
void Grid::scrolled(UINT message, WORD code)
{
    if (m_editor.isOpen() && endEdit(true) != DTE_OKAY)
        return;
    if (gone())
        return;
    const HWND bar = message == WM_VSCROLL ? m_vbar : m_hbar;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    SendMessageW(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
    const int page = std::max(1, int(info.nPage));
    int position = info.nPos;
    switch (code) {
    case SB_LINEUP: --position; break;
    case SB_LINEDOWN: ++position; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK:
        // Without feedback the view stands still during the drag and jumps when SB_THUMBPOSITION
        // arrives.
        if (!m_scrollFeedback)
            return;
        position = info.nTrackPos;
        break;
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
    }
    if (message == WM_VSCROLL) {
        setTopRow(position);
        return;
    }
    std::vector<int> list;
    scrollingColumns(&list);
    if (!list.empty())
        setLeftColumn(list[size_t(std::clamp(position, 0, int(list.size()) - 1))]);
}

// Nothing is asked for while painting, which would lead to another paint, or while redrawing is
// off. The background is not erased, as paint() fills the empty area itself.
void Grid::invalidate()
{
    if (!m_painting && m_redraw)
        InvalidateRect(m_hwnd, nullptr, FALSE);
}

void Grid::invalidateRow(int row)
{
    if (m_painting || !m_redraw || !validRow(row) || row < m_topRow)
        return;
    // currentArea() and not dataArea(), so that marking a row does not set off a layout.
    RECT area = currentArea();
    if (rowTop(row) >= area.bottom)
        return;
    area.top = rowTop(row);
    area.bottom = std::min(area.bottom, LONG(area.top + m_rowHeight));
    if (area.top < area.bottom)
        InvalidateRect(m_hwnd, &area, FALSE);
}

void Grid::invalidateCell(int row, int visual)
{
    if (m_painting || !m_redraw || row < m_topRow)
        return;
    // A row below the view is not on the screen: nothing to paint.
    if (row >= 0 && rowTop(row) >= currentArea().bottom)
        return;
    RECT cell{};
    const int pane = validColumn(visual) && (m_store.column(visual).style & DTCS_LOCKED) ? DTPANE_LOCKED : DTPANE_SCROLLING;
    if (!cellRect(row, visual, pane, cell))
        return;
    // Columns scrolled off to the left end at or before 0, those beyond the right edge start past
    // it; neither needs a paint.
    const RECT area = currentArea();
    if (cell.top >= area.bottom || cell.left >= area.right || cell.right <= 0)
        return;
    InflateRect(&cell, 1, 1); // the frame of the current cell reaches over the grid lines
    InvalidateRect(m_hwnd, &cell, FALSE);
}

// The heading with the most lines sets the height: two lines in a font 16 high give 2 * 16 + 6 =
// 38. The rows below move with it and fewer or more may fit, so the bars are placed anew.
void Grid::fitHeadingRow()
{
    HDC dc = GetDC(m_hwnd);
    SelectObject(dc, m_headingFont ? m_headingFont : m_font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    ReleaseDC(m_hwnd, dc);
    int lines = 1;
    for (int c = 0; c < m_store.columnCount(); ++c)
        lines = std::max(lines, int(m_store.column(c).heading.count(QLatin1Char('\n'))) + 1);
    m_headingHeight = lines * int(tm.tmHeight) + 6;
    invalidate();
    barsLater();
}

} // namespace pvdt
