/*
 * Links a table to the input handling: the handler keeps the row and column it last took from the
 * table, and answers questions about text, changes, drops and menus for that cell. While
 * m_queueInput is set, a click or an activation is stored instead of run, and eventsRestarted
 * later replays at most one stored input per call. saveValue records the position and old text to
 * which restoreValue goes back. Between two saves the handler's cell and the table's current cell
 * can therefore differ, and a change here has to choose the right one of the two.
 */
#include "widget/table/s3inputhandlertable.h"

#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "model/s3eventmodel.h"
#include "event/s3contextmenurequest.h"
#include "widget/dragdrop/s3dragcontent.h"
#include "widget/s3servicefunctions.h"
#include "widget/table/s3table.h"

#include <QContextMenuEvent>

namespace {

// The font font_dlg serves both when useFontTableEdit is off and when font_dlgedit is not found.
s3RefFontDescriptor* tableFont()
{
    s3RefFontDescriptor* edit = useFontTableEdit ? s3RefFontDescriptor::find(s3Literal("font_dlgedit")) : nullptr;
    return edit ? edit : s3RefFontDescriptor::find(s3Literal("font_dlg"));
}

bool takesText(int cellType)
{
    return s3IsTextEditableCellType(cellType);
}

} // namespace

s3InputHandlerTable::s3InputHandlerTable(s3Table* table)
    : s3InputHandlerPane(table, tableFont(), false, false), m_table(table)
{
}

s3InputHandlerTable::~s3InputHandlerTable() = default;

s3TableCell s3InputHandlerTable::cell() const
{
    // Built from the saved position, not from currentCell(), so it still names the old cell after
    // the table has moved on and before saveValue runs.
    return s3TableCell(m_table, m_itemIndex, m_columnIndex);
}

s3String s3InputHandlerTable::text() const
{
    return m_table ? m_table->cellText(cell()) : s3String();
}

bool s3InputHandlerTable::elementRect(QRect& out) const
{
    if (!m_table)
        return false;
    out = m_table->cellRect(cell());
    // out is overwritten even when the result is false, so the result has to be tested before the
    // rectangle is used.
    return out.isValid();
}

bool s3InputHandlerTable::isCellChanged(bool commitEditor) const
{
    if (!m_table || !takesText(m_table->columnCellType(m_columnIndex)))
        return false;
    if (commitEditor)
        m_table->commitEditor();
    // Read after the commit, so that a change which the commit reports to this handler counts in
    // the answer.
    return m_changed;
}

bool s3InputHandlerTable::mayChange(bool check) const
{
    if (!m_table || m_table->rowCount() < 1)
        return false;
    return s3InputHandlerPane::mayChange(check);
}

bool s3InputHandlerTable::isEditReadOnly() const
{
    // This asks about the table's current cell, while text() and elementRect() work on the saved
    // one.
    return m_table && m_table->isCellReadOnly(m_table->currentCell());
}

bool s3InputHandlerTable::hasChangedColumnOrder() const
{
    return m_table && m_table->hasLockedOrMovedColumn();
}

void s3InputHandlerTable::saveValue()
{
    // The mark of a change goes even without a table. Below, the position is stored before the
    // text is read, because cell() is built from m_itemIndex and m_columnIndex; in the other order
    // m_oldText would belong to the previous cell.
    m_changed = false;
    if (!m_table)
        return;
    const s3TableCell current = m_table->currentCell();
    m_itemIndex = current.m_rowIndex;
    m_columnIndex = current.m_logicalColumnIndex;
    m_oldText = m_table->cellText(cell());
}

bool s3InputHandlerTable::eventsRestarted(bool discard)
{
    // Comes first because the replay of text and activation works on cell(), which has to name the
    // current cell by then.
    saveValue();
    if (discard) {
        m_queuedActivation = false;
        clearQueuedText();
        m_queuedClick = s3TableClick();
        return false;
    }
    // Only the first of the kept inputs is given again.
    if (hasQueuedText()) {
        // The stored input is copied and its store cleared before the replay, so that anything the
        // replay queues anew is kept. With text and a click both stored, this call drops the text
        // and returns true, and the click stays stored.
        const s3String text = queuedText();
        clearQueuedText();
        if (m_table)
            m_table->doDrop(cell(), text);
        return true;
    }
    if (!m_queuedClick.isEmpty()) {
        const s3TableClick click = m_queuedClick;
        m_queuedClick = s3TableClick();
        if (m_table)
            m_table->processClick(click, true);
        // A click need not start an event: true is returned only if events are off after it,
        // whereas replayed text or an activation returns true in any case.
        return !eventsOn();
    }
    if (m_queuedActivation) {
        m_queuedActivation = false;
        processActivation(true);
        return true;
    }
    return false;
}

