#pragma once

// The scroll area that holds a screen's content (or a message text): no
// frame, never the focus, scroll bars off or shown as needed per direction.
// In a direction that scrolls the content keeps at least its preferred size;
// single steps follow the general screen font; bringing a widget into view
// centres it across and keeps a step of room above and below it.
#include "widget/s3widget.h"

class s3ScrollArea : public s3Widget<s3ScrollAreaKind>
{
public:
    explicit s3ScrollArea(s3IWidget* parent);
    // Deletes the content.
    ~s3ScrollArea() override;

    s3ScrollArea* toScrollArea() override { return this; }
    QVector<s3IWidget*> children() override;

    void setHorizontalScrolling(bool on);
    void setVerticalScrolling(bool on);
    // A content without a Qt widget changes nothing.
    void setContent(s3IWidget* content);
    s3IWidget* content() const;
    // In a direction that scrolls, the content keeps its preferred size (a
    // container's grid size) as its least size.
    void updateContentMinimumSize();
    // In a grid the area asks for its content's size: a window opens as large
    // as its content where the screen has room, and scrolls beyond.
    QSize layoutSizeHint(int width, int height, bool flag) override;
    // Scrolls so that the child, a widget inside the content, is seen.
    void ensureWidgetVisible(s3IWidget* child);
    QSize singleStep() const { return m_singleStep; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize contentSize(bool flag) const;

    QSize m_singleStep;
};

// Every scroll area among the widget's ancestors brings it into view, the
// innermost first; the walk stays inside the widget's window.
void s3EnsureWidgetVisible(s3IWidget* widget);
