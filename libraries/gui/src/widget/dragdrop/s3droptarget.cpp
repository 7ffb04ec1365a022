/*
 * Keeps the content of the drag over one widget and puts each step to the widget's input handler.
 * Entering stores the content; moving and dropping reuse it, so an enter has to come first. Each
 * of these steps stamps phase and position before the handler is asked, and its answer goes back
 * to the caller. Leaving empties the content and tells the handler.
 */
#include "widget/dragdrop/s3droptarget.h"

#include "event/s3inputhandlerbase.h"
#include "widget/s3iwidget.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QWidget>

namespace {

// The flag is tested here, so callers build their line whether or not it is written.
void trace(int flag, const s3String& line)
{
    if (glob::testFlags()->contains(flag))
        s3TestausProxy::instance()->write(line, true);
}

} // namespace

s3DropTarget::s3DropTarget(s3IWidget* widget) : m_inputHandler(s3GetInputHandler(widget)), m_IWidget(widget)
{
    if (QWidget* q = s3QWidgetOf(widget))
        q->setAcceptDrops(true);
}

s3DropTarget::~s3DropTarget()
{
    if (QWidget* q = s3QWidgetOf(m_IWidget))
        q->setAcceptDrops(false);
}

// The stamps are set before the check because the handler gets the phase and position only through
// the content. Without a handler the answer is false, so the widget refuses every drag.
bool s3DropTarget::ask(int phase, const QPoint& pos)
{
    m_dragContent.setDropPhase(phase);
    m_dragContent.setPos(pos);
    return m_inputHandler && m_inputHandler->checkDrop(m_dragContent);
}

bool s3DropTarget::onDragEnter(const QPoint& pos, const s3DragContent& content)
{
    m_dragContent = content;
    const bool result = ask(2, pos);
    trace(174, s3String("s3DropTarget::onDragEnter") + s3String("() m_IWidget=%1 pos=(%2,%3) dragContent=(%4)%5")
                                                           .arg(s3IWidgetTraceText(m_IWidget), QString::number(pos.x()),
                                                                QString::number(pos.y()), m_dragContent.describe(),
                                                                s3FormatKeyValue("result", result)));
    return result;
}

bool s3DropTarget::onDragOver(const QPoint& pos)
{
    const bool result = ask(3, pos);
    trace(175, s3String("s3DropTarget::onDragOver") + s3String("() m_IWidget=%1 pos=(%2,%3)%4")
                                                          .arg(s3IWidgetTraceText(m_IWidget), QString::number(pos.x()),
                                                               QString::number(pos.y()), s3FormatKeyValue("result", result)));
    return result;
}

// The content is emptied before the handler hears of it, so during that call content() no longer
// shows the drag.
void s3DropTarget::onDragLeave()
{
    m_dragContent.clear();
    if (m_inputHandler)
        m_inputHandler->dragLeft();
    trace(176, s3String("s3DropTarget::onDragLeave") + s3String("() m_IWidget=%1").arg(s3IWidgetTraceText(m_IWidget)));
}

bool s3DropTarget::onDrop(const QPoint& pos)
{
    // The handler is asked again with phase 4, at the drop position; an earlier yes to a move does
    // not count.
    const bool result = ask(4, pos);
    trace(177, s3String("s3DropTarget::onDrop") + s3String("(1) m_IWidget=%1 pos=(%2,%3)%4")
                                                      .arg(s3IWidgetTraceText(m_IWidget), QString::number(pos.x()),
                                                           QString::number(pos.y()), s3FormatKeyValue("result", result)));
    if (result) {
        trace(177, s3String("s3DropTarget::onDrop") + s3String("(2) m_IWidget=%1 pos=(%2,%3) dropContent=(%4)")
                                                          .arg(s3IWidgetTraceText(m_IWidget), QString::number(pos.x()),
                                                               QString::number(pos.y()), m_dragContent.describe()));
        // No null test is needed here: ask returns true only when there is a handler.
        m_inputHandler->doDrop(m_dragContent);
    }
    return result;
}
