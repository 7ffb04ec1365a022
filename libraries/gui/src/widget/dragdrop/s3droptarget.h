#pragma once

// A drop target lets one widget take drops in either look. It carries the
// drag: it keeps the drag's content, stamps it with the phase (2 entered,
// 3 moved, 4 dropped) and position at each step and asks the widget's input
// handler, which decides what may be dropped where and what a drop does.
#include "widget/dragdrop/s3dragcontent.h"

#include <QPoint>

class s3IWidget;
class s3InputHandlerBase;

class s3DropTarget
{
public:
    explicit s3DropTarget(s3IWidget* widget);
    virtual ~s3DropTarget();
    s3DropTarget(const s3DropTarget&) = delete;
    s3DropTarget& operator=(const s3DropTarget&) = delete;

    // Positions are in the widget's coordinates.
    virtual bool onDragEnter(const QPoint& pos, const s3DragContent& content);
    virtual bool onDragOver(const QPoint& pos);
    // True when the drop was accepted and done.
    virtual bool onDrop(const QPoint& pos);
    void onDragLeave();

    s3IWidget* widget() const { return m_IWidget; }
    const s3DragContent& content() const { return m_dragContent; }

private:
    bool ask(int phase, const QPoint& pos);

    s3InputHandlerBase* m_inputHandler;
    s3IWidget* m_IWidget;
    s3DragContent m_dragContent;
};
