#pragma once

// The item model of the Qt-look table. It holds the cells column by column:
// per column one array of texts and, once a cell of the column is opened or
// mandatory, one array of flag bytes; colours, tips and choice lists are kept
// apart and only for the cells that have them. The texts are the strings the
// table was given (equal texts of neighbouring rows share one string) until
// rows of texts come whose strings are read into again (setRowTexts, the
// object selection's portions): from then on the model copies every text into
// the text store the native grid keeps its cells in too
// (platform/textstore.h), one byte a Latin-1 character, equal texts of
// neighbouring rows kept once, and a cell's string is made when the view asks
// for it. Nothing is computed for rows that are not on the screen. Rows appended at the end reach the view in runs
// (announceHeldRows), so that filling a large table is one insertion for the
// view. Values from the server that do not fit (a row past the end, a column
// past the table) are traced and dropped.
#include "widget/s3postedonce.h"
#include "widget/table/s3tablecell.h"
#include "widget/table/s3plainarray.h"
#include "widget/table/s3tablecolumn.h"

#include <core/s3range.h>
#include <core/s3string.h>

#include <platform/textstore.h>

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

class s3IWidget;
class s3TableQt;
class s3TableView;
class s3WidgetDataItem;

// Switches a widget's mandatory indicator at the crossings of 0 and 1.
class s3MandatoryCounter
{
public:
    explicit s3MandatoryCounter(s3IWidget* target) : m_target(target) {}
    void increment() { setCount(m_count + 1); }
    void decrement() { setCount(m_count - 1); }
    void reset() { setCount(0); }
    void setCount(int count);
    int count() const { return m_count; }

private:
    s3IWidget* m_target;
    int m_count = 0;
};

class s3TableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The cell flags: protected (the default) and mandatory.
    enum CellFlag : quint8 { Protected = 1,
                             Mandatory = 2 };

    explicit s3TableModel(s3TableQt* table);
    ~s3TableModel() override;

    s3TableQt* table() const { return m_table; }
    // The table's column list; the model follows its growth.
    void setColumns(const std::vector<s3TableColumn>* columns);
    void columnsChanged();
    // The view's own font tells whether cells need the font given to them.
    void setCellFont(const QFont& font, const QFont& viewFont)
    {
        m_cellFont = font;
        m_cellFontIsViewFont = font == viewFont;
    }
    void setHorizontalHeaderFont(const QFont& font) { m_headingFont = font; }
    void setVerticalHeaderFont(const QFont& font) { m_labelFont = font; }
    void setLabelAlignment(int alignment) { m_labelAlignment = alignment; }
    // 1: the labels are the rows' label texts; 4: row numbers.
    void setLabelMode(int mode) { m_labelMode = mode; }
    void reset();

    // The Qt model interface: the rows the view knows.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Every row, the held ones included.
    int rows() const { return m_rowCount; }
    bool isRowIndexValid(int row) const { return row >= 0 && row < m_rowCount; }
    // The appended rows the view has not heard of yet reach it now.
    void announceHeldRows();

    bool setRowCount(int count);
    bool insertRow(int row, const s3String& labelText);
    // Empty rows at the end, told to the view with the other held rows.
    void appendRows(int count);
    void removeRowRange(int first, int count);
    void resetData();
    void swapRows(int a, int b);
    void moveRow(int from, int to);
    // Element i names the row that is to stand at place i: a permutation of
    // every row, the held ones included, checked by the caller.
    void permuteRows(const QVector<int>& order);
    // A value record of the server: a cell, or a whole row's colours.
    void setWidgetData(const s3WidgetDataItem& item);
    void setCellText(const s3TableCell& cell, const s3String& text);
    // Rows of texts (a null text leaves its cell), cut to their columns as
    // setCellText cuts them; a row just past the last is appended.
    void setRowTexts(int first, int count, const std::function<const s3String*(int i, int logical)>& textOf);
    QString cellText(int row, int column) const;
    // Whether the cell keeps its text once with the row above's.
    bool sharesTextWithRowAbove(int row, int column) const;
    // A row's texts of some columns, as views valid until the next call or
    // change of the model.
    void cellTextsOfRow(int row, const std::vector<int>& logicalColumns, std::vector<QStringView>& texts) const;
    QString columnCellText(int row, int column, const s3TableColumn& description) const;
    QStringList cellColumnValues(const QModelIndex& index) const;

    // Row marks.
    void setRowsMarked(const s3Range& rows, bool marked);
    void clearRowMarks();
    bool isRowMarked(int row) const;
    QVector<int> markedRows() const;
    s3String rowLabelText(int row) const;
    // The protected and mandatory flags; a missing cell counts as protected.
    void setCellProtected(const s3TableCell& cell, bool on);
    bool isCellProtected(int row, int column) const;
    bool isCellMandatory(int row, int column) const;

    void setForceEditable(bool on) { m_forceEditable = on; }
    void setCellsDisabled(bool on) { m_cellsDisabled = on; }
    // Painting of single cells off and on (nested); on again tells the view
    // of the rows appended meanwhile and repaints once.
    void setRedraw(bool on);
    int mandatoryCount() const { return m_mandatory.count(); }

