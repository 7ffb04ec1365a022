/*
 * Converts a table position into the forms its users need: read from a model index, turned into a
 * visual column, printed for traces, tested against search criteria, or handed to the native grid.
 * The cell keeps the logical column and asks the table for the visual one at each call, so no
 * visual position is stored that could go stale. Without a table, the search and the grid access
 * give false.
 */
#include "widget/table/s3tablecell.h"

#include "frame/s3docwindow.h"
#include "frame/s3findcriteria.h"
#include "model/s3eventmodel.h"
#include "widget/table/s3table.h"
#include "widget/table/s3tablemodel.h"
#include "widget/table/s3tableqt.h"

#include <QGuiApplication>
#include <QModelIndex>

s3TableCell::s3TableCell(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    m_rowIndex = index.row();
    m_logicalColumnIndex = index.column();
    // An index of another model, a proxy for instance, keeps its row and column but leaves the
    // table null, so matches() and ensureAccessPosition() then give false.
    if (const auto* model = qobject_cast<const s3TableModel*>(index.model()))
        m_table = model->table();
}

int s3TableCell::visualColumn() const
{
    if (m_logicalColumnIndex < 0)
        return m_logicalColumnIndex;
    return m_table ? m_table->visualColumnIndex(m_logicalColumnIndex) : -1;
}

s3String s3TableCell::toString() const
{
    // The special indexes are named whatever the other index holds.
    const QString row = m_rowIndex == HeadingRow ? QStringLiteral("HEADING") : QString::number(m_rowIndex);
    const QString column =
        m_logicalColumnIndex == LabelColumn ? QStringLiteral("LABEL") : QString::number(m_logicalColumnIndex);
    return s3String(QStringLiteral("(%1, %2)").arg(row, column));
}

bool s3TableCell::matches(const s3FindCriteria& criteria) const
{
    if (!m_table || criteria.pattern.isEmpty())
        return false;
    s3String text;
    switch (criteria.what) {
    case s3FindCriteria::ValueText: text = m_table->exportText(*this); break;
    case s3FindCriteria::Caption: text = m_table->columnTitle(m_logicalColumnIndex); break;
    case s3FindCriteria::ChildName:
    case s3FindCriteria::SecondChildName:
    case s3FindCriteria::ServerId: {
        if (m_table->isSelectButtonColumn(m_logicalColumnIndex))
            break;
        s3DocWindow* window = s3DocWindowOfWidget(m_table);
        s3EventModel* model = window ? window->eventModel() : nullptr;
        s3ChildInfo* child = nullptr;
        if (!model || !model->findChild_column(m_logicalColumnIndex, child) || !child)
            break;
        if (criteria.what == s3FindCriteria::ChildName)
            text = child->name();
        else if (criteria.what == s3FindCriteria::SecondChildName)
            text = child->m_name2;
        else
            text = s3String::number(child->m_s3Item.m_s3ID);
        break;
    }
    default: break;
    }
    if (text.isEmpty())
        return false;
    return text.indexOfWord(criteria.pattern, 0, criteria.matchCase, criteria.wholeWord) >= 0;
}

bool s3TableCell::ensureAccessPosition()
{
    // A flag set for an earlier access position no longer holds once the
    // grid's access position moved to another cell.
    if (m_accessPositionSet && m_table && m_accessGeneration == m_table->accessGeneration())
        return true;
    // Cleared before the checks, so that a failed move cannot leave the flag of an earlier one
    // standing.
    m_accessPositionSet = false;
    if (!m_table)
        return false;
    // The grid is addressed by visual column. LabelColumn (-5) comes back from visualColumn()
    // unchanged and passes the next test, while Unset (-1) and NoColumn (-2) are refused.
    const int column = visualColumn();
    if ((column < 0 && column != LabelColumn) || (m_rowIndex < 0 && m_rowIndex != HeadingRow))
        return false;
    if (!m_table->setAccessPosition(column, m_rowIndex))
        return false;
    m_accessPositionSet = true;
    // Read after the move, so that a change of the count made by the move itself does not
    // invalidate the flag just set.
    m_accessGeneration = m_table->accessGeneration();
    return true;
}

s3TableClick s3TableClick::fromCurrentModifiers(const s3TableCell& cell)
{
    // Asks for the keys held now, where keyboardModifiers() would give the state as of the last
    // event.
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    s3TableClick click;
    click.m_ctrl = mods & Qt::ControlModifier;
    click.m_shift = mods & Qt::ShiftModifier;
    click.m_alt = mods & Qt::AltModifier;
    click.m_cell = cell;
    return click;
}
