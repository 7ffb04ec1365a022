#pragma once

// The value record that screens hand to a widget: the value text with its tip,
// colours and mandatory flag, the row (-1 outside a table) and the column (-1
// none). A multi-column entry of a list or combo box travels as one text in the
// "CBITEM " form (each column value prefixed "CBITEM ", then the value, joined
// by U+0018); every constructor splits such a text into its column values.
#include <core/s3string.h>

#include <QColor>
#include <QStringList>

class ID;
class ID_2;

class s3WidgetDataItem
{
public:
    s3WidgetDataItem() = default;
    // A transparent colour leaves the widget's colour as it is; an invalid one
    // gives the widget's default. The texts are taken by value: one made for
    // the record (a table's cells come by the ten thousand) moves in uncopied.
    s3WidgetDataItem(s3String value, s3String tipText, const QColor& textColor,
                     const QColor& bkgndColor, bool mandatory, int row);

    // From the server's field records; their read-only flag is not taken.
    static s3WidgetDataItem fromRecord(const ID& record, int row);
    static s3WidgetDataItem fromRecord(const ID_2& record, int row);

    const s3String& value() const { return m_value; }
    // The value on one line: CR dropped, each LF a ";". A value without line
    // ends (nearly all) comes back shared: tables ask this of every cell.
    s3String singleLineValue() const { return m_lineEnds ? m_value.withSemicolons() : m_value; }
    // Noted in the one pass over the value that looks for column values.
    bool valueHasLineEnds() const { return m_lineEnds; }
    const s3String& tipText() const { return m_tipText; }
    int row() const { return m_row; }
    int column() const { return m_column; }
    bool isMandatory() const { return m_mandatory; }
    const QColor& textColor() const { return m_textColor; }
    const QColor& bkgndColor() const { return m_bkgndColor; }
    // Whether the colour is the transparent one, decided once when the colour is
    // set: tables ask it for each of their cells.
    bool keepsTextColor() const { return m_keep & KeepText; }
    bool keepsBkgndColor() const { return m_keep & KeepBkgnd; }
    const QStringList& columnValues() const { return m_columnValues; }
    // The "CBITEM " form of the entry; the value alone without column values.
    s3String itemText() const;

    void setRow(int row) { m_row = row; }
    void setColumn(int column) { m_column = column; }
    void setRowAndColumn(int row, int column)
    {
        m_row = row;
        m_column = column;
    }
    void setBkgndColor(const QColor& color)
    {
        m_bkgndColor = color;
        noteTransparentColors();
    }
    void setColors(const QColor& textColor, const QColor& bkgndColor)
    {
        m_textColor = textColor;
        m_bkgndColor = bkgndColor;
        noteTransparentColors();
    }
    void setColumnValues(const QStringList& values) { m_columnValues = values; }
    void appendColumnValue(const s3String& text) { m_columnValues.append(text); }
    // Transparent colours become invalid, so that a table row built from the
    // server's records falls back to its default colours instead of keeping old ones.
    void dropTransparentColors();

private:
    enum : quint8 { KeepText = 1,
                    KeepBkgnd = 2 };
    s3WidgetDataItem(s3String value, s3String tipText, const QColor& textColor,
                     const QColor& bkgndColor, quint8 keep, bool mandatory, int row);
    void splitColumns();
    void noteTransparentColors();

    int m_row = -1;
    int m_column = -1;
    s3String m_value;
    s3String m_tipText;
    QStringList m_columnValues;
    QColor m_textColor;
    QColor m_bkgndColor;
    bool m_mandatory = false;
    quint8 m_keep = 0;
    bool m_lineEnds = false;
};
