/*
 * Turns the order of a table's columns into a list of moves and plays such a list back. writeTo
 * compares the default order with the one on screen and records a move wherever they differ;
 * readFrom checks the whole text, rebuilds the order in a local list and leaves the moving to
 * setColumnOrder. Both walk the positions from left to right, which is why the moves fit together
 * again. The store and restore functions at the end tie this to the saved configuration and add
 * the locked column groups.
 */
#include "widget/table/s3columnconfiguration.h"

#include "model/s3eventmodel.h"
#include "widget/table/s3table.h"

#include <core/s3columnconfig.h>
#include <core/s3stringtokenizer.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <map>

namespace {

bool traced()
{
    return glob::testFlag(523);
}

} // namespace

s3ColumnConfiguration::s3ColumnConfiguration(s3Table* table) : m_table(table) {}

bool s3ColumnConfiguration::isOrderable(int logicalColumn) const
{
    const s3TableColumn* c = m_table ? m_table->column(logicalColumn) : nullptr;
    // A column without a name could not be found again in the text.
    return c && !c->isSelectButton() && !c->name().isEmpty();
}

QVector<int> s3ColumnConfiguration::defaultColumnOrder() const
{
    // Ascending logical indices: with a select button at 0 and named columns 1 to 3 this gives 1,
    // 2, 3.
    QVector<int> order;
    for (int c = 0; m_table && c < m_table->columnCount(); ++c)
        if (isOrderable(c))
            order.append(c);
    return order;
}

QVector<int> s3ColumnConfiguration::actualColumnOrder() const
{
    QVector<int> order;
    for (int v = 0; m_table && v < m_table->columnCount(); ++v) {
        // v is the place on screen and c the logical column standing there, so the list follows
        // the screen.
        const int c = m_table->logicalColumnIndex(v);
        if (isOrderable(c))
            order.append(c);
    }
    return order;
}

void s3ColumnConfiguration::appendEntry(s3String& target, int logicalColumn, int position) const
{
    const s3String name = m_table->columnName(logicalColumn);
    if (name.isEmpty())
        return;
    if (!target.isEmpty())
        target += QLatin1Char(',');
    // Logical column 2 named "Name" at position 0 is written as "Name,3,1".
    target += s3String("%1,%2,%3").arg(name, QString::number(logicalColumn + 1), QString::number(position + 1));
}

void s3ColumnConfiguration::writeTo(s3String& target) const
{
    if (!m_table)
        return;
    const QVector<int> actual = actualColumnOrder();
    QVector<int> expected = defaultColumnOrder();
    // With the default 0, 1, 2, 3 and the screen order 2, 0, 1, 3, the first place differs and
    // column 2 is recorded. Making the same move in expected gives 2, 0, 1, 3, so the other places
    // match and one entry is enough. Without that step each shifted column would get an entry too.
    for (int i = 0; i < actual.size() && i < expected.size(); ++i) {
        if (actual[i] == expected[i])
            continue;
        appendEntry(target, actual[i], i);
        expected.removeOne(actual[i]);
        expected.insert(i, actual[i]);
    }
    if (traced())
        glob::traceLine(s3String("s3ColumnConfiguration::writeTo") + s3String("() target --> %1").arg(target));
}

