// The native table's columns and places: appending columns with their type,
// data length, heading and style; widths, hidden, locked and moved columns;
// the logical order against the grid's visual one; the access position, the
// current cell, cell rectangles, hit tests, scrolling and repainting.
#include "widget/table/s3tablewin.h"

#include "event/s3contenthelpers.h"
#include "model/s3eventmodel.h"
#include "widget/s3windowfunctions.h"
#include "widget/table/s3tablebasewin.h"
#include "widget/table/s3tablerowdatawin.h"

#include <core/s3color.h>
#include <core/s3pixmap.h>
#include <core/s3color.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/datatable.h>
#include <platform/scrollbar.h>

#include <QFontMetrics>

namespace {

// Drives the native data table control for everything about columns and places by sending it DTM_
// messages. Callers name a column by its logical index, the order of appending, while the grid
// counts visual places; m_columnOrder and its inverse m_visualOf translate between the two and
// must change together. Several messages act at one access position that all methods share, so
// setAccessPos() comes right before them. Points and rectangles pass between the table, the grid
// and the screen by way of m_gridMargins and the mapping helpers.
constexpr int kMaxCellLength = DT_MAXCELLLEN;

} // namespace

// --- Columns ---

int s3TableWin::appendColumnImpl(const s3TableColumn& description)
{
    // The description is in the list already: it is the last.
    const int n = columnCount() - 1;
    // Gives back the new column's index, or -1 without a grid. The grid must have the column
    // before its type, data length and heading can be set, and the styles come after the order
    // lists have grown.
    if (!m_dataTable)
        return -1;
    // DTM_INSERTCOL carries no place of its own: it inserts at the access position, here behind
    // the last column.
    setAccessPos(DTPOS_END, 0);
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_INSERTCOL DTA_ACCESS"));
    LRESULT ret = sendDTMessage(DTM_INSERTCOL, 0, 0);
    dtAssert(ret, "s3TableWin::appendColumnImpl() DTM_INSERTCOL", 0, -2, __LINE__);
    const int type = description.isCheckBox() ? DTT_CHECKBOX : DTT_TEXT;
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_SETCOLTYPE %1 %2").arg(n).arg(type));
    // The new column stands last, so n is its logical and its visual index at once and goes to the
    // grid untranslated.
    dtAssert(sendDTMessage(DTM_SETCOLTYPE, WPARAM(n), type), "s3TableWin::appendColumnImpl() SETCOLTYPE", 0, n, __LINE__);
    const int dataLength = columnDataLength(&description);
    if (description.isCheckBox()) {
        // A check box column's length is not sent but compared: rowFieldOffsets() counts on the
        // grid storing it in as many bytes as columnDataLength() says.
        const LRESULT dataLenCheckBox = sendDTMessage(DTM_GETCOLDATALEN, WPARAM(n), 0);
        ASSERT(1111, dataLenCheckBox == dataLength,
               s3FormatKeyValue(s3Literal("dataLen"), dataLength) + s3FormatKeyValue(s3Literal("dataLenCheckBox"), qint64(dataLenCheckBox)) + s3FormatKeyValue(s3Literal("logicalColumnIndex"), n));
    } else {
        if (glob::testFlag(162))
            glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_SETCOLDATALEN %1 %2").arg(n).arg(dataLength));
        // The longest text is counted in characters: its row bytes are twice that and the end.
        ASSERT(1111, description.maxChar() <= kMaxCellLength,
               s3FormatKeyValue(s3Literal("dataLen"), dataLength) + s3FormatKeyValue(s3Literal("logicalColumnIndex"), n));
        dtAssert(sendDTMessage(DTM_SETCOLDATALEN, WPARAM(n), dataLength), "s3TableWin::appendColumnImpl() SETCOLDATALEN", 0, n,
                 __LINE__);
    }
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_SETCOLHEAD %1 %2").arg(n).arg(description.title()));
    // The message takes a bare pointer, so the converted heading is held in a local that lives
    // until the call is back.
    const std::u16string heading = description.title().toStdU16String();
    dtAssert(sendDTMessage(DTM_SETCOLHEAD, WPARAM(n), reinterpret_cast<LPARAM>(heading.c_str())),
             "s3TableWin::appendColumnImpl() SETCOLHEAD", 0, n, __LINE__);
    if (description.title().contains(QLatin1Char('\n')))
        sendDTMessage(DTM_RESIZEROWTOTEXT, 0, DTPOS_HEADINGS);
    // Both lists must know the column before the style calls below: changeColumnStyle() translates
    // n through m_visualOf and would get -1 for it, which columnStyleValue() asserts against.
    m_columnOrder.append(n);
    m_visualOf.append(n);
    ASSERT(1111, m_columnOrder.size() == n + 1);
    // Vertical flags are masked away. Left alignment has no bit of its own: it is what remains
    // when neither the right nor the centre bit is set.
    const Qt::Alignment cells = description.m_alignment & Qt::AlignHorizontal_Mask;
    const Qt::Alignment heads = description.m_headingAlignment & Qt::AlignHorizontal_Mask;
    int bits = (cells & Qt::AlignRight) ? DTCS_RIGHT : (cells & Qt::AlignHCenter) ? DTCS_CENTER
                                                                                  : 0;
    bits |= (heads & Qt::AlignRight) ? DTCS_HEADRIGHT : (heads & Qt::AlignHCenter) ? DTCS_HEADCENTER
                                                                                   : 0;
    // Cell and heading alignment go in one call, so the style is read and written once, or not at
    // all when both are left aligned.
    changeColumnStyle(n, bits, true);
    if (description.isPassword() || description.m_textMode == 2 || description.m_textMode == 3)
        changeColumnStyle(n, DTCS_PASSWORD, true);
    // A width of 0 or less leaves the grid its own. The message is sent directly, so the model
    // hears of no width change here as it would from setColumnWidth().
    if (description.m_width > 0)
        sendDTMessage(DTM_SETCOLWIDTH, WPARAM(n), description.m_width);
    setColColor(n, s3TransparentColor(), QColor());
    // The row layout changed: the row buffer is made anew.
    m_rowBuffer.clear();
    return n;
}

