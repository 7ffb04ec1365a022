/*
 * Plays a drag from a test's script by sending Qt's drag events straight to widgets. The
 * constructor installs run() as the drag loop; run() calls the script, which comes back through
 * moveTo(), drop() and leave(). These share the widget under the drag and its last answer and
 * action, so drop() delivers only after a moveTo() that was accepted.
 */
#include "scripteddrag.h"

#include <platform/qtdrag.h>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QTest>

ScriptedDrag::ScriptedDrag(Script script) : m_script(std::move(script))
{
    SetDragLoop([this](QDrag* drag, Qt::DropActions allowed) { return run(drag, allowed); });
}

ScriptedDrag::~ScriptedDrag()
{
    // The installed function holds this object's address, so it must go before the object does.
    SetDragLoop({});
}

const QMimeData* ScriptedDrag::mimeData() const
{
    return m_drag ? m_drag->mimeData() : nullptr;
}

Qt::DropAction ScriptedDrag::run(QDrag* drag, Qt::DropActions allowed)
{
    ++m_drags;
    m_drag = drag;
    m_allowed = allowed;
    m_target.clear();
    m_accepted = false;
    const Qt::DropAction result = m_script ? m_script(*this) : Qt::IgnoreAction;
    // A script that ends while over a widget still owes it the leave event.
    if (m_target)
        leave();
    m_drag = nullptr;
    return result;
}

bool ScriptedDrag::moveTo(QWidget* widget, const QPoint& pos)
{
    QWidget* target = widget;
    QPoint local = pos;
    // As the window system does: the first widget from the one under the
    // point up to its window that takes drops.
    while (target && !target->acceptDrops() && !target->isWindow()) {
        // Mapped before stepping up, so the point stays in the target's coordinates: (5, 5) in a
        // child at (20, 10) becomes (25, 15) in its parent.
        local = target->mapToParent(local);
        target = target->parentWidget();
    }
    if (target && !target->acceptDrops())
        target = nullptr;
    if (target != m_target.data()) {
        if (m_target)
            leave();
        m_target = target;
        m_accepted = false;
        if (!target)
            return false;
        QDragEnterEvent enter(local, m_allowed, mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) {
            // Forgetting a widget that refused makes the next move to it send a fresh enter event.
            m_target.clear();
            return false;
        }
        m_accepted = true;
        m_action = enter.dropAction();
    }
    if (!m_target)
        return false;
    m_pos = local;
    // As Qt does: a move starts with the answer the widget gave last.
    QDragMoveEvent move(local, m_allowed, mimeData(), Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(m_action);
    move.setAccepted(m_accepted);
    QApplication::sendEvent(m_target, &move);
    m_accepted = move.isAccepted();
    m_action = move.dropAction();
    return m_accepted;
}

Qt::DropAction ScriptedDrag::drop()
{
    if (!m_target)
        return Qt::IgnoreAction;
    if (!m_accepted) {
        leave();
        return Qt::IgnoreAction;
    }
    QDropEvent event(m_pos, m_allowed, mimeData(), Qt::NoButton, Qt::NoModifier);
    event.setDropAction(m_action);
    QApplication::sendEvent(m_target, &event);
    // Cleared so that run() sends no leave event after a drop.
    m_target.clear();
    return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
}

bool ScriptedDrag::pressEscape(QWidget* widget)
{
    QTest::keyClick(widget, Qt::Key_Escape);
    return DragLoopCancelled();
}

bool ScriptedDrag::clickRight(QWidget* widget)
{
    QTest::mousePress(widget, Qt::RightButton);
    // Asked before the release, so the answer comes from the press alone.
    const bool cancelled = DragLoopCancelled();
    QTest::mouseRelease(widget, Qt::RightButton);
    return cancelled;
}

void ScriptedDrag::leave()
{
    if (!m_target)
        return;
    QDragLeaveEvent event;
    QApplication::sendEvent(m_target, &event);
    m_target.clear();
    m_accepted = false;
}
