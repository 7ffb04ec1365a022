/*
 * Runs the one Edit window that serves a grid's in-place edits. open() creates and subclasses it
 * at first use, places, fills and focuses it; close() merely hides it, so the next open() can take
 * it up again, and text() still reads what it holds. proc() shows focus changes, keys and
 * characters to the grid, and passes on to the Edit class what the grid leaves.
 */
#include "editor.h"
#include "grid.h"

#include <platform/datatable.h>

#include <string>
#include <vector>

namespace pvdt {

namespace {

// The Edit class's own procedure, which every editor window goes on to.
WNDPROC g_editProc = nullptr;

} // namespace

void Editor::open(int row, int column, DWORD style, int limit, HFONT font, const QString& text, bool typed)
{
    const HWND grid = m_grid.m_hwnd;
    m_row = row;
    m_column = column;
    RECT cell{};
    m_grid.editorRect(cell);
    // Alignment and password bits are set at creation here, so another style needs a new window;
    // with the same style the window is used again.
    if (m_hwnd && (!IsWindow(m_hwnd) || m_style != style)) {
        DestroyWindow(m_hwnd);
        m_hwnd = nullptr;
    }
    if (!m_hwnd) {
        m_hwnd = CreateWindowExW(0, L"Edit", L"", WS_CHILD | ES_AUTOHSCROLL | style, cell.left, cell.top, cell.right - cell.left,
                                 cell.bottom - cell.top, grid, reinterpret_cast<HMENU>(LONG_PTR(DTID_EDITOR)), nullptr, nullptr);
        if (!m_hwnd)
            return;
        m_style = style;
        // The first procedure replaced is kept for later editors too, since windows of the Edit
        // class start out with the same one.
        const auto before = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Editor::proc)));
        if (!g_editProc)
            g_editProc = before;
    }
    SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Limits what the user types; a longer text put in by setText() is not cut.
    SendMessageW(m_hwnd, EM_LIMITTEXT, WPARAM(limit), 0);
    SendMessageW(m_hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                 MAKELPARAM(WORD(DT_CELLMARGIN - 1), WORD(DT_CELLMARGIN - 1)));
    SetWindowPos(m_hwnd, nullptr, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, SWP_NOZORDER | SWP_NOACTIVATE);
    setText(text);
    const int end = int(text.size());
    // With a text of 5 units, typed selects 5 to 5, a bare caret at the end; otherwise 0 to 5 is
    // selected and the next character replaces it.
    SendMessageW(m_hwnd, EM_SETSEL, typed ? WPARAM(end) : 0, LPARAM(end));
    // Set before SetFocus, which sends its focus messages before it returns: handlers must find
    // the editor open.
    m_open = true;
    ShowWindow(m_hwnd, SW_SHOW);
    SetFocus(m_hwnd);
}

void Editor::close()
{
    if (!m_open)
        return;
    // Cleared first, so that messages sent while the window is being hidden find the editor
    // closed.
    m_open = false;
    if (m_hwnd && IsWindow(m_hwnd))
        ShowWindow(m_hwnd, SW_HIDE);
}

void Editor::follow()
{
    if (!m_open || !IsWindow(m_hwnd))
        return;
    RECT cell{};
    if (m_grid.editorRect(cell))
        SetWindowPos(m_hwnd, nullptr, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

QString Editor::text() const
{
    if (!m_hwnd || !IsWindow(m_hwnd))
        return QString();
    const int length = GetWindowTextLengthW(m_hwnd);
    // One unit more than the length, for the NUL that GetWindowTextW counts in its limit.
    std::vector<wchar_t> buffer(size_t(length) + 1, L'\0');
    GetWindowTextW(m_hwnd, buffer.data(), length + 1);
    return QString::fromWCharArray(buffer.data());
}

void Editor::setText(const QString& text)
{
    if (m_hwnd && IsWindow(m_hwnd))
        SetWindowTextW(m_hwnd, text.toStdWString().c_str());
}

void Editor::setFont(HFONT font)
{
    if (m_hwnd && IsWindow(m_hwnd))
        SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

LRESULT Editor::proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Grid* grid = Grid::of(GetParent(hwnd));
    const bool ours = grid && grid->m_editor.m_hwnd == hwnd;
    switch (message) {
    case WM_SETFOCUS:
        // Focus coming from the grid's own window has not entered the control anew, so it is not
        // reported.
        if (ours && reinterpret_cast<HWND>(wParam) != grid->m_hwnd) {
            Grid::Busy busy(grid);
            grid->focusIn(reinterpret_cast<HWND>(wParam));
        }
        break;
    case WM_KILLFOCUS:
        if (ours) {
            Grid::Busy busy(grid);
            grid->editorFocusOut(reinterpret_cast<HWND>(wParam));
        }
        break;
    // In a dialog, Tab, Return, Escape and the arrows would otherwise go to the dialog's
    // navigation and not reach WM_KEYDOWN below.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB | DLGC_HASSETSEL;
    case WM_KEYDOWN:
        if (ours && grid->m_editor.m_open) {
            Grid::Busy busy(grid);
            if (grid->editorKey(int(wParam)))
                return 0;
        }
        break;
    case WM_CHAR:
        if (ours && grid->m_editor.m_open) {
            Grid::Busy busy(grid);
            wchar_t c = wchar_t(wParam);
            if (grid->editorChar(c))
                return 0;
            wParam = WPARAM(c);
        }
        break;
    default: break;
    }
    return CallWindowProcW(g_editProc, hwnd, message, wParam, lParam);
}

} // namespace pvdt
