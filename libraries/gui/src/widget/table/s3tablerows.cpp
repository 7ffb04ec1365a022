// Rows and their order, the label column, and row marks by label clicks.
#include "widget/table/s3table.h"

#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"

#include <core/s3imageloaderset.h>
#include <core/s3messagedictionary.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QFontMetrics>
#include <QHash>

namespace {

// Server data that does not fit the table ends only that request: it is
// written to the trace, never asserted.
void traceRefused(const char* operation, const s3String& what)
{
    // The name and the values are joined without a separator, so callers pass key and value pairs.
    glob::traceLine(s3String(operation) + s3String("() refused:") + what);
}

} // namespace

bool s3Table::insertRow(int rowIndex, const s3String& labelText, bool quietWhenFull)
{
    if (columnCount() <= 0)
        return false;
    // An index equal to rowCount() is allowed and stands for the place after the last row; -1 is
    // passed on to insertRowImpl as it is.
    if (rowIndex < -1 || rowIndex > rowCount()) {
        traceRefused("s3Table::insertRow", s3FormatKeyValue("rowCount()", rowCount()) + s3FormatKeyValue("rowIndex", rowIndex));
        return false;
    }
    const bool inserted = insertRowImpl(rowIndex, labelText, quietWhenFull);
    if (inserted)
        updateRowCountDisplay();
    return inserted;
}

bool s3Table::appendRows(int count)
{
    if (columnCount() <= 0 || count <= 0)
        return false;
    const bool appended = appendRowsImpl(count);
    if (appended)
        updateRowCountDisplay();
    return appended;
}

// Fills cells of rows that are already there. The callback gets i counted from 0, not the table
// row, and a null from it leaves the cell as it was. Its pointer is read before the callback is
// asked again.
void s3Table::setRowTexts(int first, int count, const std::function<const s3String*(int i, int logical)>& textOf)
{
    const int columns = columnCount();
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < columns; ++c)
            if (const s3String* text = textOf(i, c))
                setCellText(s3TableCell(this, first + i, c), *text);
}

void s3Table::removeRows(int firstRowIndex, int count)
{
    if (glob::testFlag(160))
        glob::traceLine(s3String("s3Table::removeRows") + s3String("(%1, %2) rowCount = %3")
                                                              .arg(QString::number(firstRowIndex), QString::number(count),
                                                                   QString::number(rowCount())));
    // A count of -1 stands for all rows from firstRowIndex on; 0 and other negative counts remove
    // nothing.
    if (firstRowIndex < 0 || firstRowIndex >= rowCount() || (count != -1 && count <= 0))
        return;
    // Cuts the count to the rows that exist: with 10 rows, removing 5 from row 7 on becomes 3.
    if (count == -1 || firstRowIndex + count > rowCount())
        count = rowCount() - firstRowIndex;
    // Removing every row goes through removeAllRows, which also clears the image loaders.
    if (firstRowIndex == 0 && count == rowCount()) {
        removeAllRows();
        return;
    }
    removeRowsImpl(firstRowIndex, count);
    updateRowCountDisplay();
    // The top row may now lie too far down to fill the view. With 100 rows, 20 of them visible and
    // row 80 on top, removing 30 leaves 70, so wanted is 50 and the table scrolls back to it.
    const int wanted = qMax(rowCount() - visibleRowCount(), 0);
    if (wanted < firstVisibleRow())
        setFirstVisibleRow(wanted);
}

void s3Table::removeAllRows()
{
    resetData();
    updateRowCountDisplay();
    m_imageLoaderSet->clear();
}

void s3Table::moveRow(int rowIndexFrom, int rowIndexTo)
{
    if (glob::testFlag(160))
        glob::traceLine(s3String("s3Table::moveRow") + s3String("()") + s3FormatKeyValue("rowCount", rowCount()) +
                        s3FormatKeyValue("rowIndexTo", rowIndexTo) + s3FormatKeyValue("rowIndexFrom", rowIndexFrom));
    if (rowIndexFrom == rowIndexTo)
        return;
    // The target may be rowCount(), the gap after the last row, while the source has to be an
    // existing row.
    if (rowIndexFrom < 0 || rowIndexFrom >= rowCount() || rowIndexTo < 0 || rowIndexTo > rowCount()) {
        traceRefused("s3Table::moveRow", s3FormatKeyValue("rowCount", rowCount()) + s3FormatKeyValue("rowIndexFrom", rowIndexFrom) +
                                             s3FormatKeyValue("rowIndexTo", rowIndexTo));
        return;
    }
    moveRowImpl(rowIndexFrom, rowIndexTo);
}

