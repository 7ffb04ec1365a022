/*
 * Drives a native owner-drawn list box from rows stored in the widget. Rows and column alignments
 * are collected first; showing the window, or a timer after later additions, runs loadRows, which
 * measures the columns, derives the tab stops and refills the control with tab-joined texts.
 * drawItem then reads each text back from the control and paints it at those same tab stops.
 * Selection, current row and scrolling are asked of the control itself, so they have a meaning
 * only once it exists and is filled.
 */
#include "widget/list/s3listboxwin.h"

#include "event/s3inputhandlerbase.h"
#include "gdi/s3brushcache.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "widget/s3widetext.h"
#include "widget/s3widgetdataitem.h"
#include "event/s3event.h"

#include <core/s3color.h>
#include <core/s3imageloaderset.h>
#include <core/s3themeconfig.h>

#include <platform/wingdi.h>

#include <QTimer>

#include <vector>

s3ListBoxWin::s3ListBoxWin(s3IWidget* parent, const QRect& geometry, bool multiSelection, bool readOnly, bool readOnlyChange)
    : s3ListBox(parent)
{
    setMultiSelection(multiSelection);
    new s3InputHandlerBase(this, s3RefFontDescriptor::find(s3String("font_dlg")), readOnly, readOnlyChange);
    s3AsIWidget(this)->setGeometry(geometry);
    // Style bits must be in place before create(), since the selection mode of a list box cannot
    // be switched on an existing window. A later read-only change therefore alters just the
    // background colour, through readOnlyChanged.
    DWORD bits = WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS | LBS_OWNERDRAWFIXED;
    if (multiSelection)
        bits |= LBS_MULTIPLESEL;
    if (readOnly)
        bits |= LBS_NOSEL;
    zWindow::setStyle(zWindow::style() | bits);
    create();
    readOnlyChanged();
    send(LB_SETITEMHEIGHT, 0, s3ListItemHeight(font(), multiSelection));
    registerDrawItem(this, &s3ListBoxWin::drawItem);
    setupNotify(this, &s3ListBoxWin::onSelectionChanged, LBN_SELCHANGE);
}

s3ListBoxWin::~s3ListBoxWin()
{
    unregisterDrawItem(this, &s3ListBoxWin::drawItem);
    removeNotify(this, &s3ListBoxWin::onSelectionChanged, LBN_SELCHANGE);
}

LRESULT s3ListBoxWin::send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Without a window the answer is LB_ERR, which is -1. Callers build on that: currentRow gives
    // -1, isRowSelected gives false and selectedRows stays empty.
    return winHWnd() ? SendMessageW(winHWnd(), message, wParam, lParam) : LB_ERR;
}

void s3ListBoxWin::readOnlyChanged()
{
    const bool readOnly = static_cast<const s3IWidget*>(this)->isReadOnly();
    static_cast<s3IWidget*>(this)->setBackgroundColor(s3ThemeColor(readOnly ? colorFieldReadOnly : colorField));
}

void s3ListBoxWin::setWidgetData(const s3WidgetDataItem& data)
{
    s3ListBox::setWidgetData(data);
    s3WideText value(data.value());
    // Start index -1 searches from the first row. LB_SELECTSTRING matches the beginning of a row's
    // text without regard to case, so a value equal to the first column is enough.
    send(LB_SELECTSTRING, WPARAM(-1), value.lParam());
}

LRESULT s3ListBoxWin::defaultProc(const s3NativeMessage& msg)
{
    if (msg.message == WM_SHOWWINDOW && msg.wParam)
        loadRows();
    // A double click counts as Return only on a row, not on the empty area below the last one.
    // With 10 rows, row 7 on top and a height of 20, three rows remain and y must be below 60.
    if (msg.message == WM_LBUTTONDBLCLK && !m_rows.isEmpty()) {
        const int height = int(send(LB_GETITEMHEIGHT));
        if (height > 0) {
            const int y = short(HIWORD(msg.lParam));
            const int visibleRows = int(send(LB_GETCOUNT)) - int(send(LB_GETTOPINDEX));
            if (y < visibleRows * height)
                s3ProcessReturnKeyPressed(this);
        }
    }
    return s3ListBox::defaultProc(msg);
}

