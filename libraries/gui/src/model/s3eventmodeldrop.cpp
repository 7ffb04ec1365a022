// What the base model lets be dropped on its windows, and the row marks of
// its tables.
#include "model/s3eventmodel.h"

#include "widget/dragdrop/s3dragcontent.h"
#include "widget/s3iwidget.h"
#include "widget/table/s3table.h"
#include "widget/table/s3tablecell.h"

#include <core/s3messagedictionary.h>

namespace {

// The column types that take typed input: text, combo, object, object line,
// date and file name.
bool takesInput(int cellType)
{
    return s3IsTextEditableCellType(cellType);
}

// Both indexes must be 0 or more, so row 3 with column -1 is not a data cell.
bool isDataCell(const s3TableCell& cell)
{
    return cell.m_rowIndex >= 0 && cell.m_logicalColumnIndex >= 0;
}

// Decides by a chain of early exits. The message is filled on acceptance as well as on the two
// refusals that have a text; the other exits leave it as the caller passed it.
bool canDropTextOnCell(const s3TableCell& cell, const s3DragContent& content, const s3String& text,
                       const s3String& fileName, s3String& message)
{
    s3Table* table = cell.m_table;
    if (!table || !table->isEditable())
        return false;
    // In phase 2 an editable table is enough: the cell is not looked at yet and no message is set.
    if (content.dropPhase() == 2)
        return true;
    if (!isDataCell(cell) || content.isFromCell(cell, false))
        return false;
    // The column type is tested before the read-only state, so a cell that fails both reports
    // 5176, not 5175.
    if (!takesInput(table->columnCellType(cell.m_logicalColumnIndex))) {
        message = s3GetMessageText(5176);
        return false;
    }
    if (table->isCellReadOnly(cell)) {
        message = s3GetMessageText(5175);
        return false;
    }
    if (table->isFileNameCell(cell) && !fileName.isEmpty())
        message = s3GetMessageText(8841).arg(fileName);
    else
        message = s3GetMessageText(5174).arg(text);
    return true;
}

// Needs a target whose widget exists and is not itself a window; otherwise it refuses without a
// message.
bool canDropTextOnChild(const s3ChildInfo* target, const s3String& text, const s3String& fileName, s3String& message)
{
    if (!target || !target->m_win || target->m_win->isWindow())
        return false;
    // The file name is shown only if the item has flag 0x10 and the drag carries a name; otherwise
    // the text is shown.
    if ((target->m_s3Item.m_flags & 0x10) && !fileName.isEmpty())
        message = s3GetMessageText(8841).arg(fileName);
    else
        message = s3GetMessageText(8840).arg(text);
    return true;
}

} // namespace

bool s3EventModel::canDrop(const s3ChildInfo* target, const s3TableCell* cell, const s3DragContent& content,
                           s3String& message)
{
    const int phase = content.dropPhase();
    // Only phases 2, 3 and 4 can be accepted; 1 or 5 ends here, whatever is dragged.
    if (phase < 2 || phase > 4)
        return false;
    const s3String action = content.dragAction();
    if (action == s3Literal("DRAG_CELL") || action == s3Literal("DRAG_OBJECT")) {
        const s3String text = content.text().elided(50);
        const s3String fileName = content.fileName().elided(50);
        // Text is required even when there is a file name, so a drag with only a file name is
        // refused.
        if (text.isEmpty())
            return false;
        // A given cell takes precedence, and the target is then ignored.
        return cell ? canDropTextOnCell(*cell, content, text, fileName, message)
                    : canDropTextOnChild(target, text, fileName, message);
    }
    if (action == s3Literal("DRAG_COLUMN") && cell) {
        if (!content.isFromWidget(cell->m_table))
            return false;
        if (phase == 2)
            return true;
        if (!cell->m_table)
            return false;
        // NoColumn is turned into -1 before the table is asked; other indexes pass unchanged.
        const int column = cell->m_logicalColumnIndex == s3TableCell::NoColumn ? -1 : cell->m_logicalColumnIndex;
        return cell->m_table->canMoveColumn(column, content.logicalColumnIndex(), message);
    }
    return false;
}

bool s3EventModel::dropContent(const s3ChildInfo*, const s3TableCell* cell, const s3DragContent& content)
{
    // A column dragged within its own table moves there, before the column
    // under the drop (to the end past the last one), by the table's rules.
    if (content.dragAction() == s3Literal("DRAG_COLUMN") && cell && cell->m_table &&
        content.isFromWidget(cell->m_table)) {
        // Any negative index becomes -1, while column 2 stays 2.
        const int column = cell->m_logicalColumnIndex >= 0 ? cell->m_logicalColumnIndex : -1;
        cell->m_table->moveColumn(column, content.logicalColumnIndex(), true);
        return true;
    }
    // DRAG_LINES returns true with nothing done here; cell and object drags return false.
    return content.dragAction() == s3Literal("DRAG_LINES");
}

void s3EventModel::markRows(s3Table* table, int firstRow, int lastRow, bool mark, bool flag)
{
    // The mark value is also passed as update, so marking asks for an update and unmarking does
    // not.
    setTableRowMarks(table, firstRow, lastRow, mark, flag, mark);
}

void s3EventModel::setTableRowMarks(s3Table* table, int firstRow, int lastRow, bool mark, bool flag, bool update)
{
    if (table)
        table->setRowMarks(firstRow, lastRow, mark, flag, update);
}

void s3EventModel::clearRowMarks(s3Table* table)
{
    // A null table is ignored, as in setTableRowMarks.
    if (table)
        table->unmarkAllRows();
}
