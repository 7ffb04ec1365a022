/*
 * Runs one drag for a widget from start to end and turns its outcome into a number. The public
 * call refuses an empty content, shows the status text in the document window, and blocks in run
 * until the drag is over. There the widget's look decides between an OLE drag and a Qt drag, which
 * share the result codes 1 to 3. The status hint is cleared afterwards, whatever the result.
 */
#include "widget/dragdrop/s3dragsource.h"

#include "frame/s3docwindow.h"
#include "widget/dragdrop/s3dragcontent.h"
#include "widget/dragdrop/s3dragsourcebasewin.h"
#include "widget/s3iwidget.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/qtdrag.h>

#include <QApplication>
#include <QDrag>
#include <QMimeData>

// Adds the horizontal and vertical distances instead of taking the straight line. With a start
// distance of 10, moving from (10,10) to (16,14) gives 6 + 4 = 10 and starts nothing; (17,14)
// gives 11 and does.
bool s3DragSource::isDragDistance(const QPoint& pressed, const QPoint& current)
{
    return (current - pressed).manhattanLength() > QApplication::startDragDistance();
}

int s3DragSource::doDragDrop(s3DragContent* content)
{
    if (!m_IWidget || !content || content->isEmpty())
        return 0;
    const bool traced = glob::testFlags()->contains(173);
    if (traced)
        s3TestausProxy::instance()->write(s3String("s3DragSource::doDragDrop") + s3String("() go(START): IWidget=%1")
                                                                                     .arg(s3String::hex(static_cast<const void*>(m_IWidget))),
                                          true);
    s3DocWindow* frame = s3DocWindowOfWidget(m_IWidget);
    if (frame)
        frame->setStatusHint(content->statusText());
    const int result = run(content);
    if (frame)
        frame->setStatusHint(s3String());
    if (traced)
        s3TestausProxy::instance()->write(s3String("s3DragSource::doDragDrop") + s3String("() go(END): IWidget=%1 dragResult=%2")
                                                                                     .arg(s3String::hex(static_cast<const void*>(m_IWidget)),
                                                                                          QString::number(result)),
                                          true);
    return result;
}

int s3DragSource::run(s3DragContent* content)
{
    if (!m_IWidget || !content)
        return 0;
    if (m_IWidget->isNativeWindows()) {
        s3DragSourceBaseWin source;
        return source.doDragDrop(content);
    }
    auto* drag = new QDrag(m_IWidget->qObject());
    auto* mime = new QMimeData;
    content->toMimeData(mime);
    // The drag owns the MIME data from here on, so it must not be deleted separately.
    drag->setMimeData(mime);
    // The same loop as a native drag: Escape or the right button cancel.
    switch (RunDragLoop(drag, content->dropActions())) {
    case Qt::CopyAction: return 2;
    case Qt::MoveAction: return 3;
    default: return 1;
    }
}
