#pragma once

#include <core/s3mruhash.h>
#include <core/s3string.h>
#include <core/s3userconfig.h>

#include <QList>

// The column order and the locked columns of the 50 most recently used
// tables of the database screens; works only while "useColumnOrder" is on.
class s3ColumnConfig : public s3UserConfig, public s3Singleton<s3ColumnConfig>
{
public:
    s3ColumnConfig();
    enum { maxTables = 50 };

    void setColumnOrder(const s3String& key, const s3String& order);
    bool columnOrder(const s3String& key, s3String& order);
    void setLockedColumns(const s3String& key, const QList<int>& columns, bool init);
    bool lockedColumns(const s3String& key, QList<int>& columns);
    void clear();

    void save(s3Settings& file) override;
    void load(s3Settings& file) override;
    void setChanged(bool changed) override { m_changed = changed; }
    bool isChanged() const override { return m_changed; }

private:
    void readLockedColumns(s3Settings& file);
    void readColumnOrders(s3Settings& file);
    s3MruHash<s3String, s3String> m_orders{maxTables};
    s3MruHash<s3String, QList<int>> m_locked{maxTables};
    bool m_changed = false;
};
