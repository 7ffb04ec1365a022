// The native table's cells: content, colours as the grid keeps them per cell,
// row and column, the cell style word in which the table notes which colours
// it put there, negative numbers in red, owner-drawn cells and the editor.
#include "widget/table/s3tablewin.h"

#include "gdi/s3brushcache.h"
#include "widget/s3servicefunctions.h"
#include "widget/s3widgetdataitem.h"
#include "widget/table/s3tablebasewin.h"
#include "widget/table/s3tablerowdatawin.h"

#include <core/s3color.h>
#include <core/s3pixmap.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/datatable.h>
#include <platform/uxtheme.h>
#include <platform/wingdi.h>

#include <QIcon>
#include <QPainter>

#include <vector>

namespace {

// What the table notes in a cell's style word (the grid keeps it as written).
constexpr int kEditable = 0x0100;
// The bits form two groups. 0x0200, 0x0400, 0x0800 and 0x2000 say where the background came from,
// 0x1000, 0x4000 and 0x8000 where the text colour came from. Code that puts in a new colour clears
// its whole group before setting one source, the editable and odd-row bits being the pair that may
// stand together. All of them fit in the low 16 bits that getCellStyle() keeps.
constexpr int kEditableBackground = 0x0200;
constexpr int kOddRowBackground = 0x0400;
constexpr int kOwnBackground = 0x0800;
constexpr int kOwnText = 0x1000;
constexpr int kRowBackground = 0x2000;
constexpr int kRowText = 0x4000;
constexpr int kNegativeText = 0x8000;

// An invalid QColor stands for "no colour" and becomes DT_NOCOLOR; colourOf() turns it back. The
// transparent colour means something else, "leave as it is", so callers sort it out before
// converting.
COLORREF colourRef(const QColor& colour)
{
    return colour.isValid() ? s3ColorToColorRef(colour) : DT_NOCOLOR;
}

QColor colourOf(COLORREF ref)
{
    return ref == DT_NOCOLOR ? QColor() : s3ColorFromColorRef(ref);
}

const DTCOLORS kNoColours{DT_NOCOLOR, DT_NOCOLOR, DT_NOCOLOR, DT_NOCOLOR};

// Takes the colours given (a transparent one keeps the record's) into a row's
// or column's colour record; true when the record changed.
bool mergeColours(DTCOLORS& record, const QColor& text, const QColor& background)
{
    // Both sides are compared as COLORREF, the form the grid stores. The two selection colours of
    // the record stay as they were read.
    bool changed = false;
    if (!s3IsTransparentColor(text) && colourRef(text) != record.text) {
        record.text = colourRef(text);
        changed = true;
    }
    if (!s3IsTransparentColor(background) && colourRef(background) != record.background) {
        record.background = colourRef(background);
        changed = true;
    }
    return changed;
}

// The traces of a cell's write (flag 162): the write's, with the access
// position it moves to; kept out of the path each cell takes, whose frame
// their texts would enlarge.
[[gnu::noinline, gnu::cold]] void traceCellWrite(const s3TableWin* table, const s3String& text, const DTCELLUPDATE& update)
{
    glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_UPDATECELL DTA_ACCESS%1 BEGIN")
                        .arg(s3FormatKeyValue(s3Literal("columnCount()"), table->columnCount()) + s3FormatKeyValue(s3Literal("rowCount()"), table->rowCount()) + s3FormatKeyValue(s3Literal("inhalt"), text)));
    glob::traceLine(s3String("s3TableWin::sendDTMessage DTM_SETACCESSPOS %1 %2").arg(update.column).arg(update.row));
}

[[gnu::noinline, gnu::cold]] void traceCellWritten(LRESULT ret)
{
    glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_UPDATECELL DTA_ACCESS%1 END")
                        .arg(s3FormatKeyValue(s3Literal("ret"), qint64(ret))));
}

} // namespace

// --- Content ---

void s3TableWin::setCellContentAndColors(const s3TableCell& given, const s3String& text, const QColor& textColour,
                                         const QColor& background)
{
    setCellContentAndColors(given, text, textColour, background, s3IsTransparentColor(textColour),
                            s3IsTransparentColor(background));
}

