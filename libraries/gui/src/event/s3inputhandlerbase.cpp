/*
 * Takes the input of one widget, keys, focus, mouse, context menu, tool tip and drag and drop, and
 * hands it to the widget's document window and event model. Input comes in by one of two roads
 * chosen in the constructor: Qt widgets through eventFilter, native windows through doHandler,
 * which turns several messages into Qt events so that both share the same handlers. Most steps
 * first ask eventsOn and, for changes, the read-only state. The queue flag that stopInput sets
 * holds back text until restartInput or one of the end-of-queue calls clears it.
 */
#include "event/s3inputhandlerbase.h"

#include "event/s3event.h"
#include "event/s3func.h"
#include "frame/s3docwindow.h"
#include "frame/s3docwindowwin.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "model/s3eventmodel.h"
#include "s3shortcut.h"
#include "zapp/system.h"
#include "widget/dragdrop/s3dragcontent.h"
#include "widget/dragdrop/s3dragsource.h"
#include "widget/dragdrop/s3droptarget.h"
#include "widget/dragdrop/s3droptargetwin.h"
#include "widget/s3iwidget.h"
#include "widget/s3pane.h"
#include "widget/tooltip/s3tooltipwin.h"
#include "zapp/s3windowscursor.h"

#include <core/s3assert.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

#include <platform/commctrl.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QToolTip>
#include <QUuid>
#include <QWidget>

namespace {

s3String hex(const void* p)
{
    return s3String::hex(p);
}

// The deepest widget of the tree below `root` whose frame holds the screen
// point; null when only root itself does.
s3IWidget* deepestChildAt(s3IWidget* root, const QPoint& global)
{
    s3IWidget* found = nullptr;
    for (s3IWidget* child : root->children()) {
        if (!child || !child->isVisible() || !child->screenFrameGeometry().contains(global))
            continue;
        s3IWidget* deeper = deepestChildAt(child, global);
        // Children are walked in order without a break, so where two overlap, the later one wins.
        // A grandchild is found only where its parent's frame holds the point as well.
        found = deeper ? deeper : child;
    }
    return found;
}

} // namespace

s3InputHandlerBase::s3InputHandlerBase(s3IWidget* widget, s3RefFontDescriptor* font, bool readOnly, bool readOnlyChange,
                                       s3ChildInfo* childInfo)
    : m_IWidget(widget), m_childInfo(childInfo), m_readOnly(readOnly), m_readOnlyChange(readOnlyChange)
{
    if (!widget)
        return;
    // setCursorHandler later compares this copy with the arrow to tell whether the widget was
    // given a shape of its own.
    m_cursor = widget->cursor();
    widget->setInputHandler(this);
    // Must come before applyFont, which asks the widget for its font.
    widget->setFontDescriptor(font);
    if (widget->isNativeWindows()) {
        // A window made hidden gets its font when it is first shown.
        if (widget->winId() != 0 && !widget->isHidden())
            applyFont();
        else
            m_fontPending = true;
        // Remembers which of the two roads was taken, so that the destructor takes off the same
        // hook.
        m_nativeHook = true;
        widget->addMessageHandler(this, &s3InputHandlerBase::doHandler, 0);
    } else {
        applyFont();
        if (QWidget* q = widget->qWidget()) {
            q->installEventFilter(this);
            // With this policy a Qt widget opens no standard menu of its own. A request that the
            // event filter lets through ends as a signal in onCustomContextMenuRequested, which
            // asks hasContextMenu again.
            q->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(q, &QWidget::customContextMenuRequested, this, &s3InputHandlerBase::onCustomContextMenuRequested);
            // Drops start switched off; eventFilter ignores drags as long as no drop target
            // exists.
            q->setAcceptDrops(false);
        }
    }
}

s3InputHandlerBase::~s3InputHandlerBase()
{
    // The drop target was made for this widget and goes first, before the hooks come off.
    m_dropTarget.reset();
    if (!m_IWidget)
        return;
    if (m_nativeHook)
        m_IWidget->removeMessageHandler(this, &s3InputHandlerBase::doHandler, 0);
    else if (QWidget* q = m_IWidget->qWidget())
        q->removeEventFilter(this);
}

void s3InputHandlerBase::applyFont()
{
    if (const s3RefFont* ref = m_IWidget->refFont(false); s3IsValidRefFont(ref))
        m_IWidget->setFont(*ref->font());
}

s3String s3InputHandlerBase::childName() const
{
    return m_childInfo ? m_childInfo->name() : s3String();
}

// A model set in the child record takes precedence over the model of the document window.
s3EventModel* s3InputHandlerBase::eventModel() const
{
    if (m_childInfo && m_childInfo->m_eventModel)
        return m_childInfo->m_eventModel;
    return s3GetEventModelOfWidget(m_IWidget);
}

// False also for an empty rectangle: without a widget, or with width or height 0, QRect is not
// valid.
bool s3InputHandlerBase::elementRect(QRect& out) const
{
    out = m_IWidget ? m_IWidget->geometry() : QRect();
    return out.isValid();
}

