// The current cell and what the user does around it: focus, clicks on cells,
// headings and labels, double clicks, the context menu and scrolling.
#include "widget/table/s3table.h"

#include "event/s3contenthelpers.h"
#include "event/s3event.h"
#include "event/s3inputhandlerbase.h"
#include "model/s3eventmodel.h"
#include "widget/table/s3inputhandlertable.h"

#include <core/s3point.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>

void s3Table::setCurrentCell(int row, int logicalColumn)
{
    // A cell the table does not have comes from a screen or the server: the
    // current cell stays, and the trace says what was asked.
    if (row < 0 || row >= rowCount() || logicalColumn >= columnCount()) {
        s3TestausProxy::instance()->write(s3String("s3Table::setCurrentCell") + s3String("() cell outside the table") +
                                          s3FormatKeyValue("rowIndex", row) +
                                          s3FormatKeyValue("logicalColumnIndex", logicalColumn) +
                                          s3FormatKeyValue("rowCount", rowCount()) +
                                          s3FormatKeyValue("columnCount", columnCount()));
        return;
    }
    // A negative column leaves the choice to the table. With gotoCol1OnInsert the first focus
    // column is taken; otherwise the current column stays, and the first focus column steps in
    // only when there is none.
    if (logicalColumn < 0) {
        if (!glob::userOptions()->gotoCol1OnInsert)
            logicalColumn = currentCell().column();
        if (logicalColumn < 0 || glob::userOptions()->gotoCol1OnInsert)
            logicalColumn = firstFocusColumn();
    }
    // Still negative when no column can take the focus, for example because all are hidden.
    if (logicalColumn < 0)
        return;
    if (glob::testFlag(227))
        glob::traceLine(s3String("s3Table::setCurrentCell") +
                        s3String("%1 name = \"%2\"").arg(s3TableCell(this, row, logicalColumn).toString(), s3WidgetTraceName(this)));
    setCurrentCellImpl(row, logicalColumn);
    // Asks for the current cell again, so the table scrolls to the cell that really became current
    // and not to the one requested.
    makeCellVisible(currentCell());
}

void s3Table::setCurrentCellQuietly(const s3TableCell& cell)
{
    // While this is false, currentCellChanged stops after the activation step: a changed value is
    // neither processed nor accepted.
    m_reportCellChanges = false;
    setCurrentCell(cell.row(), cell.column());
    m_reportCellChanges = true;
}

void s3Table::setCurrentRow(int row)
{
    // A negative current column does no harm, as setCurrentCell then picks one.
    setCurrentCell(row, currentCell().column());
}

void s3Table::focusCell(int row, int logicalColumn)
{
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    setCurrentCell(row, logicalColumn);
}

void s3Table::goToFirstCell()
{
    // Passes over locked columns, unlike firstFocusColumn, which prefers them. The cell is set
    // only if the table could bring that column to the front.
    const int c = nextColumn(-1, true);
    if (c >= 0 && setFirstVisibleColumn(c))
        setCurrentCell(0, c);
}

void s3Table::currentCellChanged(const s3TableCell& cell)
{
    if (glob::testFlag(227))
        glob::traceLine(s3String("s3Table::currentCellChanged") +
                        s3String("%1 name = \"%2\" currentCell = %3")
                            .arg(cell.toString(), s3WidgetTraceName(this), currentCell().toString()));
    // Runs even for quiet changes, so it has to stay ahead of the check of m_reportCellChanges.
    if (cell.isSet())
        s3ProcessTableCellActivated(this);
    if (!m_reportCellChanges)
        return;
    // An unchanged widget goes straight to accepting its value. With events off, a change in a
    // select-button column is left alone, while one in another column is processed but not
    // accepted here.
    if (s3WidgetIsChanged(this)) {
        if (!eventsOn() && isSelectButtonColumn(cell.column()))
            return;
        s3ProcessTableCellChanged(this);
        // Asked again because the processing above may have switched events off.
        if (!eventsOn())
            return;
    }
    s3WidgetAcceptValue(this);
}

void s3Table::headerCellClicked(const s3TableCell& cell, Qt::KeyboardModifiers modifiers)
{
    if (!eventsOn())
        return;
    const s3TableCell current = currentCell();
    // The target takes from the current cell what the header cell lacks. With (5, 1) current, a
    // click on heading 3 gives (5, 3), on label 2 gives (2, 1), and on the corner (5, 1). Without
    // a valid current cell a heading leads to row 0.
    s3TableCell target;
    if (cell.isCorner())
        target = current;
    else if (cell.isLabel())
        target = s3TableCell(this, cell.row(), current.column());
    else if (cell.isHeading())
        target = s3TableCell(this, current.isValid() ? current.row() : 0, cell.column());
    else
        return;
    if (hasFocus()) {
        // The click asks for no other cell here, so a pending change is processed directly instead
        // of through a change of cell.
        if (target.row() == current.row() && target.column() == current.column()) {
            if (s3WidgetIsChanged(this))
                s3ProcessTableCellChanged(this);
        } else {
            setCurrentCell(target.row(), target.column());
        }
    } else {
        focusCell(target);
    }
    if (s3InputHandlerTable* handler = tableInputHandler()) {
        s3TableClick click;
        click.m_ctrl = modifiers & Qt::ControlModifier;
        click.m_shift = modifiers & Qt::ShiftModifier;
        click.m_alt = modifiers & Qt::AltModifier;
        // The handler gets the header cell that was clicked, not the target, so it can still tell
        // a heading from a label.
        click.m_cell = cell;
        handler->tableClick(click);
    }
}