// Moves the rows as one block into the gap before rowIndexTo, keeping their order in the list. It
// takes them from the last to the first and puts each before the one moved last. With rows 1 and 3
// of A B C D E F and target 5, D goes first, giving A B C E D F, and the target drops to 4; then B
// goes, giving A C E B D F.
void s3Table::moveRows(const QVector<int>& rows, int rowIndexTo)
{
    if (rows.isEmpty() || rowIndexTo < 0 || rowIndexTo > rowCount())
        return;
    // All rows are checked before the first move, so a refused list leaves the order untouched.
    for (int row : rows)
        if (row < 0 || row >= rowCount()) {
            traceRefused("s3Table::moveRows", s3FormatKeyValue("rowCount", rowCount()) + s3FormatKeyValue("row", row));
            return;
        }
    const int last = rowCount() - 1;
    // Follows the row that stood at the target: it goes down by one for each row brought up from
    // below it.
    int anchor = rowIndexTo;
    setRedraw(false);
    s3StopWatch watch;
    watch.start();
    QVector<int> pending = rows;
    while (!pending.isEmpty()) {
        int from = pending.takeLast();
        // A row already at the target stays, and the next one is put before it.
        if (from != rowIndexTo) {
            moveRow(from, rowIndexTo);
            if (from >= rowIndexTo) {
                ++anchor;
                // The row was put in above its old place, so that place is now one further down;
                // the loop below compares in this numbering.
                ++from;
            }
            // Renumbers the rows still to be moved: one up for the row put in at the target, one
            // down for the row taken out. With target 1 and rows 3 and 4, moving 4 first turns the
            // waiting 3 into 4.
            for (int& r : pending) {
                if (r >= rowIndexTo)
                    ++r;
                if (r >= from)
                    --r;
            }
            // A row from above the target lands at rowIndexTo - 1, so the next one has to go in
            // there to stand before it.
            if (!pending.isEmpty() && from < rowIndexTo)
                --rowIndexTo;
        }
    }
    if (glob::testFlag(139))
        glob::traceLine(s3String("s3Table::moveRows") + s3String("(this=%1) t=%2").arg(s3String::hex(this), QString::number(watch.elapsed())));
    // Both indexes can be rowCount() after a move to the end, hence the limit to the last row.
    makeRowVisible(qMin(rowIndexTo, last));
    setCurrentCell(qMin(anchor, last), currentCell().column());
    setRedraw(true);
}

// Element i of the order names the present row that is to stand at i afterwards.
bool s3Table::applyNewRowOrder(const QVector<int>& order)
{
    if (order.size() < 2)
        return true;
    // The order comes from the server: one that is no permutation of the rows
    // would swap rows that do not exist, so it is refused whole.
    if (order.size() != rowCount()) {
        traceRefused("s3Table::applyNewRowOrder", s3FormatKeyValue("rowCount", rowCount()) + s3FormatKeyValue("size", order.size()));
        return false;
    }
    return applyRowOrderSteps(order);
}

// Checks that each index is in range and occurs once, but not that the list covers the table;
// applyNewRowOrder has done that before it calls this.
bool s3Table::applyRowOrderSteps(const QVector<int>& order)
{
    if (order.size() < 2)
        return true;
    // The whole list is checked before the first swap, so a refused order changes nothing.
    QVector<bool> seen(rowCount(), false);
    for (int src : order) {
        if (src < 0 || src >= rowCount() || seen[src]) {
            traceRefused("s3Table::applyNewRowOrder", s3FormatKeyValue("row", src));
            return false;
        }
        seen[src] = true;
    }
    setRedraw(false);
    s3StopWatch watch;
    watch.start();
    applyRowOrderStepsImpl(order);
    if (glob::testFlag(139))
        glob::traceLine(s3String("s3Table::applyNewRowOrder") +
                        s3String("(this=%1) t=%2").arg(s3String::hex(this), QString::number(watch.elapsed())));
    setRedraw(true);
    return true;
}

