#pragma once

// The table as screens, controllers and layouts see it, in both looks. This
// class holds everything that does not depend on the look: the columns with
// their groups, locks, marks and stash, the widths and their automatic
// adjustment, column moves, the sort keys, the current-cell and read-only
// rules, header clicks, rows and row marks, search, tips, the marked-rows
// text, edit operations and drag and drop. It checks and decides; the look
// (s3TableQt over a Qt item view, s3TableWin over the native grid) carries
// out through the pure virtual operations in the section "What a look
// answers". README.md beside this file describes that interface.
#include "widget/s3pane.h"
#include "widget/table/s3tablecell.h"
#include "widget/table/s3tablecolourset.h"
#include "widget/table/s3tablecolumn.h"

#include <core/s3range.h>
#include <core/s3string.h>

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QVector>

#include <memory>
#include <functional>
#include <vector>

class QContextMenuEvent;
class QFocusEvent;
class s3DragContent;
class s3EventModel;
class s3ImageLoaderSet;
class s3InputHandlerTable;
struct s3FindCriteria;

class s3Table : public s3Pane
{
    Q_OBJECT
public:
    // A table holds at most this many columns.
    static constexpr int kMaxColumns = 500;

    ~s3Table() override;

    s3Table* toTable() override { return this; }

    // The controller of the table's window (set with the child record).
    s3EventModel* eventModel() const;
    void setEventModel(s3EventModel* model);
    // Registers the table with the record's event model (the first and second
    // table of a window become the screen's tables) and names it.
    void setChildInfo(const s3ChildInfo& info) override;
    // The table input handler the look made; null before.
    s3InputHandlerTable* tableInputHandler() const;

    // --- Columns (created once, one after the other, before any row) ---
    // A column of a layout; its logical index, negative when it was not added.
    // A comboBox column becomes an editText column where the look has no combo
    // cells; a no-text column shows its cells as a password column does.
    int appendColumn(const s3TableColumnDescription& description);
    // The column as a column child of the event model (only for the model's
    // first table).
    void registerColumn(const s3ChildInfo& childInfo, int index);
    const std::vector<s3TableColumn>& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    // Null, false, 0 or an empty text for an index outside the columns.
    const s3TableColumn* column(int logicalColumn) const;
    int columnCellType(int logicalColumn) const;
    int columnGroupNumber(int logicalColumn) const;
    // A column with the select-button columns right after it.
    s3Range columnGroup(int logicalColumn) const;
    s3String columnName(int logicalColumn) const;
    s3String columnTitle(int logicalColumn) const;
    void setColumnHeadingTip(int logicalColumn, const s3String& tip);
    bool isColumnHidden(int logicalColumn) const;
    bool isColumnLocked(int logicalColumn) const;
    bool isButtonColumn(int logicalColumn) const;
    bool isCheckBoxColumn(int logicalColumn) const;
    bool isComboBoxColumn(int logicalColumn) const;
    bool isTextColumn(int logicalColumn) const;
    bool isValueColumn(int logicalColumn) const;
    bool isInputColumn(int logicalColumn) const;
    bool isDbObjectColumn(int logicalColumn) const;
    bool isFileNameColumn(int logicalColumn) const;
    bool isIconColumn(int logicalColumn) const;
    bool isSelectButtonColumn(int logicalColumn) const;
    bool isSelectionColumn(int logicalColumn) const;
    bool isPasswordColumn(int logicalColumn) const;
    // A column that may be a sort key: it exists and is no button column.
    bool isSortableColumn(int logicalColumn) const;
    bool isFileNameCell(const s3TableCell& cell) const { return isFileNameColumn(cell.column()); }

    // Hides and shows columns by their SCOPE instead of the whole widget.
    bool stash(const s3String& context) override;

    // Locks apply to whole groups; a locked column carries no mark.
    bool setColumnLocked(int logicalColumn, bool lock);
    bool toggleColumnLock(int logicalColumn);
    void lockedColumnGroups(QVector<int>& groups) const;
    bool setLockedColumnGroups(const QVector<int>& groups);
    bool hasLockedOrMovedColumn() const;
    void resetColumnOrderAndLocks();
    // At most one group is marked; marking the marked one unmarks it.
    void markColumn(int logicalColumn);
    void unmarkAllColumns();
    // Marks or unmarks the headings of the column's group.
    void setColumnMarked(int logicalColumn, bool marked);
    bool isColumnMarked(int logicalColumn) const;

