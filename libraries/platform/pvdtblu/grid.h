#pragma once

// One grid window: its cells (CellStore), its look, its current cell, access
// position and scrolling, the in-place editor and the notifications to its
// parent. The window procedure hands every message to it; a notification's
// handler may destroy the window, so the grid goes only once no message of
// its own is under way.
#include "cellstore.h"
#include "editor.h"

#include <platform/datatable.h>
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include <vector>

namespace pvdt {

// The timer that re-places the scroll bars once a geometry change has settled.
inline constexpr UINT_PTR kBarsTimer = 1;

class Grid
{
public:
    explicit Grid(HWND hwnd);
    ~Grid();
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    static Grid* of(HWND hwnd);
    // Holds the grid while one of its messages is under way.
    class Busy
    {
    public:
        explicit Busy(Grid* grid) : m_grid(grid) { ++m_grid->m_busy; }
        ~Busy()
        {
            if (--m_grid->m_busy == 0 && m_grid->m_dead)
                delete m_grid;
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        Grid* m_grid;
    };
    static LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Where a point lies.
    struct Hit
    {
        int part = DTCP_NOWHERE;
        int row = DTPOS_OUTSIDE;
        int column = DTPOS_OUTSIDE; // visual, -5 the label column
        int pane = 0;
    };
    // A column as it shows now, from the left.
    struct Shown
    {
        int visual; // -5: the label column
        int x;
        int width;
        int pane;
    };
    // The notification being told and what its handler asked.
    struct Told
    {
        int row;
        int column;
        int key;
        bool refused;
    };
    enum class Outcome { Go,
                         Refused,
                         Gone };

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT gridMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Notifications (grid.cpp).
    // `key` goes with DTN_ key notifications and comes back as the parent left it.
    Outcome tell(WORD code, int row, int column, int* key = nullptr);
    bool gone() const { return m_dead; }

    // Addressing (grid.cpp).
    bool validRow(int row) const { return row >= 0 && row < m_store.rowCount(); }
    bool validColumn(int column) const { return column >= 0 && column < m_store.columnCount(); }
    bool accessCell() const { return validRow(m_accessRow) && validColumn(m_accessColumn); }
    // Whether the access position may be put there (a place past the cells is taken).
    static bool accessPlace(int column, int row)
    {
        return (column == DTPOS_LABELS || column == DTPOS_END || column >= 0) &&
               (row == DTPOS_HEADINGS || row == DTPOS_END || row >= 0);
    }
    std::uint32_t* colourSlot(int row, int column, bool rowRecord, bool columnRecord);
    // The kept style word of a cell, label, heading or the corner.
    std::uint16_t* styleSlot(int row, int column);
    LRESULT readColours(std::uint32_t* slot, LPARAM lParam) const;
    LRESULT writeColours(std::uint32_t* slot, LPARAM lParam);
    // A cell's own record: a data cell's and a row label's lie beside the cells, the others' in their slots.
    LRESULT readCellColours(int row, int column, LPARAM lParam) const;
    LRESULT writeCellColours(int row, int column, LPARAM lParam);
    bool dataCell(int row, int column) const { return validRow(row) && (column == DTPOS_LABELS || validColumn(column)); }
    LRESULT readRow(LPARAM lParam) const;
    LRESULT updateRow(WPARAM colours, LPARAM lParam);
    int rowBufferSize() const;
    HFONT makeFont(HFONT& kept, LPARAM logFont);
    void fitHeadingRow();

    // Rows and columns (gridrows.cpp).
    LRESULT insertRows(int before, int count);
    LRESULT deleteRow(int row);
    void rowsChanged(int from);
    void setCurrent(int row, int column, bool tellParent);
    bool moveCurrent(int row, int column);
    bool stepCell(bool forward);
    void selectUsersRow();