void s3Table::processClick(const s3TableClick& click, bool)
{
    doHeaderClick(click);
}

void s3Table::doHeaderClick(const s3TableClick& click)
{
    if (!eventsOn())
        return;
    const s3TableCell& cell = click.cell();
    if (cell.isCorner())
        return;
    if (cell.isLabel()) {
        labelClick(cell.row(), click.shift(), click.ctrl());
        return;
    }
    if (!cell.isHeading())
        return;
    // Checked before the sort conditions, so Alt marks a column that cannot be sorted, and does so
    // in a table with one row or none.
    if (click.alt()) {
        markColumn(cell.column());
        return;
    }
    // A single row has no order to change. Ctrl chooses the command that sorts by a further
    // column.
    if (rowCount() > 1 && isSortableColumn(cell.column()))
        s3ProcessMenuCommand(this, click.ctrl() ? s3Literal("TabelleSpalteSortierenZusaetzlich")
                                                : s3Literal("TabelleSpalteSortieren"));
}

void s3Table::cellClicked(const s3TableCell& cell)
{
    if (glob::testFlag(161))
        glob::traceLine(s3String("s3Table::cellClicked") + s3String("(%1) table = %2 hasFocus = %3 currentCell = %4")
                                                               .arg(cell.toString(), s3WidgetTraceName(this),
                                                                    s3String::fromBool(hasFocus()), currentCell().toString()));
    const s3TableCell current = currentCell();
    // pressCurrentCell acts on the current cell, not on the argument. If the focus or the move to
    // the clicked cell did not come about, going on would press a different cell.
    if (!hasFocus() || !cell.isValid() || cell.row() != current.row() || cell.column() != current.column())
        return;
    if (isButtonColumn(cell.column()) || isCheckBoxColumn(cell.column()))
        pressCurrentCell();
}

void s3Table::pressCurrentCell()
{
    if (s3InputHandlerTable* handler = tableInputHandler())
        handler->cellActivated();
}

void s3Table::doubleClicked()
{
    // Check boxes react to the single click in cellClicked, so a double click on one does not zoom
    // the row as well.
    if (isCheckBoxColumn(currentCell().column()))
        return;
    if (s3InputHandlerTable* handler = tableInputHandler())
        handler->rowZoom();
}

void s3Table::doFocusEvent(QFocusEvent* event)
{
    if (!event)
        return;
    if (glob::testFlag(227))
        glob::traceLine(s3String("s3Table::doFocusEvent") +
                        s3String("(%1) name = \"%2\" currentCell = %3")
                            .arg(s3FormatKeyValue("focusIn", event->gotFocus()), s3WidgetTraceName(this), currentCell().toString()));
    if (s3InputHandlerBase* handler = inputHandler())
        handler->focusHandler(event);
}

void s3Table::notifyScrolled()
{
    s3EventModel* model = eventModel();
    // The flag stops the recursion when the model's reaction scrolls this table and leads back
    // here.
    if (m_notifyingScroll || !model)
        return;
    m_notifyingScroll = true;
    model->notifyHorizontalScroll(this);
    m_notifyingScroll = false;
}

void s3Table::doContextMenuEvent(QContextMenuEvent* event)
{
    s3InputHandlerBase* handler = inputHandler();
    if (!event || !handler || !eventsOn())
        return;
    // Cleared first, so a menu without a cell does not work with the cell of the menu before it.
    m_contextMenuCell = s3TableCell();
    // The position for a menu opened without the mouse when the current cell has no usable
    // rectangle.
    QPoint pos(5, 5);
    if (event->reason() == QContextMenuEvent::Mouse) {
        pos = event->pos();
        const s3TableCell hit = cellAtPoint(pos);
        if (hit.isValid()) {
            // The cell under the pointer becomes current before the menu opens, so the menu and
            // the current cell agree. A heading changes only the column and keeps the row.
            focusCell(hit);
        } else if (hit.isHeading()) {
            const s3TableCell current = currentCell();
            focusCell(current.isValid() ? current.row() : 0, hit.column());
        }
        // Changing the cell can run event processing that switches events off; then no menu opens
        // and the event stays unaccepted.
        if (!eventsOn())
            return;
        m_contextMenuCell = hit;
    } else {
        QRect rect = cellRect(currentCell());
        if (rect.isValid() && s3MapRectFromGlobal(this, rect)) {
            // Below the middle of the cell: left 100, top 40, width 60 and height 20 give (130,
            // 60).
            pos = QPoint(rect.left() + rect.width() / 2, rect.top() + rect.height());
            m_contextMenuCell = currentCell();
        }
    }
    // An accepted event is not passed on to the parent widget, which could open a second menu.
    event->accept();
    handler->showContextMenu(s3Point(pos));
}
