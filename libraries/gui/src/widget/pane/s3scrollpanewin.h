#pragma once

// The PANE of the native look: a pane that scrolls its fields with the
// window's own scroll bars when the layout asks for them. Positions count in
// steps: the width of "M" of the general screen font across, one and a half
// lines down; scrolling moves the child windows.
#include "widget/s3pane.h"

class s3ScrollManagerPane;

class s3ScrollBar
{
public:
    s3ScrollBar(s3IWidget* pane, bool horizontal);
    // Scrolls back to 0 and hides the bar when it had a range.
    virtual ~s3ScrollBar();

    void respondToSize();
    // Clamped to 0 .. maxPos; true when the position changed.
    bool pos(int p);
    int pos() const { return m_pos; }
    int maxPos() const { return m_maxPos; }
    int pageSize() const { return m_pageSize; }
    bool lineStep(int n) { return pos(m_pos + n); }
    bool toStart() { return pos(0); }
    bool toEnd() { return pos(m_maxPos); }
    bool pageBack() { return pos(m_pos - m_pageSize); }
    bool pageForward() { return pos(m_pos + m_pageSize); }
    int stepSize() const { return m_stepSize; }
    int pixelPos() const { return m_stepSize * m_pos; }
    void applyScrollInfo(bool withRange, int p);
    bool isHorizontal() const { return m_horizontal; }

private:
    s3IWidget* m_pane;
    bool m_horizontal;
    int m_pos = 0;
    int m_maxPos = 0;
    int m_stepSize;
    int m_pageSize = 3;
};

class s3ScrollManagerPane
{
public:
    s3ScrollManagerPane(s3IWidget* pane, bool horizontal, bool vertical);
    virtual ~s3ScrollManagerPane();

    s3ScrollBar* scrollBar(bool horizontal) const { return horizontal ? m_hBar : m_vBar; }
    QPoint scrollOffset() const;
    int respondToSize();
    int handleScrollMessage(const s3NativeMessage& msg);
    bool scroll(bool horizontal, int code, int thumb);
    bool wheel(bool horizontal, int delta);
    bool keyDown(const s3NativeMessage& msg);
    bool keyScroll(bool horizontal, int key, bool control);
    bool makeWidgetVisible(s3IWidget* widget);
    bool makeRectVisible(const QRect& r);
    bool makeVisible(bool horizontal, int a, int b, int extent);

private:
    s3IWidget* m_pane;
    s3ScrollBar* m_hBar = nullptr;
    s3ScrollBar* m_vBar = nullptr;
    int m_respondDepth = 0;
};

class s3ScrollPaneWin : public s3Pane
{
    Q_OBJECT
public:
    explicit s3ScrollPaneWin(s3IWidget* parent);
    ~s3ScrollPaneWin() override;

    void setScrollBars(bool horizontal, bool vertical);
    void removeScrollBars();
    bool hasScrollBar(bool horizontal) const;
    s3ScrollManagerPane* scrollManager() const { return m_scrollManager; }
    void makeVisible(s3IWidget* widget);
    // Scrolls every native scroll pane around the widget so that it shows.
    static void ensureVisible(s3IWidget* widget);

    QPoint scrollOffset() const override;
    void setSizeHint(const QSize& size) override;
    LRESULT defaultProc(const s3NativeMessage& msg) override;
    s3MessageResult keyDown(const s3NativeMessage& msg);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    s3ScrollManagerPane* m_scrollManager = nullptr;
};
