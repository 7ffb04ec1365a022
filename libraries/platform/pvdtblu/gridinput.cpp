// The user's input: focus, the mouse, keys and characters, and editing a
// cell in place. Each is told to the parent first (see datatable.h for the
// order); a veto ends the grid's own handling.
#include "grid.h"

#include <platform/scrollbar.h>

#include <algorithm>

namespace pvdt {

namespace {

constexpr int kF2 = 0x71;

// The high bit of the key state means down, which makes the value negative.
bool held(int key)
{
    return GetKeyState(key) < 0;
}

// A notification's cell: a hit off the rows or columns is no row or column.
int told(int position)
{
    return position == DTPOS_OUTSIDE ? DTPOS_END : position;
}

} // namespace

// Focus coming back from the cell editor never left the grid as far as the parent is concerned, so
// nothing is told. m_hasFocus keeps it to one DTN_SETFOCUS until the focus is lost again.
void Grid::focusIn(HWND from)
{
    if (from == m_editor.window() && from)
        return;
    if (m_hasFocus)
        return;
    m_hasFocus = true;
    invalidateCell(m_currentRow, m_currentColumn);
    tell(DTN_SETFOCUS, m_currentRow, m_currentColumn);
}

// The grid and its editor count as one for the focus: a move between the two is no loss. On a real
// loss the parent hears of it first, then an open edit is ended and its text kept.
void Grid::focusOut(HWND to)
{
    if (to && (to == m_editor.window() || to == m_hwnd))
        return;
    if (m_hasFocus) {
        m_hasFocus = false;
        invalidateCell(m_currentRow, m_currentColumn);
        if (tell(DTN_KILLFOCUS, m_currentRow, m_currentColumn) == Outcome::Gone)
            return;
    }
    if (m_editor.isOpen())
        endEdit(true);
}

void Grid::editorFocusOut(HWND to)
{
    if (to == m_hwnd)
        return; // the grid takes it back: a press on it ends the edit itself
    focusOut(to);
}

// The order matters: the focus comes in, an open edit is ended, and then the point is tested,
// because both earlier steps run the parent's code and can change the grid. For the same reason
// gone() is asked after each. DTN_CLICKDONE follows only if the press was neither vetoed, nor on a
// border, nor on a cell that could not become current.
void Grid::press(int x, int y)
{
    if (GetFocus() != m_hwnd) {
        SetFocus(m_hwnd);
        if (gone())
            return;
    }
    if (m_editor.isOpen() && (endEdit(true) != DTE_OKAY || gone()))
        return;
    const Hit hit = hitTest(x, y);
    m_clickPart = hit.part;
    const Outcome outcome = tell(DTN_LFCLICK, told(hit.row), told(hit.column));
    if (outcome != Outcome::Go)
        return;
    if (hit.part == DTCP_COLBORDER) {
        RECT edge{};
        if (hit.column == DTPOS_LABELS || cellRect(DTPOS_HEADINGS, hit.column, hit.pane, edge)) {
            m_sizing = hit.column;
            // Keeps the distance from the pointer to the edge, so that the edge does not jump to
            // the pointer. With the edge at 200 and a press at 198 it is 2; a move to 230 then
            // puts the edge at 232.
            m_sizingFrom = (hit.column == DTPOS_LABELS ? m_labelWidth : int(edge.right)) - x;
            // With the mouse captured, moves and the release arrive even outside the grid.
            SetCapture(m_hwnd);
        }
        return;
    }
    if (hit.part == DTCP_CELL && !moveCurrent(hit.row, hit.column))
        return;
    m_pressed = true;
    tell(DTN_CLICKDONE, told(hit.row), told(hit.column));
}

void Grid::doubleClick(int x, int y)
{
    if (m_editor.isOpen() && (endEdit(true) != DTE_OKAY || gone()))
        return;
    const Hit hit = hitTest(x, y);
    m_clickPart = hit.part;
    if (tell(DTN_LFDBLCLK, told(hit.row), told(hit.column)) != Outcome::Go)
        return;
    // The press before the double click normally made the cell current. If that was refused, the
    // cell is not the current one and no edit starts.
    if (hit.part == DTCP_CELL && m_editOnDoubleClick && hit.row == m_currentRow && hit.column == m_currentColumn)
        beginEdit(nullptr);
}

// m_sizing is DTPOS_OUTSIDE while no column is being sized. It is reset before the parent is told,
// so that the handler finds the sizing finished.
void Grid::release()
{
    m_pressed = false;
    if (m_sizing == DTPOS_OUTSIDE)
        return;
    const int column = m_sizing;
    m_sizing = DTPOS_OUTSIDE;
    if (GetCapture() == m_hwnd)
        ReleaseCapture();
    tell(DTN_COLSIZE, DTPOS_HEADINGS, column);
}

// The left edge is worked out afresh on each move, and the width is the pointer plus the kept
// distance less that edge. Dragging left of it gives 0, not a negative width.
void Grid::mouseMove(int x, int)
{
    if (m_sizing == DTPOS_OUTSIDE)
        return;
    int left = 0;
    RECT cell{};
    if (m_sizing != DTPOS_LABELS) {
        const int pane = (m_store.column(m_sizing).style & DTCS_LOCKED) ? DTPANE_LOCKED : DTPANE_SCROLLING;
        if (!cellRect(DTPOS_HEADINGS, m_sizing, pane, cell))
            return;
        left = cell.left;
    }
    size(m_sizing, std::max(0, x + m_sizingFrom - left));
}

// Serves the label column and the others alike through one reference. The parent is not told here,
// as this runs for each step of a drag; release() sends the one DTN_COLSIZE.
void Grid::size(int column, int width)
{
    int& kept = column == DTPOS_LABELS ? m_labelWidth : m_store.column(column).width;
    if (kept == width)
        return;
    kept = width;
    m_editor.follow();
    invalidate();
    barsLater();
}

void Grid::wheel(int delta)
{
    if (m_store.rowCount() == 0)
        return;
    if (m_editor.isOpen() && (endEdit(true) != DTE_OKAY || gone()))
        return;
    UINT lines = 3;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        lines = 3;
    const int page = std::max(1, fullRows());
    // A step is no longer than a page, so that no row is skipped unseen at one notch.
    const int step = lines == WHEEL_PAGESCROLL ? page : int(std::min<UINT>(lines, UINT(page)));
    // A delta smaller than a notch still counts as one: 240 gives 2, -40 gives -1. With 3 lines a
    // notch, a delta of 240 takes top row 20 to 14.
    const int notches = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : -1);
    setTopRow(m_topRow - notches * step);
}

