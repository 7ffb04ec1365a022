#pragma once

// The user's column order of a table as a short text and back: a flat
// comma-separated list of entries of three fields (the column's name, its
// logical index + 1, its position + 1 among the orderable columns), each entry
// one move applied to the default order. Only named columns that are no
// select-button columns take part; the others keep their places. A text that
// does not fit the table changes nothing, so a damaged file gives the defaults.
#include <core/s3string.h>

#include <QVector>

class s3Table;

class s3ColumnConfiguration
{
public:
    explicit s3ColumnConfiguration(s3Table* table);

    // False (and nothing changed) when the text does not fit the table.
    bool readFrom(const s3String& source);
    // Appends the text of the current order; nothing for the default order.
    void writeTo(s3String& target) const;
    void reset();
    void setColumnOrder(const QVector<int>& order);
    QVector<int> defaultColumnOrder() const;
    QVector<int> actualColumnOrder() const;

private:
    bool isOrderable(int logicalColumn) const;
    void appendEntry(s3String& target, int logicalColumn, int position) const;

    s3Table* m_table;
};

// The table's order and locked groups in the user's column file under the
// key, and back: a stored text that does not fit leaves the default order.
void s3StoreColumnConfiguration(s3Table* table, const s3String& key);
bool s3RestoreColumnConfiguration(s3Table* table, const s3String& key);