void s3TableWin::setCellContentAndColors(const s3TableCell& given, const s3String& text, const QColor& textColour,
                                         const QColor& background, bool keepText, bool keepBackground)
{
    // The row is checked again further down, as it may be one past the end here.
    if (!given.isValid() || !m_dataTable)
        return;
    s3TableCell cell(this, given.row(), given.column());
    // Writing to the row just below the last one appends it: with 5 rows, row 5 creates a row,
    // while row 6 creates none and is dropped by the next check.
    if (cell.row() == rowCount())
        insertRow(-1, s3String(), false);
    const s3TableColumn* c = column(cell.column());
    if (!c || cell.row() >= rowCount())
        return;
    const bool isCheck = c->isCheckBox();
    const int len = c->maxChar();
    // A text column with a data length of 0 gets no content, yet its colours are still set below.
    // A check box takes a 32-bit 1 or 0 instead of text, and a text other than s3BoolText(true)
    // gives 0.
    if (isCheck || len > 0) {
        // The cell named in the write itself: one message a cell, as a
        // server's answer fills a table cell by cell.
        const std::int32_t value = isCheck && text == s3BoolText(true) ? 1 : 0;
        // The grid takes at most the column's data length of the text.
        writeCell(cell.row(), cell.column(), isCheck ? static_cast<const void*>(&value) : static_cast<const void*>(text.utf16()),
                  text);
    }
    // Most cells come without colours: no call for them.
    if (!(keepText && keepBackground))
        setCellColors(cell, textColour, background, keepText, keepBackground);
    // This must follow setCellColors(): a text colour given with this call has set kOwnText by
    // then, and refreshNegativeColorFor() leaves such a cell alone. The text at hand is passed on,
    // which saves reading it back from the grid.
    if (!isCheck && c->hasValueColor())
        refreshNegativeColorFor(cell, text);
}

// The value pointer must stay valid until the message returns; for a check box it points to a
// local of the caller. The text is here for the trace.
void s3TableWin::writeCell(int row, int logicalColumn, const void* value, const s3String& text)
{
    // The grid counts columns by their place on screen, the table by their logical index, hence
    // the conversion.
    const DTCELLUPDATE update{visualColumnIndex(logicalColumn), row, value};
    // The write moves the grid's access position, so the table has to learn that the position it
    // last set no longer holds.
    noteAccessPositionMoved();
    // Read once, so that the BEGIN and END traces come as a pair.
    const bool traced = glob::testFlag(162);
    if (traced)
        traceCellWrite(this, text, update);
    const LRESULT ret = sendDTMessage(DTM_UPDATECELLAT, 0, reinterpret_cast<LPARAM>(&update));
    dtAssert(ret, "setCellContentAndColors() DTM_UPDATECELL", row, logicalColumn, __LINE__);
    // An open editor keeps what the clerk typed: the server's value is the
    // cell's until the edit ends.
    if (traced)
        traceCellWritten(ret);
}

void s3TableWin::setCellText(const s3TableCell& cell, const s3String& text)
{
    // Two transparent colours mean that own colours stay as they are; a column with value colours
    // still gets its negative colour refreshed.
    setCellContentAndColors(cell, text, s3TransparentColor(), s3TransparentColor());
}

s3String s3TableWin::cellText(const s3TableCell& given) const
{
    const s3TableColumn* c = column(given.column());
    if (!m_dataTable || !given.isValid() || !c || given.row() >= rowCount())
        return s3String();
    // The access position is moved even for a read, and the cell wants a non-const table, hence
    // the cast.
    s3TableCell cell(const_cast<s3TableWin*>(this), given.row(), given.column());
    if (!cell.ensureAccessPosition())
        return s3String();
    return m_dataTable->readAccessCell(*c);
}

// The shorter way for callers that already hold the column: it sets the access position directly,
// without a cell object. The column passed must be the one at logicalColumn, since this is not
// checked, and the position stays on this cell afterwards.
s3String s3TableWin::cellTextForColumn(int row, int logicalColumn, const s3TableColumn& column) const
{
    if (!m_dataTable || row < 0 || row >= rowCount())
        return s3String();
    setAccessPos(visualColumnIndex(logicalColumn), row);
    return m_dataTable->readAccessCell(column);
}