// The parent gets a copy of the key, so a value it writes there has no effect. The current cell is
// read after the notification, since the handler may have moved it.
void Grid::keyDown(int key)
{
    int sent = key;
    const Outcome outcome = tell(DTN_DTKEYDN, m_currentRow, m_currentColumn, &sent);
    if (outcome == Outcome::Gone)
        return;
    if (outcome == Outcome::Refused)
        return; // the owner took the key, a Tab included
    const bool shift = held(VK_SHIFT);
    const int row = m_currentRow;
    const int column = m_currentColumn;
    // The first column from the given one on, in the given direction, that is not hidden. It gives
    // -1 if there is none, also when the start is already off the end.
    const auto shownFrom = [this](int from, int step) {
        for (int c = from; c >= 0 && c < m_store.columnCount(); c += step)
            if (!(m_store.column(c).style & DTCS_HIDDEN))
                return c;
        return -1;
    };
    switch (key) {
    case VK_TAB:
        // When there is no cell left to step to, Tab leaves the grid; the gone() test tells that
        // case from a grid destroyed during the step.
        if (!stepCell(!shift) && !gone())
            leaveByTab(shift);
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const int next = shownFrom(column + (key == VK_RIGHT ? 1 : -1), key == VK_RIGHT ? 1 : -1);
        if (next >= 0)
            moveCurrent(row, next);
        break;
    }
    case VK_UP: moveCurrent(row - 1, column); break;
    case VK_DOWN: moveCurrent(row + 1, column); break;
    case VK_PRIOR: moveCurrent(row - std::max(1, fullRows()), column); break;
    case VK_NEXT: moveCurrent(row + std::max(1, fullRows()), column); break;
    case VK_HOME:
        // With every column hidden, shownFrom() gives -1 and column 0 is used instead.
        moveCurrent(held(VK_CONTROL) ? 0 : row, std::max(0, shownFrom(0, 1)));
        break;
    case VK_END:
        moveCurrent(held(VK_CONTROL) ? m_store.rowCount() - 1 : row, std::max(0, shownFrom(m_store.columnCount() - 1, -1)));
        break;
    case kF2: beginEdit(nullptr); break;
    default: break;
    }
}

