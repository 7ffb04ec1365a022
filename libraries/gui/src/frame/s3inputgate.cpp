/*
 * Holds back user input aimed at watched document windows by filtering the events of the whole
 * application. watch and unwatch keep the list of windows, and update installs the filter when the
 * list gets its first entry and removes it with the last. For each key, mouse button or
 * context-menu event, eventFilter finds the document window of the receiving widget and lets that
 * window's gateInput decide whether the event goes on.
 */
#include "frame/s3inputgate.h"

#include "frame/s3docwindow.h"
#include "zapp/s3zapp.h"
#include "zapp/zwindow.h"

#include <platform/qtwindow.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

s3InputGate* s3InputGate::instance()
{
    static s3InputGate* gate = new s3InputGate;
    return gate;
}

void s3InputGate::watch(s3DocWindow* window)
{
    if (!window || isWatching(window))
        return;
    m_windows.append(QPointer<s3DocWindow>(window));
    update();
}

void s3InputGate::unwatch(s3DocWindow* window)
{
    // Runs backwards so that removing an entry does not shift those still to be visited. Entries
    // of destroyed windows go too; they would otherwise keep the list from becoming empty and the
    // filter installed.
    for (int i = m_windows.size() - 1; i >= 0; --i)
        if (m_windows[i].isNull() || m_windows[i].data() == window)
            m_windows.removeAt(i);
    update();
}

bool s3InputGate::isWatching(const s3DocWindow* window) const
{
    for (const auto& w : m_windows)
        if (!w.isNull() && w.data() == window)
            return true;
    return false;
}

void s3InputGate::update()
{
    const bool wanted = !m_windows.isEmpty();
    // Without an application object m_installed stays as it is, so a later call can still install
    // the filter.
    if (wanted == m_installed || !QCoreApplication::instance())
        return;
    if (wanted)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = wanted;
}

bool s3InputGate::isGatedType(int type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

s3IWidget* s3InputGate::widgetOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (s3IWidget* iw = s3IWidgetOf(w))
            return iw;
        // A widget that shows a native window: the window's own widget.
        if (HWND hwnd = WindowFromQWidget(w))
            if (zWindow* window = zWindowMapGet(hwnd))
                if (s3IWidget* iw = window->asWidget())
                    return iw;
        // The walk ends at a top-level widget, because its parent belongs to another window, such
        // as the owner of a dialog.
        if (w->isWindow())
            break;
    }
    return nullptr;
}

QWidget* s3InputGate::originOf(QWidget* receiver, const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (QWidget* focus = QApplication::focusWidget(); focus && receiver->isAncestorOf(focus))
            return focus;
        return receiver;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (QWidget* child = receiver->childAt(static_cast<const QMouseEvent*>(event)->pos()))
            return child;
        return receiver;
    case QEvent::ContextMenu:
        if (QWidget* child = receiver->childAt(static_cast<const QContextMenuEvent*>(event)->pos()))
            return child;
        return receiver;
    default: return receiver;
    }
}

bool s3InputGate::eventFilter(QObject* watched, QEvent* event)
{
    // Runs for every event of the application, so the cheap tests come first. Returning false lets
    // the event through, as happens while a window replays kept input.
    if (m_replaying || !isGatedType(event->type()) || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    s3DocWindow* window = s3DocWindowOfWidget(widgetOf(receiver));
    if (!window || !isWatching(window))
        return false;
    return window->gateInput(receiver, event);
}