bool s3ColumnConfiguration::readFrom(const s3String& source)
{
    if (!m_table)
        return false;
    QVector<int> order = defaultColumnOrder();
    if (traced())
        glob::traceLine(s3String("s3ColumnConfiguration::readFrom") + s3String("(source=%1)").arg(source));
    if (order.size() < 2)
        return false;
    // Keyed by position, so the moves are applied from left to right whatever their order in the
    // text; of two entries for one position the later one counts.
    std::map<int, int> moves;
    s3StringTokenizer tokens(source, s3String(","), true);
    for (;;) {
        const s3String name = tokens.nextToken();
        if (name.isEmpty())
            break;
        if (moves.size() >= size_t(s3Table::kMaxColumns))
            break;
        bool ok = false;
        const int logical = tokens.nextToken().toInt(&ok) - 1;
        // Index and name must both match, so a text from before columns were added, removed or
        // renamed is refused. Nothing has been moved at this point.
        if (!ok || logical < 0 || logical >= m_table->columnCount() || m_table->columnName(logical) != name)
            return false;
        const int position = tokens.nextToken().toInt(&ok) - 1;
        if (!ok || position < 0 || position >= order.size())
            return false;
        moves[position] = logical;
    }
    for (const auto& move : moves) {
        // A select-button column passes the name check above but is not in the order, so its entry
        // is skipped.
        const int at = order.indexOf(move.second);
        if (at < 0)
            continue;
        order.remove(at);
        // "C,3,1" on 0, 1, 2 takes out column 2 and puts it first: 2, 0, 1. After the removal the
        // last position equals the list's size, which makes the insertion an append.
        order.insert(qMin(move.first, order.size()), move.second);
    }
    setColumnOrder(order);
    return true;
}

void s3ColumnConfiguration::reset()
{
    if (traced())
        glob::traceLine(s3String("s3ColumnConfiguration::reset") + s3String("()"));
    if (!m_table)
        return;
    // Every column back at its logical place, those the text cannot name
    // (select buttons, nameless columns) too.
    s3EventModel* model = m_table->eventModel();
    bool moved = false;
    // Painting is off for the whole loop and must be turned on again below, so no return may come
    // in between.
    m_table->setRedraw(false);
    for (int v = 0; v < m_table->columnCount(); ++v) {
        const int standing = m_table->logicalColumnIndex(v);
        if (standing == v || standing < 0)
            continue;
        // The column standing at v is the target and column v the one that moves there. Going from
        // left to right, the places before v are settled already.
        if (m_table->moveColumn(standing, v, false)) {
            moved = true;
            if (model)
                model->notifyColumnMoved(m_table, v, standing);
        }
    }
    m_table->setRedraw(true);
    if (moved && model)
        model->notifyColumnMoveDone(m_table);
}

// The order must hold the same columns as actualColumnOrder, in another sequence; a list of
// another length is ignored, and so is a table with fewer than two orderable columns.
void s3ColumnConfiguration::setColumnOrder(const QVector<int>& order)
{
    QVector<int> actual = actualColumnOrder();
    if (!m_table || order.size() != actual.size() || actual.size() < 2)
        return;
    s3EventModel* model = m_table->eventModel();
    m_table->setRedraw(false);
    for (int i = 0; i < actual.size(); ++i) {
        if (actual[i] == order[i])
            continue;
        const int before = actual[i];
        const int moving = order[i];
        // The local list follows the table's moves. From 0, 1, 2 to 2, 0, 1 the first step moves
        // column 2 before 0, and the remaining places then match without a further move.
        actual.removeOne(moving);
        actual.insert(i, moving);
        if (m_table->moveColumn(before, moving, false) && model)
            model->notifyColumnMoved(m_table, moving, before);
    }
    m_table->setRedraw(true);
    if (model)
        model->notifyColumnMoveDone(m_table);
}

void s3StoreColumnConfiguration(s3Table* table, const s3String& key)
{
    if (!table)
        return;
    s3String order;
    // For the default order the text stays empty and is handed on like any other.
    s3ColumnConfiguration(table).writeTo(order);
    s3ColumnConfig::instance()->setColumnOrder(key, order);
    QVector<int> groups;
    table->lockedColumnGroups(groups);
    s3ColumnConfig::instance()->setLockedColumns(key, QList<int>(groups.begin(), groups.end()), false);
}

bool s3RestoreColumnConfiguration(s3Table* table, const s3String& key)
{
    if (!table)
        return false;
    s3String order;
    // The result speaks of the column order alone, and having no stored order counts as fitting.
    // The locked groups are set even when the order was refused.
    bool fits = true;
    if (s3ColumnConfig::instance()->columnOrder(key, order))
        fits = s3ColumnConfiguration(table).readFrom(order);
    QList<int> groups;
    if (s3ColumnConfig::instance()->lockedColumns(key, groups))
        table->setLockedColumnGroups(QVector<int>(groups.begin(), groups.end()));
    return fits;
}
