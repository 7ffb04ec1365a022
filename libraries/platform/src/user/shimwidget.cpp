#include "user/shimwidget.h"

#include "gdi/gdi.h"

#include <platform/qtwindow.h>
#include <platform/wingdi.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>

#include <memory>

namespace w32 {

namespace {

// One entry per Qt input event being translated; the system control
// procedure that gets the matching message marks it passed.
struct InFlight
{
    InFlight(HWND h, UINT m) : hwnd(h), message(m) {}
    HWND hwnd;
    UINT message;
    bool passed = false;
    bool key = false;
    bool translated = false; // a loop filter called TranslateMessage for it
    QString chars;
};

std::vector<InFlight*> g_inFlight;
int g_delivering = 0;

// Alt pressed without Ctrl and no other key since: its release is then a
// system key too (it opens the menu on Windows).
bool g_altAlone = false;

WPARAM mouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM w = 0;
    if (buttons & Qt::LeftButton)
        w |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        w |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        w |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        w |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        w |= MK_CONTROL;
    return w;
}

bool isExtendedKey(int key, Qt::KeyboardModifiers mods)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return !(mods & Qt::KeypadModifier); // the keypad's own keys are not extended
    case Qt::Key_Enter:
    case Qt::Key_Slash: return mods & Qt::KeypadModifier;
    default: return false;
    }
}

// Sends an input message unless a loop filter takes it; true when it was
// dispatched here.
bool deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (filteredByLoop(hwnd, message, wParam, lParam) || !w32::find(hwnd))
        return false;
    SendMessageW(hwnd, message, wParam, lParam);
    return true;
}

// The highest disabled window from the window up to its top level, or null:
// a disabled window takes no input for itself or for its children.
HWND disabledAncestor(HWND hwnd)
{
    HWND found = nullptr;
    for (WindowRecord* rec = w32::find(hwnd); rec; rec = w32::find(rec->parent))
        if (rec->style & WS_DISABLED)
            found = rec->hwnd;
    return found;
}

// Qt gives a widget the focus on a click before the click arrives; with
// Windows the control's own handling of the button-down message takes it.
void keepFocusFromClicks(QWidget* widget)
{
    if (widget->focusPolicy() & Qt::ClickFocus)
        widget->setFocusPolicy(Qt::TabFocus);
}

// A system control that paints itself while it has no Qt control.
bool paintsItself(const WindowRecord* rec)
{
    return rec->control && rec->control->asControl() && !rec->control->widget();
}

// A window without a control takes its keys itself, and so does a system
// control that paints itself while it has no Qt control to take them.
bool takesOwnKeys(const WindowRecord* rec)
{
    return !rec->control || paintsItself(rec);
}

// The mouse left a system control that paints itself: it hears so, as a
// Windows control that tracks the mouse for its hot look does.
void tellMouseLeft(HWND hwnd)
{
    WindowRecord* rec = w32::find(hwnd);
    if (rec && paintsItself(rec))
        SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
}

} // namespace

bool filteredByLoop(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return false;
    POINT pt;
    GetCursorPos(&pt);
    MSG msg{hwnd, message, wParam, lParam, GetMessageTime(), pt};
    long result = 0;
    return dispatcher->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), &msg, &result);
}

bool passToQt(HWND hwnd, UINT message, WPARAM wParam)
{
    if (g_inFlight.empty())
        return false;
    InFlight* f = g_inFlight.back();
    if (f->hwnd != hwnd || f->message != message)
        return false;
    if (f->key && (message == WM_CHAR || message == WM_SYSCHAR))
        f->chars += QChar(ushort(wParam));
    else
        f->passed = true;
    return true;
}

} // namespace w32

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    // Only a key on its way from the keyboard has characters to make; they
    // follow it once the filters are done.
    for (auto it = w32::g_inFlight.rbegin(); it != w32::g_inFlight.rend(); ++it) {
        if ((*it)->key && (*it)->hwnd == msg->hwnd && (*it)->message == msg->message) {
            (*it)->translated = true;
            return TRUE;
        }
    }
    return FALSE;
}