    // Geometry and scrolling (gridgeometry.cpp).
    bool labelsShown() const { return (m_style & (DTS_LABELTEXT | DTS_LABELNUMBERS)) != 0; }
    int headingHeight() const { return (m_style & DTS_HEADINGS) ? m_headingHeight : 0; }
    int columnWidth(int visual) const;
    RECT dataArea(); // the client area without the scroll bars
    // The same as the bars lie now, a change of them still to come: what a
    // change paints anew needs no new layout.
    RECT currentArea() const;
    std::vector<Shown> shownColumns();
    bool cellRect(int row, int visual, int pane, RECT& rect);
    int rowTop(int row) const { return headingHeight() + (row - m_topRow) * m_rowHeight; }
    int fullRows();
    // The widths of the label column and the locked columns.
    int fixedWidth() const;
    int scrollingColumns(std::vector<int>* list = nullptr) const;
    Hit hitTest(int x, int y);
    void setTopRow(int row);
    void setLeftColumn(int visual);
    void makeVisible(int row, int visual);
    void barsLater();
    // Lays out the scroll bars now when a change left them to do.
    void settle();
    void placeBars();
    void scrolled(UINT message, WORD code);
    void invalidate();
    void invalidateRow(int row);
    void invalidateCell(int row, int visual);

    // Painting (gridpaint.cpp).
    void paint();

    // Input (gridinput.cpp).
    void focusIn(HWND from);
    void focusOut(HWND to);
    void press(int x, int y);
    void doubleClick(int x, int y);
    void release();
    void mouseMove(int x, int y);
    void wheel(int delta);
    void keyDown(int key);
    void character(wchar_t c);
    void leaveByTab(bool backward);
    void size(int column, int width);

    // Editing (gridinput.cpp).
    LRESULT beginEdit(const QString* typed);
    bool editorRect(RECT& rect);
    LRESULT endEdit(bool keep);
    bool editorKey(int key);
    bool editorChar(wchar_t& c);
    void editorFocusOut(HWND to);
    friend class Editor;

    HWND m_hwnd;
    CellStore m_store;
    Editor m_editor;
    HWND m_vbar = nullptr;
    HWND m_hbar = nullptr;

    DWORD m_style = 0;
    DWORD m_extStyle = 0;
    DWORD m_labelColumnStyle = 0;
    HFONT m_font = nullptr;        // cells (WM_SETFONT)
    HFONT m_headingFont = nullptr; // made from DTM_SETROWFONT
    HFONT m_labelFont = nullptr;   // made from DTM_SETCOLFONT
    int m_rowHeight = 20;
    int m_headingHeight = 22;
    int m_labelWidth = 40;
    int m_vertAlign = DTVA_CENTER;
    std::uint32_t m_tableColours = 0;
    std::uint32_t m_headingRowColours = 0;
    std::uint32_t m_labelColumnColours = 0;
    std::uint32_t m_cornerColours = 0;
    std::uint16_t m_cornerStyle = 0;
    COLORREF m_headingFill = DT_NOCOLOR;
    COLORREF m_headingBorderH = DT_NOCOLOR;
    COLORREF m_headingBorderV = DT_NOCOLOR;
    COLORREF m_labelFill = DT_NOCOLOR;
    COLORREF m_labelBorder = DT_NOCOLOR;
    COLORREF m_gridColours[9] = {DT_NOCOLOR, DT_NOCOLOR, DT_NOCOLOR, DT_NOCOLOR, DT_NOCOLOR,
                                 DT_NOCOLOR, DT_NOCOLOR, DT_NOCOLOR, DT_NOCOLOR};
    DTPEN m_focusPen{PS_SOLID, 1, DT_NOCOLOR};
    int m_maxRows = DT_MAXROWS;
    int m_listItems = 8;
    bool m_scrollFeedback = false;
    bool m_editOnDoubleClick = false;

    int m_accessRow = 0;
    int m_accessColumn = 0;
    int m_accessPane = DTPANE_SCROLLING;
    int m_currentRow = -1;
    int m_currentColumn = -1;
    int m_selectedRow = DTPOS_INVALID;
    int m_topRow = 0;
    int m_leftColumn = 0;
    int m_clickPart = DTCP_NOWHERE;
    std::vector<Told> m_told;

    bool m_hasFocus = false;
    bool m_redraw = true;
    bool m_painting = false;
    bool m_barsPending = false;
    // The client size and which bars show, kept as they change: a cell's
    // change asks for them at every write.
    RECT m_client{0, 0, 0, 0};
    bool m_vbarShown = false;
    bool m_hbarShown = false;
    int m_vbarWidth = 0;
    int m_hbarHeight = 0;
    int m_sizing = DTPOS_OUTSIDE; // the column being sized by the user
    int m_sizingFrom = 0;         // its right edge's distance from the mouse
    bool m_pressed = false;

    int m_busy = 0;
    bool m_dead = false;
};

} // namespace pvdt