// Brings the rows into order with swaps, one position after the other. A swap sends the row at i
// to another place, and moved remembers where. For A B C and the order 2, 0, 1, the first swap of
// 2 and 0 gives C B A and notes 0 -> 2; at i = 1 the wanted row 0 is found at 2, and swapping 2
// and 1 gives C A B.
void s3Table::applyRowOrderStepsImpl(const QVector<int>& order)
{
    QHash<int, int> moved;
    // The last position needs no step: once the others are right, the row left over is there.
    for (int i = 0; i < order.size() - 1; ++i) {
        int src = order[i];
        if (src == i)
            continue;
        // A row can have been pushed on several times, so the notes are followed until no further
        // one exists. They can be erased on the way, because each row is wanted just once.
        for (auto it = moved.find(src); it != moved.end(); it = moved.find(src)) {
            src = it.value();
            moved.erase(it);
        }
        // Earlier swaps may already have brought the wanted row here.
        if (src == i)
            continue;
        moved.insert(i, src);
        swapRows(src, i);
    }
}

void s3Table::makeRowVisible(int rowIndex)
{
    // Names a column that is already in view, so the request is about the row alone.
    makeCellVisible(s3TableCell(this, rowIndex, firstVisibleColumn()));
}

void s3Table::setShowRowCount(bool on)
{
    m_showRowCount = on;
    updateRowCountDisplay();
}

void s3Table::updateRowCountDisplay()
{
    if (!m_showRowCount)
        return;
    // Without an event model the count is still shown; only a model with these events switched off
    // holds it back.
    if (s3EventModel* model = eventModel(); model && !model->isAktFrameEventsOn())
        return;
    s3DocWindow* window = s3DocWindowOfWidget(this);
    if (!window)
        return;
    const int count = rowCount();
    // Only a count of exactly 1 takes the first message; 0 uses the same one as 2 and more.
    window->setStatusText(5, s3String::number(count) + QLatin1Char(' ') + s3GetMessageText(count == 1 ? 390 : 391));
}

// --- Label column ---

void s3Table::showLabelColumn(bool rowNumbers, bool measure)
{
    // The first call decides: later ones change neither the width nor the kind of label.
    if (m_labelColumnShown)
        return;
    m_labelColumnShown = true;
    m_labelsAreRowNumbers = rowNumbers;
    int width = m_defaultLabelWidth;
    // Makes room for seven digits in the label font, enough for row 9999999.
    if (rowNumbers || measure)
        width = QFontMetrics(labelFont()).horizontalAdvance(QStringLiteral("9999999")) + cellPadding();
    showLabelColumnImpl(width, rowNumbers);
}

s3String s3Table::rowLabelText(int row) const
{
    if (!m_labelColumnShown)
        return s3String();
    // The number is worked out from the present position, so it needs no update when rows move;
    // row 0 shows 1.
    if (m_labelsAreRowNumbers)
        return s3String::number(row + 1);
    return labelText(row);
}

bool s3Table::isRowMarkingEnabled() const
{
    // Without a label column marking is off, whatever the other settings say.
    return m_labelColumnShown && (m_screenRowMarking || isLabelRowMarking() || canAppendRows());
}

// --- Row marks ---

void s3Table::initRowMarkRegion(int row)
{
    // The region's first row is the anchor for Shift+click and its second the row where the last
    // extension ended. The end may lie above the anchor, so the two are not sorted.
    m_rowMarkRegion = s3Range(row, row);
    if (glob::testFlag(169))
        glob::traceLine(s3String("s3Table::initRowMarkRegion") + s3String("(this=%1, rowIndex=%2)").arg(s3String::hex(this), QString::number(row)));
}

void s3Table::endRowMarkRegion(int row)
{
    m_rowMarkRegion = s3Range(m_rowMarkRegion.first(), row);
    if (glob::testFlag(169))
        glob::traceLine(s3String("s3Table::endRowMarkRegion") +
                        s3String("(this=%1, rowIndex=%2)  -->  (%3, %4)")
                            .arg(s3String::hex(this), QString::number(row), QString::number(m_rowMarkRegion.first()),
                                 QString::number(m_rowMarkRegion.second())));
}

// Only passes the wish to the event model; the marks themselves change in setRowMarks. Without a
// model nothing happens.
void s3Table::requestRowMarks(int first, int last, bool doSet, bool exclusive)
{
    if (s3EventModel* model = eventModel())
        model->markRows(this, first, last, doSet, exclusive);
}

