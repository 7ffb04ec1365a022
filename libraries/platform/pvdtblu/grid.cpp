/*
 * Runs the table control: windowProc() makes a Grid for each window, and handle() answers the
 * standard messages and passes the control's own numbers to gridMessage(). Many of those act at an
 * access position that an earlier message set, on cells, labels and colour records kept in the
 * store. tell() notifies the parent synchronously and keeps an entry on m_told meanwhile, which
 * the parent's handler reads and answers with further messages. Such a handler may destroy the
 * window, so code that goes on after a notification first asks whether the grid is gone.
 */
#include "grid.h"

#include <platform/scrollbar.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pvdt {

namespace {

// WPARAM and LPARAM carry signed positions (-5, -4, -2) in their low bits.
int arg(WPARAM w)
{
    // Keeping the low 32 bits gives -5 whether the caller sign-extended it or passed
    // 0x00000000FFFFFFFB.
    return int(LONG_PTR(w));
}
int arg(LPARAM l)
{
    return int(l);
}

const char16_t* textArg(LPARAM lParam)
{
    return reinterpret_cast<const char16_t*>(lParam);
}

QString qtext(const char16_t* text)
{
    // A null pointer counts as an empty text, so DTM_SETCOLHEAD without a text clears the heading.
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

Grid::Grid(HWND hwnd) : m_hwnd(hwnd), m_editor(*this) {}

Grid::~Grid()
{
    // These two are made by makeFont() and belong to the grid. m_font does not: it is a stock font
    // or the one a caller gave with WM_SETFONT.
    for (HFONT font : {m_headingFont, m_labelFont})
        if (font)
            DeleteObject(font);
}

namespace {

// The grid asked for last: a table sends its grid message after message.
HWND g_lastHwnd = nullptr;
// Means something only while g_lastHwnd is set. WM_NCDESTROY clears that handle, since Windows may
// give the same value to a later window.
Grid* g_lastGrid = nullptr;

} // namespace

Grid* Grid::of(HWND hwnd)
{
    if (hwnd && hwnd == g_lastHwnd)
        return g_lastGrid;
    // The pointer lies in the window's extra bytes at offset 0, so the window class must reserve
    // room for one. A null answer is not remembered: the same window may get its grid a moment
    // later, at WM_NCCREATE.
    Grid* grid = reinterpret_cast<Grid*>(GetWindowLongPtrW(hwnd, 0));
    if (grid) {
        g_lastHwnd = hwnd;
        g_lastGrid = grid;
    }
    return grid;
}

LRESULT Grid::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new Grid(hwnd)));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no grid and get the default
    // handling.
    Grid* grid = of(hwnd);
    if (!grid)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // A handler of a notification may destroy the window: the grid goes once
    // the outermost of its messages returns.
    const Busy busy(grid);
    return grid->handle(message, wParam, lParam);
}

// Sends a notification and waits for the parent's answer. Refused means that the parent sent
// DTM_NOTIFYRESULTS with a nonzero lParam meanwhile; Gone means that the window was destroyed and
// the caller must stop. Without a parent there is nobody to refuse, so the answer is Go. `key`
// goes in with the key pressed and comes back with what DTM_SETKEY made of it.
Grid::Outcome Grid::tell(WORD code, int row, int column, int* key)
{
    const HWND parent = GetParent(m_hwnd);
    if (!parent || m_dead)
        return m_dead ? Outcome::Gone : Outcome::Go;
    // A stack, because the parent's handler can send a message that notifies again before this
    // call returns; DTM_GETNOTIFYROW and its like answer for the innermost one.
    m_told.push_back(Told{row, column, key ? *key : 0, false});
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(m_hwnd)), code), reinterpret_cast<LPARAM>(m_hwnd));
    if (m_dead)
        return Outcome::Gone;
    // Nested calls have taken their own entries off by now, so the last one is this call's again.
    const bool refused = m_told.back().refused;
    if (key)
        *key = m_told.back().key;
    m_told.pop_back();
    return refused ? Outcome::Refused : Outcome::Go;
}

