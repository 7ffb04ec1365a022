/*
 * Keeps the table's row records in two hashes that mirror each other, number to record and record
 * to number, so that newData, deleteData and resetData have to change both together. A lookup by
 * row first asks getCurrRowData; after a miss, dataOfBookmark turns the grid's bookmark into a
 * record, and setCurrRowData caches it for the next question. The cache holds a plain row index,
 * so it must be cleared when rows change their places.
 */
#include "widget/table/s3tablerowdatamanager.h"

#include "widget/table/s3tablerowdatawin.h"

#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {

void trace(const char* name, const s3String& text)
{
    s3TestausProxy::instance()->write(s3String(name) + text);
}

} // namespace

s3TableRowDataManager::s3TableRowDataManager()
{
    clearCurrRowData();
}

s3TableRowDataManager::~s3TableRowDataManager()
{
    if (glob::testFlag(265))
        trace("s3TableRowDataManager::~s3TableRowDataManager",
              s3String("() size=%1 set=%2 get=%3 failed=%4").arg(size()).arg(m_setCount).arg(m_getCount).arg(m_failedCount));
    // The table resets its data before: what is left is not ours to free.
}

s3TableRowDataWin* s3TableRowDataManager::newData(int row)
{
    if (row < 0)
        return nullptr;
    auto* data = new s3TableRowDataWin;
    if (glob::testFlag(266))
        trace("s3TableRowDataManager::newData", s3String("(%1) = %2").arg(row).arg(s3String::hex(data)));
    // Counting up before use makes the first number 1, which leaves 0 free to mean no record.
    const qint64 bookmark = ++m_lastBookmark;
    m_rowDataSet.insert(bookmark, data);
    m_bookmarks.insert(data, bookmark);
    setCurrRowData(row, data);
    return data;
}

void s3TableRowDataManager::deleteData(s3TableRowDataWin* data)
{
    if (!data)
        return;
    if (glob::testFlag(266))
        trace("s3TableRowDataManager::deleteData", s3String("(%1)").arg(s3String::hex(data)));
    // The cache may hold this very record, so it is emptied whichever row it stands for.
    clearCurrRowData();
    // The number has to be read from m_bookmarks before the next line removes it there.
    m_rowDataSet.remove(m_bookmarks.value(data));
    m_bookmarks.remove(data);
    delete data;
}

void s3TableRowDataManager::resetData()
{
    const int before = size();
    if (glob::testFlag(266))
        for (s3TableRowDataWin* data : qAsConst(m_rowDataSet))
            trace("s3TableRowDataManager::resetData", s3String("(%1)").arg(s3String::hex(data)));
    s3StopWatch watch;
    watch.start();
    qDeleteAll(m_rowDataSet);
    m_rowDataSet.clear();
    m_bookmarks.clear();
    clearCurrRowData();
    if (glob::testFlag(265))
        trace("s3TableRowDataManager::resetData", s3String("() size=%1 t=%2").arg(before).arg(watch.elapsed()));
}

void s3TableRowDataManager::setCurrRowData(int row, s3TableRowDataWin* data)
{
    ++m_setCount;
    if (row < 0) {
        clearCurrRowData();
    } else {
        m_currRow = row;
        m_currRowData = data;
    }
    if (glob::testFlag(266))
        trace("s3TableRowDataManager::setCurrRowData", s3String("(%1, %2)").arg(row).arg(s3String::hex(data)));
}

bool s3TableRowDataManager::getCurrRowData(int row, s3TableRowDataWin*& data)
{
    ++m_getCount;
    bool hit = true;
    // A row cached with a null record is still a hit: it is known to have none.
    if (!m_rowDataSet.isEmpty() && row != m_currRow) {
        ++m_failedCount;
        // A miss also forgets the old row, so data comes back null and not as another row's
        // record.
        clearCurrRowData();
        hit = false;
    }
    data = m_currRowData;
    return hit;
}

void s3TableRowDataManager::clearCurrRowData()
{
    m_currRow = -1;
    m_currRowData = nullptr;
}

LPARAM s3TableRowDataManager::bookmarkOf(const s3TableRowDataWin* data) const
{
    return LPARAM(m_bookmarks.value(data));
}

s3TableRowDataWin* s3TableRowDataManager::dataOfBookmark(LRESULT bookmark) const
{
    return bookmark > 0 ? m_rowDataSet.value(qint64(bookmark)) : nullptr;
}