int s3TableWin::columnStyleValue(int logicalColumn) const
{
    // A negative index is a code of the grid, not a column of the lists, and passes untranslated;
    // DTPOS_LABELS is the one accepted.
    const int v = logicalColumn < 0 ? logicalColumn : visualColumnIndex(logicalColumn);
    ASSERT(1111, v >= 0 || v == DTPOS_LABELS, s3String("visualColumnIndex=%1").arg(v));
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_GETCOLSTYLE %1").arg(v));
    const LRESULT style = sendDTConstMessage(DTM_GETCOLSTYLE, WPARAM(LONG_PTR(v)), 0);
    ASSERT(1111, style != DTE_NOMEMLOCK, s3String("s3TableWin::getColStyle DTE_NOMEMELOCK colNr=%1").arg(v));
    ASSERT(1111, style != DTE_COLNUM, s3String("s3TableWin::getColStyle DTE_COLUMN colNr=%1").arg(v));
    return int(style);
}

// Replaces the column's whole style, so bits missing from the given value are lost.
// changeColumnStyle() is the way to touch single bits.
void s3TableWin::setColumnStyleValue(int logicalColumn, int style)
{
    const int v = logicalColumn < 0 ? logicalColumn : visualColumnIndex(logicalColumn);
    ASSERT(1111, v >= 0 || v == DTPOS_LABELS, s3String("visualColumnIndex=%1").arg(v));
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_SETCOLSTYLE %1 %2").arg(v).arg(s3String::hex(unsigned(style), 0, true)));
    dtAssert(sendDTMessage(DTM_SETCOLSTYLE, WPARAM(LONG_PTR(v)), style), "s3TableWin::setColStyle SETCOLSTYLE", 0, logicalColumn,
             __LINE__);
}

// Reads the style, sets or clears the given bits and leaves the others. The result tells whether
// anything changed: hiding a shown column gives true, hiding it again gives false and sends no
// second write.
bool s3TableWin::changeColumnStyle(int logicalColumn, int bits, bool on)
{
    const int style = columnStyleValue(logicalColumn);
    const int wanted = on ? (style | bits) : (style & ~bits);
    if (wanted == style)
        return false;
    setColumnStyleValue(logicalColumn, wanted);
    return true;
}

