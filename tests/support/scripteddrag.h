#pragma once

// Drags without a person: a ScriptedDrag replaces the stand-in's modal drag
// loop while it lives. When a drag starts, its script runs in place of the
// loop and moves the drag over widgets, drops it, or presses Escape or the
// right button, delivering Qt's drag events the way the platform does.
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QDrag;

class ScriptedDrag
{
public:
    using Script = std::function<Qt::DropAction(ScriptedDrag&)>;
    explicit ScriptedDrag(Script script);
    ~ScriptedDrag();
    ScriptedDrag(const ScriptedDrag&) = delete;
    ScriptedDrag& operator=(const ScriptedDrag&) = delete;

    // Inside the script: the drag that runs, its data and allowed actions.
    QDrag* drag() const { return m_drag; }
    const QMimeData* mimeData() const;
    Qt::DropActions allowed() const { return m_allowed; }

    // Moves the drag to a point of a widget: leaves the widget it was over,
    // enters the first widget from there up that takes drops, and moves over
    // it. True when that widget accepts the drag at the point.
    bool moveTo(QWidget* widget, const QPoint& pos);
    // Drops where the drag is; the action the target took, IgnoreAction when
    // none took it.
    Qt::DropAction drop();
    // Escape or a right-button click on a widget during the drag; true when
    // that cancelled the drag.
    bool pressEscape(QWidget* widget);
    bool clickRight(QWidget* widget);
    // Leaves the widget the drag is over.
    void leave();

    // How many drags ran since the helper was made.
    int drags() const { return m_drags; }

private:
    Qt::DropAction run(QDrag* drag, Qt::DropActions allowed);

    Script m_script;
    QDrag* m_drag = nullptr;
    Qt::DropActions m_allowed;
    QPointer<QWidget> m_target;
    QPoint m_pos;
    bool m_accepted = false;
    Qt::DropAction m_action = Qt::IgnoreAction;
    int m_drags = 0;
};