// Outside a queueing time the text is dropped here. Within one, only the last text is kept, since
// each call overwrites the one before.
void s3InputHandlerBase::queueText(const s3String& text)
{
    if (!m_queueInput)
        return;
    m_queuedText = text;
    m_queuedPending = true;
}

// A key press has no position, so the menu opens at the middle of the width and three quarters
// down: a field of 200 by 40 gives (100, 30).
void s3InputHandlerBase::showContextMenuByKeyboard()
{
    if (m_IWidget)
        showContextMenu(s3Point(m_IWidget->width() / 2, m_IWidget->height() * 3 / 4));
}

void s3InputHandlerBase::focusHandler(QFocusEvent* event)
{
    ASSERT(1111, event != nullptr, s3Literal("focusEvent != nullptr"));
    if (!event)
        return;
    const bool in = event->type() == QEvent::FocusIn;
    if (glob::testFlag(227))
        glob::traceLine(s3String("s3InputHandlerBase::focusHandler") +
                        s3String("() m_IWidget=%1, name='%2',%3").arg(hex(m_IWidget), s3WidgetTraceName(m_IWidget), s3FormatKeyValue(s3Literal("m_redirFocus"), m_redirFocus) + s3FormatKeyValue(s3Literal("focusReason"), int(event->reason())) + s3FormatKeyValue(s3Literal("focusIn"), in)));
    // Losing the focus ends here, as does any focus change of a handler whose redirection is off,
    // such as the document window's own. The loop below does not stop at the first scroll area, so
    // nested areas each bring the field into view.
    if (!m_redirFocus || !in || !m_IWidget)
        return;
    // A field entered inside a scroll area is scrolled into view.
    if (QWidget* q = m_IWidget->qWidget(); q && !m_IWidget->isNativeWindows())
        for (QWidget* p = q->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p))
                area->ensureWidgetVisible(q);
    // A mark left from an earlier Tab would make the next leave by mouse look like a leave by Tab.
    m_leftByTab = false;
    s3ProcessFocusIn(m_IWidget);
}

bool s3InputHandlerBase::setCursorHandler(const s3NativeMessage& msg)
{
    if (!m_IWidget)
        return false;
    const s3EventModel* model = s3GetEventModelOfWidget(m_IWidget);
    // The wait cursor comes first and applies whatever window the pointer is over. The widget's
    // own shape needs wParam, the window under the pointer, to be this widget, so child windows
    // keep theirs. False leaves the choice to the default handling.
    const QCursor* shown = nullptr;
    if (model && model->waitCursor())
        shown = model->waitCursor();
    // The arrow is every window's default: a control keeps its class's own
    // cursor (an edit's I-beam) unless its handler was given another shape.
    else if (!m_IWidget->isWindow() && WId(msg.wParam) == m_IWidget->winId() && m_cursor.shape() != Qt::ArrowCursor)
        shown = &m_cursor;
    if (!shown)
        return false;
    HCURSOR cursor = s3WindowsCursor::cursorFor(*shown);
    if (!cursor)
        return false;
    SetCursor(cursor);
    return true;
}

void s3InputHandlerBase::applyReadOnly()
{
    if (!m_IWidget)
        return;
    const bool readOnly = isReadOnly();
    // The focus moves on before the widget is disabled, because a disabled widget gets no keys and
    // the user could not tab out of it.
    if (readOnly && m_IWidget->hasFocus())
        s3ProcessTabKeyPressed(m_IWidget, false);
    m_IWidget->setEnabled(!readOnly);
}

// Read-only only blocks a change when the caller asks for the check and the model enforces it;
// without a model the change is allowed.
bool s3InputHandlerBase::mayChange(bool check) const
{
    if (!check)
        return true;
    const s3EventModel* model = eventModel();
    if (!model || !model->readOnlyEnforced())
        return true;
    return !isReadOnly();
}

bool s3InputHandlerBase::dropAllowed(s3DragContent& content)
{
    return checkDrop(m_childInfo, false, content);
}

void s3InputHandlerBase::doubleClicked()
{
    s3ProcessDoubleClick(m_IWidget);
}

bool s3InputHandlerBase::checkDrop(s3DragContent& content)
{
    return dropAllowed(content);
}

bool s3InputHandlerBase::checkDrop(const s3ChildInfo* info, bool ignoreReadOnly, s3DragContent& content,
                                   const s3TableCell* cell)
{
    s3DocWindow* window = s3DocWindowOfWidget(m_IWidget);
    if (!window)
        return false;
    bool result = false;
    // Outside phases 2 to 4 the answer is false and the status text stays as it is, but the window
    // is still told of the hover at the end.
    const int phase = content.dropPhase();
    if (phase >= 2 && phase <= 4) {
        s3String message;
        // The first obstacle decides the message: events off, then read-only, then the model's own
        // answer. The exception for the window at phase 2 sits in the last branch, so a window
        // with its events off refuses even that drag.
        if (!window->eventsOn()) {
            message = s3GetMessageText(5173);
        } else if (!ignoreReadOnly && isEditReadOnly()) {
            message = s3GetMessageText(5175);
        } else {
            s3EventModel* model = eventModel();
            result = model && model->canDrop(info, cell, content, message);
            // The window lets any drag enter so that it can switch pages and
            // come to the front.
            if (phase == 2 && m_IWidget == static_cast<s3IWidget*>(window))
                result = true;
        }
        if (phase != 4)
            window->setStatusHoverText(message);
    }
    window->dragHover(m_IWidget, content);
    return result;
}