// Pads with blanks because tab stops align left edges only. With width 50, a blank of 4 and a text
// of 20, the estimate is 30 / 4 - 1 = 6 blanks (44); measuring adds two more (52), and taking one
// off leaves 48.
s3String s3ListBoxWin::rightAligned(const s3String& text, int width) const
{
    const s3RefFont* f = font();
    if (!f)
        return text;
    s3String line = text;
    line.trimBlanks();
    // At least 1, because the width is a divisor below.
    const int blank = std::max(1, f->size(s3String(" ")).width());
    int have = f->size(line).width();
    if (have >= width)
        return line;
    // Blanks in front while the text is narrower than the width, the last one
    // taken off again: the text ends just short of the column's edge. The
    // count is estimated first and then checked by measuring.
    int added = std::max(0, (width - have) / blank - 1);
    line.prepend(QString(added, QLatin1Char(' ')));
    while (f->size(line).width() < width) {
        line.prepend(QLatin1Char(' '));
        ++added;
    }
    if (added > 0)
        line.remove(0, 1);
    return line;
}

// Needs m_columnWidths to be up to date for right-aligned columns. A column without a declared
// alignment counts as left-aligned, and a spanned row without columns gives an empty text.
s3String s3ListBoxWin::rowText(const s3ListBoxRow& row) const
{
    if (row.isFirstColumnSpanned())
        return row.columns().value(0);
    QStringList parts;
    for (int i = 0; i < row.columns().size(); ++i) {
        const s3String column = row.columns().at(i);
        parts << (m_columnAlignments.value(i, 1) == 2 ? rightAligned(column, m_columnWidths.value(i)) : column);
    }
    return parts.join(QLatin1Char('\t'));
}

void s3ListBoxWin::readBackSelection()
{
    if (!m_loaded || int(send(LB_GETCOUNT)) != m_rows.size())
        return;
    if (multiSelection()) {
        for (int i = 0; i < m_rows.size(); ++i)
            m_rows[i].setSelected(send(LB_GETSEL, WPARAM(i)) > 0);
    } else {
        const int current = int(send(LB_GETCURSEL));
        for (int i = 0; i < m_rows.size(); ++i)
            m_rows[i].setSelected(i == current);
    }
}

// Rebuilds the control from m_rows. The order matters: the control's state is read before
// LB_RESETCONTENT discards it, and the widths are measured before rowText pads with them.
void s3ListBoxWin::loadRows()
{
    m_loadPending = false;
    if (!winHWnd())
        return;
    // What the user did in the control stays: selections, the current row
    // and the scroll position.
    readBackSelection();
    const int caret = m_loaded ? int(send(LB_GETCARETINDEX)) : -1;
    const int top = m_loaded ? int(send(LB_GETTOPINDEX)) : 0;
    const s3RefFont* f = font();
    m_columnWidths.clear();
    if (f) {
        for (const s3ListBoxRow& row : m_rows) {
            // A spanned text runs across the columns, so it must not widen the first one.
            if (row.isFirstColumnSpanned())
                continue;
            for (int i = 0; i < row.columns().size(); ++i) {
                if (m_columnWidths.size() <= i)
                    m_columnWidths.resize(i + 1);
                m_columnWidths[i] = std::max(m_columnWidths[i], f->size(row.columns().at(i)).width());
            }
        }
    }
    // Each stop is the previous one plus the column width and two average characters. Widths 40,
    // 60 and 30 with an average of 6 give stops at 52 and 124; the last column needs none.
    m_tabStops.clear();
    if (f)
        for (int i = 0; i + 1 < m_columnWidths.size(); ++i)
            m_tabStops.append((m_tabStops.isEmpty() ? 0 : m_tabStops.last()) + m_columnWidths[i] + 2 * f->averageCharWidth());
    // Redrawing is off while the rows go in, so the list does not flicker; it must be switched on
    // again at the end.
    SendMessageW(winHWnd(), WM_SETREDRAW, FALSE, 0);
    send(LB_RESETCONTENT);
    for (const s3ListBoxRow& row : m_rows) {
        s3WideText text(rowText(row));
        send(LB_ADDSTRING, 0, text.lParam());
        if (row.isSelected())
            setRowSelected(int(send(LB_GETCOUNT)) - 1, true);
    }
    m_loaded = true;
    if (caret >= 0 && caret < m_rows.size() && multiSelection())
        send(LB_SETCARETINDEX, WPARAM(caret));
    // Set after the caret, because moving the caret can scroll the list.
    if (top > 0)
        send(LB_SETTOPINDEX, WPARAM(top));
    updateHorizontalExtent();
    SendMessageW(winHWnd(), WM_SETREDRAW, TRUE, 0);
}

void s3ListBoxWin::scheduleLoad()
{
    // Rows that come while the list is shown appear once the caller is done.
    if (m_loadPending)
        return;
    m_loadPending = true;
    // Several added rows share one load. The flag is tested again when the timer fires, since
    // showing the window may have loaded the rows already. With this as context, a destroyed list
    // is not called.
    QTimer::singleShot(0, this, [this] {
        if (m_loadPending)
            loadRows();
    });
}