// Sends a width only when it differs from the present one, so that repeating a width neither
// bothers the grid nor notifies the model again. A hidden column counts as 0 wide here: a width of
// 0 is dropped for it, any larger one is sent.
void s3TableWin::setColumnWidth(int logicalColumn, int width)
{
    if (width < 0 || width == columnWidth(logicalColumn) || !m_dataTable)
        return;
    // Of the negative codes only the label column has a width, and only while it is shown.
    const int visual = logicalColumn < 0 ? logicalColumn : visualColumnIndex(logicalColumn);
    if (visual < 0 && !(visual == DTPOS_LABELS && isLabelColumnShown()))
        return;
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_SETCOLWIDTH %1 %2").arg(visual).arg(width));
    dtAssert(sendDTMessage(DTM_SETCOLWIDTH, WPARAM(LONG_PTR(visual)), width), "s3TableWin::setColumnWidth()", 0, logicalColumn,
             __LINE__);
    // The model is told last, when columnWidth() can already give the new value.
    if (s3EventModel* model = eventModel())
        model->notifyColumnWidthSet(this, logicalColumn);
}

// Gives 0 wherever nothing is seen: without a grid, for an unknown column, for label cells not
// shown and for a hidden column, whatever width the grid holds for it.
int s3TableWin::columnWidth(int logicalColumn) const
{
    if (!m_dataTable)
        return 0;
    const int visual = logicalColumn < 0 ? logicalColumn : visualColumnIndex(logicalColumn);
    if (visual < 0 && !(visual == DTPOS_LABELS && isLabelColumnShown()))
        return 0;
    if (logicalColumn >= 0 && isColumnHidden(logicalColumn))
        return 0;
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_GETCOLWIDTH %1").arg(visual));
    const LRESULT width = sendDTConstMessage(DTM_GETCOLWIDTH, WPARAM(LONG_PTR(visual)), 0);
    ASSERT(1111, width != DTE_NOMEMLOCK, s3String("s3TableWin::columnWidth() DTE_NOMEMELOCK visualColumnIndex=%1").arg(visual));
    ASSERT(1111, width != DTE_COLNUM, s3String("s3TableWin::columnWidth() DTE_COLNUM     visualColumnIndex=%1").arg(visual));
    return int(width);
}

// The result is true only if the column's state really changed, as changeColumnStyle() reports it;
// a caller can skip its follow-up work otherwise.
bool s3TableWin::setColumnHidden(int logicalColumn, bool hidden)
{
    if (!changeColumnStyle(logicalColumn, DTCS_HIDDEN, hidden))
        return false;
    return true;
}

bool s3TableWin::setColumnLockedImpl(int logicalColumn, bool locked)
{
    return changeColumnStyle(logicalColumn, DTCS_LOCKED, locked);
}

int s3TableWin::contentsWidth() const
{
    // The frame is what the grid's window has beyond its client area. With a table 400 wide, side
    // margins of 1 each, a grid of 398 and a client width of 394 the frame is 4 and the result 400
    // - 1 - 1 - 4 = 394. The margins stand in the order left, top, right, bottom.
    if (!m_dataTable)
        return 0;
    // The grid's client width as the table's size leaves it, also before the
    // grid took a new size (the pane tells its size later).
    const int frame = static_cast<const s3IWidget*>(m_dataTable)->width() - s3GetClientRect(m_dataTable).width();
    return width() - m_gridMargins[0] - m_gridMargins[2] - frame;
}

// The system's width for a bar, whether or not one is shown; scrollBarExtent() gives the space a
// bar takes at the moment.
int s3TableWin::verticalScrollBarWidth() const
{
    return GetSystemMetrics(SM_CXVSCROLL);
}