// The permission is asked once more at the moment of the drop, since the state may have changed
// during the drag. The check works on a copy because it takes the content non-const; the model
// then gets the caller's content.
bool s3InputHandlerBase::doDrop(const s3DragContent& content)
{
    s3DragContent copy = content;
    s3EventModel* model = eventModel();
    return dropAllowed(copy) && model && model->dropContent(m_childInfo, nullptr, content);
}

void s3InputHandlerBase::dragLeft()
{
    endDragFeedback();
}

// An empty content with the window itself as the hovered widget tells the window that the drag is
// no longer over this field.
void s3InputHandlerBase::endDragFeedback()
{
    if (s3DocWindow* window = s3DocWindowOfWidget(m_IWidget)) {
        window->setStatusHoverText(s3String());
        s3DragContent none;
        window->dragHover(window, none);
    }
}

// A result other than 0 ends doHandler at once. The mouse messages are only passed along to the
// tool-tip window and return 0, so that they still get their normal handling.
s3MessageResult s3InputHandlerBase::preHandler(const s3NativeMessage& msg)
{
    switch (msg.message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(msg.lParam);
        if (header && header->code == TTN_GETDISPINFOW)
            return toolTipTextHandler(msg) ? 1 : 0;
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_NCMOUSEMOVE:
        if (m_relayToToolTip)
            if (s3DocWindowWin* window = s3IWidget::toDocWindowWin(s3DocWindowOfWidget(m_IWidget)))
                window->relayToolTipMessage(m_IWidget, msg);
        return 0;
    default: return 0;
    }
}

// Tries the sources in turn and stops at the first with text: the model's answer for the widget,
// the tip text, the content that is cut off on screen, the widget's plain tool tip. A title comes
// only with the tip text.
bool s3InputHandlerBase::toolTipText(s3String& text, s3String& title) const
{
    text.clear();
    title.clear();
    if (!m_IWidget)
        return false;
    if (s3EventModel* model = eventModel())
        text = model->actionForWidget(m_IWidget);
    if (text.isEmpty()) {
        text = m_IWidget->tipText();
        if (!text.isEmpty()) {
            title = m_IWidget->tipDetailText();
        } else {
            // The content widget of a scroll area shows no cut-off text.
            const QWidget* q = m_IWidget->qWidget();
            // A scroll area's content widget hangs below the viewport, and the viewport below the
            // area; hence the step over two parents.
            const QWidget* parent = q ? q->parentWidget() : nullptr;
            const auto* area = parent ? qobject_cast<const QScrollArea*>(parent->parentWidget()) : nullptr;
            if (!(area && area->widget() == q)) {
                s3String cut;
                // A cut-off text of one character gets a blank on both sides, "x" becoming " x ";
                // longer texts stay as they are.
                if (m_IWidget->tipTextFromContent(cut)) {
                    text = cut.size() == 1 ? s3String(" %1 ").arg(cut) : cut;
                }
            }
        }
        if (text.isEmpty())
            text = m_IWidget->toolTip();
    }
    return !text.isEmpty();
}

// True even when there is no text: the event filter then ends the event, and Qt does not go on to
// show the widget's plain tool tip.
bool s3InputHandlerBase::toolTipHandler(QHelpEvent* event)
{
    if (!event)
        return false;
    s3String text;
    s3String title;
    if (toolTipText(text, title)) {
        QToolTip::showText(event->globalPos(), text, m_IWidget ? m_IWidget->qWidget() : nullptr);
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

// True means the key is used up. The order matters: the parent's scrolling comes first, then the
// fixed keys, then the window's shortcuts and last the mnemonics.
bool s3InputHandlerBase::keyPressHandler(QKeyEvent* event)
{
    if (!event || !m_IWidget)
        return false;
    // With events off the key is swallowed, not passed on, so nothing can be typed meanwhile;
    // GUI_CTL children are excepted.
    if (!eventsOn() && !isGuiCtlChild())
        return true;
    if (forwardScrollKey(event))
        return true;
    // Keys of the numeric keypad carry an extra modifier; without masking it the comparison with
    // NoModifier below would fail for them.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const s3KeyCombination combination = s3KeyCombination::fromKeyEvent(event);
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        if (key == Qt::Key_Tab) {
            m_leftByTab = true;
            s3ProcessTabKeyPressed(m_IWidget, mods & Qt::ShiftModifier);
            return true;
        }
        // Qt reports Shift+Tab as this key of its own. A shortcut of the window may take it;
        // otherwise it moves backward.
        if (key == Qt::Key_Backtab) {
            if (!s3ProcessDefaultShortcut(m_IWidget, combination)) {
                m_leftByTab = true;
                s3ProcessTabKeyPressed(m_IWidget, true);
            }
            return true;
        }
    }
    if (mods == Qt::NoModifier) {
        if (key == Qt::Key_Return && m_returnToWindow) {
            s3ProcessReturnKeyPressed(m_IWidget);
            return true;
        }
        if (key == Qt::Key_Escape || key == Qt::Key_Pause) {
            if (!s3ProcessDefaultShortcut(m_IWidget, combination))
                s3ProcessEscapeKeyPressed(m_IWidget);
            return true;
        }
    }
    // The window systems of Linux make no menu request of Shift+F10, which
    // clerks use for the context menu as on Windows.
    if (key == Qt::Key_F10 && mods == Qt::ShiftModifier && hasContextMenu()) {
        showContextMenuByKeyboard();
        return true;
    }
    // Page keys go to the window when the handler is set so, or with Ctrl. Otherwise they fall
    // through, and keepsKey leaves them to the widget.
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && (m_pageKeysToWindow || (mods & Qt::ControlModifier))) {
        s3ProcessPageUpDownKeyPressed(m_IWidget, key == Qt::Key_PageUp);
        return true;
    }
    if (s3ProcessDefaultShortcut(m_IWidget, combination))
        return true;
    if (combination.hasAlt())
        return s3ProcessMnemonic(m_IWidget, combination);
    return false;
}