LRESULT Grid::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    // 1024 is WM_USER, where the numbers private to a window class begin. A number between the two
    // ranges, such as 1400, ends at DefWindowProcW below.
    if ((message >= 1024 && message <= 1354) || (message >= 1524 && message <= 1550))
        return gridMessage(message, wParam, lParam);
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The low 16 bits of a window's style are the class's own; the upper ones are the general
        // WS_ bits.
        m_style = create ? DWORD(create->style) & 0xFFFF : 0;
        const HINSTANCE instance = create ? create->hInstance : nullptr;
        m_vbar = CreateWindowExW(0, WC_SCROLLBARW, L"", WS_CHILD | SBS_VERT, 0, 0, 0, 0, m_hwnd,
                                 reinterpret_cast<HMENU>(LONG_PTR(DTID_VSCROLL)), instance, nullptr);
        m_hbar = CreateWindowExW(0, WC_SCROLLBARW, L"", WS_CHILD | SBS_HORZ, 0, 0, 0, 0, m_hwnd,
                                 reinterpret_cast<HMENU>(LONG_PTR(DTID_HSCROLL)), instance, nullptr);
        m_font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        HDC dc = GetDC(m_hwnd);
        SelectObject(dc, m_font);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        ReleaseDC(m_hwnd, dc);
        // A font 13 high gives rows of 17 and a heading of 19; one 11 high would give 15 and is
        // raised to 16.
        m_rowHeight = std::max(16, int(tm.tmHeight) + 4);
        m_headingHeight = m_rowHeight + 2;
        placeBars();
        return 0;
    }
    case WM_SIZE:
        placeBars();
        m_editor.follow();
        return 0;
    case WM_SETFOCUS: focusIn(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_KILLFOCUS: focusOut(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_SETREDRAW:
        m_redraw = wParam != 0;
        // The default handling turns the window's drawing off or on but repaints nothing by
        // itself, so what changed meanwhile is painted by the invalidate() that follows.
        DefWindowProcW(m_hwnd, message, wParam, lParam);
        if (m_redraw)
            invalidate();
        return 0;
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND: return 1; // the paint covers everything
    case WM_SETCURSOR:
        // Child windows pass this message to their parent first: over a scroll bar or the editor
        // wParam names that child, and the cursor is left to it.
        if (LOWORD(DWORD_PTR(lParam)) == HTCLIENT && reinterpret_cast<HWND>(wParam) == m_hwnd) {
            POINT p{};
            GetCursorPos(&p);
            ScreenToClient(m_hwnd, &p);
            // While a column is being sized the cursor stays, even where the pointer has run ahead
            // of the border.
            if (m_sizing != DTPOS_OUTSIDE || hitTest(p.x, p.y).part == DTCP_COLBORDER) {
                SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                return TRUE;
            }
        }
        return DefWindowProcW(m_hwnd, message, wParam, lParam);
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        m_editor.setFont(m_font);
        if (lParam)
            invalidate();
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_font);
    case WM_NCDESTROY:
        // From here on of() finds no grid for this window. The object itself lives on until the
        // outermost Busy ends, and m_dead tells the handlers still running on it to stop.
        SetWindowLongPtrW(m_hwnd, 0, 0);
        if (g_lastHwnd == m_hwnd)
            g_lastHwnd = nullptr;
        m_dead = true;
        return DefWindowProcW(m_hwnd, message, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
    case WM_KEYDOWN: keyDown(int(wParam)); return 0;
    case WM_CHAR: character(wchar_t(wParam)); return 0;
    case WM_TIMER:
        if (wParam == kBarsTimer) {
            // Windows timers repeat until killed; this one is wanted once. If no bars are waiting
            // by now, there is nothing left to do.
            KillTimer(m_hwnd, kBarsTimer);
            if (m_barsPending)
                placeBars();
            return 0;
        }
        return DefWindowProcW(m_hwnd, message, wParam, lParam);
    case WM_HSCROLL:
    case WM_VSCROLL: scrolled(message, LOWORD(wParam)); return 0;
    case WM_MOUSEMOVE: mouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONDOWN: press(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONUP: release(); return 0;
    case WM_LBUTTONDBLCLK: doubleClick(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_MOUSEWHEEL: wheel(GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_CAPTURECHANGED:
        // A drag ends when another window takes the capture. The message is also sent by
        // ReleaseCapture, so code that lets go of the mouse must read these two members before it
        // does.
        m_sizing = DTPOS_OUTSIDE;
        m_pressed = false;
        return 0;
    default: return DefWindowProcW(m_hwnd, message, wParam, lParam);
    }
}

// Columns mostly come in wParam and rows in lParam; messages that name no place act at m_accessRow
// and m_accessColumn and test them at that moment. Values and DTE_ codes come back through the
// same result.
LRESULT Grid::gridMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DTM_RESETALL:
        // Closed before the cells go, as its row and column would name a cell that is no longer
        // there. What was typed is dropped, not stored.
        m_editor.close();
        m_store.clearAll();
        m_currentRow = m_currentColumn = -1;
        m_selectedRow = DTPOS_INVALID;
        m_topRow = m_leftColumn = 0;
        m_accessRow = m_accessColumn = 0;
        invalidate();
        barsLater();
        return DTE_OKAY;
    case DTM_RESETDATA:
        // The columns stay, and with them the current and leftmost column. The access position
        // stays too and may now lie past the rows, which messages acting on a row find out with
        // validRow().
        m_editor.close();
        m_store.clearRows();
        m_currentRow = -1;
        m_selectedRow = DTPOS_INVALID;
        m_topRow = 0;
        invalidate();
        barsLater();
        return DTE_OKAY;
    case DTM_GETWNDSTYLE: return LRESULT(m_style);
    case DTM_SETWNDSTYLE:
        // Bit 31 is dropped, so the style stays non-negative for a caller that reads it back into
        // a signed 32-bit number.
        m_style = DWORD(lParam) & 0x7FFFFFFF;
        invalidate();
        barsLater();
        return DTE_OKAY;
    case DTM_GETCOLSTYLE:
        // The row labels are not one of the store's columns: their style, width and colours are
        // members of the grid, so DTPOS_LABELS is asked for before validColumn().
        if (arg(wParam) == DTPOS_LABELS)
            return LRESULT(m_labelColumnStyle);
        return validColumn(arg(wParam)) ? LRESULT(m_store.column(arg(wParam)).style) : DTE_COLNUM;
    case DTM_SETCOLSTYLE: {
        const int column = arg(wParam);
        if (column == DTPOS_LABELS) {
            m_labelColumnStyle = DWORD(lParam);
        } else if (validColumn(column)) {
            m_store.column(column).style = DWORD(lParam);
            // A hidden column leaves the editor no cell to lie over; the text typed so far is not
            // stored.
            if (m_currentColumn == column && (m_store.column(column).style & DTCS_HIDDEN))
                m_editor.close();
        } else {
            return DTE_COLNUM;
        }
        invalidate();
        barsLater();
        return DTE_OKAY;
    }
    case DTM_SETCOLTYPE:
        if (!validColumn(arg(wParam)))
            return DTE_COLNUM;
        if (lParam != DTT_TEXT && lParam != DTT_CHECKBOX)
            return DTE_COLTYPE;
        m_store.setColumnType(arg(wParam), int(lParam));
        invalidate();
        return DTE_OKAY;
    case DTM_GETCOLDATALEN: return validColumn(arg(wParam)) ? m_store.column(arg(wParam)).dataLength : DTE_COLNUM;
    case DTM_SETCOLDATALEN:
        if (!validColumn(arg(wParam)))
            return DTE_COLNUM;
        if (m_store.column(arg(wParam)).checkBox())
            return DTE_COLTYPE;
        // The length counts bytes and includes two for a NUL: 22 gives 10 units, and the largest
        // length allowed gives exactly DT_MAXCELLLEN. Texts already stored are not shortened here;
        // reading cuts them to the new length.
        if (lParam < 0 || lParam > 2 * DT_MAXCELLLEN + 2)
            return DTE_OVERFLOW;
        m_store.column(arg(wParam)).dataLength = int(lParam);
        return DTE_OKAY;
    case DTM_GETCOLWIDTH:
        if (arg(wParam) == DTPOS_LABELS)
            return m_labelWidth;
        return validColumn(arg(wParam)) ? m_store.column(arg(wParam)).width : DTE_COLNUM;
    case DTM_SETCOLWIDTH:
        if (lParam < 0)
            return DTE_COLWIDTH;
        if (arg(wParam) == DTPOS_LABELS)
            m_labelWidth = int(lParam);
        else if (validColumn(arg(wParam)))
            m_store.column(arg(wParam)).width = int(lParam);
        else
            return DTE_COLNUM;
        // A new width can move or resize the cell being edited, and the editor is a window of its
        // own that does not move with the painting.
        m_editor.follow();
        invalidate();
        barsLater();
        return DTE_OKAY;
    case DTM_SETCOLHEAD:
        if (!validColumn(arg(wParam)))
            return DTE_COLNUM;
        m_store.column(arg(wParam)).heading = qtext(textArg(lParam)).left(DT_MAXCELLLEN);
        invalidate();
        return DTE_OKAY;
    case DTM_GETTOPINDEX: return m_topRow;
    case DTM_SETTOPINDEX:
        if (!validRow(arg(lParam)))
            return DTE_ROWNUM;
        setTopRow(arg(lParam));
        return DTE_OKAY;
    case DTM_GETLEFTINDEX: return m_leftColumn;
    case DTM_SETLEFTINDEX:
        if (!validColumn(arg(wParam)))
            return DTE_COLNUM;
        setLeftColumn(arg(wParam));
        return DTE_OKAY;
    case DTM_GETCURROW: return m_currentRow;
    case DTM_GETCURCOL: return m_currentColumn;
    case DTM_SETCURCELL:
        if (!validRow(arg(lParam)) || !validColumn(arg(wParam)))
            return DTE_CELLADDR;
        // An edit in another cell must end before the current cell moves. If it cannot be ended,
        // or the grid is destroyed on the way, the current cell stays and the answer is still
        // DTE_OKAY. Naming the cell being edited leaves the edit open.
        if (m_editor.isOpen() && (m_editor.row() != arg(lParam) || m_editor.column() != arg(wParam)) && (endEdit(true) != DTE_OKAY || gone()))
            return DTE_OKAY;
        setCurrent(arg(lParam), arg(wParam), true);
        // The members are read anew instead of the arguments, since the current cell may have been
        // moved again while it was being set.
        if (!gone())
            makeVisible(m_currentRow, m_currentColumn);
        return DTE_OKAY;
    case DTM_SETACCESSPOS: {
        const int column = arg(wParam);
        const int row = arg(lParam);
        // A place past the cells is taken: the message that acts there tells
        // whether it exists (the heading row's height is asked of column 1 of
        // a grid without columns).
        if (!accessPlace(column, row))
            return DTE_CELLADDR;
        m_accessColumn = column;
        m_accessRow = row;
        return DTE_OKAY;
    }
    case DTM_READROW: return readRow(lParam);
    case DTM_UPDATEROW: return updateRow(wParam, lParam);
    case DTM_INSERTROW: {
        // `before` may equal the row count: with 5 rows, 5 or DTPOS_END appends, while 6 is
        // refused.
        const int before = m_accessRow == DTPOS_END ? m_store.rowCount() : m_accessRow;
        if (before < 0 || before > m_store.rowCount())
            return DTE_ROWNUM;
        return insertRows(before, 1);
    }
    case DTM_DELETEROW: return validRow(m_accessRow) ? deleteRow(m_accessRow) : DTE_ROWNUM;
    case DTM_MOVEROWTO: {
        const int before = arg(lParam) == DTPOS_END ? m_store.rowCount() : arg(lParam);
        if (!validRow(m_accessRow) || before < 0 || before > m_store.rowCount())
            return DTE_ROWNUM;
        const int from = m_accessRow;
        // Taking the row out shifts those behind it up by one. Row 2 moved before row 5 lands at
        // 4, and rows 3 and 4 become 2 and 3; row 5 moved before row 2 lands at 2, and rows 2 to 4
        // become 3 to 5. Moving a row before itself or before the next one changes nothing.
        const int landed = before > from ? before - 1 : before;
        const auto follow = [&](int r) {
            if (r == from)
                return landed;
            if (from < r && r < before)
                return r - 1;
            if (before <= r && r < from)
                return r + 1;
            return r;
        };
        m_store.moveRow(from, before);
        if (m_currentRow >= 0)
            m_currentRow = follow(m_currentRow);
        if (m_selectedRow >= 0)
            m_selectedRow = follow(m_selectedRow);
        // Done after the store has moved the row, because moved() places the window over the cell
        // at once.
        if (m_editor.isOpen())
            m_editor.moved(follow(m_editor.row()), m_editor.column());
        // The topmost row whose content changed: rows above both the old and the new place keep
        // theirs.
        rowsChanged(std::min(from, landed));
        return DTE_OKAY;
    }
    case DTM_MOVECOLTO: {
        const int before = arg(lParam) == DTPOS_END ? m_store.columnCount() : arg(lParam);
        if (!validColumn(m_accessColumn) || before < 0 || before > m_store.columnCount())
            return DTE_COLNUM;
        const int from = m_accessColumn;
        const int landed = before > from ? before - 1 : before;
        const auto follow = [&](int c) {
            if (c == from)
                return landed;
            if (from < c && c < before)
                return c - 1;
            if (before <= c && c < from)
                return c + 1;
            return c;
        };
        // Negative means no current column and is kept as it is. The new number is held back until
        // the store and the editor have moved.
        const int current = m_currentColumn < 0 ? m_currentColumn : follow(m_currentColumn);
        m_store.moveColumn(from, before);
        if (m_editor.isOpen())
            m_editor.moved(m_editor.row(), follow(m_editor.column()));
        invalidate();
        barsLater();
        // The parent is told last, when the grid's numbers agree with the store again, because its
        // handler may send messages of its own or destroy the window.
        if (current != m_currentColumn) {
            m_currentColumn = current;
            if (tell(DTN_CURCELLCHANGE, m_currentRow, m_currentColumn) == Outcome::Gone)
                return DTE_OKAY;
        }
        return DTE_OKAY;
    }
    case DTM_READCELL: {
        if (!accessCell())
            return DTE_CELLADDR;
        if (!lParam)
            return DTE_NULLPOINTER;
        const Column& c = m_store.column(m_accessColumn);
        if (c.checkBox()) {
            *reinterpret_cast<std::int32_t*>(lParam) = m_store.value(m_accessRow, m_accessColumn);
            return DTE_OKAY;
        }
        char16_t* out = reinterpret_cast<char16_t*>(lParam);
        // Writes up to maxChars() units and a NUL behind them: a data length of 22 needs 11 units
        // of room. Even with a data length of 0 the NUL is written, so the caller's buffer must
        // hold at least one unit.
        out[m_store.copyText(m_store.cell(m_accessRow, m_accessColumn), c.maxChars(), out)] = u'\0';
        return DTE_OKAY;
    }
    case DTM_UPDATECELLAT: {
        // A table filled cell by cell: one message a cell instead of two. The
        // access position moves as DTM_SETACCESSPOS moves it, then the write
        // goes on as DTM_UPDATECELL's.
        const auto* update = reinterpret_cast<const DTCELLUPDATE*>(lParam);
        if (!update)
            return DTE_NULLPOINTER;
        // Tested before anything is stored, so a refused place leaves the access position as it
        // was. accessPlace() also lets through places that are no cell, which is why accessCell()
        // is asked again below. A null `data` is refused only after the position has moved.
        if (!accessPlace(update->column, update->row))
            return DTE_CELLADDR;
        m_accessColumn = update->column;
        m_accessRow = update->row;
        lParam = reinterpret_cast<LPARAM>(update->data);
    }
        [[fallthrough]];
    case DTM_UPDATECELL: {
        if (!accessCell())
            return DTE_CELLADDR;
        if (!lParam)
            return DTE_NULLPOINTER;
        const Column& c = m_store.column(m_accessColumn);
        if (c.checkBox())
            m_store.setValue(m_accessRow, m_accessColumn, *reinterpret_cast<const std::int32_t*>(lParam));
        else
            m_store.setText(m_accessRow, m_accessColumn, textArg(lParam), c.maxChars());
        invalidateCell(m_accessRow, m_accessColumn);
        return DTE_OKAY;
    }
    case DTM_READCELLRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect)
            return DTE_NULLPOINTER;
        if (cellRect(m_accessRow, m_accessColumn, m_accessPane, *rect)) {
            // A data cell's own area: the grid lines at its right and bottom
            // stay the grid's, so what a caller draws there leaves them whole.
            if (validRow(m_accessRow) && validColumn(m_accessColumn)) {
                // A cell from 0 to 20 is given as 0 to 19, but one a single pixel wide keeps it,
                // so the rectangle does not become empty.
                if ((m_style & DTS_VGRID) && rect->right > rect->left + 1)
                    rect->right -= 1;
                if ((m_style & DTS_HGRID) && rect->bottom > rect->top + 1)
                    rect->bottom -= 1;
            }
            return DTE_OKAY;
        }
        *rect = RECT{0, 0, 0, 0};
        return DTE_CELLADDR;
    }
    case DTM_SELROW: {
        if (!(m_style & DTS_ROWSELECT))
            return DTE_NOTALLOWED;
        const int row = arg(lParam);
        // DTPOS_INVALID is taken as a row here: it takes the selection away.
        if (row != DTPOS_INVALID && !validRow(row))
            return DTE_ROWNUM;
        if (row != m_selectedRow) {
            // The old row needs painting as well, to lose its mark.
            invalidateRow(m_selectedRow);
            m_selectedRow = row;
            invalidateRow(m_selectedRow);
        }
        return DTE_OKAY;
    }
    case DTM_SWAPROWS: {
        const int a = arg(wParam);
        const int b = arg(lParam);
        if (!validRow(a) || !validRow(b))
            return DTE_ROWNUM;
        m_store.swapRows(a, b);
        // The current cell and the selection go with the rows' content: after swapping 1 and 4, a
        // current row of 4 becomes 1. Negative values match neither row and stay.
        for (int* r : {&m_currentRow, &m_selectedRow})
            *r = *r == a ? b : *r == b ? a
                                       : *r;
        if (m_editor.isOpen() && (m_editor.row() == a || m_editor.row() == b))
            m_editor.moved(m_editor.row() == a ? b : a, m_editor.column());
        invalidateRow(a);
        invalidateRow(b);
        return DTE_OKAY;
    }
    case DTM_GETVISROWS: return fullRows();
    case DTM_GETNOTIFYROW: return m_told.empty() ? DTPOS_END : m_told.back().row;
    case DTM_GETNOTIFYCOL: return m_told.empty() ? DTPOS_END : m_told.back().column;
    case DTM_GETCLICKPOS: return m_clickPart;
    case DTM_INSERTCOL: {
        const int before = m_accessColumn == DTPOS_END ? m_store.columnCount() : m_accessColumn;
        if (before < 0 || before > m_store.columnCount())
            return DTE_COLNUM;
        if (m_store.columnCount() >= DT_MAXCOLUMNS)
            return DTE_NOMEMORY;
        m_store.insertColumn(before);
        // Columns at or behind the new one move right: with column 2 current, inserting before 2
        // makes it 3, while inserting before 3 leaves it.
        if (m_currentColumn >= before)
            ++m_currentColumn;
        // Rows can be there before the first column is. There was no cell to be current until now,
        // so the first one becomes it.
        if (m_currentColumn < 0 && m_store.rowCount() > 0)
            m_currentRow = m_currentColumn = 0;
        invalidate();
        barsLater();
        return DTE_OKAY;
    }
    case DTM_GETCURROWSEL: return m_selectedRow;
    case DTM_EDITCURRCELL:
        switch (wParam) {
        case 0: return m_editor.isOpen() ? 1 : 0;
        case 1: return beginEdit(nullptr);
        case 2: return endEdit(true);
        case 3: return endEdit(false);
        default: return DTE_NOTALLOWED;
        }
    case DTM_SETDTCOLOR: return writeColours(&m_tableColours, lParam);
    case DTM_SETROWCOLOR: return writeColours(colourSlot(m_accessRow, m_accessColumn, true, false), lParam);
    case DTM_SETCOLCOLOR: return writeColours(colourSlot(m_accessRow, m_accessColumn, false, true), lParam);
    case DTM_SETCELLCOLOR: return writeCellColours(m_accessRow, m_accessColumn, lParam);
    case DTM_SETROWFONT:
        // Of the rows, only the heading row has a font of its own, as the labels do among the
        // columns.
        if (m_accessRow != DTPOS_HEADINGS)
            return DTE_ROWNUM;
        makeFont(m_headingFont, lParam);
        invalidate();
        return DTE_OKAY;
    case DTM_SETCOLFONT:
        if (m_accessColumn != DTPOS_LABELS)
            return DTE_COLNUM;
        makeFont(m_labelFont, lParam);
        invalidate();
        return DTE_OKAY;
    case DTM_SETFIXEDHT:
        if (arg(wParam) < 1)
            return DTE_NOTALLOWED;
        m_rowHeight = arg(wParam);
        m_editor.follow();
        invalidate();
        barsLater();
        return DTE_OKAY;
    case DTM_SETVERTALIGN:
        if (wParam != DTVA_TOP && wParam != DTVA_CENTER && wParam != DTVA_BOTTOM)
            return DTE_NOTALLOWED;
        m_vertAlign = int(wParam);
        invalidate();
        return DTE_OKAY;
    case DTM_GETKEY: return m_told.empty() ? 0 : m_told.back().key;
    case DTM_SETKEY:
        // Kept in the entry of the notification under way; tell() hands it to the code that sent
        // the key. Outside a notification the message has no effect.
        if (!m_told.empty())
            m_told.back().key = int(wParam & 0xFFFF);
        return DTE_OKAY;
    case DTM_GETCELLSTYLE: {
        const std::uint16_t* style = styleSlot(m_accessRow, m_accessColumn);
        return style ? LRESULT(*style) : DTE_CELLADDR;
    }
    case DTM_SETCELLSTYLE: {
        std::uint16_t* style = styleSlot(m_accessRow, m_accessColumn);
        if (!style)
            return DTE_CELLADDR;
        *style = std::uint16_t(lParam);
        return DTE_OKAY;
    }
    case DTM_GETROWLABEL:
        if (!validRow(m_accessRow))
            return DTE_ROWNUM;
        if (!lParam)
            return DTE_NULLPOINTER;
        {
            char16_t* out = reinterpret_cast<char16_t*>(lParam);
            // No length is passed, so the caller's buffer must have room for DT_MAXCELLLEN units
            // and the NUL.
            out[m_store.copyLabel(m_store.row(m_accessRow), DT_MAXCELLLEN, out)] = u'\0';
        }
        return DTE_OKAY;
    case DTM_SETROWLABEL:
        if (!validRow(m_accessRow))
            return DTE_ROWNUM;
        m_store.setLabel(m_accessRow, textArg(lParam));
        invalidateCell(m_accessRow, DTPOS_LABELS);
        return DTE_OKAY;
    case DTM_GETROWHEIGHT:
        if (m_accessRow == DTPOS_HEADINGS)
            return m_headingHeight;
        return validRow(m_accessRow) ? m_rowHeight : DTE_ROWNUM;
    case DTM_SETROWHEIGHT:
        if (lParam < 0)
            return DTE_NOTALLOWED;
        // Data rows share one height: setting it at any one of them sets it for the others, just
        // as DTM_SETFIXEDHT does. A height of 0 is accepted for the heading row only.
        if (m_accessRow == DTPOS_HEADINGS)
            m_headingHeight = int(lParam);
        else if (validRow(m_accessRow) && lParam > 0)
            m_rowHeight = int(lParam);
        else
            return DTE_ROWNUM;
        m_editor.follow();
        invalidate();
        barsLater();
        return DTE_OKAY;
    case DTM_INVALIDATEROW: invalidateRow(arg(lParam)); return DTE_OKAY;
    case DTM_MOVETONEXTCELL:
    case DTM_MOVETOPREVCELL: stepCell(message == DTM_MOVETONEXTCELL); return DTE_OKAY;
    case DTM_MAKECELLVIS:
        // Refused only if neither part is valid, so makeVisible() can get a valid row with a
        // column out of range, or the reverse.
        if (!validRow(arg(lParam)) && !validColumn(arg(wParam)))
            return DTE_CELLADDR;
        makeVisible(arg(lParam), arg(wParam));
        return DTE_OKAY;
    case DTM_SETGRIDCOLOR:
        // The number is used as the index itself; element 0 cannot be set by this message.
        if (wParam < 1 || wParam > 8)
            return DTE_NOTALLOWED;
        m_gridColours[wParam] = COLORREF(lParam);
        invalidate();
        return DTE_OKAY;
    case DTM_GETEXTWNDSTYLE: return LRESULT(m_extStyle);
    case DTM_SETEXTWNDSTYLE: m_extStyle = DWORD(lParam) & 0x7FFFFFFF; return DTE_OKAY;
    case DTM_GETEDITHWND: return m_editor.isOpen() ? reinterpret_cast<LRESULT>(m_editor.window()) : 0;
    case DTM_GETROWCOLOR: return readColours(colourSlot(m_accessRow, m_accessColumn, true, false), lParam);
    case DTM_GETCOLCOLOR: return readColours(colourSlot(m_accessRow, m_accessColumn, false, true), lParam);
    case DTM_GETCELLCOLOR: return readCellColours(m_accessRow, m_accessColumn, lParam);
    case DTM_NOTIFYRESULTS:
        // Refusing is final for this notification: a later message with 0 does not take it back.
        if (!m_told.empty() && lParam)
            m_told.back().refused = true;
        return DTE_OKAY;
    case DTM_SETACCESSPANE:
        if (wParam != DTPANE_LOCKED && wParam != DTPANE_SCROLLING)
            return DTE_NOTALLOWED;
        m_accessPane = int(wParam);
        return DTE_OKAY;
    case DTM_SETLISTNUMITEMS: m_listItems = std::max(1, arg(wParam)); return DTE_OKAY;
    case DTM_SETFOCUSPEN:
        if (!lParam)
            return DTE_NULLPOINTER;
        m_focusPen = *reinterpret_cast<const DTPEN*>(lParam);
        invalidateCell(m_currentRow, m_currentColumn);
        return DTE_OKAY;
    case DTM_SETROWCOUNT: {
        const int count = arg(lParam);
        if (count < 0)
            return DTE_NUMROWS;
        // Rows are added in one step but taken off the end one at a time. Deleting can end with
        // the grid destroyed, so that and the row count are asked anew on each pass.
        if (count > m_store.rowCount())
            return insertRows(m_store.rowCount(), count - m_store.rowCount());
        while (m_store.rowCount() > count && !gone())
            deleteRow(m_store.rowCount() - 1);
        return DTE_OKAY;
    }
    case DTM_UPDATEEDITCELL:
        if (!m_editor.isOpen())
            return DTE_NOTALLOWED;
        m_editor.setText(qtext(textArg(lParam)));
        return DTE_OKAY;
    case DTM_GETCELLATPOINT: {
        const auto* query = reinterpret_cast<const DTCELLATPOINT*>(lParam);
        if (!query)
            return DTE_NULLPOINTER;
        const Hit hit = hitTest(query->x, query->y);
        // A caller sets the pointers it is interested in; null ones are skipped. The column is
        // handed over as a short, the row at full width.
        if (query->pane)
            *query->pane = hit.pane;
        if (query->row)
            *query->row = hit.row;
        if (query->column)
            *query->column = short(hit.column);
        return DTE_OKAY;
    }
    case DTM_GETROWBOOKMARK: return validRow(m_accessRow) ? m_store.bookmark(m_accessRow) : DTE_ROWNUM;
    case DTM_SETROWBOOKMARK:
        if (!validRow(m_accessRow))
            return DTE_ROWNUM;
        m_store.setBookmark(m_accessRow, lParam);
        return DTE_OKAY;
    case DTM_SETSCROLLFEEDBACK: m_scrollFeedback = wParam != 0; return DTE_OKAY;
    case DTM_BEGINEDITDBLCLK: m_editOnDoubleClick = wParam != 0; return DTE_OKAY;
    case DTM_SETCELLLIST:
        if (!accessCell())
            return DTE_CELLADDR;
        m_store.setCellList(m_accessRow, m_accessColumn, qtext(textArg(lParam)));
        return DTE_OKAY;
    case DTM_HEADINGFILLCOLOR:
        m_headingFill = COLORREF(lParam);
        invalidate();
        return DTE_OKAY;
    case DTM_HEADINGBORDERCOLOR:
        if (wParam == 3)
            m_headingBorderH = COLORREF(lParam);
        else if (wParam == 5)
            m_headingBorderV = COLORREF(lParam);
        else
            return DTE_NOTALLOWED;
        invalidate();
        return DTE_OKAY;
    case DTM_LABELFILLCOLOR:
        m_labelFill = COLORREF(lParam);
        invalidate();
        return DTE_OKAY;
    case DTM_LABELBORDERCOLOR:
        m_labelBorder = COLORREF(lParam);
        invalidate();
        return DTE_OKAY;
    case DTM_RESIZEROWTOTEXT:
        if (arg(lParam) != DTPOS_HEADINGS)
            return DTE_ROWNUM;
        fitHeadingRow();
        return DTE_OKAY;
    case DTM_PROPPORTSBS: return DTE_OKAY;
    case DTM_GETSCROLLBARRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        const HWND bar = wParam == 0 ? m_hbar : wParam == 2 ? m_vbar
                                                            : nullptr;
        // barsLater() puts off the placing of the bars, so this comes before their visibility and
        // place are read.
        settle();
        // Cleared first, so a caller that asks for a bar not shown gets an empty rectangle along
        // with the 0.
        if (rect)
            *rect = RECT{0, 0, 0, 0};
        if (!bar || !IsWindowVisible(bar))
            return 0;
        if (rect) {
            GetWindowRect(bar, rect);
            // GetWindowRect answers in screen coordinates, which a null source window stands for;
            // the rectangle is turned into the grid's client coordinates as two points.
            MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(rect), 2);
        }
        return 1;
    }
    case DTM_SETMAXROWS:
        if (lParam < 1 || lParam > DT_MAXROWS)
            return DTE_NOTALLOWED;
        m_maxRows = int(lParam);
        return DTE_OKAY;
    case DTM_GETROWBUFSIZE: return rowBufferSize();
    default: return DTE_MESSAGENUM;
    }
}

