#pragma once

// A drag source starts one drag from a widget in either look and reports how
// it ended: 0 not started, 1 ended without a copy or move (cancelled, refused,
// another action), 2 the target copied, 3 the target moved.
#include <QPoint>

class s3DragContent;
class s3IWidget;

class s3DragSource
{
public:
    explicit s3DragSource(s3IWidget* widget) : m_IWidget(widget) {}

    // Returns only when the drag is over. The status text of the content shows
    // in the document window's status line meanwhile.
    int doDragDrop(s3DragContent* content);

    // Whether the mouse has gone further than the start-drag distance (equal
    // is not enough).
    static bool isDragDistance(const QPoint& pressed, const QPoint& current);

private:
    int run(s3DragContent* content);

    s3IWidget* m_IWidget;
};
