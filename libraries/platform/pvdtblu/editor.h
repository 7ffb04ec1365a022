#pragma once

// The grid's in-place editor: an "Edit" child laid over the cell being
// edited, shown only while one is. Its keys, characters and focus go to the
// grid first, which tells its parent and ends the edit on Return, Tab,
// Escape and the arrows up and down.
#include <platform/winuser.h>

#include <QString>

namespace pvdt {

class Grid;

class Editor
{
public:
    explicit Editor(Grid& grid) : m_grid(grid) {}
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    bool isOpen() const { return m_open; }
    HWND window() const { return m_hwnd; }
    int row() const { return m_row; }
    int column() const { return m_column; }
    // The edited cell moved with its row or column.
    void moved(int row, int column)
    {
        m_row = row;
        m_column = column;
        follow();
    }

    // Shows the editor over a cell with a text: all of it selected, or
    // (typed) the caret behind it. `style` holds ES_ alignment and password bits.
    void open(int row, int column, DWORD style, int limit, HFONT font, const QString& text, bool typed);
    // Hides it; tells nobody.
    void close();
    // Keeps it over its cell after the grid scrolled or sized.
    void follow();
    QString text() const;
    void setText(const QString& text);
    void setFont(HFONT font);

private:
    static LRESULT proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    Grid& m_grid;
    HWND m_hwnd = nullptr;
    DWORD m_style = 0;
    bool m_open = false;
    int m_row = -1;
    int m_column = -1;
};

} // namespace pvdt
