// The native table's construction, its channel to the grid with the checks of
// every answer, its window styles, its focus, the grid's notifications and
// keys, the delayed cell editor and the cell tips.
#include "widget/table/s3tablewin.h"

#include "event/s3contenthelpers.h"
#include "event/s3event.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "gdi/s3reffont.h"
#include "model/s3eventmodel.h"
#include "s3globaloptions.h"
#include "widget/s3windowfunctions.h"
#include "widget/table/s3inputhandlertable.h"
#include "widget/table/s3tablebasewin.h"
#include "widget/table/s3tablerowdatawin.h"
#include "widget/tooltip/s3tooltipwin.h"

#include <core/s3assert.h>
#include <core/s3color.h>
#include <core/s3runnable.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>
#include <core/s3timer.h>
#include <core/s3useroptions.h>

#include <platform/commctrl.h>
#include <platform/datatable.h>
#include <platform/wingdi.h>

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>

#include <map>

namespace {

// The name and the text are joined with nothing between them, so a caller puts its own bracket or
// blank at the start of the text, or passes an empty name when the text already holds it.
void trace(const char* name, const s3String& text)
{
    s3TestausProxy::instance()->write(s3String(name) + text);
}

// The keys held with the click or key the grid reports on: the window
// layer's state of the input in hand, not what the keyboard holds by the
// time the grid's notification arrives.
Qt::KeyboardModifiers heldModifiers()
{
    // GetKeyState() returns a SHORT whose top bit means "held", so a held key reads as negative.
    // The toggle state sits in the lowest bit and does not disturb the test.
    Qt::KeyboardModifiers held;
    if (GetKeyState(VK_SHIFT) < 0)
        held |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) < 0)
        held |= Qt::ControlModifier;
    if (GetKeyState(VK_MENU) < 0)
        held |= Qt::AltModifier;
    return held;
}

// An unset theme colour becomes DT_NOCOLOR, so the callers can hand over optional colours without
// testing each one first.
COLORREF colourRef(const QColor& colour)
{
    return colour.isValid() ? s3ColorToColorRef(colour) : DT_NOCOLOR;
}

} // namespace

// Builds in two stages: the outer window first, then the grid as its child, and only with both in
// place build() sends the first messages. If either window fails, m_dataTable stays null, which is
// what the destructor, sizeChanged(), focusChanged() and the notification code test for. A failed
// grid takes the outer window with it.
s3TableWin::s3TableWin(s3IWidget* parent, const QRect& geometry, bool editable) : s3Table(parent, editable)
{
    if (!geometry.isNull())
        s3AsIWidget(this)->setGeometry(geometry);
    create();
    initRowMarkRegion(-1);
    if (!winId())
        return;
    m_dataTable = new s3TableBaseWin(this);
    if (!m_dataTable->winId()) {
        delete m_dataTable;
        m_dataTable = nullptr;
        destroyWindow();
        return;
    }
    build(geometry);
}

