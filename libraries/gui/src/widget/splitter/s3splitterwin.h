#pragma once

// The splitter of the native look: a pane that holds two panes and draws the
// bar between them itself. The user drags the bar with the left button: the
// mouse is captured and kept inside the splitter, and a hatched inverted bar
// follows it until the button is released. The position is stored like that
// of the Qt look: the first pane's length.
#include "widget/s3pane.h"

#include <platform/wingdi.h>

class s3SplitterWin : public s3Pane
{
    Q_OBJECT
public:
    s3SplitterWin(s3IWidget* parent, const QRect& geometry, bool horizontal, bool topLine);
    ~s3SplitterWin() override;

    s3SplitterWin* toSplitterWin() override { return this; }

    // Takes the first two children as the panes, once they exist.
    void initPanes();
    // A pane taken out of the layout; null puts it back.
    void setHiddenPane(s3IWidget* pane);
    QCursor cursorAt(const QPoint& globalPos) const;
    bool isInTopMargin(const QPoint& globalPos) const;
    void restoreDefaultPosition();
    int position() const { return m_position; }
    bool isDragging() const { return m_dragging; }

    void sizeChanged(int width, int height) override;
    // The grid asks for the preferred size that the panes gave.
    QSize layoutSizeHint(int width, int height, bool flag) override;
    LRESULT defaultProc(const s3NativeMessage& msg) override;
    LRESULT paint(HDC dc) override;

    virtual int mousePressed(const s3NativeMessage& msg);
    virtual int mouseMoved(const s3NativeMessage& msg);
    virtual int mouseReleased(const s3NativeMessage& msg);

private:
    bool initPosition();
    void layoutPanes();
    void clampPosition(const QRect& area);
    void drawDragBar();
    // Ends a drag: erases the bar, frees the mouse, clips children again.
    void endDrag();
    QRect area() const;
    Qt::Orientation orientation() const { return m_horizontal ? Qt::Horizontal : Qt::Vertical; }
    // The stored position is the first pane's length, as in the Qt look.
    int storedFromPosition(int position) const;
    int positionFromStored(int stored) const;

    s3IWidget* m_first = nullptr;
    s3IWidget* m_second = nullptr;
    s3IWidget* m_hiddenPane = nullptr;
    int m_dragStart = 0;
    int m_dragCurrent = 0;
    bool m_horizontal;
    HBRUSH m_dragBrush = nullptr;
    int m_topMargin;
    int m_gap = 0;
    bool m_positionRead = false;
    int m_defaultPosition = 0;
    int m_position = 0;
    QCursor m_cursor;
    bool m_dragging = false;
};