// On entering, the table as a whole is asked (its first cell); later the cell
// under the drag. The target cell's own read-only state is the model's to
// judge, not the current cell's.
bool s3InputHandlerTable::dropAllowed(s3DragContent& content)
{
    if (!m_table)
        return false;
    const s3TableCell target =
        content.dropPhase() == 2 ? s3TableCell(m_table, 0, 0) : m_table->cellAtPoint(content.pos());
    if (!target.m_table)
        return false;
    return checkDrop(m_childInfo, true, content, &target);
}

bool s3InputHandlerTable::doDrop(const s3DragContent& content)
{
    // dropAllowed takes its content by non-const reference; the copy keeps the caller's content
    // unchanged.
    s3DragContent copy = content;
    if (!m_table || !dropAllowed(copy))
        return false;
    const s3TableCell target = m_table->cellAtPoint(content.pos());
    if (!target.m_table)
        return false;
    if (s3EventModel* model = eventModel(); model && model->dropContent(m_childInfo, &target, content))
        return true;
    s3String text = content.text();
    // With an empty file name the content's text stays in use, so plain text can be dropped on a
    // file-name cell too.
    if (m_table->columnCellType(target.m_logicalColumnIndex) == s3CellFileName && !content.fileName().isEmpty())
        text = content.fileName();
    m_table->doDrop(target, text);
    return true;
}

void s3InputHandlerTable::restoreValue()
{
    // Back on the refused cell: the move is the program's, never the clerk
    // leaving a changed cell, which would send the refused text again.
    if (m_table)
        m_table->setCurrentCellQuietly(s3TableCell(m_table, m_itemIndex, m_columnIndex));
    // Input stored during the failed call is dropped, so the next eventsRestarted finds none of it
    // to replay.
    m_queuedActivation = false;
    clearQueuedText();
    m_queuedClick = s3TableClick();
    // processActivation writes the toggled text before the event goes out, so a check box has to
    // be set back here. Cells of other types are left with the text they have.
    if (m_table && m_table->columnCellType(m_columnIndex) == s3CellCheckBox)
        m_table->setCellText(cell(), m_oldText);
}

void s3InputHandlerTable::reselect()
{
    if (!m_table)
        return;
    // The saved cell is scrolled into view, but the table's current cell is edited. Both are the
    // same cell after saveValue.
    m_table->makeCellVisible(cell());
    m_table->doEditCurrentCell();
}

void s3InputHandlerTable::tableClick(const s3TableClick& click)
{
    if (m_queueInput) {
        // A later click replaces an earlier one: of three clicks during the wait, only the third
        // is kept.
        m_queuedClick = click;
        return;
    }
    if (m_table)
        m_table->processClick(click, false);
}

void s3InputHandlerTable::rowZoom()
{
    if (!eventsOn())
        return;
    s3DocWindow* window = s3DocWindowOfWidget(m_table);
    // The double click event is the fallback, sent when the table has no document window or the
    // menu action was not triggered.
    if (!window || !window->triggerMenuAction(s3Literal("TabelleZeileLupe"), true))
        s3ProcessDoubleClick(m_table);
}

void s3InputHandlerTable::cellActivated()
{
    if (m_queueInput) {
        // A flag, not a counter: two activations of a check box during the wait toggle it once,
        // and it is the cell current at the restart that is toggled.
        m_queuedActivation = true;
        return;
    }
    processActivation(false);
}

void s3InputHandlerTable::processActivation(bool delayed)
{
    if (!m_table)
        return;
    if (isEditReadOnly()) {
        s3ProcessReadOnlyEdited(m_table, false);
        return;
    }
    const s3TableCell here = cell();
    if (m_table->columnCellType(here.m_logicalColumnIndex) == s3CellCheckBox) {
        // A text that s3IsTrueText accepts becomes the text of false, and every other text the
        // text of true. The new text is in the cell before s3ProcessChecked runs, so the event
        // finds the new state.
        const bool wasTrue = s3IsTrueText(m_table->cellText(here));
        m_table->setCellText(here, s3BoolText(!wasTrue));
        s3ProcessChecked(m_table, delayed);
        return;
    }
    s3ProcessClick(m_table, delayed);
}

