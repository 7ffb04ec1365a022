// The native table's rows: the row count, inserting, removing, moving and
// swapping rows, row labels and the label column, row marks (kept as the
// colours of the label cells), the grid's row selection, the rows' records
// behind the grid's bookmarks, the screens' cell values, the marked rows as
// text and the drags that start on rows and cells.
#include "widget/table/s3tablewin.h"

#include "event/s3event.h"
#include "widget/s3servicefunctions.h"
#include "widget/s3widgetdataitem.h"
#include "widget/table/s3tablebasewin.h"
#include "widget/table/s3tablerowdatawin.h"
#include "widget/table/s3tablerowdatawin.h"

#include <core/s3color.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/datatable.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <cstring>

namespace {

// Keeps the grid's rows and the table's own m_numRows in step: rows change by messages, mostly at
// the access position, and then the count, the remembered current cell and the cached row record
// are brought up to date where they are touched. Row marks have no list of their own but are read
// back from the label cells' background. Tips hang on row records found through the grid's
// bookmarks. Whole rows travel as one byte buffer, laid out in visual column order as
// rowFieldOffsets() computes it. Drags begin after a short local event loop.
void trace(const s3String& name, const s3String& text)
{
    s3TestausProxy::instance()->write(name + text);
}

// A server's cell traced, or refused, kept out of the path each cell takes:
// the texts would give it a larger frame.
[[gnu::noinline, gnu::cold]] void traceServerCell(s3TableWin* table, const s3WidgetDataItem& item)
{
    trace(s3String("s3TableWin::setWidgetData"), s3String("(this=%1) %2, fg=%3, bg=%4")
                                                     .arg(s3String::hex(table), s3TableCell(table, item.row(), item.column()).toString())
                                                     .arg(s3String::hex(s3ColorToColorRef(item.textColor()), 8, true))
                                                     .arg(s3String::hex(s3ColorToColorRef(item.bkgndColor()), 8, true)));
}

[[gnu::noinline, gnu::cold]] void traceRefusedServerCell(const s3TableWin* table, const s3WidgetDataItem& item,
                                                         bool columnOutside)
{
    trace(s3String("s3TableWin::setWidgetData"),
          s3String("() ") + s3String(columnOutside ? "column outside the table" : "row outside the table") + s3FormatKeyValue(s3Literal("rowIndex"), item.row()) + s3FormatKeyValue(s3Literal("logicalColumnIndex"), item.column()) + s3FormatKeyValue(s3Literal("rowCount"), table->rowCount()) + s3FormatKeyValue(s3Literal("columnCount"), table->columnCount()));
}

// Whether the pressed mouse starts a drag: it moves farther than the drag
// distance with the button held. A release, Escape or 200 ms without moving
// is no drag (a slow click stays a click).
class DragGesture : public QObject
{
public:
    // Blocks in a local event loop until the gesture is decided; the loop's exit code 1 means a
    // drag, 0 none. Other events are handled meanwhile, so a caller must not count on the table
    // being unchanged afterwards.
    bool started()
    {
        // Qt's button state and the system's are both asked; only when neither knows of a pressed
        // left button is the gesture refused.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton) && GetKeyState(VK_LBUTTON) >= 0)
            return false;
        m_start = QCursor::pos();
        qApp->installEventFilter(this);
        // The time runs from here and small moves do not extend it. With the loop as context the
        // timer is dropped together with this object, so it cannot fire into a loop that is gone.
        QTimer::singleShot(200, &m_loop, [this] { m_loop.exit(0); });
        const bool moved = m_loop.exec() == 1;
        qApp->removeEventFilter(this);
        return moved;
    }

protected:
    // Watches the whole application's events and returns false throughout, so the widgets still
    // get each of them.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* me = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both directions: 6 right and 5 down make 11, which passes
            // a drag distance of 10.
            if ((me->buttons() & Qt::LeftButton) && (me->globalPos() - m_start).manhattanLength() > QApplication::startDragDistance())
                m_loop.exit(1);
            return false;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonPress: m_loop.exit(0); return false;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                m_loop.exit(0);
            return false;
        default: return false;
        }
    }

private:
    QEventLoop m_loop;
    QPoint m_start;
};

bool dragGestureStarted()
{
    DragGesture gesture;
    return gesture.started();
}

} // namespace

// --- Rows ---

bool s3TableWin::setRowCount(int count, bool quietWhenFull)
{
    // Without columns no row can be made, so the count is refused and m_numRows stays as it is.
    if (columnCount() == 0 || !m_dataTable)
        return false;
    if (glob::testFlag(162))
        trace(s3String("s3TableWin::sendDTMessage() DTM_SETROWCOUNT"),
              s3FormatKeyValue(s3Literal("columnCount()"), columnCount()) + s3FormatKeyValue(s3Literal("rowCount"), count));
    const LRESULT ret = sendDTMessage(DTM_SETROWCOUNT, 0, count);
    // With quietWhenFull a grid out of memory is an expected answer: the caller gets false and the
    // old count still holds.
    if (ret == DTE_NOMEMORY && quietWhenFull)
        return false;
    ASSERT(1111, ret == DTE_OKAY, s3String("s3TableWin::setRowCount err=%1 rowCount=%2").arg(dteName(ret)).arg(count));
    const int before = m_numRows;
    m_numRows = count;
    // The grid's colour depends on whether there are rows, so it is renewed only when the table
    // becomes or stops being empty.
    if (before == 0 || count == 0)
        updateGridColor();
    updateRowCountDisplay();
    // The cached record belongs to a row number that may no longer exist, and the grid may have
    // moved its current cell; both are renewed after the new count is in place.
    m_rowDataManager.clearCurrRowData();
    m_currentCell = currentCell();
    s3WidgetAcceptValue(this);
    return true;
}

