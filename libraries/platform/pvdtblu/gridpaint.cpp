// Painting: only the cells the paint covers, each offered to the parent
// first (DTN_PAINTCELL; a veto means the parent drew it). Headings and labels
// without colours of their own look like the style's header sections; cells
// take their colours from the cell, its row, its column, then the grid.
#include "grid.h"

#include <platform/uxtheme.h>

#include <QColor>

#include <algorithm>
#include <string>

namespace pvdt {

namespace {

// The first colour that is set wins, so callers list them from the most particular to the most
// general. DT_NOCOLOR marks one that is not set; as the fallback it tells the caller that none
// was.
COLORREF pick(std::initializer_list<COLORREF> colours, COLORREF fallback)
{
    for (COLORREF c : colours)
        if (c != DT_NOCOLOR)
            return c;
    return fallback;
}

// The percentage is a divisor, as in QColor: 115 takes a grey of 240 to about 208, and 100 changes
// nothing.
COLORREF darker(COLORREF c, int percent)
{
    const QColor q = QColor(GetRValue(c), GetGValue(c), GetBValue(c)).darker(percent);
    return RGB(BYTE(q.red()), BYTE(q.green()), BYTE(q.blue()));
}

// Right and bottom edges are not part of a rectangle, so two that just touch do not meet: 0 to 50
// and 50 to 80 share no pixel.
bool meets(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// One paint's brushes: a colour's brush is made once per paint.
class Brushes
{
public:
    Brushes() = default;
    // A copy would own the same brushes and delete them a second time.
    Brushes(const Brushes&) = delete;
    Brushes& operator=(const Brushes&) = delete;
    // Runs when the Paint in Grid::paint() goes out of scope, by an early return too.
    ~Brushes()
    {
        for (const auto& kept : m_kept)
            DeleteObject(kept.second);
    }
    void fill(HDC dc, const RECT& rect, COLORREF colour)
    {
        // Callers may pass rectangles that come out empty, such as the space below the rows when
        // these reach past the area.
        if (rect.left >= rect.right || rect.top >= rect.bottom)
            return;
        HBRUSH brush = nullptr;
        for (const auto& kept : m_kept)
            if (kept.first == colour)
                brush = kept.second;
        if (!brush) {
            brush = CreateSolidBrush(colour);
            m_kept.emplace_back(colour, brush);
        }
        FillRect(dc, &rect, brush);
    }

private:
    std::vector<std::pair<COLORREF, HBRUSH>> m_kept;
};

// What one paint needs at hand.
struct Paint
{
    HDC dc;
    // The area leaves out the scroll bars; the update rectangle is what this paint has to cover,
    // and cells outside it are skipped.
    RECT area;
    RECT update;
    Brushes brushes;
    // Null where no theme is in use; headings and check boxes are then drawn without it.
    HTHEME header;
    HTHEME button;
    int lineHeight;
    int headingLineHeight;
};

} // namespace

// The bars are settled before BeginPaint(), so that what their placing invalidates still belongs
// to this paint. From m_painting on, invalidate() and its kin do nothing, so a DTN_PAINTCELL
// handler that changes the grid does not ask for paint after paint.
void Grid::paint()
{
    settle();
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(m_hwnd, &ps);
    if (!dc) {
        EndPaint(m_hwnd, &ps);
        return;
    }
    const RECT area = dataArea();
    const std::vector<Shown> shown = shownColumns();
    Paint p{dc, area, ps.rcPaint, {}, OpenThemeData(m_hwnd, L"HEADER"), OpenThemeData(m_hwnd, L"BUTTON"), 0, 0};
    TEXTMETRICW tm{};
    // Text metrics belong to the selected font, so each font is selected before it is measured.
    SelectObject(dc, m_headingFont ? m_headingFont : m_font);
    GetTextMetricsW(dc, &tm);
    p.headingLineHeight = int(tm.tmHeight);
    SelectObject(dc, m_font);
    GetTextMetricsW(dc, &tm);
    p.lineHeight = int(tm.tmHeight);
    SetBkMode(dc, TRANSPARENT);
    m_painting = true;

    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF lineDefault = darker(face, 115);
    const bool hLines = m_style & DTS_HGRID;
    const bool vLines = m_style & DTS_VGRID;
    const DTCOLORS& table = m_store.colours(m_tableColours);

    // The area without cells.
    const int lastX = shown.empty() ? 0 : shown.back().x + shown.back().width;
    // The top of the row after the last one is the lower end of the rows. After the filling at the
    // right, the one below must not start above the end of the headings.
    const int lastY = rowTop(m_store.rowCount());
    p.brushes.fill(dc, RECT{lastX, 0, area.right, area.bottom}, face);
    p.brushes.fill(dc, RECT{0, std::max(lastY, headingHeight()), area.right, area.bottom}, face);
    // The edge between the cells and the empty area, where it has a colour.
    if (m_gridColours[DTGL_EDGE] != DT_NOCOLOR && m_store.rowCount() > 0) {
        p.brushes.fill(dc, RECT{lastX, 0, lastX + 1, std::min(LONG(lastY), area.bottom)}, m_gridColours[DTGL_EDGE]);
        p.brushes.fill(dc, RECT{0, lastY, std::min(LONG(lastX + 1), area.right), lastY + 1}, m_gridColours[DTGL_EDGE]);
    }

    // A heading, a label or the corner: flat in its own colours, else as a
    // header section of the style.
    const auto frameCell = [&](const RECT& r, COLORREF background, bool themed, COLORREF lineH, COLORREF lineV) {
        // A header section brings its own background and borders, so the line colours are not used
        // with it.
        if (themed && p.header) {
            RECT section = r;
            DrawThemeBackground(p.header, dc, HP_HEADERITEM, HIS_NORMAL, &section, nullptr);
            return;
        }
        // The lines lie on the last pixel row and column, over the background. The vertical one
        // comes second and takes the corner pixel.
        p.brushes.fill(dc, r, background);
        p.brushes.fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, lineH);
        p.brushes.fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, lineV);
    };
    // Draws nothing if the margins leave no width. DT_NOPREFIX keeps an ampersand in the text as a
    // character instead of an underline.
    const auto text = [&](QStringView shownText, RECT r, UINT format, COLORREF colour) {
        if (shownText.isEmpty())
            return;
        r.left += DT_CELLMARGIN;
        r.right -= DT_CELLMARGIN - 1;
        if (r.left >= r.right)
            return;
        SetTextColor(dc, colour);
        const std::wstring w = shownText.toString().toStdWString();
        DrawTextW(dc, w.c_str(), int(w.size()), &r, format | DT_NOPREFIX);
    };
    const auto valign = [&](UINT base) {
        return base | (m_vertAlign == DTVA_TOP ? DT_TOP : m_vertAlign == DTVA_BOTTOM ? DT_BOTTOM
                                                                                     : DT_VCENTER);
    };