bool s3InputHandlerTable::contextMenuHandler(QContextMenuEvent* event)
{
    if (!m_table)
        return false;
    m_table->doContextMenuEvent(event);
    return true;
}

void s3InputHandlerTable::showContextMenuByKeyboard()
{
    if (!m_table)
        return;
    // The event lives on the stack, so the table may use the pointer only during the call.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint());
    m_table->doContextMenuEvent(&event);
}

void s3InputHandlerTable::initContextMenu(s3ContextMenu* menu)
{
    s3ContextMenuRequest request;
    if (!m_table) {
        doInitContextMenu(menu, request);
        return;
    }
    request.m_columnWidths = true;
    request.m_copyMarkedRows = m_table->isLabelRowMarking();
    request.m_rowAppend = m_table->canAppendRows();
    const s3TableCell cell = m_table->contextMenuCell();
    const int column = cell.column();
    if (cell.isValid()) {
        if (const s3TableColumn* description = m_table->column(column)) {
            request.m_screenInfo = true;
            request.m_tableCell = true;
            request.m_singleColumnWidths = true;
            // Inside a cell, appending becomes part of row editing. If rows can be appended,
            // m_rowEditing is now true and m_rowAppend false; the case s3CellNone below swaps the
            // two back.
            request.m_rowEditing = request.m_rowAppend;
            request.m_rowAppend = false;
            switch (description->cellType()) {
            case s3CellNone:
                request.m_tableCell = false;
                request.m_screenInfo = false;
                request.m_rowAppend = request.m_rowEditing;
                request.m_rowEditing = false;
                break;
            case s3CellSelection:
                request.m_contextCommands = request.m_findAccept = request.m_objectCommands = true;
                request.m_screenInfo = false;
                break;
            case s3CellEditText:
            case s3CellComboBox: request.m_edit = request.m_contextCommands = request.m_fieldEvents = true; break;
            case s3CellButton:
            case s3CellIconButton: request.m_contextCommands = request.m_buttonEvents = true; break;
            case s3CellCheckBox:
            case s3CellSelectButton: request.m_contextCommands = request.m_fieldEvents = true; break;
            case s3CellDbObject:
                request.m_edit = request.m_objectReference = request.m_openSelection = true;
                request.m_contextCommands = request.m_fieldEvents = true;
                break;
            case s3CellDbObjectLine:
            case s3CellDate:
            case s3CellFileName:
                request.m_edit = request.m_openSelection = request.m_contextCommands = request.m_fieldEvents = true;
                break;
            case s3CellReserve:
            case s3CellDocument:
                request.m_documentDelete = true;
                // Empty text is also what makes cellIcon of the table choose the icon for a new
                // document instead of an open one.
                request.m_documentLocked = m_table->cellText(cell).isEmpty();
                if (description->isDocument()) {
                    request.m_documentExtras = description->serverName().startsWith(QLatin1String("ART"));
                    request.m_contextCommands = request.m_buttonEvents = true;
                }
                break;
            default:
                if (description->cellType() == 1)
                    request.m_screenInfo = false;
                break;
            }
        }
        if (m_table->isRowMarkingEnabled()) {
            request.m_rowMarking = true;
            request.m_rowMarked = m_table->isRowMarked(cell.row());
        }
    } else if (cell.isHeading() && m_table->column(column)) {
        request.m_tableHeading = true;
        request.m_singleColumnWidths = true;
    }
    if (request.m_tableCell || request.m_tableHeading) {
        s3String message;
        s3EventModel* model = eventModel();
        // Without an event model nothing can object, and sorting is offered.
        request.m_sortable = !model || model->isSortAllowed(m_table, message);
        if (m_table->isColumnLocked(column))
            request.m_columnLocked = true;
        else
            request.m_columnUnlocked = true;
        request.m_columnMarked = m_table->isColumnMarked(column);
        // The first marked column is the partner for the move. With the menu on column 5 and
        // column 2 marked, canMoveColumn(5, 2) decides; without a marked column m_columnMovable
        // keeps its default.
        for (int c = 0; c < m_table->columnCount(); ++c)
            if (m_table->isColumnMarked(c)) {
                request.m_columnMovable = m_table->canMoveColumn(column, c, message);
                break;
            }
    }
    doInitContextMenu(menu, request);
}

void s3InputHandlerTable::pressCell()
{
    cellActivated();
}
