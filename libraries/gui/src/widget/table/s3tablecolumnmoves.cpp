// Column navigation in visual order and column moves by whole groups.
#include "widget/table/s3table.h"

#include "model/s3eventmodel.h"
#include "widget/s3windowfunctions.h"
#include "widget/table/s3columnconfiguration.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

int s3Table::nextColumn(int logicalColumn, bool skipLocked) const
{
    // The search starts behind the last column of the group, so a step leaves the whole group.
    // Where column() finds nothing, as for the -1 some callers pass, v is -1 and the search begins
    // at the left edge.
    const s3Range group = columnGroup(logicalColumn);
    int v = column(logicalColumn) ? visualColumnIndex(group.max()) : -1;
    // Covers an empty table too: -1 >= 0 - 1 holds.
    if (v >= columnCount() - 1)
        return -1;
    for (++v; v < columnCount(); ++v) {
        const int c = logicalColumnIndex(v);
        if (c >= 0 && !isColumnHidden(c) && !(skipLocked && isColumnLocked(c)))
            return c;
    }
    return -1;
}

int s3Table::previousColumn(int logicalColumn, bool skipLocked) const
{
    const s3Range group = columnGroup(logicalColumn);
    // Without a column v stands one past the last position, so the search covers the table from
    // its right end.
    int v = column(logicalColumn) ? visualColumnIndex(group.min()) : columnCount();
    if (v < 1)
        return -1;
    for (--v; v >= 0; --v) {
        const int c = logicalColumnIndex(v);
        if (c >= 0 && !isColumnHidden(c) && !(skipLocked && isColumnLocked(c)))
            return c;
    }
    return -1;
}

int s3Table::firstFocusColumn() const
{
    // A visible locked column wins over unlocked ones, even those further left; only without one
    // does the first unlocked column follow.
    for (int v = 0; v < columnCount(); ++v) {
        const int c = logicalColumnIndex(v);
        if (c >= 0 && !isColumnHidden(c) && isColumnLocked(c))
            return c;
    }
    return nextColumn(-1, true);
}

int s3Table::lastFocusColumn() const
{
    // A locked column is taken only when no unlocked one is visible.
    const int c = previousColumn(-1, true);
    return c >= 0 ? c : previousColumn(-1, false);
}

bool s3Table::leaveHiddenColumn()
{
    if (s3HasFlaggedAncestor(this))
        return false;
    const s3TableCell current = currentCell();
    if (!isColumnHidden(current.column()))
        return true;
    // Locked columns count as targets here; the right side is tried before the left.
    int target = nextColumn(current.column(), false);
    if (target < 0)
        target = previousColumn(current.column(), false);
    if (target < 0)
        return false;
    setCurrentCell(current.row(), target);
    return true;
}

bool s3Table::canMoveColumn(int insert, int move, s3String& message) const
{
    // -1 is valid for insert and means the end of the table; for move it is refused below.
    if (insert < -1 || insert >= columnCount()) {
        message = s3GetMessageText(7795);
        return false;
    }
    if (move < 0 || move >= columnCount() || isColumnLocked(move)) {
        message = s3GetMessageText(7796);
        return false;
    }
    // Both searches step over the column's own group, so this refuses a move when no other
    // visible, unlocked column is left to change places with.
    if (previousColumn(move, true) < 0 && nextColumn(move, true) < 0) {
        message = s3GetMessageText(7796);
        return false;
    }
    const s3Range moved = columnGroup(move);
    // With single columns 0, 1, 2 in this order, moving 0 before 1 is refused because the next
    // column of 0 is 1 already. Moving 2 to the end is refused because both sides of the
    // comparison are -1.
    const s3Range target = insert >= 0 ? columnGroup(insert) : s3Range(-1, -1);
    // The group itself, or the place it already stands at (the end for -1).
    if ((target.min() == moved.min() && target.max() == moved.max()) ||
        nextColumn(moved.max(), true) == target.min()) {
        message = s3GetMessageText(7794);
        return false;
    }
    // The message is filled on success too, so callers must go by the return value and not by an
    // empty text.
    message = s3GetMessageText(insert != -1 ? 8842 : 8843);
    return true;
}

bool s3Table::moveColumn(int insert, int move, bool notify)
{
    if (glob::testFlags()->contains(160))
        s3TestausProxy::instance()->write(
            s3String("s3Table::moveColumn") +
            s3String("(%1, %2) name=%3, move=%4, insert=%5, columnCount=%6")
                .arg(QString::number(insert), QString::number(move), name(), QString::number(visualColumnIndex(move)),
                     QString::number(visualColumnIndex(insert)), QString::number(columnCount())));
    // Moves come from drops and saved configurations too: indices outside
    // the table are refused rather than ending the program.
    s3String message;
    // Refusals have to come before setRedraw(false), as nothing on this path would switch
    // redrawing on again.
    if (!canMoveColumn(insert, move, message))
        return false;
    setRedraw(false);
    const s3Range moved = columnGroup(move);
    const int before = insert >= 0 ? columnGroup(insert).min() : -1;
    setColumnMarked(move, false);
    // Each column goes in front of the same fixed column, so ascending order keeps the group's
    // order: 3, then 4, before 1 gives 3, 4, 1.
    for (int c = moved.min(); c <= moved.max(); ++c)
        moveColumnImpl(before, c);
    if (rowCount() > 0)
        setCurrentCell(0, moved.min());
    setRedraw(true);
    if (notify)
        if (s3EventModel* model = eventModel()) {
            model->notifyColumnMoved(this, move, insert);
            model->notifyColumnMoveDone(this);
        }
    return true;
}

bool s3Table::moveMarkedColumn(int target)
{
    // The inner qMax keeps the upper bound at 0 for an empty table, since qBound needs a range
    // that is not reversed.
    target = qBound(0, target, qMax(0, columnCount() - 1));
    // The first marked, unlocked column in logical order decides; moveColumn takes its group along
    // and removes its mark.
    for (int c = 0; c < columnCount(); ++c)
        if (isColumnMarked(c) && !isColumnLocked(c))
            return moveColumn(target, c, true);
    return false;
}

QVector<int> s3Table::editableColumnOrder() const
{
    // Two lists in visual order, joined at the end: columns 0 to 3 with 2 locked give 2, 0, 1, 3.
    QVector<int> locked;
    QVector<int> others;
    for (int v = 0; v < columnCount(); ++v) {
        const int c = logicalColumnIndex(v);
        if (c < 0 || isColumnHidden(c) || !isInputColumn(c))
            continue;
        (isColumnLocked(c) ? locked : others).append(c);
    }
    return locked + others;
}

void s3Table::resetColumnOrderAndLocks()
{
    bool locked = false;
    bool moved = false;
    for (int c = 0; c < columnCount() && !(locked && moved); ++c) {
        locked = locked || isColumnLocked(c);
        moved = moved || !isColumnAtItsPlace(c);
    }
    if (!locked && !moved)
        return;
    setRedraw(false);
    if (locked) {
        setLockedColumnGroups(QVector<int>());
        if (s3EventModel* model = eventModel())
            model->notifyColumnShownChanged(this);
    }
    if (moved)
        s3ColumnConfiguration(this).reset();
    setRedraw(true);
    // Comes last because the search passes over locked columns and depends on the visual order,
    // both of which may just have changed.
    goToFirstCell();
}