// Inserts a row before rowIndex; a negative index or one equal to the row count appends. False
// means no grid, or a full one with quietWhenFull, and then the count is unchanged.
bool s3TableWin::insertRowImpl(int rowIndex, const s3String& labelText, bool quietWhenFull)
{
    if (!m_dataTable)
        return false;
    if (glob::testFlag(160)) {
        if (m_numRows == 0) {
            int total = 0;
            for (int c = 0; c < columnCount(); ++c)
                total += columnDataLength(column(c));
            trace(s3String("s3TableWin::insertRowImpl"), s3String("(this=%1)%2").arg(s3String::hex(this), s3FormatKeyValue(s3Literal("totalDataLen"), total) + s3FormatKeyValue(s3Literal("columnCount"), columnCount())));
        } else {
            trace(s3String("s3TableWin::insertRowImpl"),
                  s3String("(this=%1)%2").arg(s3String::hex(this), s3FormatKeyValue(s3Literal("labelText"), labelText) + s3FormatKeyValue(s3Literal("rowCount()"), rowCount()) + s3FormatKeyValue(s3Literal("rowIndex"), rowIndex)));
        }
    }
    // Appending is sent as DTPOS_END and not as a number, and the tests of p below depend on that
    // to tell it from an insertion.
    const int p = rowIndex >= 0 && rowIndex != m_numRows ? rowIndex : DTPOS_END;
    const HWND grid = reinterpret_cast<HWND>(m_dataTable->winId());
    // Notes whether the grid already waits for painting. If nothing is pending before an append,
    // the update area made by the insertion can later be narrowed to the new row; otherwise that
    // would discard painting still owed elsewhere.
    bool paintLater = true;
    if (!glob::testFlag(164) && p == DTPOS_END && m_numRows > 0)
        paintLater = GetUpdateRect(grid, nullptr, FALSE) != FALSE;
    // DTM_INSERTROW inserts at the access position, so nothing that moves it may come between the
    // two.
    setAccessPos(0, p);
    if (glob::testFlag(162))
        trace(s3String(), s3String("s3TableWin::sendDTMessage() DTM_INSERTROW DTA_ACCESS"));
    const LRESULT ret = sendDTMessage(DTM_INSERTROW, 0, 0);
    if (ret == DTE_NOMEMORY && quietWhenFull)
        return false;
    dtAssert(ret, "insertRow() DTM_INSERTROW", p, 0, __LINE__);
    // The number is taken before the count grows: appending to 5 rows gives row 5 and a count of
    // 6.
    const int row = p == DTPOS_END ? m_numRows : p;
    if (++m_numRows == 1)
        updateGridColor();
    // Rows below the new one have other numbers now, so a record cached by row number may be the
    // wrong one.
    m_rowDataManager.clearCurrRowData();
    if (!labelText.isEmpty())
        setLabelText(row, labelText);
    // An inserted row turns even rows below it into odd ones and the reverse, so with a colour for
    // even rows they must be painted again. As many rows as are visible suffice; when the grid
    // gives no such number, all of it is repainted.
    if (p != DTPOS_END && colourSet().hasEvenRowColor()) {
        const LRESULT visible = sendDTMessage(DTM_GETVISROWS, 0, 0);
        if (visible > 0) {
            for (int r = row + 1; r < m_numRows && r < row + int(visible) + 1; ++r)
                sendDTMessage(DTM_INVALIDATEROW, 0, r);
        } else {
            InvalidateRect(grid, nullptr, FALSE);
        }
    }
    // Drops the area the insertion marked for painting and marks the new row alone, so filling a
    // table row by row does not repaint all of it each time.
    if (!paintLater) {
        ValidateRect(grid, nullptr);
        sendDTMessage(DTM_INVALIDATEROW, 0, row);
    }
    if (p == DTPOS_END && row > 0 && !m_gridLinesH)
        sendDTMessage(DTM_INVALIDATEROW, 0, row - 1);
    // An insertion can shift the current cell, so it is read again; an append leaves it where it
    // was, apart from the first row below.
    if (p != DTPOS_END) {
        makeRowVisible(row);
        m_currentCell = currentCell();
    }
    // The first row gives the table a current cell where there was none, and the widget's value is
    // accepted anew with it.
    if (m_numRows == 1) {
        m_currentCell = currentCell();
        s3WidgetAcceptValue(this);
    }
    if (glob::testFlag(160))
        trace(s3String("s3TableWin::insertRowImpl"), s3String("(this=%1) rowIndex=%2 m_numRows=%3 labelText='%4'")
                                                         .arg(s3String::hex(this))
                                                         .arg(row)
                                                         .arg(m_numRows)
                                                         .arg(labelText));
    return true;
}