    // --- Widths ---
    // Every column back at the width it was created with.
    void applyColumnWidths();
    int cellPadding() const { return 2 * m_cellMargin + 2; }
    int defaultLabelWidth() const { return m_defaultLabelWidth; }
    int headingTextWidth(int logicalColumn, int maxLength) const;
    int cellTextWidth(int logicalColumn, int firstRow, int lastRow) const;
    // Measures the cell texts of the columns given in one pass over the rows,
    // for the calls of cellTextWidth over all rows that follow; no columns:
    // forgets them.
    void measureCellTextsAhead(const std::vector<int>& logicalColumns) const;
    bool computeColumnWidths(int logicalColumn, int& widthHeadingExcluded, int& widthHeadingIncluded) const;
    // The event model's answer when it gives one, else the table's measure.
    bool columnWidthHook(int logicalColumn, int& widthHeadingExcluded, int& widthHeadingIncluded) const;
    // Fits one column (-1: all) to its texts, or back to its first width.
    void resizeColumnWidth(int logicalColumn, bool resetDefaultWidth, Qt::KeyboardModifiers modifiers);
    // A double click on a column border: Alt, or no column, fits all.
    void resizeColumnByDoubleClick(int logicalColumn, Qt::KeyboardModifiers modifiers);
    // Shares the visible width among the columns.
    void autoAdjustColumns(bool adjustEditable, bool resetEditable, bool newMode);
    int preferredWidth() const;

    // --- Column moves and navigation (columns in visual order) ---
    int nextColumn(int logicalColumn, bool skipLocked) const;
    int previousColumn(int logicalColumn, bool skipLocked) const;
    int firstFocusColumn() const;
    int lastFocusColumn() const;
    bool leaveHiddenColumn();
    // Whether a group may move before another (-1: to the end), with the
    // message that says why.
    bool canMoveColumn(int logicalColumnInsert, int logicalColumnMove, s3String& message) const;
    // Moves the group; false when refused, and nothing changes then.
    bool moveColumn(int logicalColumnInsert, int logicalColumnMove, bool notify);
    bool moveMarkedColumn(int target);
    // The input columns that show, in visual order, the locked ones first.
    QVector<int> editableColumnOrder() const;

    // --- Sort keys (the server sorts; the table remembers up to three keys) ---
    bool merkSort(int logicalColumn, bool zusatz);
    void sortKeys(int& col1, bool& asc1, int& col2, bool& asc2, int& col3, bool& asc3) const;
    void resetSortKeys();
    // A cell editor opened: the sort keys no longer hold.
    void editStarted();

    // --- Current cell, focus and clicks ---
    s3TableCell currentCell() const { return currentCellImpl(); }
    // Nothing for a row outside the table or a column past it; a negative
    // column keeps the current one (or takes the first focus column).
    void setCurrentCell(int row, int logicalColumn);
    void setCurrentCell(const s3TableCell& cell) { setCurrentCell(cell.row(), cell.column()); }
    void setCurrentCellQuietly(const s3TableCell& cell);
    void setCurrentRow(int row);
    // Takes the keyboard focus, then makes the cell current.
    void focusCell(int row, int logicalColumn);
    void focusCell(const s3TableCell& cell) { focusCell(cell.row(), cell.column()); }
    void goToFirstCell();
    // The look reports: the current cell changed (with the cell concerned),
    // a heading, label or corner was clicked, a data cell was clicked or
    // double-clicked, the focus changed, the columns scrolled.
    void currentCellChanged(const s3TableCell& cell);
    // The modifiers are those of the click (the looks pass the event's).
    void headerCellClicked(const s3TableCell& cell, Qt::KeyboardModifiers modifiers);
    virtual void doHeaderClick(const s3TableClick& click);
    // A click the input handler passes on (delayed: given again after a call).
    void processClick(const s3TableClick& click, bool delayed);
    void cellClicked(const s3TableCell& cell);
    void pressCurrentCell();
    void doubleClicked();
    void doFocusEvent(QFocusEvent* event);
    void notifyScrolled();
    virtual void doContextMenuEvent(QContextMenuEvent* event);
    s3TableCell contextMenuCell() const { return m_contextMenuCell; }