// Mirrors the conditions under which keyPressHandler sends page keys and Return to the window;
// both must change together. Return with Shift is not kept, so when unused it climbs to the parent
// as usual.
bool s3InputHandlerBase::keepsKey(const QKeyEvent* event) const
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown)
        return !m_pageKeysToWindow && !(mods & Qt::ControlModifier);
    return key == Qt::Key_Return && mods == Qt::NoModifier && !m_returnToWindow;
}

bool s3InputHandlerBase::forwardScrollKey(QKeyEvent* event)
{
    if (!event || !m_IWidget)
        return false;
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool forward = ((key == Qt::Key_Home || key == Qt::Key_End) && ctrl) ||
                         ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && (m_pageKeysToWindow || ctrl));
    if (!forward)
        return false;
    QWidget* parent = s3QWidgetOf(m_IWidget->parentIWidget());
    if (!parent)
        return false;
    QKeyEvent copy(event->type(), key, event->modifiers(), event->text(), event->isAutoRepeat(), ushort(event->count()));
    // A new key event counts as accepted. Clearing that first means that only a receiver which
    // really accepts the copy makes this return true; otherwise an unused key would be lost to the
    // widget.
    copy.ignore();
    return QCoreApplication::sendEvent(parent, &copy) && copy.isAccepted();
}

// The native counterpart of eventFilter: 1 means the message is dealt with, 0 leaves it to the
// control.
s3MessageResult s3InputHandlerBase::doHandler(const s3NativeMessage& msg)
{
    if (preHandler(msg) != 0)
        return 1;
    switch (msg.message) {
    case WM_DESTROY:
        if (!QCoreApplication::closingDown())
            s3AssertFailed(1111, "ev -> message != WM_DESTROY",
                           s3Literal("Fehlerhafte Vater-Kind Beziehung:\nKind wurde vom System und nicht vom Destruktor gelöscht"),
                           __FILE__, __LINE__, "s3InputHandlerBase::doHandler");
        return 0;
    case WM_SETFOCUS: {
        // Native focus messages carry no Qt reason, so both are wrapped with OtherFocusReason. The
        // 0 that follows lets the control do its own focus work, such as its caret.
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        focusHandler(&in);
        return 0;
    }
    case WM_KILLFOCUS: {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        focusHandler(&out);
        return 0;
    }
    case WM_SHOWWINDOW:
        // wParam is not 0 when the window is being shown. The flag is cleared, so later showings
        // do not set the font again.
        if (m_fontPending && msg.wParam != 0) {
            m_fontPending = false;
            applyFont();
        }
        return 0;
    case WM_SETCURSOR: return setCursorHandler(msg) ? 1 : 0;
    case WM_CONTEXTMENU:
        // "NONE": no menu at all, not even the parent's, as in the Qt look.
        if (!hasContextMenu())
            return 1;
        if (eventsOn())
            contextMenuMessageHandler(msg);
        return 1;
    case WM_KEYDOWN: return keyDownHandler(msg) != 0 ? 1 : 0;
    case WM_CHAR: return charHandler(msg);
    case WM_SYSKEYDOWN: return sysKeyDownHandler(msg);
    case WM_SYSCHAR: {
        const s3KeyCombination key = s3KeyCombination::fromWinMsg(&msg);
        return sysCharHandler(key);
    }
    case WM_COMMAND: return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: return mouseButtonDownHandler(msg);
    case WM_RBUTTONUP: return rightButtonUpHandler(msg) ? 1 : 0;
    default: return 0;
    }
}