// Runs once, from the constructor, when the grid window exists: nearly every step is a message to
// it. Several messages act on the access position set just before them, so the steps cannot be
// reordered freely.
void s3TableWin::build(const QRect& geometry)
{
    new s3InputHandlerTable(this);
    addStyle(0x0E00002B, true);
    addStyle(0x80000, true);
    addStyle(0x80, true);
    if (isEditable())
        addStyle(DTS_EDITABLE, false);
    addStyle(0x1000000, true);

    // Bold headings and labels, when the theme asks for them.
    const QFont cell = cellFont();
    if (headingFont().bold() != cell.bold() || labelFont().bold() != cell.bold()) {
        // One access position serves both fonts below: its row is the heading row, for
        // DTM_SETROWFONT, and its column is the label column, for DTM_SETCOLFONT.
        setAccessPos(DTPOS_LABELS, DTPOS_HEADINGS);
        if (headingFont().bold()) {
            const s3Font heading(headingFont());
            LOGFONTW lf{};
            // The grid is given the font's description, not its handle, because the s3Font object
            // lives only to the end of this block. GetObjectW() returns 0 on failure, and then
            // nothing is sent.
            if (GetObjectW(heading.hfont(), sizeof lf, &lf))
                sendDTMessage(DTM_SETROWFONT, 0, reinterpret_cast<LPARAM>(&lf));
        }
        if (labelFont().bold()) {
            const s3Font label(labelFont());
            LOGFONTW lf{};
            if (GetObjectW(label.hfont(), sizeof lf, &lf))
                sendDTMessage(DTM_SETCOLFONT, 0, reinterpret_cast<LPARAM>(&lf));
        }
    }
    const s3RefFont* ref = refFont(false);
    if (s3IsValidRefFont(ref)) {
        static_cast<s3IWidget*>(m_dataTable)->setFont(*ref->font());
        if (ref->color().isValid())
            static_cast<s3IWidget*>(m_dataTable)->setTextColor(ref->color());
    }

    // Rows as high as the font's rows, the heading row at least as high.
    int offset = 1;
    // The offset comes back through the pointer and later moves the cell editor down (see
    // placeEditWindow()). The row height is the larger of the two measures: with a line spacing of
    // 16, a returned height of 18 becomes 19, while 22 stays 22.
    const int height = s3RowHeightAndOffset(s3IsValidRefFont(ref) ? ref : nullptr, &offset);
    setRowHeight(qMax(height, QFontMetrics(cell).lineSpacing() + 3));
    m_editTopOffset = offset;
    if (glob::testFlag(162))
        trace("", s3String("s3TableWin::sendDTMessage() DTM_SETFIXEDHT %1").arg(rowHeight()));
    LRESULT ret = sendDTMessage(DTM_SETFIXEDHT, WPARAM(rowHeight()), 0);
    ASSERT(1111, ret == DTE_OKAY, s3String("s3TableWin::s3TableWin SETFIXEDHT err=%1").arg(dteName(ret)));
    // From here the row height messages concern the heading row, no longer the rows set by
    // DTM_SETFIXEDHT.
    setAccessPos(1, DTPOS_HEADINGS);
    const LRESULT heading = sendDTMessage(DTM_GETROWHEIGHT, 0, 0);
    if (heading >= 0) {
        // The heading row can only grow here. With rows of 20, a heading of 18 and a padding of 4,
        // the result is max(20, 22) = 22. With a padding of 0 it is 20. A heading already that
        // high is left alone, and a negative answer, an error code, skips the step.
        const int wanted = qMax(rowHeight(), int(heading) + s3ThemeNumber(yPaddingTableHeadings));
        if (wanted > heading)
            sendDTMessage(DTM_SETROWHEIGHT, 0, wanted);
    }
    ret = sendDTMessage(DTM_SETVERTALIGN, DTVA_CENTER, 0);
    ASSERT(1111, ret == DTE_OKAY, s3String("s3TableWin::s3TableWin SETVERTALIGN err=%1").arg(dteName(ret)));
    // With the row height as its default width, a label cell starts out square.
    setDefaultLabelWidth(rowHeight());
    if (glob::testFlag(162))
        trace("", s3String("s3TableWin::sendDTMessage() DTM_SETFOCUSPEN"));
    DTPEN pen{PS_SOLID, 1, 0x00FFFFFF};
    sendDTMessage(DTM_SETFOCUSPEN, 0, reinterpret_cast<LPARAM>(&pen));

    // Colours: the theme's, on the grid's own background.
    s3TableColourSet& colours = colourSet();
    // The colour set must be filled before anything below reads it. The table font's own colour
    // wins over the system's window text colour when it is valid.
    colours.init(s3IsValidRefFont(ref) && ref->color().isValid() ? ref->color() : s3SysColor(COLOR_WINDOWTEXT));
    colours.initEvenRowColors(false);
    initMarkColors();
    if (colours.border.isValid()) {
        // The border is the outer window's own background showing around the grid, so the grid is
        // inset by these margins. Where border and headings share a colour, the top margin shrinks
        // to 0, or to 1 if the headings' horizontal line has that colour too. sizeChanged() takes
        // the same margins off the size.
        m_gridMargins[0] = m_gridMargins[1] = m_gridMargins[2] = m_gridMargins[3] = 2;
        setBackgroundColor(colours.border);
        if (colours.border == colours.headings)
            m_gridMargins[1] = colours.border == colours.gridHeadingsH ? 1 : 0;
        static_cast<s3IWidget*>(m_dataTable)->move(m_gridMargins[0], m_gridMargins[1]);
    } else {
        m_dataTable->setBorder();
    }
    if (s3ThemeNumber(tableGridH) != 0) {
        m_gridLinesH = 1;
        addStyle(DTS_HGRID, false);
    }
    if (s3ThemeNumber(tableGridV) != 0) {
        m_gridLinesV = 1;
        addStyle(DTS_VGRID, false);
    }
    if (glob::testFlag(162))
        trace("", s3String("s3TableWin::sendDTMessage() DTM_SETDTCOLOR"));
    DTCOLORS table{colourRef(colours.tableBackground), GetSysColor(COLOR_BTNTEXT), DT_NOCOLOR, DT_NOCOLOR};
    sendDTMessage(DTM_SETDTCOLOR, 0, reinterpret_cast<LPARAM>(&table));
    sendDTMessage(DTM_PROPPORTSBS, 1, 1);
    sendDTMessage(DTM_BEGINEDITDBLCLK, 1, 0);
    sendDTMessage(DTM_SETSCROLLFEEDBACK, 1, 0);
    setRowColors(s3TableCell::HeadingRow, colours.headingsText, colours.headings);
    sendDTMessage(DTM_HEADINGBORDERCOLOR, 3, colourRef(colours.headingsBorderH));
    sendDTMessage(DTM_HEADINGBORDERCOLOR, 5, colourRef(colours.headingsBorderV));
    if (colours.headings.isValid())
        sendDTMessage(DTM_HEADINGFILLCOLOR, 1, colourRef(colours.headings));
    sendDTMessage(DTM_LABELFILLCOLOR, 1, colourRef(colours.tableBackground));
    sendDTMessage(DTM_LABELBORDERCOLOR, 1, colourRef(colours.tableBackground));
    // The order must match the grid's line kinds 1 to 6, since the loop takes entry kind - 1: kind
    // 3, for example, gets gridHeadingsH.
    const QColor lines[] = {colours.gridH, colours.gridV, colours.gridHeadingsH, colours.gridHeadingsV, colours.gridLabelsH,
                            colours.gridLabelsV};
    for (int kind = 1; kind <= 6; ++kind)
        sendDTMessage(DTM_SETGRIDCOLOR, WPARAM(kind), colourRef(lines[kind - 1]));
    updateGridColor();
    sendDTMessage(DTM_SETGRIDCOLOR, DTGL_CORNER, colourRef(colours.gridCornerV));
    m_labelText = colours.labelsText;
    m_labelBackground = colours.labels;

    static_cast<s3IWidget*>(m_dataTable)->show();
    // The handler sits on both the outer window and the grid, so a tip's request for its text is
    // answered whichever of the two receives it. The destructor has to take off both.
    addMessageHandler(this, &s3TableWin::notifyMessage, WM_NOTIFY);
    static_cast<s3IWidget*>(m_dataTable)->addMessageHandler(this, &s3TableWin::notifyMessage, WM_NOTIFY);
    m_hScrollBar = scrollBarWindow(this, true);
    m_vScrollBar = scrollBarWindow(this, false);
    sendDTMessage(DTM_SETLISTNUMITEMS, 32, 0);
    // Earlier size changes found no grid and could not lay it out. By now the grid exists and its
    // margins are final, so this call gives it its first proper size.
    sizeChanged(geometry.width(), geometry.height());
}

