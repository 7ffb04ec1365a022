// Rows coming and going, and the current cell moving.
#include "grid.h"

#include <algorithm>

namespace pvdt {

LRESULT Grid::insertRows(int before, int count)
{
    // The limit is checked before anything changes, so a refused insert leaves rows, editor and
    // current cell as they were.
    if (m_store.rowCount() + count > m_maxRows)
        return DTE_NOMEMORY;
    m_store.insertRows(before, count);
    // Both marks stay with their rows, not their numbers: with current row 4, two rows inserted
    // before row 3 make it row 6.
    for (int* r : {&m_currentRow, &m_selectedRow})
        if (*r >= before)
            *r += count;
    // An open editor stays with its cell: the typing is the user's.
    if (m_editor.isOpen() && m_editor.row() >= before)
        m_editor.moved(m_editor.row() + count, m_editor.column());
    // A grid with its first row has a current cell: the first one that shows.
    if (m_currentRow < 0 && m_store.columnCount() > 0) {
        m_currentRow = 0;
        m_currentColumn = 0;
        // The walk stops at the last column even if that one is hidden too, so the index stays
        // valid.
        while (m_currentColumn + 1 < m_store.columnCount() && (m_store.column(m_currentColumn).style & DTCS_HIDDEN))
            ++m_currentColumn;
    }
    m_editor.follow();
    rowsChanged(before);
    return DTE_OKAY;
}

LRESULT Grid::deleteRow(int row)
{
    // An editor on the row that goes is closed while the store still has the row; one further down
    // moves up with its cell.
    if (m_editor.isOpen() && m_editor.row() == row)
        m_editor.close();
    else if (m_editor.isOpen() && m_editor.row() > row)
        m_editor.moved(m_editor.row() - 1, m_editor.column());
    m_store.deleteRows(row, 1);
    const int count = m_store.rowCount();
    // The row after a deleted current row takes over its number, and so becomes current. Only at
    // the end is there none: of five rows, deleting current row 4 leaves count 4, and row 3
    // becomes current.
    if (m_currentRow > row || (m_currentRow == row && row == count))
        --m_currentRow;
    if (count == 0)
        m_currentRow = m_currentColumn = -1;
    if (m_selectedRow == row)
        m_selectedRow = DTPOS_INVALID;
    else if (m_selectedRow > row)
        --m_selectedRow;
    m_editor.follow();
    rowsChanged(row);
    return DTE_OKAY;
}

void Grid::rowsChanged(int from)
{
    // Rows that went may leave the view past the end: the top row comes back.
    const int rows = std::max(1, int(currentArea().bottom - headingHeight()) / std::max(1, m_rowHeight));
    // The last top row that still fills the view: with 10 rows and room for 4 it is row 6.
    const int lastTop = std::max(0, m_store.rowCount() - rows);
    if (m_topRow > lastTop)
        m_topRow = lastTop;
    if (!m_painting && m_redraw) {
        RECT area = currentArea();
        // Rows above the change keep their place, so painting starts at the changed row, or at the
        // top row if the change is above the view.
        area.top = std::max(LONG(headingHeight()), LONG(rowTop(std::max(from, m_topRow))));
        // Rows that came or went below the view change nothing on the screen.
        if (area.top < area.bottom)
            InvalidateRect(m_hwnd, &area, FALSE);
    }
    barsLater();
}

void Grid::setCurrent(int row, int column, bool tellParent)
{
    if (row == m_currentRow && column == m_currentColumn)
        return;
    // The old cell must be invalidated before its indexes are overwritten, or its mark would stay
    // on the screen.
    invalidateCell(m_currentRow, m_currentColumn);
    m_currentRow = row;
    m_currentColumn = column;
    invalidateCell(m_currentRow, m_currentColumn);
    if (tellParent)
        tell(DTN_CURCELLCHANGE, m_currentRow, m_currentColumn);
}

// Returns false only when the grid went away during the parent's notification; the caller must
// then leave its members alone. An empty grid has nothing to move and returns true.
bool Grid::moveCurrent(int row, int column)
{
    if (m_store.rowCount() == 0 || m_store.columnCount() == 0)
        return true;
    row = std::clamp(row, 0, m_store.rowCount() - 1);
    column = std::clamp(column, 0, m_store.columnCount() - 1);
    setCurrent(row, column, true);
    if (gone())
        return false;
    makeVisible(m_currentRow, m_currentColumn);
    selectUsersRow();
    return true;
}

bool Grid::stepCell(bool forward)
{
    if (m_store.rowCount() == 0 || m_store.columnCount() == 0)
        return false;
    int row = std::max(0, m_currentRow);
    int column = m_currentColumn;
    const int columns = m_store.columnCount();
    for (;;) {
        // Hidden columns are stepped over and rows wrap: with three visible columns, forward from
        // row 2, column 2 is row 3, column 0. Running off either end returns false and moves
        // nothing.
        column += forward ? 1 : -1;
        if (column >= columns) {
            column = 0;
            ++row;
        } else if (column < 0) {
            column = columns - 1;
            --row;
        }
        if (row < 0 || row >= m_store.rowCount())
            return false;
        if (!(m_store.column(column).style & DTCS_HIDDEN))
            break;
    }
    moveCurrent(row, column);
    return true;
}

void Grid::selectUsersRow()
{
    if (!(m_style & DTS_ROWSELECT) || m_currentRow < 0 || m_selectedRow == m_currentRow)
        return;
    invalidateRow(m_selectedRow);
    m_selectedRow = m_currentRow;
    invalidateRow(m_selectedRow);
}

} // namespace pvdt