void s3TableWin::setCellList(const s3WidgetDataItem& item)
{
    s3TableCell cell(this, item.row(), item.column());
    if (!cell.ensureAccessPosition())
        return;
    // The choices travel as one tab-separated string, held in a local so that the pointer outlives
    // the message.
    const std::u16string list = item.columnValues().join(QLatin1Char('\t')).toStdU16String();
    sendDTMessage(DTM_SETCELLLIST, 0, reinterpret_cast<LPARAM>(list.c_str()));
}

void s3TableWin::setCellReadOnly(const s3TableCell& cell, bool readOnly)
{
    // The style word stores the opposite, "editable". The background follows later, when
    // prepareCellColors() finds that kEditableBackground no longer matches.
    if (cell.isValid())
        setCellStyleBits(cell, kEditable, !readOnly);
}

bool s3TableWin::isCellReadOnlyImpl(const s3TableCell& cell) const
{
    // A cell whose access position can't be set has style 0 and so counts as read-only.
    return !(getCellStyle(cell) & kEditable);
}

LRESULT s3TableWin::readColours(unsigned message, void* record) const
{
    const LRESULT ret = sendDTConstMessage(message, 0, reinterpret_cast<LPARAM>(record));
    // DTE_NULLPOINTER is taken as "no colours recorded", so the record is reset to none. The code
    // is still returned: the setters accept it and start from the empty record, the getters answer
    // with no colour.
    if (ret == DTE_NULLPOINTER)
        *static_cast<DTCOLORS*>(record) = kNoColours;
    return ret;
}

QColor s3TableWin::cellColor(s3TableCell cell, int role) const
{
    DTCOLORS record = kNoColours;
    // Roles other than the background one get the text colour.
    if (cell.ensureAccessPosition() && readColours(DTM_GETCELLCOLOR, &record) == DTE_OKAY)
        return colourOf(role == Qt::BackgroundRole ? record.background : record.text);
    return QColor();
}

QColor s3TableWin::columnColor(s3TableCell cell, int role) const
{
    DTCOLORS record = kNoColours;
    // Any cell of the column will do, as the message reads the colours of the column at the access
    // position.
    if (cell.ensureAccessPosition() && readColours(DTM_GETCOLCOLOR, &record) == DTE_OKAY)
        return colourOf(role == Qt::BackgroundRole ? record.background : record.text);
    return QColor();
}

QVariant s3TableWin::cellData(int row, int logicalColumn, int role) const
{
    const s3TableCell cell(const_cast<s3TableWin*>(this), row, logicalColumn);
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        // Row, banding and editable colours are put into a cell only when it is asked for its
        // colours. Without this step the read below would return what was valid before the last
        // change.
        const_cast<s3TableWin*>(this)->prepareCellColors(cell);
        QColor colour = cellColor(cell, role);
        // The cell's colour wins and the column's is the fallback, for data rows only. If neither
        // exists, the variant holds an invalid QColor.
        if (!colour.isValid() && row >= 0 && row < rowCount())
            colour = columnColor(cell, role);
        return QVariant(colour);
    }
    if (role == Qt::UserRole) {
        s3TableRowDataWin* data = getRowData(cell);
        return data ? QVariant(data->toolTip(logicalColumn)) : QVariant();
    }
    return QVariant();
}

QColor s3TableWin::editTextColor(const s3TableCell& cell, const s3String& text) const
{
    const s3TableColumn* c = column(cell.column());
    if (!c || !c->hasValueColor())
        return QColor();
    // A text colour set for the cell itself outranks the negative one, but counts only while
    // custom colours are in use. refreshNegativeColorFor() keeps the same rule.
    if (colourSet().useCustomColor() && (getCellStyle(cell) & kOwnText))
        return QColor();
    return s3NegativeNumberColor(text);
}

QColor s3TableWin::cellBackground(const s3TableCell& cell) const
{
    // The record comes first, whoever put the colour there; the colour set is asked only when the
    // record has no background.
    const QColor own = cellColor(cell, Qt::BackgroundRole);
    if (own.isValid())
        return own;
    return colourSet().rowBackground(!isCellReadOnly(cell), cell.isOddRow());
}

void s3TableWin::columnMarksChanged()
{
    for (int c = 0; c < columnCount(); ++c) {
        const bool marked = column(c)->m_marked;
        s3TableCell heading(this, s3TableCell::HeadingRow, c);
        const QColor background = marked ? s3SysColor(COLOR_HIGHLIGHT) : colourSet().headings;
        const QColor text = marked ? s3SysColor(COLOR_HIGHLIGHTTEXT) : colourSet().headingsText;
        // The background alone decides whether a heading is rewritten, so the text colour must
        // change together with it. Both pairs are set, which gives the heading the same colours
        // when the grid shows it as selected.
        if (cellColor(heading, Qt::BackgroundRole) != background)
            setCellColor_i(heading, text, background, true);
    }
}

