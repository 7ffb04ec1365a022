#pragma once

// The column order, widths and locks of a table in a text form, kept per user
// and screen. Until the table family reads and writes it, nothing is kept.
#include <core/s3string.h>

class s3Table;

class s3ColumnConfiguration
{
public:
    explicit s3ColumnConfiguration(s3Table* table) : m_table(table) {}
    void writeTo(s3String& text) const { text.clear(); }
    bool readFrom(const s3String&) { return m_table != nullptr; }

private:
    s3Table* m_table;
};