s3TableWin::~s3TableWin()
{
    // The timer goes first because its callback points to this object. The handlers and rows
    // follow while the grid is still there, and the grid itself is deleted last.
    cancelDelayedEdit();
    // The shared table leaves its event model as it goes.
    if (m_dataTable) {
        static_cast<s3IWidget*>(m_dataTable)->removeMessageHandler(this, &s3TableWin::notifyMessage, WM_NOTIFY);
        removeMessageHandler(this, &s3TableWin::notifyMessage, WM_NOTIFY);
        removeAllRows();
        // The records go with the rows; what a row count cut off goes now.
        m_rowDataManager.resetData();
    }
    delete m_dataTable;
    m_dataTable = nullptr;
    if (glob::testFlag(265))
        trace("", s3String("s3TableRowDataWin::g_count=%1").arg(s3TableRowDataWin::count()));
}

// --- The channel ---

namespace {

// Kept out of the path every cell takes (see sendDTMessage).
[[gnu::noinline, gnu::cold]] void noGrid(const char* function, unsigned message, WPARAM wParam, LPARAM lParam,
                                         int line)
{
    s3AssertFailed(1111, "false",
                   s3String("s3TableWin::sendDTMessage(%1, %2, %3) = DTE_NULLPOINTER (m_dataTable == nullptr)")
                       .arg(message)
                       .arg(qint64(wParam))
                       .arg(qint64(lParam)),
                   __FILE__, line, function);
}

} // namespace

LRESULT s3TableWin::sendDTMessage(unsigned message, WPARAM wParam, LPARAM lParam)
{
    // The send below uses m_dataTable without a further test. That rests on s3AssertFailed() not
    // returning, as the [[noreturn]] on dtAssertFailed() does too.
    if (!m_dataTable)
        noGrid("s3TableWin::sendDTMessage", message, wParam, lParam, __LINE__);
    return m_dataTable->sendDTMessage(message, wParam, lParam);
}

// Const promises only that this object stays unchanged. The message goes to the same grid, by the
// same call, as in sendDTMessage().
LRESULT s3TableWin::sendDTConstMessage(unsigned message, WPARAM wParam, LPARAM lParam) const
{
    if (!m_dataTable)
        noGrid("s3TableWin::sendDTConstMessage", message, wParam, lParam, __LINE__);
    return m_dataTable->sendDTMessage(message, wParam, lParam);
}