// Adds rows by raising the grid's row count once instead of inserting one by one. If the grid
// refuses, m_numRows and the current cell stay as they were.
bool s3TableWin::appendRowsImpl(int count)
{
    if (!m_dataTable)
        return false;
    const int first = m_numRows;
    if (glob::testFlag(160))
        trace(s3String("s3TableWin::appendRowsImpl"), s3String("(this=%1)%2").arg(s3String::hex(this), s3FormatKeyValue(s3Literal("rowCount()"), first) + s3FormatKeyValue(s3Literal("count"), count)));
    if (glob::testFlag(162))
        trace(s3String("s3TableWin::sendDTMessage() DTM_SETROWCOUNT"),
              s3FormatKeyValue(s3Literal("columnCount()"), columnCount()) + s3FormatKeyValue(s3Literal("rowCount"), first + count));
    // One message for all of them: the grid paints from the first new row down.
    const LRESULT ret = sendDTMessage(DTM_SETROWCOUNT, 0, first + count);
    dtAssert(ret, "appendRows() DTM_SETROWCOUNT", first, 0, __LINE__);
    if (ret != DTE_OKAY)
        return false;
    m_numRows = first + count;
    m_rowDataManager.clearCurrRowData();
    if (first == 0) {
        updateGridColor();
        m_currentCell = currentCell();
        s3WidgetAcceptValue(this);
    } else if (!m_gridLinesH) {
        sendDTMessage(DTM_INVALIDATEROW, 0, first - 1);
    }
    return true;
}

// Painting is off for the whole loop, so the grid shows just the final state; each
// setRedraw(false) needs its setRedraw(true).
void s3TableWin::removeRowsImpl(int firstRowIndex, int count)
{
    setRedraw(false);
    // Goes from the last row up, since a deletion renumbers the rows below it. For rows 3 to 5 it
    // deletes 5, 4 and 3; starting at 3, the next step would hit the former row 5.
    for (int row = firstRowIndex + count - 1; row >= firstRowIndex; --row)
        deleteRow(row);
    if (m_numRows == 0)
        updateGridColor();
    setRedraw(true);
    // A current cell behind the new last row is gone and is read from the grid again.
    if (m_currentCell.row() >= m_numRows) {
        m_currentCell = currentCell();
        s3WidgetAcceptValue(this);
    }
}

// Removes one row and its record. The record goes first, because it is found through the bookmark
// of a row that must still be there. The grid's colour and the current cell are left to
// removeRowsImpl().
void s3TableWin::deleteRow(int row)
{
    const s3TableCell cell(this, row, 0);
    freeRowData(cell);
    setAccessPos(0, row);
    if (glob::testFlag(162))
        trace(s3String(), s3String("s3TableWin::sendDTMessage DTM_DELETEROW DTA_ACCESS"));
    dtAssert(sendDTMessage(DTM_DELETEROW, 0, 0), "removeRowImpl() DTM_DELETEROW", row, 0, __LINE__);
    --m_numRows;
}

void s3TableWin::resetData()
{
    if (glob::testFlag(162))
        trace(s3String(), s3String("s3TableWin::sendDTMessage() DTM_RESETDATA"));
    // An empty table sends the grid nothing, but the current cell is unset and the value accepted
    // all the same.
    if (m_numRows != 0 && m_dataTable) {
        // The records go together with the rows whose bookmarks lead to them; one kept longer
        // could not be found from the grid any more.
        m_rowDataManager.resetData();
        // The leftmost column is noted before the reset and set again after it, so emptying the
        // table does not lose the user's sideways scrolling.
        const int first = firstVisibleColumn();
        dtAssert(sendDTMessage(DTM_RESETDATA, 0, 0), "resetData()", 0, 0, __LINE__);
        if (first >= 0)
            setFirstVisibleColumn(first);
        m_numRows = 0;
        updateGridColor();
    }
    m_currentCell = s3TableCell();
    s3WidgetAcceptValue(this);
}

// Moves a row by messages alone: m_numRows does not change. The target may equal the row count,
// which stands for the place behind the last row; other values outside the table are ignored.
void s3TableWin::moveRowImpl(int from, int to)
{
    if (from == to || to < 0 || to > m_numRows || from < 0 || from >= m_numRows)
        return;
    setAccessPos(0, from);
    const int target = to == m_numRows ? DTPOS_END : to;
    const LRESULT result = sendDTMessage(DTM_MOVEROWTO, 0, target);
    ASSERT(1111, result == DTE_OKAY,
           s3String("%1 error=%2")
               .arg(s3FormatKeyValue(s3Literal("rowIndexTo"), to) + s3FormatKeyValue(s3Literal("rowIndexFrom"), from), dteName(result)));
    // The same row number now leads to another row, so the cached record is dropped and found
    // again by its bookmark, as after a swap.
    m_rowDataManager.clearCurrRowData();
}

void s3TableWin::swapRows(int first, int second)
{
    const s3String values = s3FormatKeyValue(s3Literal("rowCount()"), rowCount()) + s3FormatKeyValue(s3Literal("secondRowIndex"), second) + s3FormatKeyValue(s3Literal("firstRowIndex"), first);
    if (glob::testFlag(160))
        trace(s3String("s3TableWin::swapRows"), s3String("(this=%1,%2)").arg(s3String::hex(this), values));
    if (first == second)
        return;
    const LRESULT result = sendDTMessage(DTM_SWAPROWS, WPARAM(first), second);
    ASSERT(1111, result == DTE_OKAY, s3String("%1 err=%2").arg(values, dteName(result)));
    m_rowDataManager.clearCurrRowData();
}

// --- Labels ---

