// What the table gives of its texts: the search over the cells, the tips of
// cells, headings and labels, the text of the marked rows, and the drags.
#include "widget/table/s3table.h"

#include "event/s3contenthelpers.h"
#include "frame/s3findcriteria.h"
#include "model/s3eventmodel.h"
#include "widget/dragdrop/s3dragcontent.h"
#include "widget/table/s3inputhandlertable.h"

#include <core/s3messagedictionary.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

// Walks the cells row by row in the order the columns are displayed, beginning with the neighbour
// of the start cell. With wrap the start cell itself therefore comes last. Start and end columns
// are display positions, but the cell returned carries the logical column. A default cell means
// that nothing was found.
s3TableCell s3Table::findCell(int startRow, int startColumn, int endRow, int endColumn, const s3FindCriteria& criteria,
                              bool forward, bool wrap) const
{
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows <= 0 || columns <= 0)
        return s3TableCell();
    // The start may lie one step outside the table, so that the first step can enter it: row 0
    // with column -1 leads forward to the first cell. The end has to be a real cell, or the loop
    // would not meet it.
    startRow = qMax(-1, qMin(startRow, rows));
    startColumn = qMax(-1, qMin(startColumn, columns));
    endRow = qMax(0, qMin(endRow, rows - 1));
    endColumn = qMax(0, qMin(endColumn, columns - 1));
    s3StopWatch watch;
    watch.start();
    int row = startRow;
    int col = startColumn;
    s3TableCell found;
    // At most every cell once and the start cell again.
    for (qint64 steps = qint64(rows) * columns + 1; steps > 0; --steps) {
        // The step comes before the test, so a search repeated from the last hit goes on to the
        // next one.
        if (forward) {
            if (++col >= columns) {
                col = 0;
                if (++row >= rows) {
                    if (!wrap)
                        break;
                    row = 0;
                }
            }
        } else {
            if (--col < 0) {
                col = columns - 1;
                if (--row < 0) {
                    if (!wrap)
                        break;
                    row = rows - 1;
                }
            }
        }
        // Hidden columns are passed over without a test but still count as steps, so the end is
        // recognised even when it lies in one of them.
        const int logical = logicalColumnIndex(col);
        if (logical >= 0 && !isColumnHidden(logical)) {
            const s3TableCell cell(const_cast<s3Table*>(this), row, logical);
            if (cell.matches(criteria)) {
                found = cell;
                break;
            }
        }
        // Checked after the match, so the end cell is searched too.
        if (row == endRow && col == endColumn)
            break;
    }
    if (glob::testFlag(170) || glob::testFlag(371))
        glob::traceLine(s3String("s3Table::findCell") + s3String("(this=%1, forward=%2)=%3 t=%4 ms '%5'")
                                                            .arg(s3String::hex(this), s3String::fromBool(forward),
                                                                 s3String::fromBool(found.isValid()), QString::number(watch.elapsed()),
                                                                 criteria.pattern));
    return found;
}

s3TableCell s3Table::findCellFrom(const s3FindCriteria& criteria) const
{
    // Starting before column 0 makes the first cell part of the search. In a table without rows
    // the end row is -1, but findCell returns before using it.
    return findCell(0, -1, rowCount() - 1, columnCount() - 1, criteria, true, false);
}