s3String s3TableWin::dteName(LRESULT code)
{
    static const std::map<LRESULT, const char*> names = {
        {DTE_OKAY, "DTE_OKAY"},
        {DTE_CELLFLAGGED, "DTE_CELLFLAGGED"},
        {DTE_NOTALLOWED, "DTE_NOTALLOWED"},
        {DTE_MESSAGENUM, "DTE_MESSAGENUM"},
        {DTE_CELLADDR, "DTE_CELLADDR"},
        {DTE_COLNUM, "DTE_COLNUM"},
        {DTE_ROWNUM, "DTE_ROWNUM"},
        {DTE_NUMCOLS, "DTE_NUMCOLS"},
        {DTE_NUMROWS, "DTE_NUMROWS"},
        {DTE_COLWIDTH, "DTE_COLWIDTH"},
        {DTE_COLTYPE, "DTE_COLTYPE"},
        {DTE_FIXEDLENGTH, "DTE_FIXEDLENGTH"},
        {DTE_TRUNCATED, "DTE_TRUNCATED"},
        {DTE_NULLPOINTER, "DTE_NULLPOINTER"},
        {DTE_NULLVALUE, "DTE_NULLVALUE"},
        {DTE_NOMEMORY, "DTE_NOMEMORY"},
        {DTE_NOMEMLOCK, "DTE_NOMEMLOCK"},
        {DTE_STRINGTABLE, "DTE_STRINGTABLE"},
        {DTE_OVERFLOW, "DTE_OVERFLOW"},
        {DTE_NORESLOAD, "DTE_NORESLOAD"},
        {DTE_NORESLOCK, "DTE_NORESLOCK"},
        {DTE_ROWNOTINVIEW, "DTE_ROWNOTINVIEW"},
        {DTE_ROWOUTOFRANGE, "DTE_ROWOUTOFRANGE"},
    };
    const auto it = names.find(code);
    // A code without a name is shown as digits, so a positive answer or an unknown error still
    // appears in the text of a failed check.
    return it != names.end() ? s3String(it->second) : s3String::number(qint64(code));
}

void s3TableWin::dtAssertFailed(LRESULT result, const char* text, int row, int logicalColumn, int line) const
{
    const s3String details = s3FormatKeyValue(s3Literal("error"), QString(dteName(result))) + s3FormatKeyValue(s3Literal("rowIndex"), row) + s3FormatKeyValue(s3Literal("logicalColumnIndex"), logicalColumn) + s3FormatKeyValue(s3Literal("rowCount()"), rowCount()) + s3FormatKeyValue(s3Literal("columnCount()"), columnCount());
    const s3String message = s3String("s3TableWin::dtAssert('%1',%2)\n%3")
                                 .arg(text, s3FormatKeyValue("line", line), details);
    s3AssertFailed(1111, "result == DTE_OKAY", message, __FILE__, line, "s3TableWin::dtAssert");
}

// Styles and error codes share one return value: a negative answer counts as an error, and
// anything else is taken as the style bits.
int s3TableWin::getStyle(bool extended) const
{
    if (glob::testFlag(162))
        trace("", s3String("s3TableWin::sendDTMessage() %1").arg(extended ? "DTM_GETEXTWNDSTYLE" : "DTM_GETWNDSTYLE"));
    const LRESULT style = sendDTConstMessage(extended ? DTM_GETEXTWNDSTYLE : DTM_GETWNDSTYLE, 0, 0);
    // Tested ahead of the general check so that this code fails with a text of its own.
    ASSERT(1111, style != DTE_NOMEMLOCK, s3String("s3TableWin::getStyle() extStyle=%1, DTE_NOMEMELOCK").arg(s3String::fromBool(extended)));
    ASSERT(1111, style >= 0, s3String("s3TableWin::getStyle() extStyle=%1, style=%2").arg(s3String::fromBool(extended)).arg(qint64(style)));
    return int(style);
}

void s3TableWin::setStyle(int style, bool extended)
{
    if (glob::testFlag(162))
        trace("", s3String("s3TableWin::sendDTMessage() %1").arg(extended ? "DTM_SETEXTWNDSTYLE" : "DTM_SETWNDSTYLE"));
    // The cast through unsigned keeps a style with its top bit set from being sign-extended in a
    // 64-bit LPARAM: 0x80000000 stays 0x0000000080000000.
    const LRESULT ret = sendDTMessage(extended ? DTM_SETEXTWNDSTYLE : DTM_SETWNDSTYLE, 0, LPARAM(unsigned(style)));
    ASSERT(1111, ret == DTE_OKAY, s3String("s3TableWin::setStyle() extStyle=%1, err=%2").arg(s3String::fromBool(extended), dteName(ret)));
}

// Reads the style, adds the bits and writes only if something changed, so bits set elsewhere
// survive. With style 0x3, adding 0x2 sends nothing, while adding 0x4 writes 0x7.
void s3TableWin::addStyle(int bits, bool extended)
{
    const int style = getStyle(extended);
    if ((style | bits) != style)
        setStyle(style | bits, extended);
}

// The counterpart of addStyle(): removing 0x2 from 0x7 writes 0x5, and removing bits that are not
// set sends nothing.
void s3TableWin::removeStyle(int bits, bool extended)
{
    const int style = getStyle(extended);
    if ((style & ~bits) != style)
        setStyle(style & ~bits, extended);
}

