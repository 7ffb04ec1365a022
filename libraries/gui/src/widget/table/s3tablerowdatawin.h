#pragma once

// What the native table keeps for one grid row beside its cells: the tool tip
// text of each cell, by logical column. A record exists only once a cell of
// its row got a tip text; the live ones are counted.
#include <core/s3string.h>

#include <QHash>

class s3TableRowDataWin
{
public:
    s3TableRowDataWin();
    virtual ~s3TableRowDataWin();
    s3TableRowDataWin(const s3TableRowDataWin&) = delete;
    s3TableRowDataWin& operator=(const s3TableRowDataWin&) = delete;

    void setToolTip(int column, const s3String& text) { m_toolTips.insert(column, text); }
    s3String toolTip(int column) const { return m_toolTips.value(column); }

    static int count() { return g_count; }
    static int g_count;

private:
    QHash<int, s3String> m_toolTips;
};