s3MessageResult s3InputHandlerBase::keyDownHandler(const s3NativeMessage& msg)
{
    if (glob::testFlag(131) || glob::testFlag(148))
        glob::traceLine(s3String("s3InputHandlerBase::keyDownHandler") +
                        s3String("(this=%1) ch=%2").arg(hex(this), QString(QChar(ushort(LOWORD(msg.wParam))))));
    // The same gate as in keyPressHandler: 1 swallows the key.
    if (!eventsOn() && !isGuiCtlChild())
        return 1;
    if (forwardScrollKeyWin(msg) != 0)
        return 1;
    // Each key clears the mark, so it stays set only if Tab was the last key before the field is
    // left.
    m_leftByTab = false;
    int vk = LOWORD(msg.wParam);
    // These three have a fixed meaning below, so a shortcut on them must be tried first. Other
    // keys without a case come to the shortcuts in the default branch.
    if (vk == VK_TAB || vk == VK_PAUSE || vk == VK_ESCAPE)
        if (s3TranslateShortcut(m_IWidget, msg))
            return 1;
    // Of the two Return keys only the one on the numeric keypad has the extended flag. With the
    // user option on, it acts as Tab even where Return itself would stay in the control.
    if (vk == VK_RETURN && glob::userOptions()->useEnter2Tab && msg.isExtendedKey())
        vk = VK_TAB;
    switch (vk) {
    case VK_TAB:
        m_leftByTab = true;
        // GetKeyState sets the top bit while a key is held down, and that bit alone is tested
        // here; the lowest bit would be the toggle state.
        s3ProcessTabKeyPressed(m_IWidget, GetKeyState(VK_SHIFT) & SHORT(0x8000));
        return 1;
    case VK_RETURN:
        // 0 gives Return to the control itself.
        if (!m_returnToWindow)
            return 0;
        s3ProcessReturnKeyPressed(m_IWidget);
        return 1;
    case VK_PAUSE:
    case VK_ESCAPE: s3ProcessEscapeKeyPressed(m_IWidget); return 1;
    case VK_PRIOR:
    case VK_NEXT:
        if (!m_pageKeysToWindow && !(GetKeyState(VK_CONTROL) & SHORT(0x8000)))
            return 0;
        s3ProcessPageUpDownKeyPressed(m_IWidget, vk == VK_PRIOR);
        return 1;
    default: return s3TranslateShortcut(m_IWidget, msg) ? 1 : 0;
    }
}

// Sends the key to the parent window and takes its answer as the result, so a parent that returns
// 0 leaves the key to this widget. A parent that is not a native window, or has no handle, gets
// nothing.
s3MessageResult s3InputHandlerBase::forwardScrollKeyWin(const s3NativeMessage& msg)
{
    const int vk = LOWORD(msg.wParam);
    const bool ctrl = GetKeyState(VK_CONTROL) & SHORT(0x8000);
    const bool forward = ((vk == VK_PRIOR || vk == VK_NEXT) && (m_pageKeysToWindow || ctrl)) ||
                         ((vk == VK_END || vk == VK_HOME) && ctrl);
    if (!forward || !m_IWidget)
        return 0;
    s3IWidget* parent = m_IWidget->parentIWidget();
    if (!parent || !parent->isNativeWindows() || parent->winId() == 0)
        return 0;
    return winMsg(parent, msg.message, msg.wParam, msg.lParam).send();
}

s3MessageResult s3InputHandlerBase::sysKeyDownHandler(const s3NativeMessage& msg)
{
    if (glob::testFlag(131))
        glob::traceLine(s3String("s3InputHandlerBase::sysKeyDownHandler") +
                        s3String("(this=%1) ch=%2").arg(hex(this), QString(QChar(ushort(LOWORD(msg.wParam))))));
    if (!eventsOn())
        return 1;
    // The context code is set while Alt is down, and the second test drops auto-repeat: a held
    // Alt+F runs its shortcut once. F10 alone also arrives as a system key, but without the
    // context code, and is left to the system.
    if (msg.isContextCode() && !msg.wasKeyDown())
        return s3TranslateShortcut(m_IWidget, msg) ? 1 : 0;
    return 0;
}

s3MessageResult s3InputHandlerBase::sysCharHandler(const s3KeyCombination& key)
{
    if (!eventsOn())
        return 1;
    return s3ProcessMnemonic(m_IWidget, key) ? 1 : 0;
}

