#pragma once

// The table of the native look: the shared table over one grid window of the
// control "DataTableDLL" (s3TableBaseWin), driven only by the grid's DTM_
// messages through one channel and told by its DTN_ notifications. The grid
// knows cells by visual column and row at an access position; the table keeps
// the order of its logical columns (m_columnOrder) and translates.
//
// Files: s3tablewin.cpp (construction, the channel, styles, dtAssert, focus,
// notifications and tips), s3tablewincells.cpp (cell content, colours, cell
// styles, owner-drawn cells, the cell editor), s3tablewinrows.cpp (rows, row
// labels, marks, row data, the marked-rows text), s3tablewincolumns.cpp
// (columns, widths, hidden, locked and moved columns, positions, scrolling).
#include "widget/table/s3table.h"
#include "widget/table/s3tablerowdatamanager.h"

#include <platform/windef.h>

#include <QColor>
#include <QVector>

#include <functional>
#include <memory>

class s3StopWatch;
class s3TableBaseWin;
class s3TableRowDataWin;
class s3Timer;

// Final: its own calls of the look's operations (a row count asked on every
// cell) go straight to them.
class s3TableWin final : public s3Table
{
    Q_OBJECT
public:
    s3TableWin(s3IWidget* parent, const QRect& geometry, bool editable);
    ~s3TableWin() override;

    s3TableWin* toTableWin() override { return this; }

    // --- The channel to the grid ---
    // A failed check and DTE_NULLPOINTER without a grid; the grid's answer
    // otherwise (a DTE_ code or the value asked for, pointer-sized).
    LRESULT sendDTMessage(unsigned message, WPARAM wParam, LPARAM lParam);
    LRESULT sendDTConstMessage(unsigned message, WPARAM wParam, LPARAM lParam) const;
    s3TableBaseWin* dataTable() const { return m_dataTable; }
    // The name of a DTE_ code, or the code in digits.
    static s3String dteName(LRESULT code);
    // A negative result is a failed check with the operation, the cell and
    // the table's size; other results pass.
    // The text is made only for a failure: grid calls come by the thousand.
    void dtAssert(LRESULT result, const char* text, int row, int logicalColumn, int line) const
    {
        if (result < 0)
            dtAssertFailed(result, text, row, logicalColumn, line);
    }
    void dtAssert(LRESULT result, const char* text, const s3TableCell& cell, int line) const
    {
        dtAssert(result, text, cell.row(), cell.column(), line);
    }
    [[noreturn]] void dtAssertFailed(LRESULT result, const char* text, int row, int logicalColumn, int line) const;
    int getStyle(bool extended) const;
    void setStyle(int style, bool extended);
    void addStyle(int bits, bool extended);
    void removeStyle(int bits, bool extended);

    // --- The widget interface ---
    void setWidgetData(const s3WidgetDataItem& data) override;
    bool hasFocus() const override;
    void sizeChanged(int width, int height) override;
    void focusChanged(bool in) override;
    LRESULT defaultProc(const s3NativeMessage& msg) override;

    // --- What the shared table asks of a look ---
    int rowCount() const override { return m_numRows; }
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
    s3String cellTextForColumn(int row, int logicalColumn, const s3TableColumn& column) const override;
    void cellTextsOfRow(int row, const std::vector<int>& logicalColumns, std::vector<QStringView>& texts) const override;
    QVariant cellData(int row, int logicalColumn, int role) const override;
    void setCellReadOnly(const s3TableCell& cell, bool readOnly) override;
    bool isCellDataReadOnly(const s3TableCell&) const override { return false; }
    bool isCellMandatory(const s3TableCell&) const override { return false; }
    bool isCellContentTruncated(const s3TableCell& cell, s3String& text) const override;
    s3TableCell cellAtPoint(const QPoint& point) const override;
    QRect cellRect(const s3TableCell& cell) const override;
    void makeCellVisible(const s3TableCell& cell) override;
    s3TableCell cachedCurrentCell() const override { return m_currentCell; }
    void doEditCurrentCell() override;
    void endEditCurrentCell() override { endCellEdit(true); }
    void commitEditor() override;
    bool supportsComboBoxCells() const override { return false; }
    bool setColumnHidden(int logicalColumn, bool hidden) override;
    void columnMarksChanged() override;
    void setColumnWidth(int logicalColumn, int width) override;
    int columnWidth(int logicalColumn) const override;
    int logicalColumnIndex(int visualColumn) const override;
    int visualColumnIndex(int logicalColumn) const override;
    bool setFirstVisibleColumn(int logicalColumn) override;
    int firstVisibleColumn() const override;
    void updateHeadings() override {}
    void setLabelWidth(int width) override { setColumnWidth(s3TableCell::LabelColumn, width); }
    int labelWidth() const override { return columnWidth(s3TableCell::LabelColumn); }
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
    s3String markedRowsContent(int* count) const override;
    void doHeaderClick(const s3TableClick& click) override;
    void doContextMenuEvent(QContextMenuEvent* event) override;

    // --- Positions, current cell and geometry ---
    void setAccessPos(int visualColumn, int row) const;
    void setAccessPane(int pane) const;
    bool cellRectWin(const s3TableCell& cell, RECT& rect) const;
    bool cellRectInGrid(const s3TableCell& cell, QRect& rect) const;
    int scrollBarExtent(bool horizontal) const;
    static HWND scrollBarWindow(const s3TableWin* table, bool horizontal);
    s3TableCell getNotifyingCell() const;
    // Scrolls by whole lines: a positive count up (left), a negative one down (right).
    bool scrollLines(int count, bool horizontal);
    // While something is dragged over the table: near an edge it scrolls, after a while.
    bool dragAutoScroll(const QPoint& point);
    // The mouse moved over the grid (no button held): the cell under it.
    void trackMouseCell(const s3NativeMessage& msg);

