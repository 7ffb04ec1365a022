#pragma once

// A table look of plain vectors for the tests whose subject is a neighbour of
// the table (drops, the table's input handler, the model's children) and that
// run in the native look too: cells 20 pixels wide and 10 high from the
// widget's top-left corner, no view. It answers everything the shared table
// asks of a look, so the shared logic runs unchanged on it.
#include "widget/s3widgetdataitem.h"
#include "widget/table/s3table.h"

#include <QStringList>
#include <QVector>

class GridLook : public s3Table
{
public:
    explicit GridLook(s3IWidget* parent, bool editable = true) : s3Table(parent, editable) {}

    static constexpr int kCellWidth = 20;
    static constexpr int kCellHeight = 10;

    // Plain columns of a type, named "c0", "c1", ...
    void addColumns(const QVector<int>& types)
    {
        for (int type : types) {
            s3TableColumnDescription column;
            column.childInfo.m_name = s3String("c%1").arg(columnCount());
            column.cellType = type;
            column.maxChar = 40;
            column.width = kCellWidth;
            column.title = column.childInfo.m_name;
            appendColumn(column);
        }
    }

    int rowCount() const override { return m_texts.size(); }
    bool setRowCount(int count, bool) override
    {
        m_texts.resize(count);
        m_protected.resize(count);
        m_marks.resize(count);
        for (int r = 0; r < count; ++r) {
            m_texts[r].resize(columnCount());
            m_protected[r].resize(columnCount());
        }
        return true;
    }
    bool insertRowImpl(int row, const s3String&, bool) override
    {
        log << QStringLiteral("insert %1").arg(row);
        const int at = row < 0 ? rowCount() : row;
        m_texts.insert(at, QVector<s3String>(columnCount()));
        m_protected.insert(at, QVector<bool>(columnCount()));
        m_marks.insert(at, false);
        return true;
    }
    bool appendRowsImpl(int count) override
    {
        log << QStringLiteral("append %1").arg(count);
        return setRowCount(rowCount() + count, false);
    }
    void removeRowsImpl(int first, int count) override
    {
        log << QStringLiteral("remove %1 %2").arg(first).arg(count);
        m_texts.remove(first, count);
        m_protected.remove(first, count);
        m_marks.remove(first, count);
    }
    void resetData() override
    {
        log << QStringLiteral("reset");
        setRowCount(0, false);
    }
    void moveRowImpl(int from, int to) override
    {
        m_texts.move(from, to > from ? to - 1 : to);
        m_protected.move(from, to > from ? to - 1 : to);
        m_marks.move(from, to > from ? to - 1 : to);
    }
    void swapRows(int a, int b) override
    {
        std::swap(m_texts[a], m_texts[b]);
        std::swap(m_protected[a], m_protected[b]);
        std::swap(m_marks[a], m_marks[b]);
    }
    int firstVisibleRow() const override { return rowCount() > 0 ? 0 : -1; }
    void setFirstVisibleRow(int) override {}
    int visibleRowCount() const override { return height() / kCellHeight; }
    int heightForRows(int rows) const override { return (rows + 1) * kCellHeight; }
    void setRedraw(bool) override {}