    // --- Cell state ---
    bool isEditable() const { return m_editable; }
    void setRowsAppendable(bool on) { m_rowsAppendable = on; }
    bool canAppendRows() const { return m_editable && m_rowsAppendable; }
    bool isColumnReadOnly(const s3TableCell& cell) const;
    bool isCellReadOnly(const s3TableCell& cell) const;
    bool isCurrentCellReadOnly() const { return isCellReadOnly(currentCell()); }
    bool isReadOnlyByData(const s3TableCell& cell) const;
    bool isCellMandatoryEditable(const s3TableCell& cell) const;
    // A text entered as if the user had typed it; false while the window waits.
    bool enterCellText(const s3TableCell& cell, const s3String& text, bool sendChange);
    QPixmap cellImage(const s3TableCell& cell);
    QIcon cellIcon(const s3TableCell& cell);
    // The text a cell may show or give away: a password column's is bullets.
    s3String exportText(const s3TableCell& cell) const;

    // --- Drag and drop ---
    bool dragLines(int row);
    void dragColumn(int logicalColumn);
    bool dragCell(const s3TableCell& cell);
    // A text dropped (or typed while the window waited) on a cell.
    void doDrop(const s3TableCell& cell, const s3String& text);

    // --- Rows ---
    bool isValidRow(int row) const { return row >= 0 && row < rowCount(); }
    int lastRowIndex() const { return rowCount() - 1; }
    // Row -1 (or rowCount()) appends; false when the row was not inserted.
    bool insertRow(int rowIndex, const s3String& labelText, bool quietWhenFull = false);
    // Appends that many empty rows in one step, as a row number past the end
    // asks for; false when none was appended.
    bool appendRows(int count);
    // Count -1: every row from the first on.
    void removeRows(int firstRowIndex, int count);
    void removeAllRows();
    void moveRow(int rowIndexFrom, int rowIndexTo);
    void moveRows(const QVector<int>& rows, int rowIndexTo);
    // Element i names the current row that is to stand at place i; an order
    // that is no permutation of the rows is refused as a whole.
    bool applyNewRowOrder(const QVector<int>& order);
    // The same swap steps for distinct rows of the table that need not be all
    // of them: element i is swapped into place i in turn. A list that names a
    // row twice or a row past the table is refused as a whole.
    bool applyRowOrderSteps(const QVector<int>& rows);
    void makeRowVisible(int rowIndex);
    void setShowRowCount(bool on);
    bool showsRowCount() const { return m_showRowCount; }
    // Shows the row count in the window's status line when the table is set to.
    virtual void updateRowCountDisplay();

    // --- Label column and row marks ---
    void showLabelColumn(bool rowNumbers, bool measure);
    bool isLabelColumnShown() const { return m_labelColumnShown; }
    s3String rowLabelText(int row) const;
    void setComboBoxRow(int row) { m_comboBoxRow = row; }
    bool isComboBoxRow(int row) const { return row >= 0 && row == m_comboBoxRow; }
    int comboBoxRow() const { return m_comboBoxRow; }
    void setLabelRowMarking(bool on) { m_labelRowMarking = on; }
    bool isLabelRowMarking() const { return m_labelColumnShown && m_labelRowMarking; }
    void setScreenRowMarking(bool on) { m_screenRowMarking = on; }
    bool isRowMarkingEnabled() const;
    void initRowMarkRegion(int row);
    void endRowMarkRegion(int row);
    s3Range rowMarkRegion() const { return m_rowMarkRegion; }
    bool labelClick(int row, bool shift, bool control);
    void setRowMarks(int first, int last, bool doSet, bool exclusive, bool startDrag);

    // --- Search, tips and the marked-rows text ---
    // Columns are visual positions; the start cell itself is not tested.
    s3TableCell findCell(int startRow, int startColumn, int endRow, int endColumn, const s3FindCriteria& criteria,
                         bool forward, bool wrap) const;
    s3TableCell findCellFrom(const s3FindCriteria& criteria) const;
    s3String cellToolTip(const s3TableCell& cell) const;
    static s3String quoteField(const s3String& text);
    s3String headingsLine(const QVector<int>& columns) const;
    // A heading line when all rows are marked, then one line per marked row;
    // fields separated by tabulators.
    virtual s3String markedRowsContent(int* count) const;

    // --- Fonts, colours and images ---
    s3TableColourSet& colourSet() { return m_colourSet; }
    const s3TableColourSet& colourSet() const { return m_colourSet; }
    // Gives even rows the second background, in the shades of the table's look.
    void useEvenRowColors();
    QFont cellFont() const;
    QFont headingFont() const;
    QFont labelFont() const;
    int rowHeight() const { return m_rowHeight; }

    // --- The widget interface ---
    bool isEditOperationEnabled(int op) override;
    void performEditOperation(int op) override;
    // A clipboard key (s3EditCopy, s3EditCut, s3EditPaste) on the current
    // cell, as the edit menu does; cutting or pasting into a read-only cell
    // reports ReadOnlyEdited instead (once per press, not per repeat).
    void clipboardKey(int op, bool autoRepeat);