void Grid::character(wchar_t c)
{
    // Characters typed faster than the focus moved belong to the editor.
    if (m_editor.isOpen()) {
        SendMessageW(m_editor.window(), WM_CHAR, WPARAM(c), 0);
        return;
    }
    if (c == L'\r' || c == L'\t' || c == 0x1B)
        return; // handled as keys
    int key = int(c);
    if (tell(DTN_GOTKEY, m_currentRow, m_currentColumn, &key) != Outcome::Go)
        return;
    // Tested after the notification, because the parent may have put another character in the
    // key's place. Control characters start no edit.
    if (key < 0x20 || key == 0x7F)
        return;
    const QString typed = QString(QChar(char16_t(key)));
    beginEdit(&typed);
}

// Looks for the next tab stop in the whole top-level window. The grid and its editor are left out,
// or the focus would come straight back.
void Grid::leaveByTab(bool backward)
{
    const HWND root = GetAncestor(m_hwnd, GA_ROOT);
    const HWND next = root ? GetNextDlgTabItem(root, m_hwnd, backward ? TRUE : FALSE) : nullptr;
    if (next && next != m_hwnd && next != m_editor.window())
        SetFocus(next);
}

// The cell less its grid lines, so that these stay visible around the editor. False means that
// there is no such cell to put it on.
bool Grid::editorRect(RECT& rect)
{
    const int column = m_editor.column();
    if (!validRow(m_editor.row()) || !validColumn(column))
        return false;
    const int pane = (m_store.column(column).style & DTCS_LOCKED) ? DTPANE_LOCKED : DTPANE_SCROLLING;
    if (!cellRect(m_editor.row(), column, pane, rect))
        return false;
    if (m_style & DTS_VGRID)
        rect.right -= 1;
    if (m_style & DTS_HGRID)
        rect.bottom -= 1;
    return true;
}

// Opens the editor on the current cell, with the typed character in place of the cell's text if
// there is one. If an editor is open already, it stays as it is and the answer is DTE_OKAY.
LRESULT Grid::beginEdit(const QString* typed)
{
    if (m_editor.isOpen())
        return DTE_OKAY;
    const int row = m_currentRow;
    const int column = m_currentColumn;
    if (!validRow(row) || !validColumn(column))
        return DTE_NOTALLOWED;
    // The cell is checked a second time because the handler may have removed rows or columns.
    if (tell(DTN_BEFOREBEGINEDIT, row, column) != Outcome::Go || !validRow(row) || !validColumn(column))
        return DTE_NOTALLOWED;
    const Column& c = m_store.column(column);
    const Cell& cell = m_store.cell(row, column);
    // Grid and cell must both allow editing. Check boxes, hidden columns and columns that hold no
    // characters are not edited as text.
    if (!(m_style & DTS_EDITABLE) || c.checkBox() || c.maxChars() == 0 || (c.style & DTCS_HIDDEN) || !(cell.style & DTCELL_EDITABLE))
        return DTE_NOTALLOWED;
    makeVisible(row, column);
    if (gone())
        return DTE_NOTALLOWED;
    const DWORD style = ((c.style & DTCS_RIGHT) ? ES_RIGHT : (c.style & DTCS_CENTER) ? ES_CENTER
                                                                                     : 0) |
                        ((c.style & DTCS_PASSWORD) ? ES_PASSWORD : 0);
    const QString text = typed ? *typed : m_store.text(cell);
    m_editor.open(row, column, style, c.maxChars(), m_font, text, typed != nullptr);
    if (gone())
        return DTE_NOTALLOWED;
    invalidateCell(row, column);
    tell(DTN_BEGINEDIT, row, column);
    return DTE_OKAY;
}