// --- The widget interface ---

bool s3TableWin::hasFocus() const
{
    // The flag follows the grid's DTN_SETFOCUS and DTN_KILLFOCUS. The outer window passes its
    // focus on to the grid, so asking about the outer window itself would give the wrong answer.
    return m_hasFocus;
}

void s3TableWin::sizeChanged(int width, int height)
{
    s3Table::sizeChanged(width, height);
    if (glob::testFlag(167))
        trace("s3TableWin::sizeChanged", s3String("(%1, %2) m_dataTable = %3").arg(width).arg(height).arg(s3String::hex(m_dataTable)));
    // The constructor can cause a size change before the grid exists, hence the test. With margins
    // of 2 on all sides, an outer size of 400 x 300 gives a grid of 396 x 296.
    if (m_dataTable)
        static_cast<s3IWidget*>(m_dataTable)
            ->resize(width - m_gridMargins[0] - m_gridMargins[2], height - m_gridMargins[1] - m_gridMargins[3]);
}

void s3TableWin::focusChanged(bool in)
{
    s3Table::focusChanged(in);
    if (glob::testFlag(227))
        trace("s3TableWin::focus", s3String("(%1) name=\"%2\"").arg(s3String::fromBool(in), s3IWidgetTraceName(this)));
    // Only gaining the focus is passed on. m_hasFocus is not touched here; it changes when the
    // grid reports back through command().
    if (in && m_dataTable)
        static_cast<s3IWidget*>(m_dataTable)->setFocus(Qt::OtherFocusReason);
}

LRESULT s3TableWin::defaultProc(const s3NativeMessage& msg)
{
    // The grid draws the cells, so it needs the font as well. Both this message and WM_COMMAND,
    // which carries the grid's notifications, still go on to the shared table's handling below.
    if (msg.message == WM_SETFONT && m_dataTable)
        SendMessageW(reinterpret_cast<HWND>(m_dataTable->winId()), WM_SETFONT, msg.wParam, msg.lParam);
    else if (msg.message == WM_COMMAND)
        command(msg);
    return s3Table::defaultProc(msg);
}

void s3TableWin::initMarkColors()
{
    QColor light, dark;
    s3AlternatingRowColors(0, light, dark);
    colourSet().initMarkColors(light, dark);
}

// --- Notifications ---