// The scroll range ends after the last column. With stops at 52 and 124, a last width of 30 and a
// margin of 4, it is 124 + 30 + 8 = 162; multiple selection adds the marker, 28 for rows 20 high.
void s3ListBoxWin::updateHorizontalExtent()
{
    int extent = 0;
    if (multiSelection() && !m_rows.isEmpty())
        extent += int(send(LB_GETITEMHEIGHT)) + 2 * kMargin;
    if (!m_columnWidths.isEmpty())
        extent += (m_tabStops.isEmpty() ? 0 : m_tabStops.last()) + m_columnWidths.last() + 2 * kMargin;
    send(LB_SETHORIZONTALEXTENT, WPARAM(extent));
}

// The control sends LBN_SELCHANGE for user actions, not for LB_SETSEL or LB_SETCURSEL, so
// selections made through the methods here emit nothing from this handler.
s3MessageResult s3ListBoxWin::onSelectionChanged(const s3NativeMessage&)
{
    emit currentItemChanged();
    return 0;
}

s3MessageResult s3ListBoxWin::drawItem(const s3NativeMessage& msg)
{
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(msg.lParam);
    if (!dis || dis->hwndItem != winHWnd() || !isRowVisible(int(dis->itemID)))
        return 0;
    if (!(dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)))
        return 1;
    RECT item = dis->rcItem;
    const auto focusRect = [&] {
        if (item.right > item.left && item.bottom > item.top)
            DrawFocusRect(dis->hDC, &item);
    };
    // DrawFocusRect inverts pixels, so a second call on the same rectangle removes the first. With
    // single selection a pure focus change needs no more than that; with multiple selection the
    // marker has to be repainted too.
    if (!multiSelection() && dis->itemAction == ODA_FOCUS) {
        focusRect();
        return 1;
    }
    const bool selected = dis->itemState & ODS_SELECTED;
    const QColor back = selected ? s3SysColor(COLOR_HIGHLIGHT) : static_cast<s3IWidget*>(this)->backgroundColor();
    const QColor ink = selected ? s3SysColor(COLOR_HIGHLIGHTTEXT) : static_cast<s3IWidget*>(this)->textColor();
    RECT text = item;
    if (multiSelection()) {
        const int height = item.bottom - item.top;
        RECT marker{item.left, item.top, item.left + height + 2 * kMargin, item.bottom};
        FillRect(dis->hDC, &marker, s3GetBrush(static_cast<s3IWidget*>(this)->backgroundColor()));
        // While focus leaves this row inside the list, the caret index can still name it, so the
        // marker is suppressed to avoid showing it on two rows.
        const bool justLostFocus = zWindow::hasFocus() && dis->itemAction == ODA_FOCUS && !(dis->itemState & ODS_FOCUS);
        if (int(dis->itemID) == currentRow() && !justLostFocus) {
            const RECT image{marker.left + kMargin, marker.top + kMargin, marker.right - kMargin, marker.bottom - kMargin};
            s3DrawImage(dis->hDC, image, s3String("icon:media_play_green"));
        }
        // The highlight starts to the right of the marker, which keeps the list's own background.
        text.left = marker.right;
    }
    FillRect(dis->hDC, &text, s3GetBrush(back));
    wchar_t stackBuffer[256];
    std::vector<wchar_t> heapBuffer;
    const LRESULT length = send(LB_GETTEXTLEN, WPARAM(dis->itemID));
    wchar_t* buffer = stackBuffer;
    // The buffer must also hold the terminating null: 255 characters still fit on the stack, 256
    // move to a heap buffer of 257. An LB_ERR length stays on the stack path and is rejected
    // before reading.
    if (length >= LRESULT(std::size(stackBuffer))) {
        heapBuffer.resize(size_t(length) + 1);
        buffer = heapBuffer.data();
    }
    if (length >= 0 && send(LB_GETTEXT, WPARAM(dis->itemID), reinterpret_cast<LPARAM>(buffer)) >= 0) {
        RECT area = text;
        area.left += kMargin;
        s3DrawTextTabbed(dis->hDC, area, QString::fromWCharArray(buffer, int(length)), ink, false, true, m_tabStops);
    }
    if (dis->itemState & ODS_FOCUS)
        focusRect();
    return 1;
}

// The heading is not used. Alignment is stored by position as 2 for right and 1 for left, which
// rowText looks up by column index.
void s3ListBoxWin::addColumn(const s3String&, bool rightAligned)
{
    m_columnAlignments.append(rightAligned ? 2 : 1);
}