s3MessageResult s3InputHandlerBase::mouseButtonDownHandler(const s3NativeMessage& msg)
{
    // With events off, GUI_CTL children keep their clicks and all other widgets lose them.
    if (!eventsOn())
        return isGuiCtlChild() ? 0 : 1;
    if (glob::testFlag(131)) {
        const int button = msg.message == WM_RBUTTONDOWN ? 2 : 1;
        glob::traceLine(s3String("s3InputHandlerBase::mouseButtonDownHandler") +
                        s3String("(this=%1) sysId=%2 loc=(%3,%4) isDown=%5 ctrl=%6 shift=%7 dbl=%8")
                            .arg(hex(this), QString::number(button), QString::number(msg.x()), QString::number(msg.y()),
                                 s3String::fromBool(true), s3String::fromBool(msg.isControlFlag()),
                                 s3String::fromBool(msg.isShiftFlag()), s3String::fromBool(msg.isDoubleClick())));
    }
    // A click over a disabled child reaches the parent: the child's handler
    // gets it, redirected.
    POINT cursor;
    if (m_IWidget && GetCursorPos(&cursor)) {
        const QPoint global(cursor.x, cursor.y);
        s3IWidget* target = deepestChildAt(m_IWidget, global);
        if (s3InputHandlerBase* handler = s3GetInputHandler(target); handler && target != m_IWidget) {
            QPoint local = global;
            if (s3MapFromGlobal(target, local)) {
                s3NativeMessage copy = msg;
                copy.hWnd = reinterpret_cast<HWND>(target->winId());
                // Button messages carry client coordinates, so the point is converted to the
                // child's own area and handle before its handler sees it.
                copy.lParam = MAKELPARAM(WORD(local.x()), WORD(local.y()));
                // The base handler answers 0 to a redirected click, so unless the child's handler
                // acts on it, the click goes on to this widget.
                if (handler->mouseButtonHandler(copy, true) != 0)
                    return 1;
            }
        }
    }
    return mouseButtonHandler(msg, false);
}

s3MessageResult s3InputHandlerBase::mouseButtonHandler(const s3NativeMessage& msg, bool redirected)
{
    if (redirected)
        return 0;
    if (msg.isButtonMessage(1))
        return leftButtonHandler(msg);
    if (msg.isButtonMessage(2))
        return rightButtonHandler(msg);
    return 0;
}

// The native tool-tip window of the document window answers these; until a
// window asks, nothing is shown here.
bool s3InputHandlerBase::toolTipTextHandler(const s3NativeMessage& msg)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(msg.lParam);
    if (!info || !m_IWidget)
        return false;
    s3DocWindowWin* window = s3IWidget::toDocWindowWin(s3DocWindowOfWidget(m_IWidget));
    s3ToolTipWin* tip = window ? window->toolTipWindow() : nullptr;
    // Answers only the tip window of the own document window; requests from other tool-tip
    // controls are left alone.
    if (!tip || info->hdr.hwndFrom != reinterpret_cast<HWND>(tip->winId()))
        return false;
    s3String text;
    s3String title;
    if (!toolTipText(text, title))
        return false;
    tip->setTitle(title);
    // The tool-tip control reads this pointer after the handler has returned. A pointer into the
    // local text would no longer be valid then, so the tip window hands one out.
    info->lpszText = const_cast<wchar_t*>(tip->handOutTipText(text));
    return true;
}

bool s3InputHandlerBase::rightButtonUpHandler(const s3NativeMessage& msg)
{
    if (!m_IWidget)
        return false;
    QPoint global(msg.x(), msg.y());
    if (!s3MapToGlobal(m_IWidget, global))
        return false;
    s3IWidget* target = deepestChildAt(m_IWidget, global);
    // An enabled child gets the click itself; only a disabled one with a window handle needs this
    // detour.
    if (!target || target == m_IWidget || target->isEnabled() || target->winId() == 0)
        return false;
    // A disabled native window gets no mouse messages: its context menu comes
    // through the parent.
    winMsg(target, WM_CONTEXTMENU, WPARAM(target->winId()), MAKELPARAM(WORD(global.x()), WORD(global.y()))).send();
    return true;
}

// A request with any other reason than mouse or keyboard opens no menu but still counts as
// handled.
bool s3InputHandlerBase::contextMenuHandler(QContextMenuEvent* event)
{
    if (!event)
        return false;
    if (event->reason() == QContextMenuEvent::Mouse)
        showContextMenu(s3Point(event->pos()));
    else if (event->reason() == QContextMenuEvent::Keyboard)
        showContextMenuByKeyboard();
    return true;
}

bool s3InputHandlerBase::contextMenuMessageHandler(const s3NativeMessage& msg)
{
    if (!m_IWidget)
        return false;
    // The signed macros matter: on a screen left of the main one x is negative, and LOWORD would
    // turn -1 into 65535. Both values at -1 are the sign of a request by keyboard.
    const int x = GET_X_LPARAM(msg.lParam);
    const int y = GET_Y_LPARAM(msg.lParam);
    if (x == -1 && y == -1) {
        QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        return contextMenuHandler(&keyboard);
    }
    // The right click alone need not have moved the focus, so the field takes it before its menu
    // opens.
    if (m_IWidget->acceptsClickFocus() && !m_IWidget->hasFocus())
        m_IWidget->setFocus(Qt::OtherFocusReason);
    QPoint local(x, y);
    s3MapFromGlobal(m_IWidget, local);
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, local, QPoint(x, y));
    return contextMenuHandler(&mouse);
}

void s3InputHandlerBase::onCustomContextMenuRequested(const QPoint& pos)
{
    if (!hasContextMenu() || !eventsOn())
        return;
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, m_IWidget && m_IWidget->qWidget() ? m_IWidget->qWidget()->mapToGlobal(pos) : pos);
    contextMenuHandler(&event);
}