private:
    // Rows appended are told to the view once the fill in hand is over.
    void announceLater();
    // The row a value past the last row asks for, appended at the end.
    bool appendRowForValue();
    struct CellAttributes
    {
        QColor textColour;
        QColor backgroundColour;
        QString tip;
        QStringList columnValues;
    };
    struct RowAttributes
    {
        QString label;
        QColor textColour;
        QColor backgroundColour;
    };
    struct Column
    {
        // The texts as given, while the model keeps strings.
        QVector<QString> strings;
        // Their places in the text store, once the model keeps texts compactly.
        s3PlainArray<TextRef> texts;
        // Empty while every cell of the column is protected and not
        // mandatory (the cells the server fills); else one entry per row.
        QVector<quint8> flags;
        // Index + 1 into the cell attributes, 0 for none; empty until the
        // column's first cell gets attributes.
        QVector<quint32> attributes;
        RepeatWatch repeats;
    };
    enum RowFlag : quint8 { Marked = 1 };

    void traceRefused(const s3WidgetDataItem& item, const char* reason) const;
    // Every value but a plain cell text that fits.
    void setWidgetDataTheLongWay(const s3WidgetDataItem& item);
    const CellAttributes* cellAttributes(int row, int column) const;
    CellAttributes& cellAttributesForWrite(int row, int column);
    const RowAttributes* rowAttributes(int row) const;
    RowAttributes& rowAttributesForWrite(int row);
    void releaseCellAttributes(int row, int column);
    quint8& cellFlagsForWrite(int row, int column);
    bool storeCellText(int row, int column, const QString& text);
    bool storeText(int row, int column, const QString& text);
    bool storeString(int row, int column, const QString& text);
    bool storeCompact(int row, int column, QStringView text);
    // From now on every text is copied into the text store.
    void keepTextsCompact();
    void compactTexts();
    QString textAt(int column, int slot) const;
    bool textEquals(int column, int slot, QStringView text) const;
    void repaintCell(int row, int column);
    void repaintRow(int row);
    // Where a row's entries stand in the per-row arrays: a new order of the
    // rows changes only this list, the arrays follow when rows are inserted
    // or removed (settleRowOrder).
    int slot(int row) const { return row < m_slots.size() ? m_slots[row] : row; }
    void settleRowOrder();
    void insertDataRows(int at, int count);
    void eraseDataRows(int first, int count);
    int countMandatory(int first, int count) const;
    s3TableView* rowSelectingView(int row, int column) const;
    QVariant background(const QModelIndex& index) const;
    QVariant foreground(const QModelIndex& index) const;
    const s3TableColumn* description(int column) const
    {
        return m_columns && column >= 0 && size_t(column) < m_columns->size() ? &(*m_columns)[size_t(column)] : nullptr;
    }

    s3TableQt* m_table;
    const std::vector<s3TableColumn>* m_columns = nullptr;
    std::vector<Column> m_data;
    // Whether the texts are kept in m_texts (Column::texts) rather than as strings.
    bool m_compact = false;
    TextStore m_texts;
    // Where cellTextsOfRow reads Latin-1 texts into, one a column asked for.
    mutable std::vector<QString> m_scratch;
    QVector<quint8> m_rowFlags;
    QVector<quint32> m_rowAttributes;
    std::vector<CellAttributes> m_cellPool;
    std::vector<quint32> m_freeCells;
    std::vector<RowAttributes> m_rowPool;
    // Empty while every row stands in its own place; else one entry per row.
    QVector<int> m_slots;
    int m_rowCount = 0;
    // The length of every per-row array: the rows and, behind them, spare
    // empty rows for the next appended ones.
    int m_length = 0;
    int m_announced = 0;
    s3PostedOnce m_announcement;
    bool m_announcing = false;
    mutable QBrush m_rowBrushes[4];
    QFont m_cellFont;
    bool m_cellFontIsViewFont = false;
    QFont m_headingFont;
    QFont m_labelFont;
    int m_labelAlignment = 0;
    int m_labelMode = 1;
    bool m_forceEditable = false;
    bool m_cellsDisabled = false;
    int m_redrawOff = 0;
    bool m_repaintOwed = false;
    s3MandatoryCounter m_mandatory;
};
