#pragma once

// The table as screens and controllers see it, in both looks. The looks derive
// from it and answer the look-dependent operations; what the controllers need
// of it so far is declared here.

#include "widget/s3pane.h"
#include "widget/table/s3tablecell.h"

#include <core/s3string.h>

#include <QPointer>
#include <QRect>
#include <QVector>

class s3EventModel;
struct s3FindCriteria;

class s3Table : public s3Pane
{
public:
    ~s3Table() override;

    s3Table* toTable() override { return this; }

    // The controller of the table's window.
    s3EventModel* eventModel() const;
    void setEventModel(s3EventModel* model);

    virtual int rowCount() const { return 0; }
    virtual int columnCount() const { return 0; }
    // The first shown column where the focus starts in a row; -1 without one.
    virtual int firstFocusColumn() const { return -1; }
    virtual bool isColumnHidden(int) const { return false; }

    s3TableCell currentCell() const { return currentCellImpl(); }
    // Nothing for a row or column outside the table; a negative column keeps
    // the current cell's column, or takes the first focus column.
    void setCurrentCell(int row, int logicalColumn);
    void setCurrentRow(int row);
    // Takes the keyboard focus, then makes the cell current.
    void focusCell(int row, int logicalColumn);
    // Shows the row count in the window's status line when the table is set to.
    virtual void updateRowCountDisplay() {}

    // What the input handler asks of a table; the looks answer.
    enum CellType {
        CellNone = 0,
        CellSelection = 2,
        CellEditText = 3,
        CellButton = 4,
        CellCheckBox = 5,
        CellComboBox = 6,
        CellDbObject = 7,
        CellDbObjectLine = 8,
        CellDate = 9,
        CellFileName = 10,
    };
    // The cell type of a logical column (0 to 18); none outside the table.
    virtual int columnCellType(int) const { return CellNone; }
    virtual s3String cellText(const s3TableCell&) const { return s3String(); }
    virtual void setCellText(const s3TableCell&, const s3String&) {}
    virtual bool isCellReadOnly(const s3TableCell&) const { return false; }
    virtual QRect cellRect(const s3TableCell&) const { return QRect(); }
    // The cell under a point of the table's widget; no table in it when none.
    virtual s3TableCell cellAt(const QPoint&) const { return s3TableCell(); }
    // Takes over what the open cell editor holds.
    virtual void commitEditor() {}
    // A click the table reported, carried out (delayed: after a server call).
    virtual void processClick(const s3TableClick&, bool) {}
    // Text dropped (or typed while the window waited) on the cell.
    virtual void doDrop(const s3TableCell&, const s3String&) {}
    virtual void makeCellVisible(const s3TableCell&) {}
    virtual void doEditCurrentCell() {}
    // A column stands elsewhere than at its logical place.
    virtual bool hasShownColumn() const { return false; }

    // Rows and marks as the screen's controller changes them.
    int lastRowIndex() const { return rowCount() - 1; }
    // Row -1 appends; false when the row was not inserted.
    virtual bool insertRow(int, const s3String&) { return false; }
    // Count -1: every row from the first on.
    virtual void removeRows(int, int) {}
    virtual void setCellReadOnly(const s3TableCell&, bool) {}
    virtual void setRowsAppendable(bool) {}
    virtual bool isEditable() const { return false; }
    virtual bool isFileNameCell(const s3TableCell& cell) const { return columnCellType(cell.m_logicalColumnIndex) == CellFileName; }
    virtual bool isRowMarkingEnabled() const { return false; }
    // The label column shows and the user marks rows in it.
    virtual bool isLabelRowMarking() const { return false; }
    virtual bool isRowMarked(int) const { return false; }
    virtual bool isColumnMarked(int) const { return false; }
    // The column's lock flag (shown as locked in the column head).
    virtual bool isColumnShown(int) const { return false; }
    virtual bool canMoveColumn(int, int, s3String&) const { return false; }
    virtual void setRowMarks(int, int, bool, bool, bool) {}
    virtual void clearRowMarks() {}
    // The marked rows as text for the clipboard.
    virtual s3String markedRowsText() const { return s3String(); }
    // Column -1: every column; a reset goes back to the default width.
    virtual void resizeColumnWidth(int, bool, Qt::KeyboardModifiers) {}
    virtual void resetColumnOrder() {}

    // What the record screens ask of a table, as the table family names it;
    // the looks answer.
    virtual bool setRowCount(int, bool) { return false; }
    bool insertRow(int row, const s3String& label, bool) { return insertRow(row, label); }
    void removeAllRows() { removeRows(0, -1); }
    virtual void setRedraw(bool) {}
    virtual int visibleRowCount() const { return 0; }
    virtual int firstVisibleRow() const { return 0; }
    virtual void setFirstVisibleRow(int) {}
    virtual void makeRowVisible(int) {}
    virtual int rowSelection() const { return -1; }
    virtual void setRowSelection(int) {}
    virtual void moveRows(const QVector<int>&, int) {}
    virtual bool applyNewRowOrder(const QVector<int>&) { return false; }
    virtual void setShowRowCount(bool) {}
    virtual void setScreenRowMarking(bool) {}
    virtual void showLabelColumn(bool, bool) {}
    virtual void useSecondBackgroundColour(bool) {}
    virtual bool wantsComboBoxItems() const { return true; }
    virtual s3TableCell contextMenuCell() const { return s3TableCell(); }
    virtual void markColumn(int) {}
    virtual bool moveMarkedColumn(int) { return false; }
    virtual bool toggleColumnLock(int) { return false; }
    virtual bool moveColumn(int, int, bool) { return false; }
    bool isCurrentCellReadOnly() const { return isCellReadOnly(currentCell()); }
    virtual bool leaveHiddenColumn() { return false; }
    virtual void updateHeadings() {}
    virtual bool merkSort(int, bool) { return false; }
    virtual void sortKeys(int& c1, bool& a1, int& c2, bool& a2, int& c3, bool& a3) const
    {
        c1 = c2 = c3 = -1;
        a1 = a2 = a3 = true;
    }
    virtual void resetSortKeys() {}
    virtual int firstVisibleColumn() const { return 0; }
    virtual bool setFirstVisibleColumn(int) { return false; }
    virtual void autoAdjustColumns(bool, bool, bool) {}
    virtual void lockedColumnGroups(QVector<int>& groups) const { groups.clear(); }
    virtual bool setLockedColumnGroups(const QVector<int>&) { return false; }
    virtual bool isSelectButtonColumn(int) const { return false; }
    virtual bool isSortableColumn(int column) const { return column >= 0 && column < columnCount(); }
    virtual bool isDbObjectColumn(int column) const { return columnCellType(column) == CellDbObject; }
    virtual s3String columnName(int) const { return s3String(); }
    virtual void setColumnHeadingTip(int, const s3String&) {}
    virtual s3TableCell findCell(int, int, int, int, const s3FindCriteria&, bool, bool) const { return s3TableCell(); }
    virtual s3TableCell findCellFrom(const s3FindCriteria&) const { return s3TableCell(); }
    virtual bool computeColumnWidths(int, int&, int&) const { return false; }
    virtual void setColumnWidth(int, int) {}
    virtual int columnWidth(int) const { return 0; }
    virtual void setLabelWidth(int) {}
    virtual int labelWidth() const { return 0; }

protected:
    explicit s3Table(s3IWidget* parent = nullptr);
    virtual s3TableCell currentCellImpl() const { return s3TableCell(const_cast<s3Table*>(this), -2, -2); }
    virtual void setCurrentCellImpl(int, int) {}

private:
    QPointer<s3EventModel> m_eventModel;
};
