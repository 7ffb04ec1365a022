#pragma once

// The QTableView of the Qt-look table. Its own work is input: it maps points
// to table cells, decides which keys it handles and which go to the table
// first, resizes columns from the grid lines between cells, turns clicks into
// cell clicks or editor starts, starts cell drags, scrolls while something is
// dragged over it and pages sideways by whole columns. Everything that changes
// data or screen state goes to the table or out through its signals.
#include "widget/table/s3tablecell.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

class QAbstractButton;
class s3Table;
class s3TableHorizontalHeaderView;
class s3TableItemDelegate;
class s3TableVerticalHeaderView;
class s3TableViewProxyStyle;

class s3TableView : public QTableView
{
    Q_OBJECT
public:
    explicit s3TableView(s3Table* table);
    ~s3TableView() override;

    s3Table* table() const { return m_table; }
    s3TableHorizontalHeaderView* horizontalHeaderView() const;
    s3TableVerticalHeaderView* verticalHeaderView() const;
    s3TableItemDelegate* itemDelegateOfTable() const { return m_delegate; }
    QAbstractButton* cornerButton() const;
    int visibleColumnCount() const;
    QVector<int> visibleColumns() const;
    // Moves the column to stand right before another (-1: at the end).
    void moveColumn(int insertBefore, int logical);
    QStyleOptionViewItem viewOptions() const override { return QTableView::viewOptions(); }
    // Opens the editor on an index as the program asks for it.
    bool editCell(const QModelIndex& index);
    // The editor open on the current cell; null when none.
    QWidget* currentEditor() const;
    int textMargin() const { return m_textMargin; }
    void setTextMargin(int margin) { m_textMargin = margin; }
    void setAutoScrollMargins(int margin);
    // Repaints one cell.
    void updateCell(const QModelIndex& index);
    // Whether a row shows in the viewport now (taken from the last layout of
    // the rows, so that a change of a row off the screen costs nothing).
    bool isRowOnScreen(int row) const;
    // The first and last row on the screen; false when none shows.
    bool rowsOnScreen(int& first, int& last) const;
    // The column whose trailing grid line is under a viewport point; -1 none.
    int columnGridLineAt(const QPoint& viewportPoint) const;
    // The cell under a point of the view: a data cell, the heading row, the
    // label column, their corner, or no row or column past the cells.
    s3TableCell posToCell(const QPoint& point) const;
    QRect cellRectGlobal(const s3TableCell& cell) const;
    // Names the view after its table.
    virtual void updateObjectName();

signals:
    void currentIndexUnchangedAfterTab(const QModelIndex& currentIndex);
    void mouseEvent(QMouseEvent* mouseEvent);
    void tableKeyPressed(QKeyEvent* event, bool& processed);
    void columnGridLineDoubleClicked(int logicalColumnIndex, Qt::KeyboardModifiers modifiers);
    void tableNowhereLandDoubleClicked(int logicalColumnIndex, Qt::KeyboardModifiers modifiers);
    void focusIn();
    void focusOut();

public slots:
    void snapHorizontalPageStep(int action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // The server's value of the cell being edited never overwrites what the
    // user typed: the editor keeps it until it is committed or cancelled.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;

private:
    void scrollHorizontalPage(bool forward);
    void alignHeaderAtScrollEnd(Qt::Orientation orientation);
    bool startCellDragIfNeeded(QMouseEvent* event);

    s3Table* m_table;
    s3TableViewProxyStyle* m_style = nullptr;
    s3TableItemDelegate* m_delegate = nullptr;
    int m_textMargin = 0;
    QPersistentModelIndex m_pressedIndex;
    // The pressed cell was the current one before the press: only then is
    // the release a click on it.
    bool m_pressedWasCurrent = false;
    QPoint m_pressPosition;
};