void s3TableWin::command(const s3NativeMessage& msg)
{
    // In a WM_COMMAND sent by a control, lParam is the control's window handle. Commands from
    // menus or other children do not match the grid's handle and are dropped here.
    if (!m_dataTable || reinterpret_cast<HWND>(msg.lParam) != reinterpret_cast<HWND>(m_dataTable->winId()))
        return;
    const unsigned code = HIWORD(msg.wParam);
    // m_ignoreNotifications mutes these three codes only; the rest are handled even while it is
    // set.
    if (m_ignoreNotifications && (code == 15 || code == 28 || code == 29))
        return;
    const auto say = [this](const s3String& text) {
        if (glob::testFlag(161))
            trace("s3TableWin::command", s3String("(this=%1) ").arg(s3String::hex(this)) + text);
    };
    switch (code) {
    case DTN_SETFOCUS:
        say(s3String("DTN_SETFOCUS notifyingCell = %1 currentCell = %2").arg(getNotifyingCell().toString(), currentCell().toString()));
        m_hasFocus = true;
        // The cached cell is what later clicks are compared with and what cachedCurrentCell()
        // returns, so it is read afresh when the grid gains the focus.
        m_currentCell = currentCell();
        return;
    case DTN_KILLFOCUS:
        say(s3String("DTN_KILLFOCUS at %1").arg(currentCell().toString()));
        m_hasFocus = false;
        // Stopped before anything else is sent, so that no editor opens in a table that has lost
        // the focus.
        cancelDelayedEdit();
        sendDTMessage(DTM_EDITCURRCELL, 2, 0);
        return;
    case DTN_SCROLLED: notifyScrolled(); return;
    case DTN_LFDBLCLK: {
        // The first press of the pair may have left a click and a delayed edit waiting. Both are
        // dropped, so a double click is not also handled as a single one.
        m_clickPending = false;
        cancelDelayedEdit();
        const s3TableCell cell = getNotifyingCell();
        say(s3String("DTN_LFDBLCLK %1").arg(cell.toString()));
        // The position is a signed 16-bit value in the low word. Without the cast to short, a code
        // such as -1 would arrive as 65535 and match none of the DTCP_ values.
        const int pos = int(short(LOWORD(DWORD_PTR(sendDTMessage(DTM_GETCLICKPOS, 0, 0)))));
        if (glob::testFlag(162))
            trace("s3TableWin::command", s3String("(this=%1) DTM_GETCLICKPOS pos=%2").arg(s3String::hex(this)).arg(pos));
        if (pos == DTCP_BEYOND || pos == DTCP_COLBORDER) {
            const Qt::KeyboardModifiers modifiers = heldModifiers();
            int column = cell.column();
            // With Alt held, or for a column outside 0 to columnCount() - 1, -1 is passed in place
            // of a column. The second argument is true for Shift alone and false for Ctrl+Shift.
            if ((modifiers & Qt::AltModifier) || column < 0 || column >= columnCount())
                column = -1;
            resizeColumnWidth(column, (modifiers & Qt::ShiftModifier) && !(modifiers & Qt::ControlModifier), modifiers);
        } else if (pos == DTCP_CELL && cell.row() == m_currentCell.row() && cell.column() == m_currentCell.column()) {
            doubleClicked();
        }
        return;
    }
    case DTN_CHANGE: {
        const s3TableCell cell = getNotifyingCell();
        say(s3String("DTN_CHANGE: %1").arg(cell.toString()));
        if (s3InputHandlerBase* handler = inputHandler())
            handler->setLeftByTab(m_lastKey == VK_TAB);
        refreshNegativeColor(cell);
        return;
    }
    case DTN_UPDATE: say(s3String("DTN_UPDATE: %1").arg(getNotifyingCell().toString())); return;
    case DTN_CURCELLCHANGE: {
        const s3TableCell cell = currentCell();
        if (!cell.isSet())
            return;
        // The cache is updated before currentCellChanged(), so that code called from there already
        // sees the new cell. An unset cell returns above and leaves the old value in place.
        m_currentCell = cell;
        currentCellChanged(getNotifyingCell());
        return;
    }
    case DTN_BEGINEDIT: {
        const s3TableCell cell = getNotifyingCell();
        say(s3String("DTN_BEGINEDIT: %1").arg(cell.toString()));
        cancelDelayedEdit();
        placeEditWindow();
        // If the editor opens on the cell under the mouse, its tip text is emptied.
        // notifyHandler() then gives the tip nothing to show over the editor.
        if (cell.row() == m_hoverCell.row() && cell.column() == m_hoverCell.column())
            m_toolTipText.clear();
        editStarted();
        return;
    }
    case DTN_ABORTEDIT: {
        const s3TableCell cell = getNotifyingCell();
        say(s3String("DTN_ABORTEDIT: %1").arg(cell.toString()));
        refreshNegativeColor(cell);
        return;
    }
    case DTN_LFCLICK: {
        // Any new press calls off an edit still waiting from an earlier one, wherever in the table
        // it lands.
        cancelDelayedEdit();
        const s3TableCell cell = getNotifyingCell();
        say(s3String("DTN_LFCLICK %1").arg(cell.toString()));
        const int pos = int(short(LOWORD(DWORD_PTR(sendDTMessage(DTM_GETCLICKPOS, 0, 0)))));
        if (glob::testFlag(162))
            trace("s3TableWin::command", s3String("(this=%1) DTM_GETCLICKPOS pos=%2").arg(s3String::hex(this)).arg(pos));
        if (pos == DTCP_HEADING || pos == DTCP_LABEL) {
            headerCellClicked(cell, heldModifiers());
            // The result 1 tells the grid that the notification was dealt with here. The same
            // answer refuses a key, an edit or the grid's own painting in the cases below.
            sendDTMessage(DTM_NOTIFYRESULTS, 0, 1);
        }
        if (pos != DTCP_CELL)
            return;
        // Worked out before focusCell() can move the current cell. Afterwards the comparison would
        // hold even for a cell that this very press made current.
        const bool same = m_hasFocus && cell.row() == m_currentCell.row() && cell.column() == m_currentCell.column();
        const s3TableColumn* c = column(cell.column());
        const bool draggable = c && c->isValueCell();
        if (m_cellDragEnabled && draggable) {
            if (!same)
                focusCell(cell);
            if (startCellDrag(cell)) {
                sendDTMessage(DTM_NOTIFYRESULTS, 0, 1);
                return;
            }
        }
        // A press that only makes a cell current is no click on it (a check
        // box toggles only once it was current).
        m_clickPending = same;
        if (c && c->isTextEditable() && same)
            startDelayedEdit();
        return;
    }
    case DTN_CLICKDONE:
        if (m_clickPending) {
            // The click is reported when it is complete, not at the press. The flag is cleared
            // before cellClicked(), so anything that call sets off cannot report the same click
            // again.
            m_clickPending = false;
            cellClicked(getNotifyingCell());
        }
        return;
    case DTN_COLSIZE: {
        const s3TableCell cell = getNotifyingCell();
        say(s3String("DTN_COLSIZE %1").arg(cell.toString()));
        if ((cell.isValid() || cell.isHeading()) && eventModel())
            eventModel()->notifyColumnWidthSet(this, cell.column());
        return;
    }
    case DTN_GOTKEY: {
        const QChar key = QChar(ushort(LOWORD(DWORD_PTR(sendDTMessage(DTM_GETKEY, 0, 0)))));
        say(s3String("DTN_GOTKEY %1, key=%2").arg(getNotifyingCell().toString(), QString(key)));
        // The character alone cannot tell the keypad's decimal key from the full stop or comma
        // key, so the virtual key noted by keyDown() decides. With neither option set, the
        // character stays as typed.
        if (m_lastKey == VK_DECIMAL || m_lastKey == VK_SEPARATOR) {
            if (glob::globalOptions()->useDecimal2Point)
                sendDTMessage(DTM_SETKEY, '.', 0);
            else if (glob::globalOptions()->useDecimal2Comma)
                sendDTMessage(DTM_SETKEY, ',', 0);
        }
        // A '#' that is allowed still has to pass the numeric check below. There, an empty list
        // means no restriction, and keys that do not print, such as Backspace, go through. With
        // the list "0123456789", an "x" is refused and a "7" is taken.
        if (key == QLatin1Char('#') && !s3NumberCharAllowed(this, false, currentCell().column()))
            sendDTMessage(DTM_NOTIFYRESULTS, 0, 1);
        // A numeric column takes only what a number is written with.
        else if (const s3TableColumn* c = column(currentCell().column()); c != nullptr && key.isPrint())
            if (const QString chars = s3NumericFieldChars(this, c->serverName()); !chars.isEmpty() && !chars.contains(key))
                sendDTMessage(DTM_NOTIFYRESULTS, 0, 1);
        // Forgotten once used, so that a later character arriving without a key notification of
        // its own is not taken for the keypad's.
        m_lastKey = 0;
        return;
    }
    case DTN_PAINTCELL: {
        s3TableCell cell = getNotifyingCell();
        if (!cell.isValid()) {
            if (cell.isCorner() && eventModel())
                eventModel()->notifyLabelWidthChanged(this);
            return;
        }
        cell.ensureAccessPosition();
        // If paintCell() drew the cell, the grid is told to leave it. Otherwise only the colours
        // are prepared and the grid paints the cell itself.
        if (paintCell(cell))
            sendDTMessage(DTM_NOTIFYRESULTS, 0, 1);
        else
            prepareCellColors(cell);
        return;
    }
    case DTN_DTKEYDN:
    case DTN_KEYDN: {
        const int key = int(LOWORD(DWORD_PTR(sendDTMessage(DTM_GETKEY, 0, 0))));
        say(s3String(code == DTN_DTKEYDN ? "DTN_DTKEYDN %1, key=%2" : "DTN_KEYDN %1, key=%2").arg(getNotifyingCell().toString()).arg(key));
        keyDown(code == DTN_KEYDN, key);
        return;
    }
    case DTN_BEFOREBEGINEDIT: {
        const s3TableCell cell = currentCell();
        say(s3String("DTN_BEFOREBEGINEDIT notifyingCell = %1 focusCell = %2").arg(getNotifyingCell().toString(), cell.toString()));
        // Editing is refused unless every condition allows it. readOnlyHit is set only where the
        // table, the cell and the column would accept text and the cell alone is read-only, so the
        // read-only handling below does not run for labels or for columns that take no text. With
        // events off the edit is refused as well, but without that handling.
        bool refuse = true;
        bool readOnlyHit = false;
        const s3TableColumn* c = column(cell.column());
        if (isEditable() && cell.isValid() && c && c->isTextEditable())
            refuse = readOnlyHit = isCellReadOnly(cell);
        if (!refuse && eventsOn()) {
            refreshNegativeColorFor(cell, s3String());
        } else {
            if (glob::testFlag(162))
                trace("", s3String("s3TableWin::sendDTMessage() DTM_NOTIFYRESULTS 0 1"));
            sendDTMessage(DTM_NOTIFYRESULTS, 0, 1);
        }
        if (readOnlyHit)
            s3ProcessReadOnlyEdited(this, false);
        return;
    }
    case DTN_BEFORERESORT: say(s3String("DTN_BEFORERESORT")); return;
    case DTN_AFTERRESORT: say(s3String("DTN_AFTERRESORT")); return;
    default: return;
    }
}