// True ends the event here, false lets the widget have it. Focus events are only observed: they
// break out of the switch and still reach the widget.
bool s3InputHandlerBase::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_IWidget || !event || watched != m_IWidget->qObject())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key the handler used counts as accepted, so that a child that
        // passed it up (page keys) does not act on it a second time.
        if (keyPressHandler(key)) {
            event->accept();
            return true;
        }
        // False sends the key down the normal way, where an unused key may climb to the parents.
        if (!keepsKey(key))
            return false;
        // The widget has the key to itself, as a native control has: what it
        // leaves unused does not climb on to the page or window around it.
        watched->event(event);
        // event() was called directly because sending the key anew would bring it back into this
        // filter. Accepting it afterwards overrides an ignore by the widget, which would let Qt
        // offer the key to the parent.
        event->accept();
        return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: focusHandler(static_cast<QFocusEvent*>(event)); break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. The event
        // starts out ignored and is accepted only on the drop target's word.
        auto* e = static_cast<QDragMoveEvent*>(event);
        e->ignore();
        if (!m_dropTarget)
            return true;
        bool accept = false;
        if (event->type() == QEvent::DragEnter) {
            // The content is read once, on entering; the moves that follow hand over just the
            // position.
            const s3DragContent content(e->mimeData());
            accept = m_dropTarget->onDragEnter(e->pos(), content);
        } else {
            accept = m_dropTarget->onDragOver(e->pos());
        }
        if (accept)
            e->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        if (m_dropTarget)
            m_dropTarget->onDragLeave();
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!m_dropTarget)
            return true;
        if (eventsOn() && m_dropTarget->onDrop(e->pos()))
            e->acceptProposedAction();
        else
            e->ignore();
        // Qt sends no DragLeave after a drop, so the target is told here that the drag is over.
        m_dropTarget->onDragLeave();
        return true;
    }
    case QEvent::ContextMenu:
        if (!hasContextMenu())
            break;
        if (eventsOn())
            contextMenuHandler(static_cast<QContextMenuEvent*>(event));
        return true;
    case QEvent::ToolTip:
        if (toolTipHandler(static_cast<QHelpEvent*>(event)))
            return true;
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

// Calls the filter directly, so the widget needs no focus and Qt delivers nothing. True says only
// that there was a handler, not that the focus moved.
bool s3InputHandlerBase::sendTabKey(s3IWidget* widget, bool forward)
{
    s3InputHandlerBase* handler = s3GetInputHandler(widget);
    if (!handler)
        return false;
    QKeyEvent key(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier, QString());
    handler->eventFilter(widget->qObject(), &key);
    return true;
}

// Made at the first request and kept from then on, so handlers that are never asked create no id.
const s3String& s3InputHandlerBase::uniqueId() const
{
    if (m_uniqueId.isEmpty())
        m_uniqueId = QUuid::createUuid().toString();
    return m_uniqueId;
}

s3IWidget* s3InputHandlerBase::valueOwner() const
{
    return m_valueOwner ? m_valueOwner : m_IWidget;
}

void s3InputHandlerBase::setReadOnly(bool readOnly)
{
    // Touches only the run-time part: false does not open a field that is read-only by its layout.
    m_runTimeReadOnly = readOnly;
    if (m_IWidget)
        m_IWidget->readOnlyChanged();
}

bool s3InputHandlerBase::isLayoutReadOnly() const
{
    if (m_readOnly)
        return true;
    if (!m_readOnlyChange)
        return false;
    const s3EventModel* model = eventModel();
    // A field that depends on the screen mode is open in modes 1 and 2 only. Without a model the
    // mode counts as 0, which makes the field read-only.
    const int mode = model ? model->screenMode() : 0;
    return mode != 1 && mode != 2;
}

bool s3InputHandlerBase::isReadOnly() const
{
    return isLayoutReadOnly() || m_runTimeReadOnly;
}

// Without a widget the events count as off, so callers swallow the input.
bool s3InputHandlerBase::eventsOn() const
{
    return m_IWidget && m_IWidget->eventsOn();
}

bool s3InputHandlerBase::isGuiCtlChild() const
{
    return s3IsGuiCtlChildInfo(m_childInfo);
}

void s3InputHandlerBase::enableDrop()
{
    createDropTarget();
    // The window has to take part as well, since its handler lets drags enter to switch pages. The
    // comparison keeps the window's own handler from calling back into its window.
    if (s3DocWindow* window = s3DocWindowOfWidget(m_IWidget); window && static_cast<s3IWidget*>(window) != m_IWidget)
        window->enableDrop();
}

void s3InputHandlerBase::createDropTarget()
{
    if (m_dropTarget || !m_IWidget)
        return;
    if (m_IWidget->isNativeWindows())
        m_dropTarget = std::make_unique<s3DropTargetWin>(m_IWidget);
    else
        m_dropTarget = std::make_unique<s3DropTarget>(m_IWidget);
}