    // The heading row: the corner, then the headings.
    if ((m_style & DTS_HEADINGS) && headingHeight() > 0) {
        const DTCOLORS& row = m_store.colours(m_headingRowColours);
        const COLORREF lineH = pick({m_headingBorderH, m_gridColours[DTGL_HEADINGSH]}, lineDefault);
        const COLORREF lineV = pick({m_headingBorderV, m_gridColours[DTGL_HEADINGSV]}, lineDefault);
        for (const Shown& s : shown) {
            const RECT r{s.x, 0, s.x + s.width, headingHeight()};
            if (!meets(r, p.update))
                continue;
            // Veto and destruction both end the cell, but differently: after a veto the next cell
            // follows, while a grid that is gone must not be touched again.
            if (tell(DTN_PAINTCELL, DTPOS_HEADINGS, s.visual) != Outcome::Go) {
                if (gone())
                    return;
                continue;
            }
            SelectObject(dc, s.visual == DTPOS_LABELS ? (m_labelFont ? m_labelFont : m_font) : (m_headingFont ? m_headingFont : m_font));
            if (s.visual == DTPOS_LABELS) {
                const DTCOLORS& own = m_store.colours(m_cornerColours);
                // No colour from the corner, the heading row or the grid's heading fill means that
                // the themed look is used.
                const COLORREF background = pick({own.background, row.background, m_headingFill}, DT_NOCOLOR);
                frameCell(r, background, background == DT_NOCOLOR, lineH, pick({m_gridColours[DTGL_CORNER]}, lineV));
                continue;
            }
            const Column& column = m_store.column(s.visual);
            const DTCOLORS& own = m_store.colours(column.headingColours);
            const COLORREF background = pick({own.background, row.background, m_headingFill}, DT_NOCOLOR);
            frameCell(r, background, background == DT_NOCOLOR, lineH, lineV);
            // The heading's lines, centred as a block.
            const int lines = int(column.heading.count(QLatin1Char('\n'))) + 1;
            RECT t = r;
            // DrawTextW centres vertically for single lines alone, so the block is moved down by
            // hand: two lines of 16 in a heading of 40 start at (40 - 32) / 2 = 4. A block too
            // tall starts at the top.
            t.top += std::max(0, (int(r.bottom - r.top) - lines * p.headingLineHeight) / 2);
            const UINT align = (column.style & DTCS_HEADCENTER) ? DT_CENTER : (column.style & DTCS_HEADRIGHT) ? DT_RIGHT
                                                                                                              : DT_LEFT;
            // A heading of several lines goes without the ellipsis, which comes with the
            // single-line format here.
            text(column.heading, t, align | (lines == 1 ? DT_SINGLELINE | DT_END_ELLIPSIS : 0),
                 pick({own.text, row.text}, GetSysColor(COLOR_BTNTEXT)));
        }
    }

