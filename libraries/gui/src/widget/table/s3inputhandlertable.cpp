#include "widget/table/s3inputhandlertable.h"

#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "model/s3eventmodel.h"
#include "widget/dragdrop/s3dragcontent.h"
#include "s3servicefunctions.h"
#include "widget/table/s3table.h"

namespace {

s3RefFontDescriptor* tableFont()
{
    s3RefFontDescriptor* edit = useFontTableEdit ? s3RefFontDescriptor::find(s3Literal("font_dlgedit")) : nullptr;
    return edit ? edit : s3RefFontDescriptor::find(s3Literal("font_dlg"));
}

bool takesText(int cellType)
{
    switch (cellType) {
    case s3Table::CellEditText:
    case s3Table::CellComboBox:
    case s3Table::CellDbObject:
    case s3Table::CellDbObjectLine:
    case s3Table::CellDate:
    case s3Table::CellFileName: return true;
    default: return false;
    }
}

} // namespace

s3InputHandlerTable::s3InputHandlerTable(s3Table* table)
    : s3InputHandlerPane(table, tableFont(), false, false), m_table(table)
{
}

s3InputHandlerTable::~s3InputHandlerTable() = default;

s3TableCell s3InputHandlerTable::cell() const
{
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
    return out.isValid();
}

bool s3InputHandlerTable::isCellChanged(bool commitEditor) const
{
    if (!m_table || !takesText(m_table->columnCellType(m_columnIndex)))
        return false;
    if (commitEditor)
        m_table->commitEditor();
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
    return m_table && m_table->isCellReadOnly(m_table->currentCell());
}

bool s3InputHandlerTable::hasChangedColumnOrder() const
{
    return m_table && m_table->hasShownColumn();
}

void s3InputHandlerTable::saveValue()
{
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
    saveValue();
    if (discard) {
        m_queuedActivation = false;
        clearQueuedText();
        m_queuedClick = s3TableClick();
        return false;
    }
    // Only the first of the kept inputs is given again.
    if (hasQueuedText()) {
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
        content.dropPhase() == 2 ? s3TableCell(m_table, 0, 0) : m_table->cellAt(content.pos());
    if (!target.m_table)
        return false;
    return checkDrop(m_childInfo, true, content, &target);
}

bool s3InputHandlerTable::doDrop(const s3DragContent& content)
{
    s3DragContent copy = content;
    if (!m_table || !dropAllowed(copy))
        return false;
    const s3TableCell target = m_table->cellAt(content.pos());
    if (!target.m_table)
        return false;
    if (s3EventModel* model = eventModel(); model && model->dropContent(m_childInfo, &target, content))
        return true;
    s3String text = content.text();
    if (m_table->columnCellType(target.m_logicalColumnIndex) == s3Table::CellFileName && !content.fileName().isEmpty())
        text = content.fileName();
    m_table->doDrop(target, text);
    return true;
}

void s3InputHandlerTable::restoreValue()
{
    if (m_table)
        m_table->setCurrentCell(m_itemIndex, m_columnIndex);
    m_queuedActivation = false;
    clearQueuedText();
    m_queuedClick = s3TableClick();
    if (m_table && m_table->columnCellType(m_columnIndex) == s3Table::CellCheckBox)
        m_table->setCellText(cell(), m_oldText);
}

void s3InputHandlerTable::reselect()
{
    if (!m_table)
        return;
    m_table->makeCellVisible(cell());
    m_table->doEditCurrentCell();
}

void s3InputHandlerTable::tableClick(const s3TableClick& click)
{
    if (m_queueInput) {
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
    if (!window || !window->triggerMenuAction(s3Literal("TabelleZeileLupe"), true))
        s3ProcessDoubleClick(m_table);
}

void s3InputHandlerTable::cellActivated()
{
    if (m_queueInput) {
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
    if (m_table->columnCellType(here.m_logicalColumnIndex) == s3Table::CellCheckBox) {
        const bool wasTrue = m_table->cellText(here) == s3BoolText(true);
        m_table->setCellText(here, s3BoolText(!wasTrue));
        s3ProcessChecked(m_table, delayed);
        return;
    }
    s3ProcessClick(m_table, delayed);
}