// Finds where the number of a colour record is kept, so that reading and writing can share one
// lookup. rowRecord is looked at first, then columnRecord; with neither, the place is the corner
// or a column's heading. nullptr means there is no such number to point to. The pointer leads into
// the grid or the store, so use it before rows or columns change.
std::uint32_t* Grid::colourSlot(int row, int column, bool rowRecord, bool columnRecord)
{
    if (rowRecord) {
        if (row == DTPOS_HEADINGS)
            return &m_headingRowColours;
        return validRow(row) ? &m_store.row(row).colours : nullptr;
    }
    if (columnRecord) {
        if (column == DTPOS_LABELS)
            return &m_labelColumnColours;
        return validColumn(column) ? &m_store.column(column).colours : nullptr;
    }
    if (row == DTPOS_HEADINGS && column == DTPOS_LABELS)
        return &m_cornerColours;
    if (row == DTPOS_HEADINGS)
        return validColumn(column) ? &m_store.column(column).headingColours : nullptr;
    if (!validRow(row))
        return nullptr;
    return nullptr; // a row's cells' and label's records lie beside the cells
}

// Unlike colour numbers, the style words of data cells and labels lie in the cells themselves, so
// this reaches all four kinds of place: corner, heading, label and cell. The pointer must be used
// before rows or columns change.
std::uint16_t* Grid::styleSlot(int row, int column)
{
    if (row == DTPOS_HEADINGS && column == DTPOS_LABELS)
        return &m_cornerStyle;
    if (row == DTPOS_HEADINGS)
        return validColumn(column) ? &m_store.column(column).headingStyle : nullptr;
    if (!validRow(row))
        return nullptr;
    if (column == DTPOS_LABELS)
        return &m_store.row(row).label.style;
    return validColumn(column) ? &m_store.cell(row, column).style : nullptr;
}

