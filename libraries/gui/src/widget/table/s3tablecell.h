#pragma once

// One cell of a table: the table, the row and the logical column, or one of the
// special places around the data cells.

class s3Table;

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

    s3Table* table() const { return m_table; }
    int row() const { return m_rowIndex; }
    int column() const { return m_logicalColumnIndex; }
    bool isValid() const { return m_rowIndex >= 0 && m_logicalColumnIndex >= 0; }
    // The visual position of the column; the logical one while columns do not move.
    int visualColumn() const { return m_logicalColumnIndex; }

    s3Table* m_table = nullptr;
    int m_rowIndex = Unset;
    int m_logicalColumnIndex = Unset;
    // The native grid's access position points at this cell; never copied.
    bool m_accessPositionSet = false;
};

// One click on a table: the modifiers held when it was made, and the cell.
struct s3TableClick
{
    bool m_ctrl = false;
    bool m_shift = false;
    bool m_alt = false;
    s3TableCell m_cell;

    bool isEmpty() const { return m_cell.m_table == nullptr; }
};