namespace w32 {

void deliverToQt(QWidget* target, QEvent* event)
{
    ++g_delivering;
    QApplication::sendEvent(target, event);
    --g_delivering;
}

} // namespace w32

void QWidgetIntoWindow(HWND hwnd, QWidget* content)
{
    w32::adoptControl(hwnd, content);
}

BOOL PassMessageToQWidget(HWND hwnd, UINT message, WPARAM wParam)
{
    return w32::passToQt(hwnd, message, wParam) ? TRUE : FALSE;
}

namespace w32 {

void adoptControl(HWND hwnd, QWidget* control)
{
    WindowRecord* rec = w32::find(hwnd);
    if (!rec || !rec->widget || !control)
        return;
    control->setParent(rec->widget);
    control->setGeometry(rec->widget->contentsRect());
    control->installEventFilter(rec->widget);
    keepFocusFromClicks(control);
    adoptInnerWidgets(hwnd, control);
    control->show();
}

void adoptInnerWidgets(HWND hwnd, QWidget* part)
{
    WindowRecord* rec = w32::find(hwnd);
    if (!rec || !rec->widget || !part)
        return;
    for (QWidget* inner : part->findChildren<QWidget*>()) {
        if (!inner->isWindow()) {
            inner->installEventFilter(rec->widget);
            keepFocusFromClicks(inner);
        }
    }
}

ShimWidget::ShimWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), m_hwnd(hwnd)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Hidden until ShowWindow, whatever Qt does for children of a shown parent.
    hide();
}

ShimWidget::~ShimWidget()
{
    // Qt deletes the widget first (its Qt parent died): the window goes with it,
    // with all its messages.
    if (WindowRecord* rec = w32::find(m_hwnd); rec && rec->widget == this) {
        rec->widget = nullptr;
        DestroyWindow(m_hwnd);
    }
}

bool ShimWidget::insideControl(const QPoint& pos) const
{
    WindowRecord* rec = w32::find(m_hwnd);
    QWidget* control = rec && rec->control ? rec->control->widget() : nullptr;
    return control && control->isVisible() && control->geometry().contains(pos);
}

bool ShimWidget::translateMouse(QWidget* receiver, QMouseEvent* me)
{
    WindowRecord* rec = w32::find(m_hwnd);
    if (!rec)
        return true;
    noteMessageTime(me->timestamp(), me->globalPos());
    const InputState state(me->modifiers(), me->buttons());
    HWND target = m_hwnd;
    QPoint p = (receiver == this ? me->pos() : receiver->mapTo(this, me->pos())) - clientOffset(rec);
    if (HWND disabled = disabledAncestor(target)) {
        // The mouse passes over a disabled window to the window below it; a
        // disabled top-level window takes nothing.
        WindowRecord* d = w32::find(disabled);
        if (!d->parent)
            return true;
        target = d->parent;
        POINT pt{me->globalPos().x(), me->globalPos().y()};
        ScreenToClient(target, &pt);
        p = QPoint(pt.x, pt.y);
    }
    HWND capture = GetCapture();
    if (capture && capture != target) {
        target = capture;
        POINT pt{me->globalPos().x(), me->globalPos().y()};
        ScreenToClient(target, &pt);
        p = QPoint(pt.x, pt.y);
    }
    UINT message = WM_MOUSEMOVE;
    const Qt::MouseButton button = me->button();
    const int base = button == Qt::RightButton ? WM_RBUTTONDOWN : button == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                                                             : WM_LBUTTONDOWN;
    switch (me->type()) {
    case QEvent::MouseButtonPress: message = base; break;
    case QEvent::MouseButtonRelease: message = base + 1; break;
    case QEvent::MouseButtonDblClick: {
        WindowRecord* t = w32::find(target);
        message = t && (t->cls->style & CS_DBLCLKS) ? base + 2 : base;
        break;
    }
    default: break;
    }
    if (button != Qt::NoButton && button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
        return true;
    if (!capture) {
        // Windows asks the window under the mouse where the mouse is; one that
        // answers HTTRANSPARENT hands the mouse on to its parent.
        LRESULT hit = HTCLIENT;
        const QPoint global = me->globalPos();
        for (int depth = 0; depth < 64; ++depth) {
            hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(WORD(global.x()), WORD(global.y())));
            WindowRecord* t = w32::find(target);
            if (!t)
                return true;
            if (hit != HTTRANSPARENT || !t->parent)
                break;
            target = t->parent;
            POINT pt{global.x(), global.y()};
            ScreenToClient(target, &pt);
            p = QPoint(pt.x, pt.y);
        }
        noteCursorWidget(receiver);
        SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(WORD(hit), WORD(message)));
        if (!w32::find(target))
            return true;
    }
    InFlight f(target, message);
    g_inFlight.push_back(&f);
    deliver(target, message, mouseKeys(me->buttons(), me->modifiers()), MAKELPARAM(WORD(p.x()), WORD(p.y())));
    g_inFlight.pop_back();
    return !f.passed || target != m_hwnd;
}

