// OLE drag and drop on Qt's: a registered window takes the Qt drags that reach
// it through an event filter on its widget, and DoDragDrop runs a Qt drag of
// the data object's formats. The modal loop can be replaced for tests.
#include "ole/oleinternal.h"

#include <platform/ole.h>
#include <platform/qtdrag.h>
#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Translates between Qt's drag events and the OLE drag interfaces in both directions. Incoming
// drags reach a DropSite, an event filter owned by the registered widget, which calls the target
// and turns the effect it leaves behind into Qt's answer. Outgoing drags go from DoDragDrop to
// RunDragLoop, where a LoopWatch on the application asks the source about keys and buttons while
// the loop runs. The table of sites and the loop's flags are plain globals without a lock, so all
// of this belongs on the GUI thread.
DWORD keyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    DWORD keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

DWORD effectsOf(Qt::DropActions actions)
{
    DWORD effects = DROPEFFECT_NONE;
    if (actions & Qt::CopyAction)
        effects |= DROPEFFECT_COPY;
    if (actions & Qt::MoveAction)
        effects |= DROPEFFECT_MOVE;
    if (actions & Qt::LinkAction)
        effects |= DROPEFFECT_LINK;
    return effects;
}

Qt::DropActions actionsOf(DWORD effects)
{
    Qt::DropActions actions = Qt::IgnoreAction;
    if (effects & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (effects & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (effects & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    return actions;
}

// The target's answer as Qt's: the first effect it named that the source allows.
void answer(QDropEvent* event, DWORD effect)
{
    const Qt::DropActions possible = event->possibleActions();
    // Order decides when several effects match: copy, then move, then link. If the target leaves
    // copy and move but the source allows move and link, copy fails the second test and move is
    // taken.
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
        if ((effect & effectsOf(action)) && (possible & action)) {
            event->setDropAction(action);
            event->accept();
            return;
        }
    }
    event->ignore();
}

// One registered window: its widget's drag events become the target's calls.
class DropSite : public QObject
{
public:
    // The widget becomes the Qt parent, so the site dies with it even if nobody revokes the
    // registration. The site holds one reference on the target for as long as it is registered.
    DropSite(HWND hwnd, QWidget* widget, IDropTarget* target) : QObject(widget), m_widget(widget), m_target(target)
    {
        m_target->AddRef();
        widget->installEventFilter(this);
        widget->setAcceptDrops(true);
        // A Qt control the window makes later looks for this.
        widget->setProperty("w32DropSite", true);
        // The window's own Qt controls do not take drops by themselves: the
        // drop goes to the window's target, as in Windows.
        for (QWidget* inner : widget->findChildren<QWidget*>())
            if (WindowFromQWidget(inner) == hwnd)
                inner->setAcceptDrops(false);
    }
    // The target is still set here only when the widget was destroyed without a revoke; after
    // revoke() it is null and isn't released again.
    ~DropSite() override
    {
        if (m_target)
            m_target->Release();
    }
    void revoke()
    {
        // The QPointer turns null once the widget is gone, and then there is nothing to undo on
        // it.
        if (m_widget) {
            m_widget->removeEventFilter(this);
            m_widget->setAcceptDrops(false);
            m_widget->setProperty("w32DropSite", QVariant());
        }
        if (m_target)
            m_target->Release();
        m_target = nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_widget || !m_target)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            // The data object made for this event carries one reference, given back after the
            // call; a target that wants to keep it must add its own.
            IDataObject* data = w32::dataObjectFromMime(e->mimeData());
            // The effect goes in as what the source allows and comes out as what the target chose.
            DWORD effect = effectsOf(e->possibleActions());
            const QPoint global = m_widget->mapToGlobal(e->pos());
            const POINTL pt{global.x(), global.y()};
            const DWORD keys = keyState(e->mouseButtons(), e->keyboardModifiers());
            // The target may revoke its own window from inside the call, which deletes this site.
            // The local pointer and its extra reference keep the target alive, and nothing after
            // the call touches a member.
            IDropTarget* target = m_target;
            target->AddRef();
            if (event->type() == QEvent::DragEnter)
                target->DragEnter(data, keys, pt, &effect);
            else
                target->Drop(data, keys, pt, &effect);
            target->Release();
            data->Release();
            answer(e, effect);
            return true;
        }
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            DWORD effect = effectsOf(e->possibleActions());
            const QPoint global = m_widget->mapToGlobal(e->pos());
            m_target->DragOver(keyState(e->mouseButtons(), e->keyboardModifiers()), POINTL{global.x(), global.y()}, &effect);
            answer(e, effect);
            return true;
        }
        case QEvent::DragLeave:
            m_target->DragLeave();
            return true;
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> m_widget;
    IDropTarget* m_target;
};

// Maps each window to its site. An entry can outlive its site when the widget is destroyed first;
// its QPointer is then null and counts as not registered.
QHash<HWND, QPointer<DropSite>>& sites()
{
    static QHash<HWND, QPointer<DropSite>> map;
    return map;
}