bool s3Table::labelClick(int row, bool shift, bool control)
{
    if (!isValidRow(row))
        return false;
    if (!eventModel() || !eventsOn())
        return true;
    // A click that begins a drag must leave the marks alone, since they say which rows are
    // dragged.
    if (startLineDrag(row))
        return false;
    if (!shift && !control) {
        // A last row of -1 makes it a request for this single row, which also becomes the new
        // anchor in setRowMarks.
        requestRowMarks(row, -1, true, true);
        return true;
    }
    if (control && !shift) {
        requestRowMarks(row, -1, !isRowMarked(row), false);
        return true;
    }
    if (control && isRowMarked(row))
        return true;
    // Shift: exactly the rows from the anchor to the clicked row are marked;
    // what the last Shift+click marked beyond them is unmarked again.
    const int anchor = m_rowMarkRegion.first();
    // With no anchor to start from, the rows from the top to the clicked one are marked.
    if (!isValidRow(anchor)) {
        requestRowMarks(0, row, true, false);
        return true;
    }
    const int end = m_rowMarkRegion.second();
    if (isValidRow(end)) {
        // Positive only when the old end and the clicked row lie on the same side of the anchor; a
        // click on the anchor itself gives 0 and so unmarks everything beyond it. With anchor 5
        // and end 9, a click on 7 unmarks 9 to 8, and a click on 3 unmarks 9 to 6. The range
        // starts at the old end because setRowMarks knows the region by that row.
        const bool sameSide = (end - anchor) * (row - anchor) > 0;
        if (!sameSide && end != anchor)
            requestRowMarks(end, end > anchor ? anchor + 1 : anchor - 1, false, false);
        else if (sameSide && qAbs(end - anchor) > qAbs(row - anchor))
            requestRowMarks(end, end > anchor ? row + 1 : row - 1, false, false);
    }
    requestRowMarks(anchor, row, true, false);
    return true;
}

void s3Table::setRowMarks(int first, int last, bool doSet, bool exclusive, bool startDrag)
{
    if (glob::testFlag(169))
        glob::traceLine(s3String("s3Table::setRowMarks") + s3String("(this=%1, %2, %3, %4, %5, %6)")
                                                               .arg(s3String::hex(this), QString::number(first), QString::number(last),
                                                                    s3String::fromBool(doSet), s3String::fromBool(exclusive),
                                                                    s3String::fromBool(startDrag)));
    if (!isRowMarkingEnabled())
        return;
    s3StopWatch watch(true);
    watch.start();
    // The old marks go before first is looked at, so an exclusive call with first = -1 clears all
    // marks and sets none.
    if (exclusive)
        unmarkAllRows();
    if (first < 0)
        return;
    if (first >= rowCount() || last >= rowCount()) {
        traceRefused("s3Table::setRowMarks", s3FormatKeyValue("rowCount", rowCount()) + s3FormatKeyValue("first", first) +
                                                 s3FormatKeyValue("last", last));
        return;
    }
    int size = 1;
    if (last < 0) {
        // A single row becomes the anchor even when it is unmarked, so a Shift+click after a
        // Control+click counts from there.
        setRowsMarked(s3Range(first, first), doSet);
        initRowMarkRegion(first);
        if (startDrag)
            startLineDrag(first);
    } else {
        const s3Range range(first, last);
        size = range.length();
        setRowsMarked(range, doSet);
        if (doSet) {
            // Only a range that starts at the anchor moves the region's end; marks set elsewhere
            // leave the region alone.
            if (first == m_rowMarkRegion.first())
                endRowMarkRegion(last);
        } else if (first == m_rowMarkRegion.second()) {
            const int anchor = m_rowMarkRegion.first();
            // The end moves to the row next to the unmarked ones but never past the anchor. In a
            // region from 5 to 9, unmarking 9 to 8 gives max(7, 5) = 7; unmarking 9 to 5 gives
            // max(4, 5) = 5.
            endRowMarkRegion(last >= first ? qMin(last + 1, anchor) : qMax(last - 1, anchor));
        }
        if (startDrag)
            startLineDrag(last);
    }
    if (glob::testFlag(169) || glob::testFlag(203))
        glob::traceLine(s3String("s3Table::setRowMarks") + s3String("(this=%1) t=%2 µs, count=%3, doSet=%4")
                                                               .arg(s3String::hex(this), QString::number(watch.elapsed()),
                                                                    QString::number(size), s3String::fromBool(doSet)));
}