    // The rows.
    const COLORREF cellLineH = pick({m_gridColours[DTGL_CELLSH]}, lineDefault);
    const COLORREF cellLineV = pick({m_gridColours[DTGL_CELLSV]}, lineDefault);
    const COLORREF labelLineH = pick({m_gridColours[DTGL_LABELSH], m_labelBorder}, lineDefault);
    const COLORREF labelLineV = pick({m_gridColours[DTGL_LABELSV], m_labelBorder}, lineDefault);
    const DTCOLORS& labelColumn = m_store.colours(m_labelColumnColours);
    // While a cell is edited the editor shows where the user is, so the current cell loses its
    // highlight and frame.
    const bool focusShown = m_hasFocus && !m_editor.isOpen();
    // Starts at the top row and stops at the first row below the area; a row cut off at the bottom
    // is still drawn.
    for (int r = m_topRow; r < m_store.rowCount(); ++r) {
        const int top = rowTop(r);
        if (top >= area.bottom)
            break;
        const RECT rowRect{0, top, area.right, top + m_rowHeight};
        if (!meets(rowRect, p.update))
            continue;
        const bool selected = (m_style & DTS_ROWSELECT) && r == m_selectedRow;
        for (const Shown& s : shown) {
            const RECT cell{s.x, top, s.x + s.width, top + m_rowHeight};
            if (!meets(cell, p.update) || s.width <= 0)
                continue;
            if (tell(DTN_PAINTCELL, r, s.visual) != Outcome::Go) {
                if (gone())
                    return;
                continue;
            }
            // Fetched after the notification, as the handler may have changed the store.
            const Row& row = m_store.row(r);
            if (s.visual == DTPOS_LABELS) {
                const DTCOLORS& own = m_store.colours(m_store.labelColours(r));
                // A selected row shows on its label only if the label or the label column has a
                // selection colour; otherwise the label keeps its usual look.
                const COLORREF background = selected ? pick({own.selBackground, labelColumn.selBackground}, DT_NOCOLOR)
                                                     : DT_NOCOLOR;
                const COLORREF fill = pick({background, own.background, labelColumn.background, m_labelFill}, DT_NOCOLOR);
                frameCell(cell, fill, fill == DT_NOCOLOR, labelLineH, labelLineV);
                SelectObject(dc, m_labelFont ? m_labelFont : m_font);
                const QString number = (m_style & DTS_LABELNUMBERS) ? QString::number(r + 1) : QString();
                // Row numbers are centred whatever the label column's style says.
                const UINT align = ((m_labelColumnStyle & DTCS_CENTER) || (m_style & DTS_LABELNUMBERS)) ? DT_CENTER : DT_LEFT;
                text((m_style & DTS_LABELNUMBERS) ? number : m_store.label(row), cell,
                     valign(align | DT_SINGLELINE | DT_END_ELLIPSIS),
                     pick({selected ? own.selText : DT_NOCOLOR, own.text, labelColumn.text}, GetSysColor(COLOR_BTNTEXT)));
                continue;
            }
            const Column& column = m_store.column(s.visual);
            const Cell& c = m_store.cell(r, s.visual);
            const DTCOLORS& own = m_store.colours(m_store.cellColours(r, s.visual));
            const DTCOLORS& rowColours = m_store.colours(row.colours);
            const DTCOLORS& columnColours = m_store.colours(column.colours);
            const bool current = r == m_currentRow && s.visual == m_currentColumn;
            const bool highlighted = selected || (current && focusShown);
            COLORREF background;
            COLORREF foreground;
            if (highlighted) {
                // Background and text are looked up separately. If the row sets just its text
                // colour and the column just its background, the cell takes one from each; the
                // system colours fill what is left.
                background = pick({own.selBackground, rowColours.selBackground, columnColours.selBackground, table.selBackground},
                                  GetSysColor(COLOR_HIGHLIGHT));
                foreground = pick({own.selText, rowColours.selText, columnColours.selText, table.selText},
                                  GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                background = pick({own.background, rowColours.background, columnColours.background, table.background}, window);
                foreground = pick({own.text, rowColours.text, columnColours.text, table.text}, GetSysColor(COLOR_WINDOWTEXT));
            }
            // The part inside the grid lines: a cell 80 by 20 with both kinds leaves 79 by 19, and
            // the lines take the last pixel column and row.
            RECT inner = cell;
            if (vLines)
                inner.right -= 1;
            if (hLines)
                inner.bottom -= 1;
            p.brushes.fill(dc, inner, background);
            if (vLines)
                p.brushes.fill(dc, RECT{inner.right, cell.top, cell.right, cell.bottom}, cellLineV);
            if (hLines)
                p.brushes.fill(dc, RECT{cell.left, inner.bottom, cell.right, cell.bottom}, cellLineH);
            if (column.checkBox()) {
                const int side = std::min(13, int(inner.bottom - inner.top));
                // Centred both ways: a box of 13 in a width of 79 starts (79 - 13) / 2 = 33 from
                // the left. In a low row the box shrinks to the height.
                RECT box{inner.left + (inner.right - inner.left - side) / 2, inner.top + (inner.bottom - inner.top - side) / 2, 0, 0};
                box.right = box.left + side;
                box.bottom = box.top + side;
                const bool checked = m_store.value(r, s.visual) != 0;
                // A result other than 0 means that the theme did not draw the box; the plain
                // system check box then takes its place.
                if (!p.button || DrawThemeBackground(p.button, dc, BP_CHECKBOX, checked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL,
                                                     &box, nullptr) != 0)
                    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0));
            } else if (!(current && m_editor.isOpen())) {
                // The current cell's text is left out while the editor is open, as the editor
                // shows it.
                SelectObject(dc, m_font);
                QString value = m_store.text(c);
                // Each character becomes a dot, so the length shows but not the text.
                if (column.style & DTCS_PASSWORD)
                    value.fill(QChar(0x25CF));
                const UINT align = (column.style & DTCS_RIGHT) ? DT_RIGHT : (column.style & DTCS_CENTER) ? DT_CENTER
                                                                                                         : DT_LEFT;
                text(value, inner, valign(align | DT_SINGLELINE | DT_END_ELLIPSIS), foreground);
            }
            // Drawn last, over background and text, and kept inside the grid lines. A pen width
            // below 1 still gives a frame one pixel wide.
            if (current && focusShown && (m_style & DTS_FOCUSFRAME) && m_focusPen.color != DT_NOCOLOR) {
                const int w = std::max(1, m_focusPen.width);
                const COLORREF pen = m_focusPen.color;
                p.brushes.fill(dc, RECT{inner.left, inner.top, inner.right, inner.top + w}, pen);
                p.brushes.fill(dc, RECT{inner.left, inner.bottom - w, inner.right, inner.bottom}, pen);
                p.brushes.fill(dc, RECT{inner.left, inner.top, inner.left + w, inner.bottom}, pen);
                p.brushes.fill(dc, RECT{inner.right - w, inner.top, inner.right, inner.bottom}, pen);
            }
        }
    }

    // The corner between the two scroll bars.
    if (m_vbar && m_hbar && IsWindowVisible(m_vbar) && IsWindowVisible(m_hbar)) {
        RECT client{};
        GetClientRect(m_hwnd, &client);
        p.brushes.fill(dc, RECT{area.right, area.bottom, client.right, client.bottom}, face);
    }
    if (p.header)
        CloseThemeData(p.header);
    if (p.button)
        CloseThemeData(p.button);
    // From here on changes to the grid may ask for a new paint again.
    m_painting = false;
    EndPaint(m_hwnd, &ps);
}

} // namespace pvdt
