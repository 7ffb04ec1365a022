#pragma once

// The headers of the Qt-look table: the column headings and the row labels
// (the label column). Sections are never resized by Qt's own rule: a resize
// starts on the grip zone at a column's trailing edge, a thin rule follows
// the mouse over the table, and only the release sets the new width. Clicks
// on headings and labels reach the table as clicks on the heading-row and
// label-column cells; pressing and moving starts the drags of columns, rows
// and (from the corner) the headings.
#include <core/s3range.h>

#include <QHeaderView>
#include <QPointer>
#include <QRubberBand>

class QAbstractButton;
class s3Table;
class s3TableHeaderViewProxyStyle;
class s3TableView;

// The line that follows the mouse while a column is resized.
class s3TableColumnResizeRule : public QRubberBand
{
    Q_OBJECT
public:
    s3TableColumnResizeRule(const QColor& colour, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class s3TableHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    s3TableHeaderView(Qt::Orientation orientation, s3TableView* view);
    ~s3TableHeaderView() override;

    s3Table* table() const { return m_table; }
    int visibleCount() const { return count() - hiddenSectionCount(); }
    bool isResizeActive() const { return m_resizeActive; }
    void setResizeActive(bool active);
    int gripMargin() const;
    int minimumResizeWidth() const { return 2 * gripMargin(); }
    // The section whose grip zone holds a position along the header; -1 none.
    int columnGridLineAt(int position) const;
    // The fixed edge (first) and the moving edge (second) of the resized area.
    s3Range resizeRange(int section) const;
    int columnWidthFromResizePosition(const QPoint& pos) const;
    void setColumnResizeRule(const QPoint& mousePosition);
    void clickSection(int section, Qt::KeyboardModifiers modifiers);
    void updateViewport() { viewport()->update(); }
    bool isHorizontal() const { return orientation() == Qt::Horizontal; }
    bool isHorizontalRightToLeft() const { return isHorizontal() && isRightToLeft(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool startDragIfNeeded(QMouseEvent* event);
    virtual void startSectionDrag(int section) = 0;

    s3Table* m_table;
    int m_pressedSection = -1;
    QPoint m_pressPosition;
    int m_resizedColumnIndex = -1;
    bool m_resizeActive = false;
    s3TableHeaderViewProxyStyle* m_style = nullptr;
    s3TableColumnResizeRule* m_resizeRule = nullptr;
    mutable int m_gripMargin = -1;
};

class s3TableHorizontalHeaderView : public s3TableHeaderView
{
    Q_OBJECT
public:
    explicit s3TableHorizontalHeaderView(s3TableView* view);

    bool beginResizeAt(const QPoint& point);
    bool endResizeColumn(const QPoint& point);
    void sortColumns(int& col1, bool& asc1, int& col2, bool& asc2, int& col3, bool& asc3) const;

signals:
    void columnGridLineDoubleClicked(int logicalColumnIndex, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void startSectionDrag(int section) override;
};

class s3TableVerticalHeaderView : public s3TableHeaderView
{
    Q_OBJECT
public:
    explicit s3TableVerticalHeaderView(s3TableView* view);

    // The fixed width of the label column; the view lays out again.
    void setHeaderWidth(int width);
    QAbstractButton* cornerButton() const { return m_cornerButton; }
    QSize sizeHint() const override;

signals:
    void widthChanged(int newWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void startSectionDrag(int section) override;

private:
    bool isOnResizeGrip(const QPoint& point) const;
    bool endResize(const QPoint& point);
    bool press(QMouseEvent* event, bool corner);
    // A point of the corner button in the header's coordinates: the button is
    // the view's child beside the header, not the header's.
    QPoint fromCorner(const QPoint& pos) const;
    bool move(QMouseEvent* event, bool corner);
    bool release(QMouseEvent* event, bool corner);

    QPointer<QAbstractButton> m_cornerButton;
    QPointer<QObject> m_cornerObject;
};