s3String s3TableWin::labelText(int row) const
{
    setAccessPos(0, row);
    if (glob::testFlag(162))
        trace(s3String(), s3String("s3TableWin::sendDTMessage() DTM_GETROWLABEL DTA_ACCESS"));
    // Room for the longest cell text and its end; the zeros put there beforehand end the string
    // also when the grid writes nothing.
    std::vector<char16_t> buffer(size_t(DT_MAXCELLLEN) + 2, u'\0');
    dtAssert(sendDTConstMessage(DTM_GETROWLABEL, 0, reinterpret_cast<LPARAM>(buffer.data())), "labelText() DTM_GETROWLABEL", row,
             0, __LINE__);
    return QString::fromUtf16(buffer.data());
}

void s3TableWin::setLabelText(int row, const s3String& text)
{
    showLabelColumn(false, true);
    setAccessPos(0, row);
    if (glob::testFlag(162))
        trace(s3String(), s3String("s3TableWin::sendDTMessage() DTM_SETROWLABEL DTA_ACCESS %1").arg(text));
    // The label is cut to the grid's longest cell text. The copy is held in a local because the
    // message gets a bare pointer to it.
    const std::u16string label = text.left(DT_MAXCELLLEN).toStdU16String();
    dtAssert(sendDTMessage(DTM_SETROWLABEL, 0, reinterpret_cast<LPARAM>(label.c_str())), "setLabelText() DTM_SETROWLABEL",
             row, 0, __LINE__);
}

// The grid shows either its own row numbers, centred, or label texts. The style is added first,
// because setColumnWidth() ignores the label column as long as it is not shown.
void s3TableWin::showLabelColumnImpl(int width, bool rowNumbers)
{
    if (rowNumbers) {
        addStyle(DTS_LABELNUMBERS, false);
        changeColumnStyle(s3TableCell::LabelColumn, DTCS_CENTER, true);
    } else {
        addStyle(DTS_LABELTEXT, false);
    }
    setColumnWidth(s3TableCell::LabelColumn, width);
    setColColor(s3TableCell::LabelColumn, m_labelText, m_labelBackground);
}

// --- Row marks and selection ---

bool s3TableWin::isRowMarked(int row) const
{
    // The mark is the label cell's colour and nothing else, so the marked and unmarked backgrounds
    // of a colour set must differ, and labels coloured under another set may no longer read as
    // marked.
    if (!isLabelColumnShown() || row < 0)
        return false;
    return cellColor(s3TableCell(const_cast<s3TableWin*>(this), row, s3TableCell::LabelColumn), Qt::BackgroundRole) == colourSet().labelBackground(true);
}

bool s3TableWin::isCornerMarked() const
{
    if (!isLabelColumnShown())
        return false;
    return cellColor(s3TableCell::cornerCell(const_cast<s3TableWin*>(this)), Qt::BackgroundRole) == colourSet().labelBackground(true);
}

// A range that reaches outside the table is refused as a whole, not cut to fit. Labels that have
// the wanted background are skipped, so marking a range again writes nothing.
void s3TableWin::setRowsMarked(const s3Range& rows, bool marked)
{
    if (!isLabelColumnShown() || rows.min() < 0 || rows.max() >= rowCount())
        return;
    const QColor text = colourSet().labelText(marked);
    const QColor background = colourSet().labelBackground(marked);
    for (int row = rows.min(); row <= rows.max(); ++row) {
        const s3TableCell label(this, row, s3TableCell::LabelColumn);
        if (cellColor(label, Qt::BackgroundRole) != background)
            setCellColor_i(label, text, background, true);
    }
}

void s3TableWin::markCorner(bool marked)
{
    if (isLabelRowMarking())
        setCellColor_i(s3TableCell::cornerCell(this), colourSet().labelText(marked), colourSet().labelBackground(marked), true);
}

// Takes the marks off the rows and the corner and then resets the mark region. The range is built
// only if there are rows, since an empty table has no last row index to give it.
void s3TableWin::unmarkAllRows()
{
    if (!isRowMarkingEnabled())
        return;
    if (rowCount() > 0)
        setRowsMarked(s3Range(0, lastRowIndex()), false);
    markCorner(false);
    initRowMarkRegion(-1);
}

// The marked rows in ascending order. Each one is a colour lookup in its label cell, so the time
// grows with all rows and not just the marked ones.
QVector<int> s3TableWin::markedRows() const
{
    QVector<int> rows;
    if (!isLabelColumnShown())
        return rows;
    for (int row = 0; row < rowCount(); ++row)
        if (isRowMarked(row))
            rows.append(row);
    return rows;
}

// Gives -1 both when no row is selected and when the grid is not in its row selecting style;
// DTPOS_INVALID does not get out to callers.
int s3TableWin::rowSelection() const
{
    if (!m_dataTable || !(getStyle(false) & DTS_ROWSELECT))
        return -1;
    if (glob::testFlag(162))
        trace(s3String(), s3String("s3TableWin::sendDTMessage DTM_GETCURROWSEL"));
    const LRESULT selected = sendDTConstMessage(DTM_GETCURROWSEL, 0, 0);
    ASSERT(1111, selected == DTPOS_INVALID || selected >= 0, s3String("s3Table::rowSelection() rowSelected=%1").arg(qint64(selected)));
    return selected == DTPOS_INVALID ? -1 : int(selected);
}