// Escape and mouse-button changes during a drag, put to the drag's source.
class LoopWatch : public QObject
{
public:
    explicit LoopWatch(DragContinueFunction source) : m_source(std::move(source)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override;

private:
    // Returns true when the drag was cancelled, which also makes the filter swallow the event.
    bool ask(BOOL escape, DWORD keys);
    DragContinueFunction m_source;
};

DragLoopFunction& loopFunction()
{
    static DragLoopFunction f;
    return f;
}

// Set by ask() and cleared at both ends of RunDragLoop, so it describes only the loop now running.
bool g_cancelled = false;
// Set while QDrag::exec runs: only then is there a platform drag to cancel.
bool g_qtLoop = false;

HRESULT defaultContinue(BOOL escape, DWORD keys)
{
    if (escape || (keys & MK_RBUTTON))
        return DRAGDROP_S_CANCEL;
    // Dropping means the left button is up: keys without MK_LBUTTON give DRAGDROP_S_DROP, while
    // MK_LBUTTON with MK_RBUTTON has already been cancelled above.
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
}

bool LoopWatch::ask(BOOL escape, DWORD keys)
{
    const HRESULT hr = m_source ? m_source(escape, keys) : defaultContinue(escape, keys);
    // Only a cancel is acted on here. On DRAGDROP_S_DROP the event passes through, so that the
    // loop sees the button release and ends the drag itself.
    if (hr != DRAGDROP_S_CANCEL)
        return false;
    g_cancelled = true;
    if (g_qtLoop)
        QDrag::cancel();
    return true;
}

bool LoopWatch::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return ask(TRUE, CurrentKeyState());
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // For a release, buttons() no longer includes the button that went up, so letting go of
        // the left one alone reports no button at all.
        return ask(FALSE, keyState(e->buttons(), e->modifiers()));
    }
    default:
        return false;
    }
}

} // namespace

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target)
{
    if (!target)
        return E_INVALIDARG;
    QWidget* widget = QWidgetFromWindow(hwnd);
    if (!widget)
        return DRAGDROP_E_INVALIDHWND;
    auto it = sites().find(hwnd);
    // A leftover entry whose site has died doesn't block a new registration; the insert below
    // replaces it.
    if (it != sites().end() && it.value())
        return DRAGDROP_E_ALREADYREGISTERED;
    sites().insert(hwnd, new DropSite(hwnd, widget, target));
    return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd)
{
    // A window that is already gone may still have an entry, so that case goes on to clear it
    // instead of failing at once.
    if (!IsWindow(hwnd) && !sites().contains(hwnd))
        return DRAGDROP_E_INVALIDHWND;
    QPointer<DropSite> site = sites().take(hwnd);
    if (!site)
        return DRAGDROP_E_NOTREGISTERED;
    // revoke() must come before the delete: it takes the filter and properties off the widget and
    // leaves the destructor no target to release.
    site->revoke();
    delete site.data();
    return S_OK;
}

void SetDragLoop(DragLoopFunction loop)
{
    // An empty function brings back Qt's own loop, since RunDragLoop tests it before use.
    loopFunction() = std::move(loop);
}

bool DragLoopCancelled()
{
    return g_cancelled;
}

DWORD CurrentKeyState()
{
    return keyState(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
}

Qt::DropAction RunDragLoop(QDrag* drag, Qt::DropActions allowed, const DragContinueFunction& source)
{
    if (!drag)
        return Qt::IgnoreAction;
    g_cancelled = false;
    LoopWatch watch(source);
    qApp->installEventFilter(&watch);
    // Qt's own drag installs its filter once its loop runs; ours must see the
    // keys and buttons first, so it is installed again from inside the loop.
    QTimer::singleShot(0, &watch, [&watch] {
        // Qt calls the filter installed last first, so removing and adding it again moves it to
        // the front. The watch is also the timer's context object, so the call is dropped if the
        // loop ends before it fires.
        qApp->removeEventFilter(&watch);
        qApp->installEventFilter(&watch);
    });
    Qt::DropAction action;
    if (const DragLoopFunction loop = loopFunction()) {
        action = loop(drag, allowed);
        // A replacement loop doesn't go through exec(), after which Qt disposes of the drag, so it
        // is deleted here.
        drag->deleteLater();
    } else {
        g_qtLoop = true;
        action = drag->exec(allowed);
        g_qtLoop = false;
    }
    // The watch lives on this stack frame and must leave the application before the function
    // returns.
    qApp->removeEventFilter(&watch);
    const bool cancelled = g_cancelled;
    g_cancelled = false;
    // A cancel wins over whatever action the loop reported.
    return cancelled ? Qt::IgnoreAction : action;
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect)
{
    if (!data || !source || !effect)
        return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    auto* drag = new QDrag(QCoreApplication::instance());
    drag->setMimeData(w32::mimeFromDataObject(data));
    // The lambda captures a bare pointer, so this reference keeps the source alive until the loop
    // has ended.
    source->AddRef();
    const Qt::DropAction action = RunDragLoop(drag, actionsOf(okEffects),
                                              [source](BOOL escape, DWORD keys) { return source->QueryContinueDrag(escape, keys); });
    source->Release();
    *effect = effectsOf(action) & okEffects;
    return *effect != DROPEFFECT_NONE ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
}