    s3String cellText(const s3TableCell& cell) const override
    {
        return has(cell) ? m_texts[cell.row()][cell.column()] : s3String();
    }
    void setCellText(const s3TableCell& cell, const s3String& text) override
    {
        if (has(cell))
            m_texts[cell.row()][cell.column()] = text;
    }
    s3String cellTextForColumn(int row, int column, const s3TableColumn&) const override
    {
        return cellText(s3TableCell(const_cast<GridLook*>(this), row, column));
    }
    QVariant cellData(int, int, int) const override { return QVariant(); }
    void setCellReadOnly(const s3TableCell& cell, bool readOnly) override
    {
        if (has(cell))
            m_protected[cell.row()][cell.column()] = readOnly;
    }
    bool isCellDataReadOnly(const s3TableCell& cell) const override { return isCellReadOnlyImpl(cell); }
    bool isCellReadOnlyImpl(const s3TableCell& cell) const override
    {
        return !has(cell) || m_protected[cell.row()][cell.column()];
    }
    bool isCellMandatory(const s3TableCell&) const override { return false; }
    bool isCellContentTruncated(const s3TableCell&, s3String& text) const override
    {
        text.clear();
        return false;
    }
    s3TableCell cellAtPoint(const QPoint& p) const override
    {
        const int row = p.y() / kCellHeight;
        const int column = p.x() / kCellWidth;
        if (p.y() < 0 || p.x() < 0 || row >= rowCount() || column >= columnCount())
            return s3TableCell();
        return s3TableCell(const_cast<GridLook*>(this), row, column);
    }
    QRect cellRect(const s3TableCell&) const override { return QRect(); }
    void makeCellVisible(const s3TableCell&) override {}
    s3TableCell currentCellImpl() const override { return s3TableCell(const_cast<GridLook*>(this), m_row, m_column); }
    s3TableCell cachedCurrentCell() const override { return currentCellImpl(); }
    void setCurrentCellImpl(int row, int column) override
    {
        const s3TableCell before = currentCellImpl();
        if (before.row() == row && before.column() == column)
            return;
        m_row = row;
        m_column = column;
        currentCellChanged(before);
    }
    void doEditCurrentCell() override {}
    void endEditCurrentCell() override {}
    void commitEditor() override {}
    bool supportsComboBoxCells() const override { return false; }
    int appendColumnImpl(const s3TableColumn&) override
    {
        for (auto& row : m_texts)
            row.resize(columnCount());
        for (auto& row : m_protected)
            row.resize(columnCount());
        return columnCount() - 1;
    }
    void moveColumnImpl(int, int) override {}
    bool setColumnHidden(int, bool) override { return true; }
    bool setColumnLockedImpl(int, bool) override { return true; }
    void columnMarksChanged() override {}
    void setColumnWidth(int column, int width) override { log << QStringLiteral("width %1 %2").arg(column).arg(width); }
    int columnWidth(int) const override { return kCellWidth; }
    int logicalColumnIndex(int visual) const override { return visual >= 0 && visual < columnCount() ? visual : -1; }
    int visualColumnIndex(int logical) const override { return logical >= 0 && logical < columnCount() ? logical : -1; }
    bool setFirstVisibleColumn(int) override { return true; }
    int firstVisibleColumn() const override { return 0; }
    void updateHeadings() override {}
    void setLabelWidth(int) override {}
    int labelWidth() const override { return 0; }
    void showLabelColumnImpl(int, bool) override {}
    s3String labelText(int) const override { return s3String(); }
    bool isRowMarked(int row) const override { return row >= 0 && row < m_marks.size() && m_marks[row]; }
    bool isCornerMarked() const override { return false; }
    void unmarkAllRows() override
    {
        log << QStringLiteral("unmark all");
        m_marks.fill(false);
        initRowMarkRegion(-1);
    }
    void setRowsMarked(const s3Range& rows, bool marked) override
    {
        log << QStringLiteral("marks %1-%2 %3").arg(rows.min()).arg(rows.max()).arg(marked);
        for (int r = rows.min(); r <= rows.max() && r < m_marks.size(); ++r)
            m_marks[r] = marked;
    }
    QVector<int> markedRows() const override
    {
        QVector<int> rows;
        for (int r = 0; r < m_marks.size(); ++r)
            if (m_marks[r])
                rows << r;
        return rows;
    }
    void setRowSelection(int) override {}
    int rowSelection() const override { return -1; }
    int contentsWidth() const override { return width(); }
    int verticalScrollBarWidth() const override { return 0; }
    bool startLineDrag(int) override { return false; }
    bool setAccessPositionImpl(int, int) override { return false; }
    void initMarkColors() override {}

    void setWidgetData(const s3WidgetDataItem& data) override
    {
        log << data.value() + QLatin1Char('@') + QString::number(data.column());
        if (data.row() == rowCount())
            insertRow(-1, s3String());
        setCellText(s3TableCell(this, data.row(), data.column()), data.value());
    }

    // A current cell without rows, as a screen may have left it.
    void placeCurrent(int row, int column)
    {
        m_row = row;
        m_column = column;
    }

    QStringList log;

private:
    bool has(const s3TableCell& cell) const
    {
        return cell.row() >= 0 && cell.row() < rowCount() && cell.column() >= 0 && cell.column() < columnCount();
    }

    QVector<QVector<s3String>> m_texts;
    QVector<QVector<bool>> m_protected;
    QVector<bool> m_marks;
    int m_row = s3TableCell::NoRow;
    int m_column = s3TableCell::NoColumn;
};