// Selects a row, or none for -1. With the label column shown the row selecting style is there only
// as long as a selection: it is added before selecting and removed after clearing. Without that
// column the style is left alone, and a grid lacking it ignores the call.
void s3TableWin::setRowSelection(int row)
{
    if (row < -1 || row >= m_numRows || !m_dataTable)
        return;
    if (row == -1)
        row = DTPOS_INVALID;
    else if (isLabelColumnShown())
        addStyle(DTS_ROWSELECT, false);
    if (!(getStyle(false) & DTS_ROWSELECT))
        return;
    if (glob::testFlag(162))
        trace(s3String(), s3String("s3TableWin::sendDTMessage DTM_SELROW TRUE %1").arg(row));
    // Clearing is sent only if something is selected, while selecting a row is sent each time.
    if (row != DTPOS_INVALID || rowSelection() != -1) {
        const LRESULT ret = sendDTMessage(DTM_SELROW, 1, row);
        ASSERT(1111, ret == DTE_OKAY, s3String("s3TableWin::setRowSelection(%1) err=%2").arg(row).arg(dteName(ret)));
    }
    // The style must outlast the message above, so it is taken off only now.
    if (row == DTPOS_INVALID && isLabelColumnShown())
        removeStyle(DTS_ROWSELECT, false);
    UpdateWindow(reinterpret_cast<HWND>(winId()));
}

// --- Drags ---

bool s3TableWin::startLineDrag(int row)
{
    // The gesture comes last in the condition because it blocks in an event loop: a row that
    // cannot be dragged has to leave before it. The heading row needs no mark; it stands for a
    // drag from the corner.
    if (!(row == s3TableCell::HeadingRow || isRowMarked(row)) || !dragGestureStarted())
        return false;
    return dragLines(row);
}

bool s3TableWin::startCellDrag(const s3TableCell& cell)
{
    // Only a real cell of a value column is dragged, and this is settled before the gesture starts
    // waiting.
    if (!cell.isValid() || !isValueColumn(cell.column()) || !dragGestureStarted())
        return false;
    return dragCell(cell);
}

// True means that the press was used up by a drag, so the caller must not treat it as a click too.
// Locked columns keep their place and are not dragged.
bool s3TableWin::startColumnDragFromHeading(int logicalColumn)
{
    if (!eventsOn() || !column(logicalColumn) || isColumnLocked(logicalColumn) || !dragGestureStarted())
        return false;
    dragColumn(logicalColumn);
    return true;
}

// Tries a drag before anything that a click does, since both begin with the same press. What is
// neither the corner nor a drag goes on to the base class.
void s3TableWin::doHeaderClick(const s3TableClick& click)
{
    if (!eventsOn())
        return;
    const s3TableCell& cell = click.cell();
    if (cell.isCorner()) {
        if (startLineDrag(s3TableCell::HeadingRow))
            return;
        // The corner marks every row, and unmarks them again, as in the Qt look.
        const bool on = !isCornerMarked();
        // In a table without rows only the corner itself changes. Its own mark is set after the
        // rows' request, so it shows the new state in each case.
        if (on && rowCount() > 0)
            requestRowMarks(0, rowCount() - 1, true, true);
        else if (!on)
            unmarkAllRows();
        markCorner(on);
        return;
    }
    if (cell.isLabel() && startLineDrag(cell.row()))
        return;
    if (cell.isHeading() && startColumnDragFromHeading(cell.column()))
        return;
    s3Table::doHeaderClick(click);
}

void s3TableWin::doContextMenuEvent(QContextMenuEvent* event)
{
    // A waiting edit must be called off first, or it could open while the menu is up.
    cancelDelayedEdit();
    s3Table::doContextMenuEvent(event);
}

// --- The screens' values ---

void s3TableWin::setWidgetData(const s3WidgetDataItem& item)
{
    // The value itself where it is one line already: no copy of the text,
    // nor a string made for it (a server's answer comes cell by cell).
    if (item.valueHasLineEnds())
        setServerCell(item, item.value().withSemicolons());
    else
        setServerCell(item, item.value());
}

// Writes one value of a server's answer. Column -1 stands for the whole row and sets its colours
// only. A row equal to the row count is let through as the next one: with 5 rows, row 5 is
// accepted and row 6 dropped.
void s3TableWin::setServerCell(const s3WidgetDataItem& item, const s3String& text)
{
    if (glob::testFlag(178))
        traceServerCell(this, item);
    const int row = item.row();
    const int logicalColumn = item.column();
    // A row or column the table does not have is the server's mistake: this
    // value is dropped, the rest of the answer goes on.
    const bool columnOutside = logicalColumn < -1 || logicalColumn >= columnCount();
    if (columnOutside || row < 0 || row > m_numRows) {
        traceRefusedServerCell(this, item, columnOutside);
        return;
    }
    if (logicalColumn == -1) {
        setRowColors(row, item.textColor(), item.bkgndColor());
        return;
    }
    // The common cell of a server's answer: a text for a row there is, no
    // colours, no list, no red for negative numbers, no tip to set and no
    // row record that could hold one to clear. Its write alone.
    const s3TableColumn& c = columns()[size_t(logicalColumn)];
    if (row < m_numRows && item.keepsTextColor() && item.keepsBkgndColor() && m_rowDataManager.size() == 0 && m_dataTable && !c.isCheckBox() && c.maxChar() > 0 && !c.hasValueColor() && !isComboBoxRow(row) && item.tipText().isEmpty()) {
        // The row is known to exist here, so the text is written with none of the steps for lists,
        // colours and tips below.
        writeCell(row, logicalColumn, text.utf16(), text);
        return;
    }
    const s3TableCell cell(this, row, logicalColumn);
    // The cell's list is set before its content.
    if (isComboBoxRow(item.row()))
        setCellList(item);
    setCellContentAndColors(cell, text, item.textColor(), item.bkgndColor(), item.keepsTextColor(), item.keepsBkgndColor());
    // Select buttons take no tip here, and a row that still does not exist after the write has no
    // place for a record.
    if (isSelectButtonColumn(item.column()) || item.row() >= rowCount())
        return;
    // No tip to set and no row record that could hold one to clear: the
    // common cell asks the grid for nothing more.
    if (item.tipText().isEmpty() && m_rowDataManager.size() == 0)
        return;
    // A record is made only for a tip that has text, but one that exists is also given an empty
    // tip, which clears the old one for this column.
    s3TableRowDataWin* data = getRowData(cell);
    if (!data && !item.tipText().isEmpty())
        data = newRowData(cell);
    if (data)
        data->setToolTip(item.column(), item.tipText());
}