// Picks the first source that has something to say, and an empty result means no tip. Labels,
// headings, buttons and value cells each have their own order of sources.
s3String s3Table::cellToolTip(const s3TableCell& cell) const
{
    if (cell.isLabel()) {
        s3String text;
        // A label cut off on screen shows its full text; otherwise the tip names the row, counted
        // from 1.
        if (isCellContentTruncated(cell, text))
            return text;
        return s3GetMessageText(4722).arg(cell.row() + 1);
    }
    if (cell.isHeading()) {
        const s3TableColumn* c = column(cell.column());
        if (!c)
            return s3String();
        s3String tip = c->m_headingTip;
        // A select button without a tip of its own borrows the one of the column before it, which
        // is looked up by logical index.
        if (tip.isEmpty() && c->isSelectButton())
            if (const s3TableColumn* before = column(cell.column() - 1))
                tip = before->m_headingTip;
        // The heading's own text helps only when it is cut off on screen.
        if (tip.isEmpty()) {
            s3String text;
            if (isCellContentTruncated(cell, text))
                tip = text;
        }
        return tip;
    }
    const s3TableColumn* c = column(cell.column());
    if (!c || !cell.isValid())
        return s3String();
    // These cells have no text to show, so they repeat the tip of their heading; a select button
    // gets none here.
    if (c->isButtonLike() || c->isCheckBox())
        return c->isSelectButton() ? s3String() : c->m_headingTip;
    // A tip stored for the cell itself goes before all that is derived from its content.
    s3String tip = cellData(cell.row(), cell.column(), 256).toString();
    // A password or no-text cell never shows its text in a tip.
    if (tip.isEmpty() && c->m_textMode == 0 && !c->isPassword()) {
        s3String text;
        if (isCellContentTruncated(cell, text))
            tip = text;
    }
    // The last resort shows title and value together, and only when both have text; it needs the
    // test flag and the column's flag bit.
    if (tip.isEmpty() && glob::testFlag(290) && (c->m_flags & 2)) {
        const s3String text = exportText(cell);
        if (!text.isEmpty() && !c->title().isEmpty())
            tip = s3String("<p style='white-space:pre'><b>&#9432;</b></p>%1&nbsp;:&nbsp;&nbsp;%2").arg(c->title(), text);
    }
    return tip;
}

s3String s3Table::quoteField(const s3String& text)
{
    // Spreadsheets read a field as quoted when it holds a separator, a line
    // end or starts with a quote; those go in quotes with inner quotes doubled.
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
        !text.startsWith(QLatin1Char('"')))
        return text;
    // A field holding a, a tab and "b" becomes "a, the tab and ""b""". The text 5" pipe stays as
    // it is, since its quote is not the first character and nothing in it splits the field.
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return s3String(QLatin1Char('"') + quoted + QLatin1Char('"'));
}

s3String s3Table::headingsLine(const QVector<int>& columns) const
{
    // No columns give an empty text and not a lone line end.
    if (columns.isEmpty())
        return s3String();
    QString line;
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0)
            line += QLatin1Char('\t');
        // Titles are quoted like cell texts, since a tab or line end in a title would shift the
        // columns.
        line += quoteField(columnTitle(columns[i]));
    }
    line += QLatin1Char('\n');
    return s3String(line);
}

s3String s3Table::markedRowsContent(int* count) const
{
    s3StopWatch watch(true);
    watch.start();
    // The heading line and the rows use this one column list, so their fields stand under each
    // other.
    const QVector<int> columns = editableColumnOrder();
    QString text;
    text.reserve(10000);
    if (isCornerMarked())
        text += headingsLine(columns);
    const QVector<int> rows = markedRows();
    for (int row : rows) {
        // Without columns each marked row would add just an empty line.
        if (columns.isEmpty())
            break;
        for (int i = 0; i < columns.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\t');
            text += quoteField(exportText(s3TableCell(const_cast<s3Table*>(this), row, columns[i])));
        }
        text += QLatin1Char('\n');
    }
    if (glob::testFlag(169) || glob::testFlag(203))
        glob::traceLine(s3String("s3Table::markedRowsContent") + s3String("(this=%1) t=%2 µs, len=%3, lines=%4")
                                                                     .arg(s3String::hex(this), QString::number(watch.elapsed()),
                                                                          QString::number(text.size()),
                                                                          QString::number(text.count(QLatin1Char('\n')) - 1)));
    // Counts the marked rows without the heading line, and also those that gave no text for lack
    // of columns.
    if (count)
        *count = rows.size();
    return s3String(text);
}

// --- Drag and drop ---

void s3Table::prepareDragContent(s3DragContent& content, const s3TableCell& source)
{
    // The source is set first so that the handler can see in prepareDrag where the drag begins.
    // The handler gets the content to change, so callers must look at it again afterwards.
    content.setSource(source);
    if (s3InputHandlerBase* handler = inputHandler())
        handler->prepareDrag(&content);
}