// --- The editor ---

void s3TableWin::doEditCurrentCell()
{
    // A delayed start still waiting would otherwise come on top of the edit begun here.
    cancelDelayedEdit();
    m_lastKey = 0;
    if (m_dataTable)
        sendDTMessage(DTM_EDITCURRCELL, 1, 0);
}

bool s3TableWin::endCellEdit(bool accept)
{
    if (!m_dataTable)
        return false;
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_EDITCURRCELL DT_ENDEDIT"));
    // 2 ends the edit and takes the text, 3 ends it and drops the text. True is returned only when
    // the grid answers DTE_OKAY.
    return sendDTMessage(DTM_EDITCURRCELL, accept ? 2 : 3, 0) == DTE_OKAY;
}

void s3TableWin::commitEditor()
{
    // What the open editor holds goes into its cell; the editor stays open.
    const auto edit = m_dataTable ? reinterpret_cast<HWND>(sendDTMessage(DTM_GETEDITHWND, 0, 0)) : nullptr;
    if (!edit)
        return;
    // The length excludes the closing zero, so the buffer and the count passed to GetWindowTextW
    // are one larger.
    const int length = GetWindowTextLengthW(edit);
    std::vector<wchar_t> buffer(size_t(length) + 1, L'\0');
    GetWindowTextW(edit, buffer.data(), length + 1);
    s3TableCell cell = currentCell();
    const s3TableColumn* c = column(cell.column());
    // DTM_UPDATECELL names no cell and writes at the access position, which therefore has to be on
    // the current cell first.
    if (!c || !cell.ensureAccessPosition())
        return;
    // Cut to the column's data length: with a maxChar() of 3, "12345" is stored as "123".
    const std::u16string text = QString::fromWCharArray(buffer.data()).left(c->maxChar()).toStdU16String();
    dtAssert(sendDTMessage(DTM_UPDATECELL, 0, reinterpret_cast<LPARAM>(text.c_str())), "commitEditor() DTM_UPDATECELL",
             cell, __LINE__);
}

// --- Cell styles and colours ---

int s3TableWin::getCellStyle(s3TableCell cell) const
{
    // 0 reads as "not editable, no colours noted", and callers can't tell it from a cell whose
    // style really is 0.
    if (!cell.ensureAccessPosition())
        return 0;
    const LRESULT r = sendDTConstMessage(DTM_GETCELLSTYLE, 0, 0);
    dtAssert(r, "s3TableWin::getCellStyle()", cell, __LINE__);
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_GETCELLSTYLE style=%1").arg(s3String::hex(unsigned(r), 8, true)));
    return int(r & 0xFFFF);
}

// Replaces the whole word. Callers start from getCellStyle() and change their own bits, or they
// would wipe the editable flag and the colour notes.
void s3TableWin::setCellStyle(s3TableCell cell, int style)
{
    if (!cell.ensureAccessPosition())
        return;
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_SETCELLSTYLE style=%1").arg(s3String::hex(unsigned(style), 8, true)));
    dtAssert(sendDTMessage(DTM_SETCELLSTYLE, 0, style), "s3TableWin::setCellStyle()", cell, __LINE__);
}

void s3TableWin::setCellStyleBits(const s3TableCell& cell, int bits, bool on)
{
    const int style = getCellStyle(cell);
    // With style 0x1100, switching off kEditable (0x0100) leaves 0x1000, so the own text colour
    // survives. If the result equals the old style, no message is sent.
    const int wanted = on ? (style | bits) : (style & ~bits);
    if (wanted != style)
        setCellStyle(cell, wanted);
}