LRESULT Grid::readColours(std::uint32_t* slot, LPARAM lParam) const
{
    // Tested before the pointer, so a place that does not exist answers DTE_CELLADDR even when
    // lParam is null too.
    if (!slot)
        return DTE_CELLADDR;
    if (!lParam)
        return DTE_NULLPOINTER;
    *reinterpret_cast<DTCOLORS*>(lParam) = m_store.colours(*slot);
    return DTE_OKAY;
}

LRESULT Grid::writeColours(std::uint32_t* slot, LPARAM lParam)
{
    if (!slot)
        return DTE_CELLADDR;
    if (!lParam)
        return DTE_NULLPOINTER;
    // Equal records share one number, so comparing numbers is enough to tell whether the colours
    // change, and setting the same ones again repaints nothing.
    const std::uint32_t index = m_store.colourIndex(*reinterpret_cast<const DTCOLORS*>(lParam));
    if (index != *slot) {
        *slot = index;
        invalidate();
    }
    return DTE_OKAY;
}

LRESULT Grid::readCellColours(int row, int column, LPARAM lParam) const
{
    // Headings and the corner keep their number in a slot; for a place that does not exist,
    // colourSlot() gives nullptr, which turns into DTE_CELLADDR. The cast is needed because
    // colourSlot() is not const; the slot is only read here.
    if (!dataCell(row, column))
        return readColours(const_cast<Grid*>(this)->colourSlot(row, column, false, false), lParam);
    if (!lParam)
        return DTE_NULLPOINTER;
    *reinterpret_cast<DTCOLORS*>(lParam) = m_store.colours(column == DTPOS_LABELS ? m_store.labelColours(row) : m_store.cellColours(row, column));
    return DTE_OKAY;
}