bool ShimWidget::translateKey(QWidget* receiver, QKeyEvent* ke)
{
    if (!w32::find(m_hwnd) || disabledAncestor(m_hwnd))
        return true;
    const bool press = ke->type() == QEvent::KeyPress;
    const Qt::KeyboardModifiers mods = ke->modifiers();
    const int key = ke->key();
    // Platforms differ in whether a modifier key's own event carries its
    // modifier; the key itself tells.
    const bool alt = key == Qt::Key_Alt ? press : bool(mods & Qt::AltModifier);
    const bool ctrl = key == Qt::Key_Control ? press : bool(mods & Qt::ControlModifier);
    const int vk = vkFromQtKey(key, mods);
    Qt::KeyboardModifiers held = mods;
    for (auto [modifierKey, modifier] : {std::make_pair(Qt::Key_Shift, Qt::ShiftModifier),
                                         std::make_pair(Qt::Key_Control, Qt::ControlModifier),
                                         std::make_pair(Qt::Key_Alt, Qt::AltModifier)})
        if (key == modifierKey)
            held = press ? (held | modifier) : (held & ~modifier);
    const InputState state(held, QGuiApplication::mouseButtons());

    // Windows' system keys: F10, and every key while Alt is held without Ctrl.
    // Alt's own release is one only when no other key came between.
    UINT message = press ? WM_KEYDOWN : WM_KEYUP;
    if (vk == VK_MENU) {
        if (press && !ctrl) {
            message = WM_SYSKEYDOWN;
            g_altAlone = true;
        } else if (!press && g_altAlone) {
            message = WM_SYSKEYUP;
        }
        if (!press)
            g_altAlone = false;
    } else if (vk == VK_CONTROL) {
        if (!press && alt) {
            message = WM_SYSKEYUP;
            g_altAlone = false;
        }
    } else if (vk == VK_F10 || (alt && !ctrl)) {
        message = press ? WM_SYSKEYDOWN : WM_SYSKEYUP;
        g_altAlone = false;
    }

    // Windows' scan code of the key, whatever the platform's own codes are.
    LPARAM lp = 1 | (LPARAM(MapVirtualKeyW(UINT(vk), MAPVK_VK_TO_VSC) & 0xff) << 16);
    if (isExtendedKey(key, mods))
        lp |= LPARAM(1) << 24;
    if (alt)
        lp |= LPARAM(1) << 29;
    if (!press)
        lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
    else if (ke->isAutoRepeat())
        lp |= LPARAM(1) << 30;

    if (!press) {
        if (!vk)
            return false;
        InFlight f(m_hwnd, message);
        g_inFlight.push_back(&f);
        deliver(m_hwnd, message, WPARAM(vk), lp);
        g_inFlight.pop_back();
        return !f.passed;
    }

    // The characters that TranslateMessage would make of this key.
    QString chars = ke->text();
    if (ctrl) {
        chars.clear();
        if (!alt && key >= Qt::Key_A && key <= Qt::Key_Z)
            chars = QChar(ushort(key - Qt::Key_A + 1));
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        chars = QStringLiteral("\r");
    else if (key == Qt::Key_Escape)
        chars = QChar(0x1b);
    else if (key == Qt::Key_Backspace)
        chars = QChar(0x08);
    else if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        chars = (key == Qt::Key_Tab) ? QStringLiteral("\t") : QString();
    else if (!chars.isEmpty() && chars.at(0).unicode() == 0x7f)
        chars.clear();

    InFlight f(m_hwnd, message);
    f.key = true;
    g_inFlight.push_back(&f);
    // A key that a loop filter took makes characters only when the filter
    // translated it.
    const bool translate = !vk || deliver(m_hwnd, message, WPARAM(vk), lp) || f.translated;
    f.message = message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    if (translate) {
        for (QChar c : chars) {
            if (!w32::find(m_hwnd))
                break;
            deliver(m_hwnd, f.message, WPARAM(c.unicode()), lp);
        }
    }
    g_inFlight.pop_back();
    if (!w32::find(m_hwnd))
        return true;
    const bool keyPassed = vk ? f.passed : true;
    if (keyPassed && translate && f.chars == chars)
        return false;
    if (keyPassed) {
        QKeyEvent bare(QEvent::KeyPress, key, mods, QString(), ke->isAutoRepeat());
        deliverToQt(receiver, &bare);
    }
    if (!f.chars.isEmpty()) {
        QKeyEvent text(QEvent::KeyPress, Qt::Key_unknown, mods & ~Qt::ControlModifier, f.chars);
        deliverToQt(receiver, &text);
    }
    return true;
}

bool ShimWidget::translate(QWidget* receiver, QEvent* event)
{
    if (g_delivering || !m_hwnd)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return translateMouse(receiver, static_cast<QMouseEvent*>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return translateKey(receiver, static_cast<QKeyEvent*>(event));
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(event);
        if (disabledAncestor(m_hwnd))
            return true;
        const QPoint global = we->globalPosition().toPoint();
        InFlight f(m_hwnd, WM_MOUSEWHEEL);
        g_inFlight.push_back(&f);
        SendMessageW(m_hwnd, WM_MOUSEWHEEL, MAKEWPARAM(WORD(mouseKeys(we->buttons(), we->modifiers())), WORD(we->angleDelta().y())),
                     MAKELPARAM(WORD(global.x()), WORD(global.y())));
        g_inFlight.pop_back();
        return !f.passed;
    }
    case QEvent::ContextMenu: {
        auto* ce = static_cast<QContextMenuEvent*>(event);
        // Mouse menus come from WM_RBUTTONUP; only the keyboard's menu key
        // makes a message of its own.
        if (ce->reason() == QContextMenuEvent::Keyboard)
            SendMessageW(m_hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hwnd), LPARAM(-1));
        return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // A popup (a combo box's open list) takes Qt's focus for a while; with
        // Windows the focus stays where it is.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return false;
        if (event->type() == QEvent::FocusIn)
            qtFocusIn(m_hwnd);
        else
            qtFocusOut(m_hwnd);
        return false;
    case QEvent::ShortcutOverride: {
        // A key with Alt that a Qt shortcut may take before the control sees
        // it (a tool button's letter) is a key between Alt's press and release.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier) && key != Qt::Key_Alt &&
            key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Meta)
            g_altAlone = false;
        return false;
    }
    default:
        return false;
    }
}