// Moves a column in front of another one, both given by logical index. A negative or unknown
// insert column means behind the last. The grid moves first, then the two order lists follow,
// since the visual places sent to it are those from before the move.
void s3TableWin::moveColumnImpl(int logicalColumnInsert, int logicalColumnMove)
{
    const int visMove = visualColumnIndex(logicalColumnMove);
    int visInsert = logicalColumnInsert < 0 ? -1 : visualColumnIndex(logicalColumnInsert);
    if (visMove < 0)
        return;
    // DTM_MOVECOLTO moves the column at the access position; the message itself names only the
    // target.
    setAccessPos(visMove, 0);
    if (visInsert == -1)
        visInsert = columnCount();
    const int target = visInsert < columnCount() ? visInsert : DTPOS_END;
    // Until the lists below are rewritten the grid's order and m_columnOrder disagree, and a
    // notification handled in between would be translated to the wrong logical column.
    m_ignoreNotifications = true;
    const LRESULT ret = sendDTMessage(DTM_MOVECOLTO, 0, target);
    if (ret != DTE_OKAY) {
        m_ignoreNotifications = false;
        s3AssertFailed(1111, "ret == DTE_OKAY",
                       s3String("s3TableWin::moveColumn: colInsert=%1 colMove=%2 err=%3").arg(visInsert).arg(visMove).arg(dteName(ret)),
                       __FILE__, __LINE__, "s3TableWin::moveColumnImpl");
    }
    // Taking the column out shifts those behind it one place left, so a move to the right inserts
    // one place earlier. In 0 1 2 3, moving 0 before 3 has visInsert 3 and inserts at 2, giving 1
    // 2 0 3; moving 3 before 1 inserts at 1, giving 0 3 1 2.
    const int moved = m_columnOrder.takeAt(visMove);
    m_columnOrder.insert(visMove < visInsert ? visInsert - 1 : visInsert, moved);
    // The inverse list is rebuilt whole, since a move shifts all the columns between the old and
    // the new place.
    for (int v = 0; v < m_columnOrder.size(); ++v)
        m_visualOf[m_columnOrder[v]] = v;
    m_ignoreNotifications = false;
    // A locked first focus column has its lock sent anew after the move. It must come off first,
    // because changeColumnStyle() sends nothing for a bit that is set already.
    const int first = firstFocusColumn();
    if (first >= 0 && isColumnLocked(first)) {
        setColumnLockedImpl(first, false);
        setColumnLockedImpl(first, true);
    }
}

// Gives -1 for places outside the list, so the grid's negative codes must be handled by the caller
// before translating.
int s3TableWin::logicalColumnIndex(int visualColumn) const
{
    return visualColumn >= 0 && visualColumn < m_columnOrder.size() ? m_columnOrder[visualColumn] : -1;
}

// The way back from logicalColumnIndex(): m_visualOf[m_columnOrder[v]] is v for each place v.
// Unknown columns give -1.
int s3TableWin::visualColumnIndex(int logicalColumn) const
{
    return logicalColumn >= 0 && logicalColumn < m_visualOf.size() ? m_visualOf[logicalColumn] : -1;
}

// --- Scrolling and the view ---

bool s3TableWin::setFirstVisibleColumn(int logicalColumn)
{
    // The grid scrolls by visual place, so the column that comes to stand leftmost depends on the
    // present order.
    const int visual = visualColumnIndex(logicalColumn);
    if (visual < 0 || !m_dataTable)
        return false;
    return sendDTMessage(DTM_SETLEFTINDEX, WPARAM(visual), 0) == DTE_OKAY;
}

int s3TableWin::firstVisibleColumn() const
{
    return m_dataTable ? logicalColumnIndex(int(sendDTConstMessage(DTM_GETLEFTINDEX, 0, 0))) : -1;
}

void s3TableWin::setFirstVisibleRow(int row)
{
    if (row >= 0 && row < m_numRows && m_dataTable)
        sendDTMessage(DTM_SETTOPINDEX, 0, row);
}

int s3TableWin::firstVisibleRow() const
{
    if (!m_dataTable)
        return -1;
    // The top index is checked against the row count: in an empty table an answer of 0 is no row
    // and becomes -1.
    const LRESULT top = sendDTConstMessage(DTM_GETTOPINDEX, 0, 0);
    return top < 0 || top >= m_numRows ? -1 : int(top);
}

int s3TableWin::visibleRowCount() const
{
    // The row height is the divisor below, so a height of 0 has to leave here.
    if (!m_dataTable || rowHeight() <= 0)
        return 0;
    // Counts whole rows below the heading. A client height of 300 less a heading of 20 and a bar
    // of 17 leaves 263, which at 20 a row gives 13; the row cut off at the bottom is not counted.
    const int client = s3GetClientRect(m_dataTable).height();
    // The height read next is that of the row at the access position, here the headings. The
    // position stays there afterwards, so a caller that had set its own must set it again.
    setAccessPos(0, DTPOS_HEADINGS);
    const int heading = int(sendDTConstMessage(DTM_GETROWHEIGHT, 0, 0));
    return qMax(0, client - heading - scrollBarExtent(true)) / rowHeight();
}