LRESULT Grid::writeCellColours(int row, int column, LPARAM lParam)
{
    if (!dataCell(row, column))
        return writeColours(colourSlot(row, column, false, false), lParam);
    if (!lParam)
        return DTE_NULLPOINTER;
    const std::uint32_t index = m_store.colourIndex(*reinterpret_cast<const DTCOLORS*>(lParam));
    // Labels and cells have separate lookups in the store, so both the comparison and the write
    // choose by column.
    if (column == DTPOS_LABELS ? index != m_store.labelColours(row) : index != m_store.cellColours(row, column)) {
        if (column == DTPOS_LABELS)
            m_store.setLabelColours(row, index);
        else
            m_store.setCellColours(row, column, index);
        invalidate();
    }
    return DTE_OKAY;
}

// Adds up the row buffer as readRow() and updateRow() walk it, and must change together with them.
// Fields follow in visual order, hidden columns included, and a check box takes 4 bytes at a
// multiple of 4. A text of 22 bytes, a check box and a text of 11 give 22, then 24 + 4 = 28, then
// 39; the end is not padded.
int Grid::rowBufferSize() const
{
    int size = 0;
    for (int c = 0; c < m_store.columnCount(); ++c) {
        const Column& column = m_store.column(c);
        if (column.checkBox())
            size = (size + 3) / 4 * 4 + 4;
        else
            size += column.dataLength;
    }
    return size;
}