bool ShimWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        if (child && !child->isWindow()) {
            child->installEventFilter(this);
            keepFocusFromClicks(child);
        }
        return false;
    }
    if (event->type() == QEvent::PolishRequest) {
        // A push button answers its polish request by posting this widget a
        // layout request for its size hint; the button fills this widget and
        // no layout follows its hints, so polishing it is all there is to do.
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || button->parentWidget() != this || layout())
            return false;
        button->ensurePolished();
        return true;
    }
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver)
        return false;
    return translate(receiver, event);
}

bool ShimWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        // An event that a control ignored comes up to us again: already translated.
        if (m_pressedControl || !insideControl(me->pos()))
            mouseOnWindow(me);
        event->accept();
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        if (WindowRecord* rec = w32::find(m_hwnd); rec && takesOwnKeys(rec))
            translate(this, event);
        event->accept();
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::ShortcutOverride:
        translate(this, event);
        return QWidget::event(event);
    case QEvent::Leave:
        tellMouseLeft(m_hwnd);
        return QWidget::event(event);
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        dragOverWaitingControl(event);
        return true;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (isWindow() && w32::find(m_hwnd)) {
            const bool active = event->type() == QEvent::WindowActivate;
            SendMessageW(m_hwnd, WM_ACTIVATE, MAKEWPARAM(active ? WA_ACTIVE : WA_INACTIVE, 0), 0);
        }
        return QWidget::event(event);
    default:
        return QWidget::event(event);
    }
}