int s3TableWin::heightForRows(int rows) const
{
    // The height the table needs for the given number of rows. Room for a horizontal bar is
    // included whether or not one is shown. Margins of 1 and 1, a frame of 4, a heading of 20,
    // five rows of 18 and a bar of 17 give 133.
    if (!m_dataTable)
        return 0;
    setAccessPos(0, DTPOS_HEADINGS);
    const int heading = int(sendDTConstMessage(DTM_GETROWHEIGHT, 0, 0));
    // What the table and its grid keep around the grid's client area.
    const int frame = static_cast<const s3IWidget*>(m_dataTable)->height() - s3GetClientRect(m_dataTable).height();
    return m_gridMargins[1] + m_gridMargins[3] + qMax(0, frame) + heading + rows * rowHeight() + GetSystemMetrics(SM_CYHSCROLL);
}

void s3TableWin::makeCellVisible(const s3TableCell& cell)
{
    if (!m_dataTable)
        return;
    // Negative columns go to the grid as they are, so label cells can be brought into view too.
    const int visual = cell.column() < 0 ? cell.column() : visualColumnIndex(cell.column());
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_MAKECELLVIS %1 %2").arg(visual).arg(cell.row()));
    sendDTMessage(DTM_MAKECELLVIS, WPARAM(LONG_PTR(visual)), cell.row());
}

// Calls nest: only the first off and the last on reach the grid, so off, off, on, on stops
// painting once and resumes once. An on without an off before it is ignored and cannot drive the
// counter below 0. The counter runs without a grid too.
void s3TableWin::setRedraw(bool on)
{
    if (!on) {
        if (m_redrawOffCount++ != 0)
            return;
    } else {
        if (m_redrawOffCount <= 0 || --m_redrawOffCount != 0)
            return;
    }
    if (!m_dataTable)
        return;
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendMessage(this=%1) WM_SETREDRAW %2").arg(s3String::hex(this), s3String::fromBool(on)));
    s3SetRedraw(m_dataTable, on);
    if (on) {
        // When painting resumes the remembered cell is set in the grid again; without one, row 0
        // and no column are set. UpdateWindow() then paints at once instead of waiting for the
        // next paint message.
        const s3TableCell cached = m_currentCell;
        if (cached.isSet())
            setCurrentCell(cached.row(), cached.column());
        else
            setCurrentCell(0, -1);
        UpdateWindow(reinterpret_cast<HWND>(m_dataTable->winId()));
    }
}

// A positive count scrolls up or left, a negative one down or right: -3 sends three line-down
// messages. Does nothing and returns false when that bar is missing or not visible.
bool s3TableWin::scrollLines(int count, bool horizontal)
{
    if (!m_dataTable || count == 0)
        return false;
    const HWND bar = horizontal ? m_hScrollBar : m_vScrollBar;
    if (!bar || !IsWindowVisible(bar))
        return false;
    const UINT message = horizontal ? WM_HSCROLL : WM_VSCROLL;
    // The same codes serve both directions, since SB_LINELEFT and SB_LINERIGHT have the values of
    // SB_LINEUP and SB_LINEDOWN.
    const WPARAM code = count < 1 ? SB_LINEDOWN : SB_LINEUP;
    for (int i = 0; i < qAbs(count); ++i)
        SendMessageW(reinterpret_cast<HWND>(m_dataTable->winId()), message, code, reinterpret_cast<LPARAM>(bar));
    return true;
}

// Scrolls by a line while a drag stays near an edge. True means that the point lies in an edge
// band, also while the waiting time still runs and nothing scrolls yet; false means that the drag
// is elsewhere. Without any scroll bar there is nothing to scroll and no band.
bool s3TableWin::dragAutoScroll(const QPoint& point)
{
    const s3TableCell cell = cellAtPoint(point);
    if (!cell.isValid() && !cell.isHeading())
        return false;
    const int vertical = scrollBarExtent(false);
    const int horizontal = scrollBarExtent(true);
    if (vertical == 0 && horizontal == 0)
        return false;
    // The area begins at the first visible cell, or at the heading when the drag is over it, and
    // ends before the bars.
    QRect corner;
    cellRectInGrid(s3TableCell(this, cell.isHeading() ? s3TableCell::HeadingRow : firstVisibleRow(), firstVisibleColumn()), corner);
    QRect area(corner.topLeft(), size());
    area.setWidth(area.width() - vertical);
    area.setHeight(area.height() - horizontal);
    // A band is a third of a row deep: 6 pixels for rows of 18.
    const int edge = rowHeight() / 3;
    int direction = 0;
    bool sideways = false;
    if (vertical) {
        if (point.y() >= area.top() && point.y() <= area.top() + edge)
            direction = 1;
        else if (point.y() >= area.bottom() - edge && point.y() <= area.bottom())
            direction = -1;
    }
    // The vertical bands come first; the side bands are tried only when neither of them was hit,
    // so a corner scrolls up or down.
    if (!direction && horizontal) {
        sideways = true;
        if (point.x() >= area.left() && point.x() <= area.left() + edge)
            direction = 1;
        else if (point.x() >= area.left() + area.width() - edge && point.x() <= area.left() + area.width())
            direction = -1;
    }
    if (direction) {
        // The stopwatch was last started while the point was outside the bands, so merely crossing
        // a band on the way out scrolls nothing.
        if (m_dragScrollTimer && m_dragScrollTimer->elapsed() > 500)
            scrollLines(direction, sideways);
        return true;
    }
    if (!m_dragScrollTimer)
        m_dragScrollTimer = std::make_unique<s3StopWatch>();
    m_dragScrollTimer->start();
    return false;
}