// --- Row records ---

s3TableRowDataWin* s3TableWin::newRowData(const s3TableCell& cell)
{
    // The record is tied to its row by the bookmark stored in the grid and not by the row number,
    // so it is found again after rows above are inserted, removed or moved. Null when the manager
    // gives none.
    s3TableRowDataWin* data = m_rowDataManager.newData(cell.row());
    if (!data)
        return nullptr;
    setAccessPos(0, cell.row());
    dtAssert(sendDTMessage(DTM_SETROWBOOKMARK, 0, m_rowDataManager.bookmarkOf(data)), "s3TableWin::newRowData()", cell.row(),
             -1, __LINE__);
    return data;
}

// Finds a row's record through the cached row first and the grid's bookmark second; null means
// that the row has none. That result is cached too, so asking repeatedly for a row without a
// record costs one message. Whatever renumbers rows must therefore clear the cache.
s3TableRowDataWin* s3TableWin::getRowData(const s3TableCell& cell) const
{
    s3TableRowDataWin* data = nullptr;
    if (m_rowDataManager.getCurrRowData(cell.row(), data))
        return data;
    if (cell.row() < 0 || cell.row() >= m_numRows)
        return nullptr;
    setAccessPos(0, cell.row());
    const LRESULT bookmark = sendDTConstMessage(DTM_GETROWBOOKMARK, 0, 0);
    if (bookmark == DTE_NOMEMLOCK || bookmark == DTE_NOTALLOWED || bookmark == DTE_ROWNUM)
        dtAssert(bookmark, "s3TableWin::getRowData()", cell.row(), -1, __LINE__);
    data = m_rowDataManager.dataOfBookmark(bookmark);
    m_rowDataManager.setCurrRowData(cell.row(), data);
    return data;
}

// The bookmark is set to 0 once the record is gone, so the grid keeps no reference to a deleted
// one. Does nothing for a row without a record.
void s3TableWin::freeRowData(const s3TableCell& cell)
{
    s3TableRowDataWin* data = getRowData(cell);
    if (!data)
        return;
    m_rowDataManager.deleteData(data);
    setAccessPos(0, cell.row());
    sendDTMessage(DTM_SETROWBOOKMARK, 0, 0);
}

// --- Buffer sizes and the marked rows as text ---

int s3TableWin::columnDataLength(const s3TableColumn* column)
{
    // The bytes of one field in the grid's row buffer. A check box takes 4; a text takes two bytes
    // a character and two for its end, so 10 characters need 22. Columns without a text length
    // take none.
    if (!column)
        return 0;
    if (column->isCheckBox())
        return 4;
    return column->maxChar() > 0 ? 2 * column->maxChar() + 2 : 0;
}

// The most characters a row can have as text, before quoting: each column's longest text and one
// separator. Text columns of 10 and 20 characters give 11 + 21 = 32.
int s3TableWin::rowTextLength() const
{
    int length = 0;
    for (const s3TableColumn& c : columns()) {
        const int n = c.isCheckBox() ? qMax(s3BoolText(false).size(), s3BoolText(true).size()) : c.maxChar();
        length += qMax(0, n) + 1;
    }
    return length;
}