// Reads the cell's record, changes what was given and writes it back. A transparent colour keeps
// the stored one, an invalid one removes it. The style word is not touched: callers that track
// where a colour came from must update it themselves.
void s3TableWin::setCellColor_i(s3TableCell cell, const QColor& text, const QColor& background, bool bothPairs)
{
    const bool keepText = s3IsTransparentColor(text);
    const bool keepBackground = s3IsTransparentColor(background);
    if ((keepText && keepBackground) || !cell.ensureAccessPosition())
        return;
    DTCOLORS record = kNoColours;
    const LRESULT got = readColours(DTM_GETCELLCOLOR, &record);
    if (got != DTE_NULLPOINTER)
        dtAssert(got, "setCellColor_i() DTM_GETCELLCOLOR", cell, __LINE__);
    bool changed = false;
    // Unequal colours alone count as a change, so repeated calls with the same colours end before
    // the write. The selection colour follows only when bothPairs is set.
    if (!keepText && colourRef(text) != record.text) {
        record.text = colourRef(text);
        if (bothPairs)
            record.selText = record.text;
        changed = true;
    }
    if (!keepBackground && colourRef(background) != record.background) {
        record.background = colourRef(background);
        if (bothPairs)
            record.selBackground = record.background;
        changed = true;
    }
    if (!changed)
        return;
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_SETCELLCOLOR"));
    dtAssert(sendDTMessage(DTM_SETCELLCOLOR, 0, reinterpret_cast<LPARAM>(&record)), "setCellColor_i() DTM_SETCELLCOLOR",
             cell, __LINE__);
}

void s3TableWin::setCellColors(const s3TableCell& cell, const QColor& text, const QColor& background, bool keepText,
                               bool keepBackground)
{
    // While custom colours are switched off, the colours given are dropped and not kept for later.
    if ((keepText && keepBackground) || !colourSet().useCustomColor())
        return;
    const s3TableColumn* c = column(cell.column());
    // paintCell() fills button, image and icon cells without looking at the cell's own colours, so
    // storing them would have no effect there.
    if (c && (c->isButtonLike() || c->isImage() || c->isIcon()))
        return;
    const int style = getCellStyle(cell);
    // The default colour where the cell has none of its own changes nothing.
    if (!keepText && !text.isValid() && !(style & kOwnText))
        keepText = true;
    if (!keepBackground && !background.isValid() && !(style & kOwnBackground))
        keepBackground = true;
    if (keepText && keepBackground)
        return;
    int wanted = style;
    if (!keepText) {
        // A new own colour displaces whatever the table had put in. Style 0x4100 (editable, row
        // text) with a valid text colour becomes 0x1100. An invalid colour over 0x1100 gives
        // 0x0100, and the stored colour is removed below.
        wanted &= ~(kOwnText | kRowText | kNegativeText);
        if (text.isValid())
            wanted |= kOwnText;
    }
    if (!keepBackground) {
        // With all source bits gone after an invalid background, prepareCellColors() sees the
        // mismatch and puts the row, editable or banding colour back at the next request.
        wanted &= ~(kEditableBackground | kOddRowBackground | kOwnBackground | kRowBackground);
        if (background.isValid())
            wanted |= kOwnBackground;
    }
    if (wanted != style)
        setCellStyle(cell, wanted);
    setCellColor_i(cell, keepText ? s3TransparentColor() : text, keepBackground ? s3TransparentColor() : background, false);
}