void s3ListBoxWin::addRow(const s3String& text, bool selected, bool firstColumnSpanned)
{
    m_rows.append(s3ListBoxRow(text, selected, firstColumnSpanned));
    if (m_loaded)
        scheduleLoad();
}

bool s3ListBoxWin::setCurrentSelection(int row)
{
    if (row < 0) {
        // LB_SETCURSEL with -1 returns LB_ERR even when it succeeds in clearing the selection, so
        // the result cannot be tested here.
        send(LB_SETCURSEL, WPARAM(-1));
        return true;
    }
    return send(LB_SETCURSEL, WPARAM(row)) != LB_ERR;
}

bool s3ListBoxWin::setRowSelected(int row, bool select)
{
    // A negative row names no row: it must not select or clear every row.
    if (row < 0)
        return false;
    if (multiSelection())
        return send(LB_SETSEL, select ? TRUE : FALSE, LPARAM(row)) != LB_ERR;
    return setCurrentSelection(select ? row : -1);
}

QVector<int> s3ListBoxWin::selectedRows()
{
    QVector<int> rows;
    // LB_GETSELCOUNT and LB_GETSELITEMS work only on multiple-selection list boxes, hence the
    // separate path for a single selection.
    if (multiSelection()) {
        const int count = int(send(LB_GETSELCOUNT));
        if (count <= 0)
            return rows;
        rows.resize(count);
        const int got = int(send(LB_GETSELITEMS, WPARAM(count), reinterpret_cast<LPARAM>(rows.data())));
        rows.resize(std::max(0, got));
        return rows;
    }
    const int current = int(send(LB_GETCURSEL));
    if (current >= 0)
        rows.append(current);
    return rows;
}

bool s3ListBoxWin::isRowSelected(int row)
{
    return send(LB_GETSEL, WPARAM(row)) > 0;
}

// Only a reply of exactly 1 counts as visible, so LB_ERR for an unknown row means not visible.
bool s3ListBoxWin::isRowVisible(int row)
{
    RECT r{};
    return send(LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r)) == 1;
}

void s3ListBoxWin::scrollToRow(int row)
{
    send(LB_SETTOPINDEX, WPARAM(row));
}

// With multiple selection only the caret moves and the selected rows stay; with single selection
// the row becomes the selected one.
void s3ListBoxWin::setCurrentRow(int row)
{
    const int old = currentRow();
    if (row == old)
        return;
    const bool ok = multiSelection() ? send(LB_SETCARETINDEX, WPARAM(row)) != LB_ERR : setCurrentSelection(row);
    if (!ok)
        return;
    // The marker moves: both rows are drawn anew at once.
    for (int r : {old, row}) {
        RECT rect{};
        if (send(LB_GETITEMRECT, WPARAM(r), reinterpret_cast<LPARAM>(&rect)) == 1)
            RedrawWindow(winHWnd(), &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

int s3ListBoxWin::currentRow()
{
    return int(send(LB_GETCARETINDEX));
}

// Searches the ascending list from selectedRows and wraps at its ends. With 2, 5 and 8 selected,
// going forward from 5 gives 8 and from 8 gives 2; going backward from 2 gives 8. A lone selected
// row is its own successor. A fromRow of -1 means the current row.
int s3ListBoxWin::nextSelectedRow(int fromRow, bool forward, bool makeCurrent)
{
    const QVector<int> rows = selectedRows();
    if (rows.isEmpty())
        return -1;
    if (fromRow == -1)
        fromRow = currentRow();
    int found = -1;
    if (forward) {
        for (int r : rows)
            if (found < 0 && r > fromRow)
                found = r;
        if (found < 0)
            found = rows.first();
    } else {
        for (int r : rows)
            if (r < fromRow)
                found = r;
        if (found < 0)
            found = rows.last();
    }
    if (makeCurrent) {
        if (!isRowVisible(found))
            scrollToRow(found);
        setCurrentRow(found);
    }
    return found;
}

bool s3ListBoxWin::rowContains(int row, const s3String& text, Qt::CaseSensitivity cs)
{
    s3String line;
    if (row < 0 || !itemText(line, row))
        return false;
    return line.contains(text, cs);
}

// Column alignments go too, so columns must be declared again before new rows are added.
void s3ListBoxWin::clear()
{
    send(LB_RESETCONTENT);
    m_columnWidths.clear();
    m_columnAlignments.clear();
    m_rows.clear();
    m_tabStops.clear();
}

// Counts the stored rows, which can be more than the control holds while a scheduled load is still
// due.
int s3ListBoxWin::rowCount()
{
    return m_rows.size();
}
