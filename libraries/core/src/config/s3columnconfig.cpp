/*
 * Remembers for each table key a column order and a list of locked columns, and carries both
 * through the user's settings file. The setters and getters work only while the column order
 * option is on, and using a key in one map promotes it in the other as well. Changes raise
 * m_changed, without which save() leaves the file alone. Loading replaces the contents of both
 * maps but does not raise that flag.
 */
#include <core/s3columnconfig.h>
#include <core/s3settings.h>
#include <core/s3stringtokenizer.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

namespace {
bool enabled(const s3String& key)
{
    return glob::userOptions()->useColumnOrder && !key.isEmpty();
}
} // namespace

s3ColumnConfig::s3ColumnConfig() = default;

void s3ColumnConfig::setColumnOrder(const s3String& key, const s3String& order)
{
    if (!enabled(key))
        return;
    // An empty order means forget the table; it counts as a change only if an entry was really
    // removed.
    if (order.isEmpty()) {
        if (m_orders.remove(key))
            m_changed = true;
        return;
    }
    m_orders.insert(key, order);
    m_locked.promote(key);
    m_changed = true;
}

bool s3ColumnConfig::columnOrder(const s3String& key, s3String& order)
{
    order.clear();
    if (!enabled(key))
        return false;
    const s3String* stored = m_orders.value(key);
    if (!stored)
        return false;
    order = *stored;
    m_locked.promote(key);
    return true;
}

void s3ColumnConfig::setLockedColumns(const s3String& key, const QList<int>& columns, bool init)
{
    if (!enabled(key))
        return;
    bool changed = false;
    if (columns.isEmpty()) {
        changed = m_locked.remove(key);
    } else {
        m_locked.insert(key, columns);
        m_orders.promote(key);
        changed = true;
    }
    // Loading passes init as true, so entries that come from the file do not cause it to be
    // written again.
    if (changed && !init)
        m_changed = true;
}

bool s3ColumnConfig::lockedColumns(const s3String& key, QList<int>& columns)
{
    columns.clear();
    if (!enabled(key))
        return false;
    const QList<int>* stored = m_locked.value(key);
    if (!stored)
        return false;
    columns = *stored;
    m_orders.promote(key);
    return true;
}

void s3ColumnConfig::clear()
{
    // Since m_changed is reset too, a save() right after this writes nothing and the file keeps
    // its entries.
    m_orders.clear();
    m_locked.clear();
    m_changed = false;
}

void s3ColumnConfig::readLockedColumns(s3Settings& file)
{
    // Returns before the map is cleared, so without a file name the present entries stay.
    if (file.origFileName().isEmpty())
        return;
    m_locked.clear();
    file.beginGroup(s3String("columnOrder"));
    // Counts down so that entry 1, which save() takes from the front of keys(), is inserted last.
    for (int i = readListSize(file, QStringLiteral("size"), maxTables); i >= 1; --i) {
        const s3String line = file.read(QString::number(i), s3String());
        if (glob::testFlag(152))
            glob::traceLine(s3Literal("s3ColumnConfig::readLockedColumns() %1 = %2").arg(QString::number(i), line));
        s3StringTokenizer tokens(line, s3String(","), true);
        const s3String key = tokens.nextToken();
        if (key.isEmpty())
            continue;
        QList<int> columns;
        // The first empty token ends the list, and anything that is not a number above 0 is
        // dropped: "T1,2,0,5" gives key T1 with columns 2 and 5.
        for (s3String token = tokens.nextToken(); !token.isEmpty(); token = tokens.nextToken()) {
            const int column = token.toInt();
            if (column > 0)
                columns << column;
        }
        setLockedColumns(key, columns, true);
    }
}

void s3ColumnConfig::readColumnOrders(s3Settings& file)
{
    if (file.origFileName().isEmpty())
        return;
    m_orders.clear();
    file.beginGroup(s3String("tableColumnOrders"));
    for (int i = readListSize(file, QStringLiteral("size"), maxTables); i >= 1; --i) {
        const s3String line = file.read(QString::number(i), s3String());
        if (glob::testFlag(152))
            glob::traceLine(s3Literal("s3ColumnConfig::readColumnOrders() %1 = %2").arg(QString::number(i), line));
        s3StringTokenizer tokens(line, s3String(","), true);
        const s3String key = tokens.nextToken();
        // The order is the whole rest of the line, commas included: "T1,3,1,2" gives key T1 and
        // order "3,1,2". A key must therefore contain no comma itself.
        const s3String order = tokens.remainder().trimmed();
        if (key.isEmpty() || order.isEmpty())
            continue;
        m_orders.insert(key, order);
    }
}

void s3ColumnConfig::load(s3Settings& file)
{
    // Locked columns go first because storing them promotes keys in m_orders; readColumnOrders()
    // then clears and refills that map, so its sequence comes from the file alone.
    readLockedColumns(file);
    readColumnOrders(file);
    if (glob::testFlag(152))
        glob::traceLine(s3Literal("s3ColumnConfig::load(file='%1', sizeLockedColumns=%2, sizeColumnOrders=%3)")
                            .arg(file.origFileName(), QString::number(m_locked.size()), QString::number(m_orders.size())));
}

void s3ColumnConfig::save(s3Settings& file)
{
    if (glob::testFlag(152))
        glob::traceLine(s3Literal("s3ColumnConfig::save(file='%1', sizeLockedColumns=%2, sizeColumnOrders=%3, changed=%4)")
                            .arg(file.origFileName(), QString::number(m_locked.size()), QString::number(m_orders.size()),
                                 s3String::fromBool(m_changed)));
    if (m_changed && !file.origFileName().isEmpty()) {
        file.beginGroup(s3String("columnOrder"));
        file.clearGroup();
        const QList<s3String> locked = m_locked.keys();
        if (!locked.isEmpty()) {
            file.writeInt("size", locked.size());
            for (int i = 0; i < locked.size(); ++i) {
                s3String line = locked[i];
                // value() may be dereferenced unchecked here because the key was just taken from
                // the same map.
                for (int column : *m_locked.value(locked[i]))
                    line += QLatin1Char(',') + QString::number(column);
                file.writeString(QString::number(i + 1), line);
            }
        }
        file.beginGroup(s3String("tableColumnOrders"));
        file.clearGroup();
        const QList<s3String> orders = m_orders.keys();
        if (!orders.isEmpty()) {
            file.writeInt("size", orders.size());
            for (int i = 0; i < orders.size(); ++i)
                file.writeString(QString::number(i + 1), orders[i] + QLatin1Char(',') + *m_orders.value(orders[i]));
        }
    }
    m_changed = false;
}