void s3TableWin::prepareCellColors(const s3TableCell& cell)
{
    if (!cell.isValid() || !m_dataTable)
        return;
    const s3TableColourSet& colours = colourSet();
    // Without editing, banding or row colours there is nothing to derive, which spares these
    // tables the style read for each cell.
    if (!isEditable() && !colours.hasEvenRowColor() && !m_rowColorsSet)
        return;
    const int style = getCellStyle(cell);
    // Colours set for the cell itself outrank all derived ones; with both present nothing is left
    // to do.
    if ((style & kOwnBackground) && (style & kOwnText))
        return;
    const bool editable = !isCellReadOnly(cell);
    QColor rowText, rowBackground;
    getRowColors(cell, rowText, rowBackground, editable);
    int wanted = style;
    QColor text = s3TransparentColor();
    QColor background = s3TransparentColor();
    // For the text the order is own colour, negative number, row. The first two are left untouched
    // here.
    if (!(style & kOwnText) && !(style & kNegativeText)) {
        if (rowText.isValid()) {
            wanted = (wanted & ~(kOwnText | kRowText | kNegativeText)) | kRowText;
            text = rowText;
        } else if (style & kRowText) {
            // The row has lost its text colour, so the copy in the cell goes as well: the invalid
            // colour removes it, where the transparent one would keep it.
            wanted &= ~kRowText;
            text = QColor();
        }
    }
    // Odd rows count only when the colour set has a colour for banding.
    const bool odd = colours.hasEvenRowColor() && cell.isOddRow();
    if (!(style & kOwnBackground)) {
        // The row's colour is handed on even if the bit is already set, since the row may have a
        // new colour by now; setCellColor_i() drops it when it is unchanged.
        if (rowBackground.isValid()) {
            wanted = (wanted & ~(kEditableBackground | kOddRowBackground | kOwnBackground | kRowBackground)) | kRowBackground;
            background = rowBackground;
        } else if ((style & kRowBackground) || bool(style & kEditableBackground) != editable || bool(style & kOddRowBackground) != odd) {
            // An editable cell in a banded odd row goes from 0x0100 to 0x0700 and gets
            // rowBackground(true, true). At the next call the bits match, both colours stay
            // transparent and the function returns before any write.
            wanted &= ~(kEditableBackground | kOddRowBackground | kOwnBackground | kRowBackground);
            if (editable)
                wanted |= kEditableBackground;
            if (odd)
                wanted |= kOddRowBackground;
            // Neither editable nor odd: the invalid colour removes the earlier background, and the
            // column's or the grid's own can show.
            background = editable || odd ? colours.rowBackground(editable, odd) : QColor();
        }
    }
    if (s3IsTransparentColor(text) && s3IsTransparentColor(background))
        return;
    const HWND grid = reinterpret_cast<HWND>(m_dataTable->winId());
    // Asked before the writes, because they may invalidate the grid themselves. If an update was
    // already pending, validating afterwards would swallow a repaint that is really needed.
    const bool pending = GetUpdateRect(grid, nullptr, FALSE);
    if (wanted != style)
        setCellStyle(cell, wanted);
    setCellColor_i(cell, text, background, false);
    // Colours set while the grid paints must not ask it to paint again.
    if (!pending)
        ValidateRect(grid, nullptr);
}

void s3TableWin::refreshNegativeColor(const s3TableCell& cell)
{
    const s3TableColumn* c = column(cell.column());
    if (!c || !c->hasValueColor())
        return;
    // For callers without the text at hand: it is read back from the grid, which moves the access
    // position.
    refreshNegativeColorFor(cell, cellText(cell));
}

void s3TableWin::refreshNegativeColorFor(const s3TableCell& cell, const s3String& text)
{
    const s3TableColumn* c = column(cell.column());
    if (!c || !c->hasValueColor() || !cell.isValid())
        return;
    if (colourSet().useCustomColor() && (getCellStyle(cell) & kOwnText))
        return;
    // An empty cell, or a text that yields no negative colour, passes an invalid colour, which
    // also takes away the red of an earlier value.
    applyTextColor(cell, text.isEmpty() ? QColor() : s3NegativeNumberColor(text));
}

void s3TableWin::applyTextColor(const s3TableCell& cell, const QColor& colour)
{
    const int style = getCellStyle(cell);
    // The bit has to follow the colour: while it is set, prepareCellColors() keeps the row's text
    // colour out of the cell, and once it is cleared that colour may return.
    if (bool(style & kNegativeText) != colour.isValid())
        setCellStyle(cell, colour.isValid() ? (style | kNegativeText) : (style & ~kNegativeText));
    setCellColor_i(cell, colour, s3TransparentColor(), false);
}

void s3TableWin::setRowColors(int row, const QColor& text, const QColor& background)
{
    // Headings may be coloured even when custom colours are off.
    if (!colourSet().useCustomColor() && row != s3TableCell::HeadingRow)
        return;
    if (s3IsTransparentColor(text) && s3IsTransparentColor(background))
        return;
    // As with content, the row just below the last one is created on demand.
    if (row == rowCount())
        insertRow(-1, s3String(), false);
    // Row colours are read and written through the access position; the label cell serves to put
    // it on the row.
    s3TableCell label(this, row, s3TableCell::LabelColumn);
    if (!label.ensureAccessPosition())
        return;
    DTCOLORS record = kNoColours;
    const LRESULT got = readColours(DTM_GETROWCOLOR, &record);
    if (got != DTE_NULLPOINTER)
        dtAssert(got, "setRowColors() DTM_GETROWCOLOR", label, __LINE__);
    const bool changed = mergeColours(record, text, background);
    if (changed) {
        if (glob::testFlag(162))
            glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_SETROWCOLOR"));
        dtAssert(sendDTMessage(DTM_SETROWCOLOR, 0, reinterpret_cast<LPARAM>(&record)), "setRowColors() DTM_SETROWCOLOR",
                 label, __LINE__);
    }
    // Opens the way in prepareCellColors(), which copies the row's colours into the cells as they
    // are asked for. It is set even if the record did not change.
    m_rowColorsSet = true;
}

