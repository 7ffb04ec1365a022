/*
 * Lets a callback see a widget's key presses first, through one of two watcher objects chosen by
 * the kind of widget. Each watcher is a child of the owner, so it goes when the owner does.
 */
#include "widget/s3fieldkeywatch.h"

#include "event/s3shortcut.h"
#include "zapp/system.h"
#include "widget/s3iwidget.h"

#include <platform/winuser.h>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// A Qt widget's keys, taken before the widget sees them.
class QtKeyWatch : public QObject
{
public:
    QtKeyWatch(QWidget* widget, s3KeyWatch pressed, QObject* owner)
        : QObject(owner), m_pressed(std::move(pressed))
    {
        // A pane that hands its focus on (a table to its view) gets its keys there.
        for (QWidget* w : {widget, widget->focusProxy()}) {
            if (w == nullptr)
                continue;
            // Qt drops an event filter when the filter object is destroyed, so this class needs no
            // destructor for it, unlike the native watch.
            w->installEventFilter(this);
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
                area->viewport()->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        // Returning true from the filter keeps the key from the widget; false lets it through.
        return m_pressed(s3KeyCombination::fromKeyEvent(static_cast<QKeyEvent*>(event)));
    }

private:
    s3KeyWatch m_pressed;
};

// A native window's key-down messages; the handler leaves with its owner.
class NativeKeyWatch : public QObject
{
public:
    NativeKeyWatch(s3IWidget* widget, s3KeyWatch pressed, QObject* owner)
        : QObject(owner), m_widget(widget), m_guard(widget->qWidget()), m_pressed(std::move(pressed))
    {
        m_widget->addMessageHandler(this, &NativeKeyWatch::onKeyDown, WM_KEYDOWN);
    }
    ~NativeKeyWatch() override
    {
        // The widget may go before the owner. The guard turns null with its Qt object, and
        // m_widget, a plain pointer, must not be used after that.
        if (!m_guard.isNull())
            m_widget->removeMessageHandler(this, &NativeKeyWatch::onKeyDown, WM_KEYDOWN);
    }
    s3MessageResult onKeyDown(const s3NativeMessage& msg)
    {
        return m_pressed(s3KeyCombination::fromWinMsg(&msg)) ? 1 : 0;
    }

private:
    s3IWidget* m_widget;
    QPointer<QWidget> m_guard;
    s3KeyWatch m_pressed;
};

} // namespace

bool s3WatchWidgetKeys(s3IWidget* widget, QObject* owner, s3KeyWatch pressed)
{
    if (widget == nullptr || widget->qWidget() == nullptr)
        return false;
    // The new objects are not stored, since the owner deletes them as its children; an owner must
    // therefore be given.
    if (widget->isNativeWindows())
        new NativeKeyWatch(widget, std::move(pressed), owner);
    else
        new QtKeyWatch(widget->qWidget(), std::move(pressed), owner);
    return true;
}
