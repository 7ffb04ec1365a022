#pragma once

// The native table's row records (s3TableRowDataWin). The grid keeps one
// bookmark per row that moves with it; the table puts there the number of the
// row's record. Numbers are never given twice and a bookmark is used only when
// it names a live record, so neither a value the grid answers with nor a
// record freed before ever becomes a record. A one-row cache spares the grid
// the question for the row asked last.
#include <QHash>

#include <platform/windef.h>

class s3TableRowDataWin;

class s3TableRowDataManager
{
public:
    s3TableRowDataManager();
    virtual ~s3TableRowDataManager();
    s3TableRowDataManager(const s3TableRowDataManager&) = delete;
    s3TableRowDataManager& operator=(const s3TableRowDataManager&) = delete;

    // A new record for a grid row (null for a negative row), cached as its row's.
    s3TableRowDataWin* newData(int row);
    void deleteData(s3TableRowDataWin* data);
    void resetData();

    void setCurrRowData(int row, s3TableRowDataWin* data);
    // True when the cache answers for the row (its record, or none); while
    // there is no record at all every row has none.
    bool getCurrRowData(int row, s3TableRowDataWin*& data);
    void clearCurrRowData();

    // The bookmark that names a record, and the record a bookmark names (null
    // for 0, a negative code, or a number of no live record).
    LPARAM bookmarkOf(const s3TableRowDataWin* data) const;
    s3TableRowDataWin* dataOfBookmark(LRESULT bookmark) const;
    bool isKnownData(const s3TableRowDataWin* data) const { return !data || m_bookmarks.contains(data); }
    int size() const { return int(m_rowDataSet.size()); }

private:
    QHash<qint64, s3TableRowDataWin*> m_rowDataSet; // by bookmark
    QHash<const s3TableRowDataWin*, qint64> m_bookmarks;
    qint64 m_lastBookmark = 0;
    int m_currRow = -1;
    s3TableRowDataWin* m_currRowData = nullptr;
    int m_setCount = 0;
    int m_getCount = 0;
    int m_failedCount = 0;
};