// Returns 0 when no drag was started, be it for want of a handler or of content.
int s3Table::startDrag(s3DragContent& content)
{
    s3InputHandlerBase* handler = inputHandler();
    if (!handler || content.isEmpty())
        return 0;
    return handler->startDrag(&content);
}

bool s3Table::dragLines(int row)
{
    if (!eventsOn())
        return false;
    s3String action;
    s3String text;
    // A drag from the corner carries the headings. If the corner is marked, the marked rows follow
    // them, and with at least one such row the action becomes DRAG_LINES.
    if (row == s3TableCell::HeadingRow) {
        if (!isLabelRowMarking())
            return false;
        action = s3Literal("DRAG_HEADINGS");
        int count = 0;
        if (isCornerMarked()) {
            text = markedRowsContent(&count);
            if (count > 0)
                action = s3Literal("DRAG_LINES");
        } else {
            text = headingsLine(editableColumnOrder());
        }
    } else {
        // Only marked rows can be dragged, so a press on an unmarked label stays a plain click.
        if (!isValidRow(row) || !isRowMarked(row))
            return false;
        if (isLabelRowMarking()) {
            action = s3Literal("DRAG_LINES");
            text = markedRowsContent(nullptr);
        } else if (canAppendRows()) {
            // No text is collected in this mode; startDrag decides after the handler has prepared
            // the content.
            action = s3Literal("DRAG_LINES");
        } else {
            return false;
        }
    }
    s3String status;
    // The status text speaks of what is carried, so it stays empty when there is no text.
    if (!text.isEmpty())
        status = s3GetMessageText(action == QLatin1String("DRAG_LINES") ? 5180 : 5186);
    s3DragContent content(action, Qt::CopyAction, text, status);
    prepareDragContent(content, s3TableCell(this, row, s3TableCell::LabelColumn));
    return startDrag(content) != 0;
}

void s3Table::dragColumn(int logicalColumn)
{
    if (!column(logicalColumn))
        return;
    // An unmarked column is marked first, so that the mark shows what is being dragged.
    if (!isColumnMarked(logicalColumn))
        markColumn(logicalColumn);
    // The text is the title of the first column in the group, while the source below stays the
    // column that was grabbed.
    s3DragContent content(s3Literal("DRAG_COLUMN"), Qt::MoveAction, columnTitle(columnGroup(logicalColumn).min()),
                          s3GetMessageText(7794));
    prepareDragContent(content, s3TableCell(this, s3TableCell::HeadingRow, logicalColumn));
    startDrag(content);
}

bool s3Table::dragCell(const s3TableCell& cell)
{
    if (!eventsOn() || !cell.isValid() || !isValueColumn(cell.column()))
        return false;
    s3DragContent content(s3Literal("DRAG_CELL"), Qt::CopyAction, exportText(cell), s3GetMessageText(5185));
    prepareDragContent(content, cell);
    // Checked only after the handler had its turn, as it may have put in text or another action.
    // An empty DRAG_CELL ends here; other actions are left to startDrag.
    if (content.dragAction() == QLatin1String("DRAG_CELL") && content.text().isEmpty())
        return false;
    return startDrag(content) != 0;
}

void s3Table::doDrop(const s3TableCell& cell, const s3String& text)
{
    if (text.isEmpty())
        return;
    s3String dropped = text;
    // Where the column does not allow the number sign, a blank takes its place, so the rest of the
    // text keeps its length and position.
    if (!s3NumberCharAllowed(this, true, cell.column()))
        dropped.replace(QLatin1Char('#'), QLatin1Char(' '));
    if (glob::testFlag(177))
        glob::traceLine(s3String("s3Table::doDrop") + s3String("()") + s3FormatKeyValue("text", QString(dropped)));
    // Text that the cell does not take at once is handed to the input handler's queue instead of
    // being dropped.
    if (!enterCellText(cell, dropped, true))
        if (s3InputHandlerBase* handler = inputHandler())
            handler->queueText(dropped);
}