void s3TableWin::keyDown(bool inEditor, int key)
{
    // Noted before any return, because DTN_CHANGE and DTN_GOTKEY read it later: the one to
    // recognise a Tab, the other the keypad's decimal key.
    m_lastKey = quint16(key);
    if (key == VK_TAB) {
        const s3TableCell cell = currentCell();
        if (!cell.isValid())
            return;
        const bool shift = heldModifiers() & Qt::ShiftModifier;
        // Only a Tab that would run off the table is handled here; the grid moves between cells by
        // itself. With rows 0 to 2 and focus columns 1 to 4, Tab leaves from row 2, column 4, and
        // Shift+Tab from row 0, column 1.
        const bool atEnd = shift ? cell.row() == 0 && cell.column() == firstFocusColumn()
                                 : cell.row() == lastRowIndex() && cell.column() == lastFocusColumn();
        if (!atEnd)
            return;
        // An open editor has to close first. If the grid answers anything but DTE_OKAY, the focus
        // stays in the table.
        if (inEditor && sendDTMessage(DTM_EDITCURRCELL, 2, 0) != DTE_OKAY)
            return;
        sendDTMessage(DTM_NOTIFYRESULTS, 0, 1);
        // A changed cell is processed before the focus moves on, while this table is still the one
        // being left.
        if (s3WidgetIsChanged(this))
            s3ProcessTableCellChanged(this);
        // The Tab leaves the table as it does in the Qt look: through the window.
        s3ProcessTabKeyPressed(this, shift);
        return;
    }
    if (key == VK_PAUSE && inEditor)
        sendDTMessage(DTM_EDITCURRCELL, 3, 0);
}