void s3InputHandlerBase::recreateDropTarget()
{
    if (!m_IWidget)
        return;
    // createDropTarget does nothing while a target exists, so the old one must go first.
    m_dropTarget.reset();
    createDropTarget();
}

bool s3InputHandlerBase::windowHasZoomFrame(s3IWidget* widget)
{
    const s3EventModel* model = s3GetEventModelOfWidget(widget);
    if (!model)
        return false;
    for (s3DocWindow* frame : model->allFrames())
        if (frame && frame->isZoomWindow())
            return true;
    return false;
}

void s3InputHandlerBase::prepareDrag(s3DragContent* content)
{
    if (s3EventModel* model = eventModel(); model && content)
        model->dragContentHook(*content);
}

int s3InputHandlerBase::startDrag(s3DragContent* content)
{
    if (!content || content->isEmpty())
        return 0;
    return s3DragSource(m_IWidget).doDragDrop(content);
}

void s3InputHandlerBase::acceptValue()
{
    saveValue();
    m_leftByTab = false;
}

// GUI_CTL children are never queued, in line with the key handlers, which let their keys through
// while events are off.
void s3InputHandlerBase::stopInput()
{
    m_queueInput = !isGuiCtlChild();
}

// While eventsRestarted reports that it applied something, the queue stays open for text that
// follows; it closes with the first call that finds nothing to apply.
bool s3InputHandlerBase::restartInput(bool discard)
{
    const bool applied = eventsRestarted(discard);
    if (!applied)
        m_queueInput = false;
    return applied;
}

// The queue flag falls only after the reselect, so text that arrives during it is still queued;
// restoreAndEndQueue keeps the same order.
void s3InputHandlerBase::reselectAndEndQueue()
{
    reselect();
    m_queueInput = false;
}

void s3InputHandlerBase::restoreAndEndQueue()
{
    restoreValue();
    m_queueInput = false;
}

s3InputHandlerPane::s3InputHandlerPane(s3Pane* pane, s3RefFontDescriptor* font, bool readOnly, bool readOnlyChange)
    : s3InputHandlerBase(pane, font, readOnly, readOnlyChange, pane ? const_cast<s3ChildInfo*>(pane->childInfo()) : nullptr)
{
}

s3InputHandlerPane::s3InputHandlerPane(s3Pane* pane) : s3InputHandlerPane(pane, nullptr, false, false) {}

s3InputHandlerPane::~s3InputHandlerPane() = default;

s3InputHandlerDocWindow::s3InputHandlerDocWindow(s3DocWindow* window, s3ChildInfo* childInfo)
    : s3InputHandlerBase(window, s3RefFontDescriptor::find(s3Literal("font_dlg")), false, false, childInfo)
{
    // The window's own focus must not be reported as a field being entered.
    setRedirFocus(false);
}

s3InputHandlerDocWindow::~s3InputHandlerDocWindow() = default;

bool s3InputHandlerDocWindow::dropAllowed(s3DragContent& content)
{
    // No child record goes along, so the model judges the drop for the window as a whole.
    return checkDrop(nullptr, false, content);
}

s3InputHandlerBase* s3GetInputHandler(const s3IWidget* widget)
{
    return widget ? widget->inputHandler() : nullptr;
}

// Prefers the model in the child record, whereas s3GetEventModelOfWidget looks only at the
// document window; the two can differ for the same widget.
s3EventModel* s3GetInputHandlerEventModel(const s3IWidget* widget)
{
    const s3InputHandlerBase* handler = s3GetInputHandler(widget);
    return handler ? handler->eventModel() : nullptr;
}

s3ChildInfo* s3GetChildInfo(const s3IWidget* widget)
{
    const s3InputHandlerBase* handler = s3GetInputHandler(widget);
    return handler ? handler->childInfo() : nullptr;
}

s3ChildInfo* s3GetActiveChildInfo(const s3IWidget* widget)
{
    const s3InputHandlerBase* handler = s3GetInputHandler(widget);
    return handler ? handler->activeChildInfo() : nullptr;
}

s3EventModel* s3GetEventModelOfWidget(s3IWidget* widget)
{
    const s3DocWindow* window = s3DocWindowOfWidget(widget);
    return window ? window->eventModel() : nullptr;
}

bool s3PerformEditAction(s3IWidget* widget, const s3String& actionName)
{
    static const char* const names[] = {"EditCut", "EditCopy", "EditPaste", "EditDelete", "EditSelectAll", "EditUndo", "EditRedo"};
    if (!widget)
        return false;
    int op = 0;
    // The operation number is the place in the list counted from 1, so "EditPaste" gives 3, and
    // the order of the names must match the numbers that performEditOperation expects. 0 means
    // that the name is no edit action.
    for (int i = 0; i < 7 && op == 0; ++i)
        if (actionName == QLatin1String(names[i]))
            op = i + 1;
    if (op == 0)
        return false;
    s3IWidget* target = widget->editTarget();
    // False also when the operation is disabled at the moment, so the caller can tell that nothing
    // was done.
    if (!target || !target->isEditOperationEnabled(op))
        return false;
    target->performEditOperation(op);
    return true;
}