    // Points the native grid's access position at a visual column and row;
    // every move of it goes through here, so that cells know when theirs is
    // gone (the count of positions given out). False in the Qt look.
    bool setAccessPosition(int visualColumn, int row);
    quint32 accessGeneration() const { return m_accessGeneration; }

    // ===== What a look answers =====
    // Rows.
    virtual int rowCount() const = 0;
    virtual bool setRowCount(int count, bool quietWhenFull) = 0;
    virtual void resetData() = 0;
    virtual void swapRows(int rowA, int rowB) = 0;
    virtual int firstVisibleRow() const = 0;
    virtual void setFirstVisibleRow(int row) = 0;
    virtual int visibleRowCount() const = 0;
    // The outer height that shows the headings and that many rows whole
    // beside a horizontal scroll bar.
    virtual int heightForRows(int rows) const = 0;
    // Painting off and on around many single changes; calls nest.
    virtual void setRedraw(bool on) = 0;
    // Cells.
    virtual s3String cellText(const s3TableCell& cell) const = 0;
    virtual void setCellText(const s3TableCell& cell, const s3String& text) = 0;
    // A check-box cell gives its check text.
    virtual s3String cellTextForColumn(int row, int logicalColumn, const s3TableColumn& column) const = 0;
    // The texts of one row's cells in the columns given, as cellTextForColumn
    // gives each, valid until the next call; a look that holds a row's cells
    // together reads them at once and copies none.
    virtual void cellTextsOfRow(int row, const std::vector<int>& logicalColumns, std::vector<QStringView>& texts) const;
    // Writes rows first .. first + count - 1 as setCellText writes each of
    // their cells: `textOf(i, logical)` is row first + i's text of a column,
    // nullptr where the row brings none. A look that takes a row at once
    // writes it in one go.
    virtual void setRowTexts(int first, int count, const std::function<const s3String*(int i, int logical)>& textOf);
    // Role 8 background, 9 foreground, 256 the cell's own tip text.
    virtual QVariant cellData(int row, int logicalColumn, int role) const = 0;
    virtual void setCellReadOnly(const s3TableCell& cell, bool readOnly) = 0;
    virtual bool isCellDataReadOnly(const s3TableCell& cell) const = 0;
    virtual bool isCellMandatory(const s3TableCell& cell) const = 0;
    virtual bool isCellContentTruncated(const s3TableCell& cell, s3String& text) const = 0;
    // Geometry: the cell under a point of the table widget; a cell's
    // rectangle on the screen (empty when it has none).
    virtual s3TableCell cellAtPoint(const QPoint& point) const = 0;
    virtual QRect cellRect(const s3TableCell& cell) const = 0;
    virtual void makeCellVisible(const s3TableCell& cell) = 0;
    // The current cell as last recorded.
    virtual s3TableCell cachedCurrentCell() const = 0;
    // The cell editor.
    virtual void doEditCurrentCell() = 0;
    virtual void endEditCurrentCell() = 0;
    // Takes over what the open editor holds, leaving it open.
    virtual void commitEditor() = 0;
    virtual bool supportsComboBoxCells() const = 0;
    // Columns.
    virtual bool setColumnHidden(int logicalColumn, bool hidden) = 0;
    // The marks of the descriptions changed: the headings show them.
    virtual void columnMarksChanged() = 0;
    virtual void setColumnWidth(int logicalColumn, int width) = 0;
    virtual int columnWidth(int logicalColumn) const = 0;
    virtual int logicalColumnIndex(int visualColumn) const = 0;
    virtual int visualColumnIndex(int logicalColumn) const = 0;
    virtual bool setFirstVisibleColumn(int logicalColumn) = 0;
    virtual int firstVisibleColumn() const = 0;
    virtual void updateHeadings() = 0;
    // Label column and row marks.
    virtual void setLabelWidth(int width) = 0;
    virtual int labelWidth() const = 0;
    virtual s3String labelText(int row) const = 0;
    virtual bool isRowMarked(int row) const = 0;
    virtual bool isCornerMarked() const = 0;
    virtual void unmarkAllRows() = 0;
    virtual void setRowsMarked(const s3Range& rows, bool marked) = 0;
    // The marked rows in row order.
    virtual QVector<int> markedRows() const = 0;
    virtual void setRowSelection(int row) = 0;
    virtual int rowSelection() const = 0;
    // The visible width, and the width of a vertical scroll bar.
    virtual int contentsWidth() const = 0;
    virtual int verticalScrollBarWidth() const = 0;
    // A line drag from a marked row label or the corner (the native look).
    virtual bool startLineDrag(int row) = 0;
    // The look's light and dark mark colours into the colour set.
    virtual void initMarkColors() = 0;

protected:
    // A test that checks what a look answers reads it through this friend.
    friend struct s3TableLookAccess;