LRESULT Grid::readRow(LPARAM lParam) const
{
    if (!validRow(m_accessRow))
        return DTE_ROWNUM;
    auto* buffer = reinterpret_cast<char*>(lParam);
    if (!buffer)
        return DTE_NULLPOINTER;
    int at = 0;
    for (int c = 0; c < m_store.columnCount(); ++c) {
        const Column& column = m_store.column(c);
        if (column.checkBox()) {
            const int aligned = (at + 3) / 4 * 4;
            // The gap before a check box is cleared, so the caller's buffer keeps no old bytes
            // there: from 22 to 24 that is two bytes.
            std::memset(buffer + at, 0, size_t(aligned - at));
            at = aligned;
            const std::int32_t value = m_store.value(m_accessRow, c);
            // Only the offset is rounded to 4, not the address, which depends on where the
            // caller's buffer starts; hence a copy of bytes.
            std::memcpy(buffer + at, &value, sizeof value);
            at += 4;
        } else if (column.dataLength >= 2) {
            // A field after one of odd length lies at an odd place: written as bytes.
            char* out = buffer + at;
            const int n = m_store.copyText(m_store.cell(m_accessRow, c), column.maxChars(), out);
            // The rest of the field is zeroed, which also ends the text. In a field of 22 bytes,
            // "abc" takes 6 and 16 are cleared; a full text of 10 units takes 20 and leaves 2 for
            // the NUL. With 11 bytes, 4 units take 8 and 3 are cleared.
            std::memset(out + size_t(n) * sizeof(char16_t), 0, size_t(column.dataLength) - size_t(n) * sizeof(char16_t));
            at += column.dataLength;
        } else {
            // A length of 0 or 1 has no room for a unit, so the field is just cleared.
            std::memset(buffer + at, 0, size_t(column.dataLength));
            at += column.dataLength;
        }
    }
    return DTE_OKAY;
}

