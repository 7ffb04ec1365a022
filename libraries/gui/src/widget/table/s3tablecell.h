#pragma once

// One cell of a table: the table, the row and the logical column, or one of the
// special places around the data cells (the heading row, the label column and
// the corner where they meet). Every table operation of both looks passes
// cells around, and traces print them as "(row, column)".
#include <core/s3string.h>

#include <QtGlobal>

class QModelIndex;
class s3Table;
struct s3FindCriteria;

struct s3TableCell
{
    static constexpr int Unset = -1;
    static constexpr int NoRow = -2;
    static constexpr int NoColumn = -2;
    static constexpr int HeadingRow = -4;
    static constexpr int LabelColumn = -5;

    s3TableCell() = default;
    s3TableCell(s3Table* table, int rowIndex, int logicalColumnIndex)
        : m_table(table), m_rowIndex(rowIndex), m_logicalColumnIndex(logicalColumnIndex)
    {
    }
    // The row and column of a valid index; its table when the index belongs to
    // a table model. An invalid index gives the default cell.
    explicit s3TableCell(const QModelIndex& index);
    // A copy never carries the access position over: it belongs to the grid.
    s3TableCell(const s3TableCell& other)
        : m_table(other.m_table), m_rowIndex(other.m_rowIndex), m_logicalColumnIndex(other.m_logicalColumnIndex)
    {
    }
    s3TableCell& operator=(const s3TableCell& other)
    {
        if (this != &other) {
            m_table = other.m_table;
            m_rowIndex = other.m_rowIndex;
            m_logicalColumnIndex = other.m_logicalColumnIndex;
            m_accessPositionSet = false;
        }
        return *this;
    }

    static s3TableCell cornerCell(s3Table* table) { return s3TableCell(table, HeadingRow, LabelColumn); }

    s3Table* table() const { return m_table; }
    int row() const { return m_rowIndex; }
    int column() const { return m_logicalColumnIndex; }
    void setRow(int row) { m_rowIndex = row; }
    void setColumn(int column) { m_logicalColumnIndex = column; }
    void setHeadingRow() { m_rowIndex = HeadingRow; }
    void setLabelColumn() { m_logicalColumnIndex = LabelColumn; }
    void setRowNone() { m_rowIndex = NoRow; }
    void setColumnNone() { m_logicalColumnIndex = NoColumn; }

    // Kinds, decided by the two indices alone.
    bool isSet() const { return m_rowIndex != Unset || m_logicalColumnIndex != Unset; }
    bool isValid() const { return m_rowIndex >= 0 && m_logicalColumnIndex >= 0; }
    bool isLabel() const { return m_logicalColumnIndex == LabelColumn && m_rowIndex >= 0; }
    bool isHeading() const { return m_rowIndex == HeadingRow && m_logicalColumnIndex >= 0; }
    bool isCorner() const { return m_logicalColumnIndex == LabelColumn && m_rowIndex == HeadingRow; }
    bool isColumnNone() const { return m_logicalColumnIndex == NoColumn; }
    bool isRowNone() const { return m_rowIndex == NoRow; }
    bool isOddRow() const { return m_rowIndex >= 0 && m_rowIndex % 2 == 1; }
    // Same table, row and column.
    bool sameCell(const s3TableCell& other) const
    {
        return m_table == other.m_table && m_rowIndex == other.m_rowIndex &&
               m_logicalColumnIndex == other.m_logicalColumnIndex;
    }

    // The visual position of a data column as the table shows it; -1 without
    // table; a negative column is returned as it is.
    int visualColumn() const;
    // "(row, column)", with HEADING and LABEL for the special places.
    s3String toString() const;
    // The search test of this cell: its text, its heading, or its column's
    // child names or server id, by the criteria.
    bool matches(const s3FindCriteria& criteria) const;
    // Points the native grid's access position at the cell once; false for
    // the Qt look, which has none, and for places the grid cannot address.
    // The flag counts only while no other cell of the table took the access
    // position in between.
    bool ensureAccessPosition();

    s3Table* m_table = nullptr;
    int m_rowIndex = Unset;
    int m_logicalColumnIndex = Unset;
    // The native grid's access position points at this cell; never copied.
    bool m_accessPositionSet = false;
    quint32 m_accessGeneration = 0;
};

// One click on a table: the modifiers held when it was made, and the cell.
struct s3TableClick
{
    bool m_ctrl = false;
    bool m_shift = false;
    bool m_alt = false;
    s3TableCell m_cell;

    // The modifiers are read from the keyboard at the moment of the call.
    static s3TableClick fromCurrentModifiers(const s3TableCell& cell);

    const s3TableCell& cell() const { return m_cell; }
    bool ctrl() const { return m_ctrl; }
    bool shift() const { return m_shift; }
    bool alt() const { return m_alt; }
    bool isEmpty() const { return !m_cell.isSet(); }
};