    // The looks carry these out once the public calls above have checked
    // their arguments; nobody else calls them.
    virtual bool insertRowImpl(int rowIndex, const s3String& labelText, bool quietWhenFull) = 0;
    // Empty rows at the end, in one step: all of them, or none and false.
    virtual bool appendRowsImpl(int count) = 0;
    virtual void removeRowsImpl(int firstRowIndex, int count) = 0;
    virtual void moveRowImpl(int rowIndexFrom, int rowIndexTo) = 0;
    virtual bool isCellReadOnlyImpl(const s3TableCell& cell) const = 0;
    // The current cell as the control reports it.
    virtual s3TableCell currentCellImpl() const = 0;
    virtual void setCurrentCellImpl(int row, int logicalColumn) = 0;
    virtual int appendColumnImpl(const s3TableColumn& column) = 0;
    virtual void moveColumnImpl(int logicalColumnInsert, int logicalColumnMove) = 0;
    virtual bool setColumnLockedImpl(int logicalColumn, bool locked) = 0;
    virtual void showLabelColumnImpl(int width, bool rowNumbers) = 0;
    virtual bool setAccessPositionImpl(int visualColumn, int row) = 0;
    // The checked steps of applyRowOrderSteps, painting off: for each place i
    // but the last, the row rows[i] names is swapped into place i. The shared
    // form swaps row by row; a look that holds its rows itself may move them
    // into the same end order at once.
    virtual void applyRowOrderStepsImpl(const QVector<int>& rows);

    s3Table(s3IWidget* parent, bool editable);

    // For the looks: the row height, the label and combo-box button widths.
    void setRowHeight(int height) { m_rowHeight = height; }
    void setDefaultLabelWidth(int width) { m_defaultLabelWidth = width; }
    void setComboBoxButtonWidth(int width) { m_comboBoxButtonWidth = width; }
    bool reportsCellChanges() const { return m_reportCellChanges; }
    bool isNotifyingScroll() const { return m_notifyingScroll; }
    s3TableColumn* mutableColumn(int logicalColumn);
    std::vector<s3TableColumn>& mutableColumns() { return m_columns; }
    // Asks the event model to mark rows, as a label click does.
    void requestRowMarks(int first, int last, bool doSet, bool exclusive);
    // Runs a drag of the table from its input handler; the drop result.
    int startDrag(s3DragContent& content);
    // The native look moved the grid's access position with a message that
    // names its cell (a cell written at its place): cells set before are off it.
    void noteAccessPositionMoved() { ++m_accessGeneration; }

private:
    struct SortKey
    {
        int column = -1;
        bool ascending = true;
    };
    void traceCall(int flag, const s3String& text) const;
    void prepareDragContent(s3DragContent& content, const s3TableCell& source);
    bool isColumnAtItsPlace(int logicalColumn) const;

    QPointer<s3EventModel> m_eventModel;
    std::vector<s3TableColumn> m_columns;
    s3TableColourSet m_colourSet;
    std::unique_ptr<s3ImageLoaderSet> m_imageLoaderSet;
    SortKey m_sortKeys[3];
    s3TableCell m_contextMenuCell;
    s3Range m_rowMarkRegion{-1, -1};
    int m_rowHeight = 0;
    int m_cellMargin = 5;
    int m_defaultLabelWidth = 8;
    int m_comboBoxButtonWidth = 0;
    int m_columnGroupCount = 0;
    int m_comboBoxRow = -1;
    // While the automatic widths run: each column's widest cell text, all
    // columns measured in one pass over the rows (-1: not measured).
    mutable std::vector<int> m_cellWidthsAhead;
    quint32 m_accessGeneration = 1;
    bool m_labelColumnShown = false;
    bool m_labelsAreRowNumbers = false;
    bool m_boldHeadings = false;
    bool m_boldLabels = false;
    bool m_reportCellChanges = true;
    bool m_editable = false;
    bool m_rowsAppendable = false;
    bool m_labelRowMarking = true;
    bool m_screenRowMarking = false;
    bool m_showRowCount = false;
    bool m_notifyingScroll = false;
};