void s3TableWin::getRowColors(s3TableCell cell, QColor& text, QColor& background, bool enabled) const
{
    // Cleared first, so that each early return leaves "no colour" in both results.
    text = background = QColor();
    s3TableCell label(const_cast<s3TableWin*>(this), cell.row(), s3TableCell::LabelColumn);
    if (!label.ensureAccessPosition())
        return;
    DTCOLORS record = kNoColours;
    if (sendDTConstMessage(DTM_GETROWCOLOR, 0, reinterpret_cast<LPARAM>(&record)) != DTE_OKAY)
        return;
    text = colourOf(record.text);
    background = colourOf(record.background);
    // A cell that is not enabled gets the row's background shifted by -32, so it stays
    // distinguishable from an editable one in the same row. The text colour is the same for both.
    if (background.isValid() && !enabled)
        background = s3ShiftColor(background, -32);
}

void s3TableWin::setColColor(int logicalColumn, const QColor& text, const QColor& background)
{
    if (s3IsTransparentColor(text) && s3IsTransparentColor(background))
        return;
    // The heading cell puts the access position on the column. The colours set here are the
    // fallback that cellData() uses for cells without their own.
    s3TableCell heading(this, s3TableCell::HeadingRow, logicalColumn);
    if (!heading.ensureAccessPosition())
        return;
    DTCOLORS record = kNoColours;
    const LRESULT got = readColours(DTM_GETCOLCOLOR, &record);
    if (got != DTE_NULLPOINTER)
        dtAssert(got, "setColColor() DTM_GETCOLCOLOR", heading, __LINE__);
    const bool changed = mergeColours(record, text, background);
    if (!changed)
        return;
    if (glob::testFlag(162))
        glob::traceLine(s3String("s3TableWin::sendDTMessage() DTM_SETCOLCOLOR"));
    dtAssert(sendDTMessage(DTM_SETCOLCOLOR, 0, reinterpret_cast<LPARAM>(&record)), "setColColor() DTM_SETCOLCOLOR", heading,
             __LINE__);
}

void s3TableWin::updateGridColor()
{
    // The edge of the cells: the corner's line colour while there are rows,
    // none for an empty table.
    const QColor filled = colourSet().gridCornerH;
    // Stays invalid and so becomes DT_NOCOLOR. If the corner colour is invalid too, the two are
    // equal and no message is sent.
    const QColor empty;
    if (filled != empty && m_dataTable)
        sendDTMessage(DTM_SETGRIDCOLOR, DTGL_EDGE, colourRef(m_numRows > 0 ? filled : empty));
}

// --- Owner-drawn cells ---