    // --- The grid's notifications and keys ---
    void command(const s3NativeMessage& msg);
    int lastGridKey() const { return m_lastKey; }
    void setLastGridKey(int key) { m_lastKey = quint16(key); }
    bool endCellEdit(bool accept);
    void startDelayedEdit();
    void cancelDelayedEdit();
    // The delayed edit's time has come.
    void runDelayedEdit();

    // --- Cells, colours and styles ---
    void setCellContentAndColors(const s3TableCell& cell, const s3String& text, const QColor& textColour,
                                 const QColor& background);
    // With the colours to keep already known (a value record notes them once).
    void setCellContentAndColors(const s3TableCell& cell, const s3String& text, const QColor& textColour,
                                 const QColor& background, bool keepText, bool keepBackground);
    void setCellList(const s3WidgetDataItem& item);
    // The grid's write of one cell (text units or a check box's value), traced
    // when asked to; the access position moves there.
    void writeCell(int row, int logicalColumn, const void* value, const s3String& text);
    // setWidgetData with the value as the cell shows it (one line).
    void setServerCell(const s3WidgetDataItem& item, const s3String& text);
    QColor cellColor(s3TableCell cell, int role) const;
    QColor columnColor(s3TableCell cell, int role) const;
    // The text colour of a value the editor holds (red for a negative number), invalid for none.
    QColor editTextColor(const s3TableCell& cell, const s3String& text) const;
    QColor cellBackground(const s3TableCell& cell) const;
    int getCellStyle(s3TableCell cell) const;
    void setCellStyle(s3TableCell cell, int style);
    void setCellStyleBits(const s3TableCell& cell, int bits, bool on);
    void setCellColor_i(s3TableCell cell, const QColor& text, const QColor& background, bool bothPairs);
    void setCellColors(const s3TableCell& cell, const QColor& text, const QColor& background, bool keepText,
                       bool keepBackground);
    void prepareCellColors(const s3TableCell& cell);
    void refreshNegativeColor(const s3TableCell& cell);
    void refreshNegativeColorFor(const s3TableCell& cell, const s3String& text);
    void setRowColors(int row, const QColor& text, const QColor& background);
    void getRowColors(s3TableCell cell, QColor& text, QColor& background, bool enabled) const;
    void setColColor(int logicalColumn, const QColor& text, const QColor& background);
    void markCorner(bool marked);
    void updateGridColor();
    bool paintCell(s3TableCell cell);

    // --- Columns ---
    int columnStyleValue(int logicalColumn) const;
    void setColumnStyleValue(int logicalColumn, int style);
    bool changeColumnStyle(int logicalColumn, int bits, bool on);

    // --- Rows and row data ---
    void setLabelText(int row, const s3String& text);
    s3TableRowDataWin* newRowData(const s3TableCell& cell);
    s3TableRowDataWin* getRowData(const s3TableCell& cell) const;
    void freeRowData(const s3TableCell& cell);
    static int columnDataLength(const s3TableColumn* column);
    // Where each logical column's field lies in the grid's row buffer (-1: no
    // such column), in the grid's order of the columns; returns the row's length.
    int rowFieldOffsets(std::vector<int>& offsets) const;
    int rowTextLength() const;
    // One message a row (DTM_UPDATEROW) instead of two or more a cell; a row
    // that lacks a text goes cell by cell.
    void setRowTexts(int first, int count, const std::function<const s3String*(int i, int logical)>& textOf) override;
    int rowContent(int row, char16_t* buffer, int size) const;

    // --- Cell tips ---
    bool notifyHandler(const s3NativeMessage& msg);
    void updateToolTip();
    QSize cellTextAndSize(const s3TableCell& cell, s3String& text) const;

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

private:
    friend class s3TableBaseWin;
    void build(const QRect& geometry);
    void keyDown(bool inEditor, int key);
    void placeEditWindow();
    void applyTextColor(const s3TableCell& cell, const QColor& colour);
    void deleteRow(int row);
    bool startCellDrag(const s3TableCell& cell);
    bool startColumnDragFromHeading(int logicalColumn);
    LRESULT readColours(unsigned message, void* record) const;
    s3MessageResult notifyMessage(const s3NativeMessage& msg);

    s3TableBaseWin* m_dataTable = nullptr;
    QVector<int> m_columnOrder;
    QVector<int> m_visualOf; // the inverse of m_columnOrder: a logical column's visual place
    s3TableCell m_currentCell;
    int m_numRows = 0;
    int m_gridLinesH = 0;
    int m_gridLinesV = 0;
    int m_editTopOffset = 1;
    bool m_hasFocus = false;
    bool m_clickPending = false;
    bool m_ignoreNotifications = false;
    bool m_rowColorsSet = false;
    bool m_cellDragEnabled = true;
    std::wstring m_toolTipText;
    int m_redrawOffCount = 0;
    int m_gridMargins[4] = {0, 0, 0, 0}; // left, top, right, bottom
    quint16 m_lastKey = 0;
    s3TableCell m_hoverCell;
    HWND m_hScrollBar = nullptr;
    HWND m_vScrollBar = nullptr;
    std::unique_ptr<s3StopWatch> m_dragScrollTimer;
    mutable std::vector<char> m_rowBuffer;
    std::vector<char> m_writeBuffer; // a row as setRowTexts hands it to the grid
    mutable s3TableRowDataManager m_rowDataManager;
    s3Timer* m_editTimer = nullptr;
    // Colours chosen at construction: the label column's.
    QColor m_labelText;
    QColor m_labelBackground;
};