// Row, column and text are read before the editor closes. Afterwards the parent hears one of
// three: DTN_ABORTEDIT if the text is dropped, DTN_UPDATE if it is the same as before, DTN_CHANGE
// once the store has the new one.
LRESULT Grid::endEdit(bool keep)
{
    if (!m_editor.isOpen())
        return DTE_OKAY;
    const int row = m_editor.row();
    const int column = m_editor.column();
    const QString text = m_editor.text();
    // The focus comes back to the grid before the editor hides, so that it
    // never leaves the two on its way.
    if (GetFocus() == m_editor.window()) {
        SetFocus(m_hwnd);
        if (gone())
            return DTE_OKAY;
    }
    m_editor.close();
    invalidateCell(row, column);
    if (!keep) {
        tell(DTN_ABORTEDIT, row, column);
        return DTE_OKAY;
    }
    // The cell may have been removed while it was edited; its text then has nowhere to go.
    if (!validRow(row) || !validColumn(column))
        return DTE_OKAY;
    const Column& c = m_store.column(column);
    // Cut before it is compared: with a limit of 4, "abcdef" over a cell holding "abcd" counts as
    // unchanged.
    const QString kept = text.left(c.maxChars());
    if (kept == m_store.text(m_store.cell(row, column))) {
        tell(DTN_UPDATE, row, column);
        return DTE_OKAY;
    }
    m_store.setText(row, column, reinterpret_cast<const char16_t*>(kept.utf16()), c.maxChars());
    tell(DTN_CHANGE, row, column);
    return DTE_OKAY;
}

// True means that the key is dealt with, which includes a key the parent took and a grid that is
// gone; false leaves it to the editor.
bool Grid::editorKey(int key)
{
    int sent = key;
    const Outcome outcome = tell(DTN_KEYDN, m_editor.row(), m_editor.column(), &sent);
    if (outcome == Outcome::Gone)
        return true;
    if (outcome == Outcome::Refused)
        return true; // the owner took the key, a Tab included
    const bool shift = held(VK_SHIFT);
    switch (key) {
    case VK_RETURN: endEdit(true); return true;
    case VK_ESCAPE: endEdit(false); return true;
    case VK_TAB:
        if (endEdit(true) == DTE_OKAY && !gone() && !stepCell(!shift) && !gone())
            leaveByTab(shift);
        return true;
    case VK_UP:
    case VK_DOWN: {
        // The target row is worked out while the editor is still open, as endEdit() closes it.
        const int row = m_editor.row() + (key == VK_DOWN ? 1 : -1);
        const int column = m_editor.column();
        if (endEdit(true) == DTE_OKAY && !gone())
            moveCurrent(row, column);
        return true;
    }
    default: return false;
    }
}

// The parent may replace the character: its value goes back through c, and false lets the editor
// take it. True swallows the character.
bool Grid::editorChar(wchar_t& c)
{
    if (c == L'\r' || c == L'\t' || c == 0x1B)
        return true; // handled as keys
    int key = int(c);
    if (tell(DTN_GOTKEY, m_editor.row(), m_editor.column(), &key) != Outcome::Go)
        return true;
    c = wchar_t(key);
    return false;
}

} // namespace pvdt