void ShimWidget::dragOverWaitingControl(QEvent* event)
{
    // A control that waits until it is needed takes drops: the drag that
    // enters its window makes it, and the rest of that drag goes on to it.
    // Qt sends the drag on to the window that took its entry: the control
    // gets it straight, not through Qt's drag routing, which would send it here.
    WindowRecord* rec = w32::find(m_hwnd);
    QWidget* control = rec && rec->control ? rec->control->widget() : nullptr;
    if (event->type() == QEvent::DragEnter && rec && rec->control && !control)
        control = rec->control->qtControl(m_hwnd);
    event->ignore();
    if (!control || !control->acceptDrops())
        return;
    QObject* target = control;
    if (event->type() == QEvent::DragLeave) {
        QDragLeaveEvent leave;
        target->event(&leave);
        return;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const QPoint pos = control->mapFrom(this, drop->pos());
    std::unique_ptr<QDropEvent> copy;
    if (event->type() == QEvent::DragEnter)
        copy = std::make_unique<QDragEnterEvent>(pos, drop->possibleActions(), drop->mimeData(), drop->mouseButtons(),
                                                 drop->keyboardModifiers());
    else if (event->type() == QEvent::DragMove)
        copy = std::make_unique<QDragMoveEvent>(pos, drop->possibleActions(), drop->mimeData(), drop->mouseButtons(),
                                                drop->keyboardModifiers());
    else
        copy = std::make_unique<QDropEvent>(pos, drop->possibleActions(), drop->mimeData(), drop->mouseButtons(),
                                            drop->keyboardModifiers());
    copy->setDropAction(drop->dropAction());
    copy->ignore();
    target->event(copy.get());
    if (copy->isAccepted()) {
        drop->setDropAction(copy->dropAction());
        drop->accept();
    }
}

void ShimWidget::mouseOnWindow(QMouseEvent* me)
{
    WindowRecord* rec = w32::find(m_hwnd);
    const QWidget* before = rec && rec->control ? rec->control->widget() : nullptr;
    const bool kept = translate(this, me);
    // The window's procedure let the event through to a control that it made
    // on it: the event goes on to the control, so that no click is lost.
    rec = w32::find(m_hwnd);
    QWidget* control = rec && rec->control ? rec->control->widget() : nullptr;
    QWidget* target = m_pressedControl.data();
    if (!target && control && control != before && control->isVisible() && control->geometry().contains(me->pos()))
        target = control;
    if (!kept && target) {
        QMouseEvent copy(me->type(), target->mapFrom(this, me->pos()), me->windowPos(), me->screenPos(), me->button(),
                         me->buttons(), me->modifiers(), me->source());
        copy.setTimestamp(me->timestamp());
        deliverToQt(target, &copy);
        if (me->type() == QEvent::MouseButtonPress)
            m_pressedControl = target;
    }
    if (me->buttons() == Qt::NoButton)
        m_pressedControl = nullptr;
}

namespace {

// A one-pixel frame made of four fills: far cheaper than lines under the
// clip of a paint region with many holes.
void frameRect(QPainter& painter, const QRect& r, const QColor& colour)
{
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

} // namespace

void ShimWidget::paintEvent(QPaintEvent* event)
{
    WindowRecord* rec = w32::find(m_hwnd);
    if (!rec)
        return;
    const HWND hwnd = m_hwnd;
    const int b = borderWidth(rec->style, rec->exStyle);
    const QMargins m = clientMargins(rec);
    const QSize client = rect().marginsRemoved(m).size();
    // No clip of our own: Qt clips to the paint region already, and the border
    // is drawn over whatever the client's painting leaves on it. A clip on top
    // of a region with many holes costs a copy of it at every fill.
    QPainter painter(this);
    painter.translate(m.left(), m.top());
    const QRect area = event->region().boundingRect().translated(-m.left(), -m.top()).intersected(QRect(QPoint(), client));
    HDC dc = gdi::createPaintDC(&painter, hwnd, client, area);
    rec->paintDC = dc;
    rec->paintRect = area;
    rec->erased = false;
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    if ((rec = w32::find(hwnd)) != nullptr) {
        rec->paintDC = nullptr;
        rec->updatePending = false;
    }
    gdi::destroyDC(dc);
    if (b > 0 && rec) {
        painter.resetTransform();
        const QPalette pal = QApplication::palette();
        const QRect all = rect();
        if (rec->exStyle & WS_EX_CLIENTEDGE) {
            // Sunken: dark above and left, light below and right, a shadow inside.
            painter.fillRect(QRect(0, 0, all.width(), 1), pal.color(QPalette::Dark));
            painter.fillRect(QRect(0, 0, 1, all.height()), pal.color(QPalette::Dark));
            painter.fillRect(QRect(0, all.bottom(), all.width(), 1), pal.color(QPalette::Light));
            painter.fillRect(QRect(all.right(), 0, 1, all.height()), pal.color(QPalette::Light));
            frameRect(painter, all.adjusted(1, 1, -1, -1), pal.color(QPalette::Shadow));
        } else {
            // The system's window frame colour, as Windows draws a border.
            const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
            frameRect(painter, all, QColor(GetRValue(frame), GetGValue(frame), GetBValue(frame)));
        }
    }
}

void ShimWidget::resizeEvent(QResizeEvent* event)
{
    if (WindowRecord* rec = w32::find(m_hwnd)) {
        if (rec->control && rec->control->widget())
            rec->control->widget()->setGeometry(contentsRect());
        placeMenuStrip(rec);
    }
    if (!applyingGeometry && isWindow())
        reportGeometryChange(QRect(frameGeometry().topLeft(), event->oldSize() + (frameGeometry().size() - size())));
    QWidget::resizeEvent(event);
}

void ShimWidget::moveEvent(QMoveEvent* event)
{
    if (!applyingGeometry && isWindow())
        reportGeometryChange(QRect(frameGeometry().topLeft() - (event->pos() - event->oldPos()), frameGeometry().size()));
    QWidget::moveEvent(event);
}

void ShimWidget::reportGeometryChange(const QRect& before)
{
    if (!w32::find(m_hwnd))
        return;
    // The user or the window system moved or sized a top-level window: tell
    // it as SetWindowPos would.
    const QRect r = frameGeometry();
    WINDOWPOS pos{m_hwnd, nullptr, r.x(), r.y(), r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE};
    if (r.topLeft() == before.topLeft())
        pos.flags |= SWP_NOMOVE;
    if (r.size() == before.size())
        pos.flags |= SWP_NOSIZE;
    else
        sendCalcSize(m_hwnd, &pos, before, r);
    if (w32::find(m_hwnd))
        SendMessageW(m_hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

void ShimWidget::closeEvent(QCloseEvent* event)
{
    // Only DestroyWindow ends a window: a close request becomes WM_CLOSE.
    event->ignore();
    if (w32::find(m_hwnd))
        SendMessageW(m_hwnd, WM_CLOSE, 0, 0);
}

int vkFromQtKey(int key, Qt::KeyboardModifiers mods)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (mods & Qt::KeypadModifier) ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Asterisk: return (mods & Qt::KeypadModifier) ? VK_MULTIPLY : '8';
    case Qt::Key_Plus: return (mods & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return (mods & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period: return (mods & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash: return (mods & Qt::KeypadModifier) ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Comma: return (mods & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_COMMA;
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    default: return 0;
    }
}

int qtKeyFromVk(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F24)
        return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    default: return Qt::Key_unknown;
    }
}

} // namespace w32