void s3TableWin::trackMouseCell(const s3NativeMessage& msg)
{
    // Over the border or a scroll bar the mouse is on no cell: coming back to
    // the cell it left shows that cell's tip again.
    const bool outside = msg.message == WM_NCMOUSEMOVE;
    // In a plain mouse move wParam holds the pressed buttons and modifier keys; moves with any of
    // them down leave the hover cell alone.
    if ((!outside && msg.wParam != 0) || !m_dataTable)
        return;
    const QPoint inGrid(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
    // The message's point is relative to the grid, while cellAtPoint() expects the table's and
    // takes the margins off again, so they are added here.
    const s3TableCell cell = outside ? s3TableCell() : cellAtPoint(inGrid + QPoint(m_gridMargins[0], m_gridMargins[1]));
    // The tip is renewed once on entering a cell and not for every move within it.
    if (cell.row() == m_hoverCell.row() && cell.column() == m_hoverCell.column())
        return;
    m_hoverCell = cell;
    updateToolTip();
}

// --- The access position, the current cell and cell geometry ---

bool s3TableWin::setAccessPositionImpl(int visualColumn, int row)
{
    // Checks the place before anything is sent: of the negative codes, labels and end are allowed
    // for the column, headings and end for the row. False means that no message went out; a
    // refusal by the grid is reported through dtAssert().
    if ((visualColumn < 0 && visualColumn != DTPOS_LABELS && visualColumn != DTPOS_END) || (row < 0 && row != DTPOS_HEADINGS && row != DTPOS_END) || !m_dataTable)
        return false;
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage DTM_SETACCESSPOS %1 %2").arg(visualColumn).arg(row));
    const LRESULT r = sendDTConstMessage(DTM_SETACCESSPOS, WPARAM(LONG_PTR(visualColumn)), row);
    if (r != DTE_OKAY)
        dtAssert(r, "setAccessPos()", row, logicalColumnIndex(visualColumn), __LINE__);
    return true;
}

// For const methods that must place the grid's access position before they read. It is shared by
// all messages, so it has to be set right before each use and not relied on across other calls.
void s3TableWin::setAccessPos(int visualColumn, int row) const
{
    const_cast<s3TableWin*>(this)->setAccessPosition(visualColumn, row);
}

void s3TableWin::setAccessPane(int pane) const
{
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage DTM_SETACCESSPANE pane=%1").arg(pane));
    dtAssert(sendDTConstMessage(DTM_SETACCESSPANE, WPARAM(pane), 0), "setAccessPane()", -1, -1, __LINE__);
}

// The remembered cell is read back from the grid instead of taken from the arguments, so
// m_currentCell matches where the grid really ended up. A logical column of -1 is passed on as -1.
void s3TableWin::setCurrentCellImpl(int row, int logicalColumn)
{
    if (!m_dataTable)
        return;
    const int visual = visualColumnIndex(logicalColumn);
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::setCurrentCellImpl") + s3String("s3TableWin::sendDTMessage() DTM_SETCURCELL %1 %2").arg(visual).arg(row));
    sendDTMessage(DTM_SETCURCELL, WPARAM(LONG_PTR(visual)), row);
    m_currentCell = currentCell();
}

// Gives an unset cell when the grid has no current row or its column is not in the order list, so
// the caller gets both coordinates or none.
s3TableCell s3TableWin::currentCellImpl() const
{
    if (!m_dataTable)
        return s3TableCell();
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_GETCURROW"));
    const LRESULT row = sendDTConstMessage(DTM_GETCURROW, 0, 0);
    if (row < 0)
        return s3TableCell();
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_GETCURCOL"));
    const int logical = logicalColumnIndex(int(sendDTConstMessage(DTM_GETCURCOL, 0, 0)));
    if (logical == -1)
        return s3TableCell();
    return s3TableCell(const_cast<s3TableWin*>(this), int(row), logical);
}

s3TableCell s3TableWin::getNotifyingCell() const
{
    // The column is in the low word and signed: 0xFFFF must become -1, not 65535, for the test
    // below to tell the grid's negative codes from real columns.
    int column = int(short(LOWORD(DWORD_PTR(sendDTConstMessage(DTM_GETNOTIFYCOL, 0, 0)))));
    const int row = int(sendDTConstMessage(DTM_GETNOTIFYROW, 0, 0));
    if (column >= 0)
        column = logicalColumnIndex(column);
    const s3TableCell cell(const_cast<s3TableWin*>(this), row, column);
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::getNotifyingCell") + s3String("s3TableWin::sendDTMessage() DTM_GETNOTIFYPOS = %1").arg(cell.toString()));
    return cell;
}

bool s3TableWin::cellRectWin(const s3TableCell& given, RECT& rect) const
{
    // Fills the rectangle in the grid's coordinates. It is emptied on each failure, so the caller
    // finds no leftover values in it.
    s3TableCell cell = given;
    if (!m_dataTable || !cell.ensureAccessPosition()) {
        SetRectEmpty(&rect);
        return false;
    }
    // A locked column is drawn in a pane of its own, so its rectangle must be read there. The pane
    // is set back to the scrolling one whatever the read gave, or later reads would still look in
    // the locked one.
    const bool locked = (cell.isValid() || cell.isHeading()) && isColumnLocked(cell.column());
    if (locked)
        setAccessPane(DTPANE_LOCKED);
    const LRESULT r = sendDTConstMessage(DTM_READCELLRECT, 0, reinterpret_cast<LPARAM>(&rect));
    if (locked)
        setAccessPane(DTPANE_SCROLLING);
    if (r == DTE_OKAY)
        return true;
    SetRectEmpty(&rect);
    return false;
}

bool s3TableWin::cellRectInGrid(const s3TableCell& cell, QRect& rect) const
{
    RECT r{};
    if (!cellRectWin(cell, r)) {
        rect = QRect();
        return false;
    }
    // A RECT's right and bottom lie one past the last pixel, while the QRect is built from its
    // corner pixels: left 10 and right 60 become 10 to 59, a width of 50.
    rect = QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    return true;
}

// The rectangle in screen coordinates, or an empty one when the cell has none or the mapping
// fails.
QRect s3TableWin::cellRect(const s3TableCell& cell) const
{
    QRect rect;
    if (!cellRectInGrid(cell, rect) || !s3MapRectToGlobal(m_dataTable, rect))
        return QRect();
    return rect;
}

// Takes a point in the table's coordinates. Over a scroll bar, or in the corner between two, it
// gives an unset cell: with a client width of 300 and a bar of 17 that begins at x = 283.
s3TableCell s3TableWin::cellAtPoint(const QPoint& tablePoint) const
{
    if (!m_dataTable)
        return s3TableCell();
    // The table's point in the grid's window.
    const QPoint point = tablePoint - QPoint(m_gridMargins[0], m_gridMargins[1]);
    const int vertical = scrollBarExtent(false);
    const int horizontal = scrollBarExtent(true);
    const QRect client = s3GetClientRect(m_dataTable);
    if ((vertical || horizontal) && (point.x() >= client.width() - vertical || point.y() >= client.height() - horizontal))
        return s3TableCell();
    int pane = 8;
    int row = -1;
    short column = -1;
    // The grid writes its answers through these pointers; row and column start at -1 in case it
    // leaves them untouched.
    DTCELLATPOINT query{short(point.x()), short(point.y()), &pane, &row, &column};
    sendDTConstMessage(DTM_GETCELLATPOINT, 0, reinterpret_cast<LPARAM>(&query));
    if (row == DTPOS_OUTSIDE)
        row = DTPOS_END;
    int logical = column;
    if (logical == DTPOS_OUTSIDE)
        logical = DTPOS_END;
    // Only real columns are translated. Labels and the end keep their negative codes, which the
    // cell needs to tell what was hit.
    if (logical >= 0)
        logical = logicalColumnIndex(logical);
    return s3TableCell(const_cast<s3TableWin*>(this), row, logical);
}

int s3TableWin::scrollBarExtent(bool horizontal) const
{
    RECT r{};
    // Gives the bar's thickness, or 0 when the grid has no rectangle for it, which callers use as
    // the test for a bar being there.
    if (!m_dataTable || !sendDTConstMessage(DTM_GETSCROLLBARRECT, horizontal ? 0 : 2, reinterpret_cast<LPARAM>(&r)))
        return 0;
    return horizontal ? int(r.bottom - r.top) : int(r.right - r.left);
}

HWND s3TableWin::scrollBarWindow(const s3TableWin* table, bool horizontal)
{
    if (!table || !table->m_dataTable || !table->m_dataTable->winId())
        return nullptr;
    return GetDlgItem(reinterpret_cast<HWND>(table->m_dataTable->winId()), horizontal ? DTID_HSCROLL : DTID_VSCROLL);
}

// --- Truncated texts ---

QSize s3TableWin::cellTextAndSize(const s3TableCell& cell, s3String& text) const
{
    // Gives the text of a value, heading or label cell and its size in that cell's font. Blank
    // text, and value columns that show neither text nor a selection, give an invalid size.
    text.clear();
    QFont font = cellFont();
    if (cell.isValid()) {
        if (isTextColumn(cell.column()) || isSelectionColumn(cell.column()))
            text = exportText(cell);
    } else if (cell.isHeading()) {
        text = columnTitle(cell.column());
        text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        font = headingFont();
    } else if (cell.isLabel()) {
        text = rowLabelText(cell.row());
        font = labelFont();
    }
    if (text.trimmed().isEmpty())
        return QSize();
    // With no flags set, line breaks are honoured, so the size covers all lines of a text.
    return QFontMetrics(font).size(0, text);
}

bool s3TableWin::isCellContentTruncated(const s3TableCell& cell, s3String& text) const
{
    // Lays out the text as the grid aligns it and tells whether part of that box is out of sight.
    // The text comes back too, for use as the tip.
    const QSize size = cellTextAndSize(cell, text);
    if (text.trimmed().isEmpty())
        return false;
    // A heading always shows its whole title as its tip, as in the Qt look.
    if (cell.isHeading()) {
        // The title is fetched anew because cellTextAndSize() has put carriage returns before its
        // line breaks.
        text = columnTitle(cell.column());
        return true;
    }
    QRect rect;
    if (!cellRectInGrid(cell, rect))
        return false;
    rect.setLeft(rect.left() + DT_CELLMARGIN);
    rect.setRight(rect.right() - (DT_CELLMARGIN - 1));
    // For text wider than the cell the differences below are negative: 120 in a cell of 90 starts
    // 30 before a right aligned cell and 15 before a centred one. The box then sticks out and
    // counts as truncated.
    int left = rect.left();
    const int style = cell.column() >= 0 ? columnStyleValue(cell.column()) : 0;
    if (style & DTCS_RIGHT)
        left += rect.width() - size.width();
    else if (style & DTCS_CENTER)
        left += (rect.width() - size.width()) / 2;
    const int top = rect.top() + (rect.height() - size.height()) / 2;
    const QRect box(left, top, size.width(), size.height());
    // What is seen is the cell less whatever the bars, the grid's edge or the screen's work area
    // cut off, so a short text in a half scrolled column is truncated too.
    QRect client = s3GetClientRect(m_dataTable);
    client.setWidth(client.width() - scrollBarExtent(false));
    client.setHeight(client.height() - scrollBarExtent(true));
    QRect visible = rect.intersected(client);
    QRect work = s3GetWorkArea();
    if (s3MapRectFromGlobal(m_dataTable, work))
        visible = visible.intersected(work);
    const bool truncated = box.intersected(visible) != box;
    if (glob::testFlag(267)) {
        const s3String rects = s3String("rect={%1,%2,%3,%4} rectText={%5,%6,%7,%8}")
                                   .arg(visible.left())
                                   .arg(visible.top())
                                   .arg(visible.right())
                                   .arg(visible.bottom())
                                   .arg(box.left())
                                   .arg(box.top())
                                   .arg(box.right())
                                   .arg(box.bottom());
        glob::traceLine(s3String("s3TableWin::isCellContentTruncated") + s3String("(%1,%2)=%3, %4").arg(cell.row()).arg(visualColumnIndex(cell.column())).arg(s3String::fromBool(truncated), rects));
    }
    return truncated;
}