// Writes the row as one line, fields parted by tabs, and returns its length without the closing
// zero. A line that does not fit is cut to size - 1 characters, so the zero has room.
int s3TableWin::rowContent(int row, char16_t* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    // The buffer is kept from row to row, as the grid's row size changes only with the columns;
    // appendColumnImpl() empties it for that reason.
    if (m_rowBuffer.empty()) {
        const LRESULT bytes = sendDTConstMessage(DTM_GETROWBUFSIZE, 0, 0);
        if (bytes < 1)
            return 0;
        m_rowBuffer.assign(size_t(bytes), 0);
    }
    setAccessPos(0, row);
    if (sendDTConstMessage(DTM_READROW, 0, reinterpret_cast<LPARAM>(m_rowBuffer.data())) != DTE_OKAY) {
        buffer[0] = u'\0';
        return 0;
    }
    // The fields in the order of the editable columns, each as the table gives
    // it away (a password column's as bullets), quoted by the one rule of both looks.
    const QVector<int> order = editableColumnOrder();
    // The offsets are found by logical index, although the fields lie in visual order in the
    // buffer; the output order is independent of both.
    std::vector<int> offsets;
    rowFieldOffsets(offsets);
    QString line;
    for (int i = 0; i < order.size(); ++i) {
        const int logical = order[i];
        const s3TableColumn* c = column(logical);
        // The tab is added before the column is looked at, so a column without a field leaves an
        // empty place and later ones do not slip to the left.
        if (i > 0)
            line += QLatin1Char('\t');
        if (!c || offsets[logical] < 0)
            continue;
        s3String field;
        if (c->isCheckBox()) {
            std::int32_t value = 0;
            std::memcpy(&value, m_rowBuffer.data() + offsets[logical], sizeof value);
            field = s3BoolText(value != 0);
        } else if (c->isPassword()) {
            field = exportText(s3TableCell(const_cast<s3TableWin*>(this), row, logical));
        } else if (c->maxChar() > 0) {
            const auto* text = reinterpret_cast<const char16_t*>(m_rowBuffer.data() + offsets[logical]);
            int n = 0;
            // A text that fills its field is bounded by maxChar; a shorter one ends at its zero.
            while (n < c->maxChar() && text[n])
                ++n;
            field = QString::fromUtf16(text, n);
        }
        line += quoteField(field);
    }
    if (!order.isEmpty())
        line += QLatin1Char('\n');
    const int length = qMin(line.size(), size - 1);
    std::memcpy(buffer, line.utf16(), size_t(length) * sizeof(char16_t));
    buffer[length] = u'\0';
    return length;
}

// Walks the columns in the grid's visual order, in which a row's fields lie, and notes each start
// under the logical index; -1 means no field. Check boxes start at a multiple of 4: behind a text
// field of 22 bytes one starts at 24 and the next field at 28. Returns the whole length, which
// callers compare with the grid's own row size.
int s3TableWin::rowFieldOffsets(std::vector<int>& offsets) const
{
    offsets.assign(size_t(columnCount()), -1);
    int at = 0;
    for (int v = 0; v < columnCount(); ++v) {
        const int logical = logicalColumnIndex(v);
        const s3TableColumn* c = column(logical);
        if (!c)
            continue;
        if (c->isCheckBox())
            at = (at + 3) / 4 * 4;
        if (logical >= 0 && logical < columnCount())
            offsets[size_t(logical)] = at;
        at += columnDataLength(c);
    }
    return at;
}

// Writes many rows with one message each where it can. DTM_UPDATEROW replaces a whole row, so that
// way is open only if textOf gives a text for each column; a row with a null among them goes cell
// by cell through the base class.
void s3TableWin::setRowTexts(int first, int count, const std::function<const s3String*(int i, int logical)>& textOf)
{
    const int columns = columnCount();
    if (!m_dataTable || first < 0 || count <= 0 || columns == 0)
        return;
    // Kept between calls so that its memory is reused.
    thread_local std::vector<int> offsets;
    const int length = rowFieldOffsets(offsets);
    // Writing needs the computed length to equal the grid's exactly: with a different layout the
    // bytes would land in the wrong columns.
    const LRESULT bytes = sendDTConstMessage(DTM_GETROWBUFSIZE, 0, 0);
    // A layout this table does not know goes cell by cell.
    const bool whole = bytes > 0 && length == bytes;
    if (whole && m_writeBuffer.size() < size_t(bytes))
        m_writeBuffer.assign(size_t(bytes), 0);
    // Each column's field, read from its description once for all the rows.
    struct Field
    {
        int at = -1; // -1: no field
        int maxChar = 0;
        bool checkBox = false;
    };
    std::vector<Field> fields(static_cast<size_t>(columns));
    std::vector<int> negatives; // columns whose negative numbers show in red
    for (int c = 0; c < columns; ++c) {
        const s3TableColumn* d = column(c);
        if (!d)
            continue;
        fields[size_t(c)] = Field{offsets[size_t(c)], d->maxChar(), d->isCheckBox()};
        if (!d->isCheckBox() && d->hasValueColor())
            negatives.push_back(c);
    }
    static const s3String checked = s3BoolText(true);
    std::vector<const s3String*> texts(size_t(columns), nullptr);
    const bool traced = glob::testFlag(162);
    for (int i = 0; i < count; ++i) {
        const int row = first + i;
        bool complete = whole;
        for (int c = 0; c < columns; ++c) {
            texts[size_t(c)] = textOf(i, c);
            complete = complete && texts[size_t(c)] != nullptr;
        }
        // A complete row right behind the last is appended empty and then filled like the others.
        // One farther out is left to the base class.
        if (complete && row == rowCount())
            insertRow(-1, s3String(), false);
        if (!complete || row >= rowCount()) {
            s3Table::setRowTexts(row, 1, [&texts](int, int c) { return texts[size_t(c)]; });
            continue;
        }
        // One buffer serves all the rows, so each field must be written in full for each row.
        char* buffer = m_writeBuffer.data();
        for (int c = 0; c < columns; ++c) {
            const Field& f = fields[size_t(c)];
            if (f.at < 0)
                continue;
            const s3String& text = *texts[size_t(c)];
            if (f.checkBox) {
                // The text for true checks the box; any other text clears it.
                const std::int32_t value = text == checked ? 1 : 0;
                std::memcpy(buffer + f.at, &value, sizeof value);
            } else if (f.maxChar > 0) {
                // The grid cuts a text to the column as it does a cell's.
                const int n = qMin(int(text.size()), f.maxChar);
                std::memcpy(buffer + f.at, text.constData(), size_t(n) * sizeof(char16_t));
                // The end must be written each time, because the buffer still holds the row
                // before: "AB" over "Hello" would otherwise read "ABllo". A text of 14 characters
                // in a column of 10 is cut, and its end stands at byte 20 of the field.
                std::memset(buffer + f.at + 2 * n, 0, sizeof(char16_t));
            }
        }
        if (traced)
            glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_UPDATEROW%1").arg(s3FormatKeyValue(s3Literal("row"), row)));
        // Set only now, since the insertion above moves the access position itself.
        setAccessPos(0, row);
        dtAssert(sendDTMessage(DTM_UPDATEROW, 0, reinterpret_cast<LPARAM>(buffer)), "setRowTexts() DTM_UPDATEROW", row, -1,
                 __LINE__);
        // The red of negative numbers is a cell colour and no part of the row buffer, so it is
        // renewed from the same texts after the write.
        for (int c : negatives)
            refreshNegativeColorFor(s3TableCell(this, row, c), *texts[size_t(c)]);
    }
}