bool s3TableWin::paintCell(s3TableCell cell)
{
    // False means that nothing was drawn here, true that the cell is finished.
    if (!cell.isValid() || !m_dataTable)
        return false;
    const s3TableColumn* c = column(cell.column());
    QRect outer;
    if (glob::testFlag(163)) {
        cellRectInGrid(cell, outer);
        glob::traceLine(s3String("s3TableWin::paintCell") + s3String("() this = %1, cell = %2, rect = %3, type = %4")
                                                                .arg(s3String::hex(this), cell.toString(), s3RectToString(outer),
                                                                     s3TableCellTypeName(c ? c->cellType() : 0)));
    }
    if (!c || !(c->isButtonLike() || c->isCheckBox() || c->isIcon() || c->isImage()))
        return false;
    if (!cellRectInGrid(cell, outer))
        return false;
    const HWND grid = reinterpret_cast<HWND>(m_dataTable->winId());
    RECT client{};
    GetClientRect(grid, &client);
    // A cell scrolled out of view is given up before a device context is fetched.
    if (!outer.intersects(QRect(0, 0, client.right, client.bottom)))
        return false;
    HDC dc = GetDC(grid);
    if (!dc)
        return false;
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    QRect background = outer;
    // Without grid lines the fill is one pixel longer, to cover the strip where the line would be.
    // The last row, and below the last visible column, have no neighbour to close up to.
    if (!m_gridLinesH && cell.row() != lastRowIndex())
        background.setBottom(background.bottom() + 1);
    if (!m_gridLinesV && visualColumnIndex(cell.column()) != columnCount() - 1)
        background.setRight(background.right() + 1);
    const auto fill = [&](const QColor& colour) {
        // QRect's right() and bottom() lie inside the rectangle, RECT's just outside, hence the +
        // 1: left 10 and width 20 give right() 29 and a RECT edge of 30.
        RECT r{background.left(), background.top(), background.right() + 1, background.bottom() + 1};
        FillRect(dc, &r, s3GetBrush(colour));
    };
    const bool readOnly = isCellReadOnly(cell);
    const auto cellFill = [&](bool enabled) {
        // The selected row's highlight comes first, then the row's own colour, then the editable
        // or banding colour.
        if (cell.row() == rowSelection()) {
            fill(s3SysColor(COLOR_HIGHLIGHT));
            return;
        }
        QColor text, back;
        getRowColors(cell, text, back, enabled);
        fill(back.isValid() ? back : colourSet().rowBackground(enabled, colourSet().hasEvenRowColor() && cell.isOddRow()));
    };
    RECT in{inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1};
    // A cell too small for content still gets its background.
    const bool innerEmpty = inner.left() >= inner.right() || inner.top() >= inner.bottom();
    if (c->isButtonLike()) {
        fill(s3SysColor(COLOR_BTNFACE));
        if (!innerEmpty) {
            DrawFrameControl(dc, &in, DFC_BUTTON, DFCS_BUTTONPUSH | (readOnly ? DFCS_INACTIVE : 0));
            const QPixmap pixmap = cellIcon(cell).pixmap(16, 16, readOnly ? QIcon::Disabled : QIcon::Normal, QIcon::Off);
            if (!pixmap.isNull()) {
                // Centres the 16 by 16 icon: inner left 11 and width 58 give 11 + 21 = 32. In a
                // narrow cell, left 2 and width 10, the result would be -1 and is raised to 0.
                const QRect at(qMax(0, inner.left() + (inner.width() - 16) / 2), qMax(0, inner.top() + (inner.height() - 16) / 2), 16, 16);
                s3Pixmap(pixmap).draw(dc, at, SRCCOPY, HALFTONE);
            }
        }
    } else if (c->isCheckBox()) {
        cellFill(!readOnly);
        if (!innerEmpty) {
            const bool checked = cellText(cell) == s3BoolText(true);
            HTHEME theme = OpenThemeData(grid, L"BUTTON");
            const int state = readOnly ? (checked ? CBS_CHECKEDDISABLED : CBS_UNCHECKEDDISABLED)
                                       : (checked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL);
            // Without a theme, or when themed drawing fails, the classic control is drawn, so the
            // box appears either way.
            if (!theme || DrawThemeBackground(theme, dc, BP_CHECKBOX, state, &in, nullptr) != 0)
                DrawFrameControl(dc, &in, DFC_BUTTON, DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0) | (readOnly ? DFCS_INACTIVE : 0));
            if (theme)
                CloseThemeData(theme);
        }
    } else {
        // Image and icon cells take the colours of a cell that is not enabled, whatever their
        // editable flag says.
        cellFill(false);
        const QPixmap pixmap = cellImage(cell);
        if (!innerEmpty && !pixmap.isNull()) {
            QRect at(QPoint(), pixmap.size());
            // Images are fitted into the inner rectangle, icons keep their size. An icon larger
            // than its cell could start at a negative position once centred, so it is moved back
            // to 0.
            if (c->isImage())
                at = s3FitRect(QRect(QPoint(), pixmap.size()), inner, true, true);
            at.moveCenter(inner.center());
            if (c->isIcon())
                at.moveTopLeft(QPoint(qMax(0, at.left()), qMax(0, at.top())));
            s3Pixmap(pixmap).draw(dc, at, SRCCOPY, HALFTONE);
        }
    }
    // Once the device context is fetched, no path returns before this point; an early return added
    // above would leak it.
    ReleaseDC(grid, dc);
    return true;
}
