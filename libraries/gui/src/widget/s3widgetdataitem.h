#pragma once

// The value record that screens hand to a widget: the value text with its tip,
// colours and read-only state, the row (-1 outside a table) and the column (-1
// none); list widgets also take one value per column or entry.

#include <core/s3string.h>

#include <QColor>
#include <QStringList>

class s3WidgetDataItem
{
public:
    s3WidgetDataItem() = default;
    s3WidgetDataItem(const s3String& value, const s3String& tipText, const QColor& textColor,
                     const QColor& bkgndColor, bool readOnly, int row)
        : m_row(row), m_value(value), m_tipText(tipText), m_textColor(textColor), m_bkgndColor(bkgndColor),
          m_readOnly(readOnly)
    {
    }

    int row() const { return m_row; }
    int column() const { return m_column; }
    void setColumn(int column) { m_column = column; }
    const s3String& value() const { return m_value; }
    const s3String& tipText() const { return m_tipText; }
    const QColor& textColor() const { return m_textColor; }
    const QColor& bkgndColor() const { return m_bkgndColor; }
    bool readOnly() const { return m_readOnly; }
    // The field must be filled in (only ID_2 records carry it).
    bool isMandatory() const { return m_mandatory; }
    void setMandatory(bool mandatory) { m_mandatory = mandatory; }
    const QStringList& columnValues() const { return m_columnValues; }
    void appendColumnValue(const s3String& text) { m_columnValues.append(text); }

private:
    int m_row = -1;
    int m_column = -1;
    s3String m_value;
    s3String m_tipText;
    QStringList m_columnValues;
    QColor m_textColor;
    QColor m_bkgndColor;
    bool m_readOnly = false;
    bool m_mandatory = false;
};