// A row's cells in one message (DTM_READROW) instead of two a cell: the
// automatic widths read every cell of the table.
void s3TableWin::cellTextsOfRow(int row, const std::vector<int>& logicalColumns, std::vector<QStringView>& texts) const
{
    // Entries start empty and stay so for a row outside the table, an unknown column or a failed
    // read, so the result has as many entries as columns asked for.
    texts.assign(logicalColumns.size(), QStringView());
    if (!m_dataTable || row < 0 || row >= rowCount())
        return;
    const LRESULT bytes = sendDTConstMessage(DTM_GETROWBUFSIZE, 0, 0);
    thread_local std::vector<int> offsets;
    const int at = rowFieldOffsets(offsets);
    // Reading needs only that the computed fields fit into the grid's row; setRowTexts(), which
    // writes, asks for equal lengths.
    if (bytes < 1 || at > bytes) {
        // A layout this table does not know: cell by cell.
        s3Table::cellTextsOfRow(row, logicalColumns, texts);
        return;
    }
    // The texts handed out are views into this buffer and hold until the next row is read or the
    // buffer changes; a caller that needs them longer must copy them.
    if (m_rowBuffer.size() < size_t(bytes))
        m_rowBuffer.assign(size_t(bytes), 0);
    setAccessPos(0, row);
    if (sendDTConstMessage(DTM_READROW, 0, reinterpret_cast<LPARAM>(m_rowBuffer.data())) != DTE_OKAY)
        return;
    for (size_t i = 0; i < logicalColumns.size(); ++i) {
        const int logical = logicalColumns[i];
        const s3TableColumn* c = column(logical);
        if (!c || logical < 0 || logical >= columnCount() || offsets[size_t(logical)] < 0)
            continue;
        const char* field = m_rowBuffer.data() + offsets[size_t(logical)];
        if (c->isCheckBox()) {
            std::int32_t value = 0;
            std::memcpy(&value, field, sizeof value);
            // Static because the result is a view: a string made here for the call would be gone
            // when the caller reads it.
            static const s3String checked = s3BoolText(true);
            static const s3String unchecked = s3BoolText(false);
            texts[i] = QStringView(static_cast<const QString&>(value != 0 ? checked : unchecked));
        } else if (c->maxChar() > 0) {
            // As a cell's own read gives it: at most the column's length, in
            // the row buffer until the next read.
            const auto* text = reinterpret_cast<const char16_t*>(field);
            int n = 0;
            while (n < c->maxChar() && text[n])
                ++n;
            texts[i] = QStringView(text, n);
        }
    }
}

// Joins the marked rows into one text, with a line of headings before them if the corner is
// marked. The number of marked rows goes to count unless that is null; the headings line is not
// counted.
s3String s3TableWin::markedRowsContent(int* count) const
{
    s3StopWatch watch(true);
    watch.start();
    QString result;
    if (isCornerMarked())
        result += headingsLine(editableColumnOrder());
    // Quoting may double a field's quotes: room for that beside each row.
    const int rowLength = 2 * rowTextLength() + 8;
    // For a row text length of 32 a row gets 2 * 32 + 8 = 72 characters, and the buffer takes the
    // larger of 720 and 10000.
    std::vector<char16_t> buffer(size_t(qMax(10 * rowLength, 10000)), u'\0');
    int used = 0;
    int marked = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (!isRowMarked(row))
            continue;
        ++marked;
        // Moves the collected text to the result before a row might not fit, or rowContent() would
        // cut it. With 10000 characters and rows of 72 that happens once 9928 are used.
        if (int(buffer.size()) <= used + rowLength) {
            result += QString::fromUtf16(buffer.data(), used);
            used = 0;
        }
        // The length leaves out the closing zero, so the next row begins on it and the rows join
        // without a gap.
        used += rowContent(row, buffer.data() + used, int(buffer.size()) - used);
    }
    result += QString::fromUtf16(buffer.data(), used);
    if (glob::testFlag(169))
        trace(s3String("s3TableWin::markedRowsContent"), s3String("(this=%1) t=%2 µs, len=%3, lines=%4")
                                                             .arg(s3String::hex(this))
                                                             .arg(watch.elapsed())
                                                             .arg(result.size())
                                                             .arg(result.count(QLatin1Char('\n')) - 1));
    if (count)
        *count = marked;
    return s3String(result);
}
