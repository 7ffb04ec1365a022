#pragma once

// A field of a record screen: its row (-2 none, -1 a field outside the table,
// 0 and more a table row) and its server item. The wire counts rows from 1
// (0 for a field outside the table), so every request carries rowNumber().

#include "model/s3childinfo.h"

#include <shared/cp.h>

struct s3MaskFieldRef
{
    int m_row = -2;
    s3Item m_item;

    s3MaskFieldRef() = default;
    s3MaskFieldRef(int row, const s3Item& item) : m_row(row), m_item(item) {}

    static s3MaskFieldRef none() { return s3MaskFieldRef(); }
    bool isNone() const { return m_row == -2; }
    int row() const { return m_row; }
    int rowIndex() const { return m_row; }
    int rowNumber() const { return m_row + 1; }
    const s3Item& item() const { return m_item; }
    int s3ID() const { return m_item.m_s3ID; }
    const s3String& s3Name() const { return m_item.m_s3Type; }
    // The cursor position of the protocol: (-1, -1) for none.
    CP toRowAndId() const
    {
        CP cp;
        cp.setRow(rowNumber()).setS3ID(m_item.m_s3ID);
        return cp;
    }
    bool operator==(const s3MaskFieldRef& other) const { return m_row == other.m_row && m_item == other.m_item; }
};