// Waits for the system's double-click time, so that a second press can still turn the click into a
// double click and cancel the edit. Cancelling first keeps at most one timer alive.
void s3TableWin::startDelayedEdit()
{
    cancelDelayedEdit();
    m_editTimer = s3Timer::singleShot(QApplication::doubleClickInterval(), new s3Runnable<s3TableWin>(this, &s3TableWin::runDelayedEdit));
}

void s3TableWin::runDelayedEdit()
{
    // The timer has run: it goes once its timeout is over.
    cancelDelayedEdit();
    doEditCurrentCell();
}

void s3TableWin::cancelDelayedEdit()
{
    // With no timer this does nothing, so any handler may call it without knowing whether an edit
    // is waiting.
    if (!m_editTimer)
        return;
    m_editTimer->stopAndDelete();
    m_editTimer = nullptr;
}

void s3TableWin::placeEditWindow()
{
    const auto edit = reinterpret_cast<HWND>(sendDTMessage(DTM_GETEDITHWND, 0, 0));
    if (!edit)
        return;
    RECT r{};
    if (m_editTopOffset > 0 && GetWindowRect(edit, &r)) {
        // Only the top edge moves, so the editor gets lower in height and its bottom stays put:
        // from 100 to 120 with an offset of 2 it becomes 102 to 120, 18 high.
        r.top += m_editTopOffset;
        // GetWindowRect() gives screen coordinates, but a child window is placed in its parent's
        // client coordinates. The count of 2 converts both corners of the rectangle.
        MapWindowPoints(nullptr, reinterpret_cast<HWND>(m_dataTable->winId()), reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(edit, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, 0x0414);
    }
    // Done even when the editor was not moved. The low word is the left margin and the high word
    // the right one, which is a pixel wider.
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                 MAKELPARAM(WORD(DT_CELLMARGIN), WORD(DT_CELLMARGIN + 1)));
}

// --- Cell tips ---

s3MessageResult s3TableWin::notifyMessage(const s3NativeMessage& msg)
{
    return notifyHandler(msg) ? 1 : 0;
}

bool s3TableWin::notifyHandler(const s3NativeMessage& msg)
{
    auto* header = reinterpret_cast<NMHDR*>(msg.lParam);
    if (!header)
        return false;
    if (glob::testFlag(131))
        trace("s3TableWin::notifyHandler",
              s3String("(this=%1) sysId=%2 notifyID=%3").arg(s3String::hex(this), sysId()).arg(int(header->code)));
    // Any other notification, tips switched off by the user or an empty text leaves the message
    // unhandled. The empty text is also how updateToolTip() and DTN_BEGINEDIT silence the tip.
    if (header->code != TTN_GETDISPINFOW || !glob::userOptions()->useTableToolTips || m_toolTipText.empty())
        return false;
    // The tip receives a pointer into m_toolTipText, not a copy made here. The text therefore has
    // to be a member that outlives this call.
    reinterpret_cast<NMTTDISPINFOW*>(msg.lParam)->lpszText = m_toolTipText.data();
    return true;
}

void s3TableWin::updateToolTip()
{
    // Cleared first, so that each early return below leaves no text of an earlier cell behind.
    m_toolTipText.clear();
    s3ToolTipWin* tip = m_dataTable ? m_dataTable->tipWindow() : nullptr;
    if (!tip)
        return;
    const s3String text = cellToolTip(m_hoverCell);
    if (text.isEmpty() || !m_hoverCell.isValid()) {
        tip->removeTool(m_dataTable, this);
        return;
    }
    // The text is not passed to addTool(); the tip asks for it through notifyHandler(). It must be
    // in place before the tool is added. Taking the tool off and adding it again makes the tip
    // start afresh for the new cell, since the whole grid is one tool.
    m_toolTipText = text.toStdWString();
    tip->setTitle(s3String());
    tip->removeTool(m_dataTable, this);
    tip->addTool(m_dataTable, false, s3String(), false, true, this);
}
