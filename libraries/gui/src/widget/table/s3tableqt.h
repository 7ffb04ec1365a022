#pragma once

// The table of the Qt look: the shared table over one s3TableView showing an
// s3TableModel, with the headers, delegate and styles of the view. It answers
// every operation the shared table asks of a look by asking or changing the
// view, the headers or the model, and turns the view's signals and keys into
// the shared table's reactions.
#include "widget/table/s3table.h"

#include <QPersistentModelIndex>

class QKeyEvent;
class s3TableModel;
class s3TableVerticalHeaderView;
class s3TableView;

class s3TableQt : public s3Table
{
    Q_OBJECT
public:
    s3TableQt(s3IWidget* parent, const QRect& geometry, bool editable);
    ~s3TableQt() override;

    s3TableQt* toTableQt() override { return this; }

    s3TableModel* model() const { return m_model; }
    s3TableView* view() const { return m_view; }
    // The view that shows a column; null for a hidden or missing one.
    s3TableView* viewOfColumn(int logicalColumn) const;
    // A comboBox column's cells and the combo-box row open their editor on a click.
    bool opensEditorOnClick(const QModelIndex& index) const;
    // Ends every open editor, keeping what it holds.
    void finishEditing();
    // The locked-columns switch (the experimental feature "lockedColumns").
    static bool lockedColumnsEnabled();
    static void setLockedColumnsEnabled(bool on);

    // The widget interface.
    void setChildInfo(const s3ChildInfo& info) override;
    void setWidgetData(const s3WidgetDataItem& data) override;
    bool hasFocus() const override;
    s3IWidget* editTarget() override;
    void sizeChanged(int width, int height) override;

    // What the shared table asks of a look.
    int rowCount() const override;
    bool setRowCount(int count, bool quietWhenFull) override;
    void resetData() override;
    void swapRows(int rowA, int rowB) override;
    int firstVisibleRow() const override;
    void setFirstVisibleRow(int row) override;
    int visibleRowCount() const override;
    int heightForRows(int rows) const override;
    void setRedraw(bool on) override;
    s3String cellText(const s3TableCell& cell) const override;
    void setCellText(const s3TableCell& cell, const s3String& text) override;
    void setRowTexts(int first, int count, const std::function<const s3String*(int i, int logical)>& textOf) override;
    void cellTextsOfRow(int row, const std::vector<int>& logicalColumns, std::vector<QStringView>& texts) const override;
    s3String cellTextForColumn(int row, int logicalColumn, const s3TableColumn& column) const override;
    QVariant cellData(int row, int logicalColumn, int role) const override;
    void setCellReadOnly(const s3TableCell& cell, bool readOnly) override;
    bool isCellDataReadOnly(const s3TableCell& cell) const override;
    bool isCellMandatory(const s3TableCell& cell) const override;
    bool isCellContentTruncated(const s3TableCell& cell, s3String& text) const override;
    s3TableCell cellAtPoint(const QPoint& point) const override;
    QRect cellRect(const s3TableCell& cell) const override;
    void makeCellVisible(const s3TableCell& cell) override;
    s3TableCell cachedCurrentCell() const override;
    void doEditCurrentCell() override;
    void endEditCurrentCell() override;
    void commitEditor() override;
    bool supportsComboBoxCells() const override;
    bool setColumnHidden(int logicalColumn, bool hidden) override;
    void columnMarksChanged() override;
    void setColumnWidth(int logicalColumn, int width) override;
    int columnWidth(int logicalColumn) const override;
    int logicalColumnIndex(int visualColumn) const override;
    int visualColumnIndex(int logicalColumn) const override;
    bool setFirstVisibleColumn(int logicalColumn) override;
    int firstVisibleColumn() const override;
    void updateHeadings() override;
    void setLabelWidth(int width) override;
    int labelWidth() const override;
    s3String labelText(int row) const override;
    bool isRowMarked(int row) const override;
    bool isCornerMarked() const override;
    void unmarkAllRows() override;
    void setRowsMarked(const s3Range& rows, bool marked) override;
    QVector<int> markedRows() const override;
    void setRowSelection(int row) override;
    int rowSelection() const override;
    int contentsWidth() const override;
    int verticalScrollBarWidth() const override;
    bool startLineDrag(int row) override;
    void initMarkColors() override;

    // The table's own keys, before the view's: row appending, Return to the
    // next row, clipboard keys, keys on read-only cells.
    void onTableKeyPressed(QKeyEvent* event, bool& processed);

protected:
    // The table's checked calls end here.
    bool insertRowImpl(int rowIndex, const s3String& labelText, bool quietWhenFull) override;
    bool appendRowsImpl(int count) override;
    void removeRowsImpl(int firstRowIndex, int count) override;
    void moveRowImpl(int rowIndexFrom, int rowIndexTo) override;
    bool isCellReadOnlyImpl(const s3TableCell& cell) const override;
    s3TableCell currentCellImpl() const override;
    void setCurrentCellImpl(int row, int logicalColumn) override;
    int appendColumnImpl(const s3TableColumn& column) override;
    void moveColumnImpl(int logicalColumnInsert, int logicalColumnMove) override;
    bool setColumnLockedImpl(int logicalColumn, bool locked) override;
    void showLabelColumnImpl(int width, bool rowNumbers) override;
    bool setAccessPositionImpl(int visualColumn, int row) override;
    void applyRowOrderStepsImpl(const QVector<int>& rows) override;

private:
    // The view after it has heard of every row.
    s3TableView* shownView() const;
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onCurrentIndexUnchangedAfterTab(const QModelIndex& index);
    void onCornerToggled(bool on);
    void recordCurrentIndex();

    s3TableModel* m_model = nullptr;
    s3TableView* m_view = nullptr;
    s3TableVerticalHeaderView* m_verticalHeader = nullptr;
    QPersistentModelIndex m_currentIndex;
    bool m_lastTabBackward = false;
    bool m_markingAllRows = false;
};