LRESULT Grid::updateRow(WPARAM colours, LPARAM lParam)
{
    if (!validRow(m_accessRow))
        return DTE_ROWNUM;
    const auto* buffer = reinterpret_cast<const char*>(lParam);
    if (!buffer)
        return DTE_NULLPOINTER;
    // Optional: when given, it must hold a record for each column, in visual order, as it is
    // indexed by the same number as the columns.
    const auto* records = reinterpret_cast<const DTCOLORS*>(colours);
    const int row = m_accessRow;
    bool recoloured = false;
    int at = 0;
    for (int c = 0; c < m_store.columnCount(); ++c) {
        const Column& column = m_store.column(c);
        if (column.checkBox()) {
            at = (at + 3) / 4 * 4;
            std::int32_t value = 0;
            std::memcpy(&value, buffer + at, sizeof value);
            m_store.setValue(row, c, value);
            at += 4;
        } else if (column.dataLength >= 2) {
            const char* field = buffer + at;
            if (reinterpret_cast<std::uintptr_t>(field) % alignof(char16_t) == 0) {
                // The field needs no NUL: with `room` set, reading may go through its maxChars()
                // units, which the data length guarantees are there.
                m_store.setText(row, c, reinterpret_cast<const char16_t*>(field), column.maxChars(), true);
            } else {
                // A field at an odd place (an odd data length before it) is
                // read as units where they can be read.
                char16_t units[DT_MAXCELLLEN + 1];
                // Keeps the copy within `units`, with one element left for the NUL.
                const int n = std::min(column.maxChars(), DT_MAXCELLLEN);
                std::memcpy(units, field, size_t(n) * sizeof(char16_t));
                units[n] = u'\0';
                m_store.setText(row, c, units, n, true);
            }
            at += column.dataLength;
        } else {
            // A field too short for one unit empties the cell, matching the zeros readRow() gives
            // for it.
            m_store.setText(row, c, u"", 0);
            at += column.dataLength;
        }
        if (records) {
            const std::uint32_t index = m_store.colourIndex(records[c]);
            // The same colours sent again count as no change, so filling rows with records that
            // stay the same repaints one row at a time. A record without colours has number 0 and
            // takes the cell's own away.
            if (index != m_store.cellColours(row, c)) {
                m_store.setCellColours(row, c, index);
                recoloured = true;
            }
        }
    }
    // As the cells' own messages would: a new colour paints the grid anew,
    // new content its row.
    if (recoloured)
        invalidate();
    else
        invalidateRow(row);
    return DTE_OKAY;
}

// Replaces a font the grid owns. The old one is deleted first, and a null logFont leaves none in
// its place, as does a font that cannot be created. `kept` is the grid's member itself, which the
// destructor deletes, so the returned handle must not be deleted by a caller.
HFONT Grid::makeFont(HFONT& kept, LPARAM logFont)
{
    if (kept)
        DeleteObject(kept);
    kept = logFont ? CreateFontIndirectW(reinterpret_cast<const LOGFONTW*>(logFont)) : nullptr;
    return kept;
}

} // namespace pvdt
