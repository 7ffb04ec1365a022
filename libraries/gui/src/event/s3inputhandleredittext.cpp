/*
 * Keeps an entry field's last taken-over value beside its live text. Gaining the focus takes the
 * value over and may select the text. A drop is adapted, then put in at once or queued while
 * events are off; eventsRestarted feeds a queued text through the same doDrop. The Win class turns
 * the native focus message into a QFocusEvent, so both looks share focusHandler, and lets the
 * native control see characters first.
 */
#include "event/s3inputhandleredittext.h"

#include "event/s3contenthelpers.h"
#include "event/s3contextmenurequest.h"
#include "frame/s3docwindow.h"
#include "gdi/s3reffont.h"
#include "model/s3childinfo.h"
#include "model/s3eventmodel.h"
#include "widget/dragdrop/s3dragcontent.h"
#include "zapp/system.h"
#include "widget/edit/s3editinterface.h"
#include "widget/edit/s3lineeditwin.h"
#include "widget/edit/s3plaintexteditwin.h"
#include "widget/s3iwidget.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/winuser.h>

#include <QFocusEvent>
#include <QWidget>

s3InputHandlerEditText::s3InputHandlerEditText(s3IWidget* widget, s3RefFontDescriptor* font, bool readOnly,
                                               bool readOnlyAendern, s3ChildInfo* childInfo)
    : s3InputHandlerBase(widget, font, readOnly, readOnlyAendern, childInfo), m_editInterface(s3EditInterfaceOf(widget))
{
    // Only a valid font with a valid colour reaches the widget; otherwise its text colour is left
    // alone.
    if (widget)
        if (const s3RefFont* ref = widget->refFont(true); s3IsValidRefFont(ref) && ref->color().isValid())
            widget->setTextColor(ref->color());
}

s3InputHandlerEditText::~s3InputHandlerEditText() = default;

s3String s3InputHandlerEditText::text() const
{
    return widget() ? widget()->text() : s3String();
}

bool s3InputHandlerEditText::changed() const
{
    // A set mark counts even when the text equals the old value; the comparison finds edits that
    // set no mark.
    return m_changed || text() != m_oldText;
}

void s3InputHandlerEditText::saveValue()
{
    m_oldText = text();
    m_changed = false;
}

// Keys held while the window waited are replayed by the window itself; a
// text dropped meanwhile is put in here. What the field shows then is its value.
bool s3InputHandlerEditText::eventsRestarted(bool discard)
{
    if (m_queuedPending) {
        // Copied out and cleared before doDrop runs: with events still off, doDrop queues the text
        // again, and clearing afterwards would lose it. This path returns without taking the new
        // text over as the old value.
        const s3String text = m_queuedText;
        clearQueuedText();
        if (!discard) {
            doDrop(text, true);
            return true;
        }
    }
    m_oldText = this->text();
    m_changed = false;
    return false;
}

void s3InputHandlerEditText::restoreValue()
{
    // The queue goes first, or a waiting drop would later overwrite the restored value.
    clearQueuedText();
    if (widget() && widget()->text() != m_oldText)
        widget()->setText(m_oldText);
}

void s3InputHandlerEditText::reselect()
{
    if (widget())
        widget()->performEditOperation(5);
}

void s3InputHandlerEditText::initContextMenu(s3ContextMenu* menu)
{
    s3ContextMenuRequest request;
    request.m_edit = true;
    request.m_contextCommands = true;
    request.m_fieldEvents = true;
    request.m_screenInfo = true;
    // Without a child record no flag is set, so both requests below stay off; flags of 0x22 would
    // turn on both.
    const quint32 flags = m_childInfo ? m_childInfo->m_s3Item.m_flags : 0;
    request.m_openSelection = flags & 0x2;
    request.m_objectReference = flags & 0x20;
    doInitContextMenu(menu, request);
}

bool s3InputHandlerEditText::doDrop(const s3DragContent& content)
{
    // dropAllowed works on a copy; the model and the text below read the content as it was
    // dropped.
    s3DragContent copy = content;
    if (!dropAllowed(copy))
        return false;
    // The screen may take the drop itself (an object dropped on its field).
    if (s3EventModel* model = eventModel(); model && model->dropContent(m_childInfo, nullptr, content))
        return true;
    s3String text = content.text();
    // A field that takes a file name takes the dropped file's name.
    if (m_childInfo && (m_childInfo->m_s3Item.m_flags & 0x10) && !content.fileName().isEmpty())
        text = content.fileName();
    // Not delayed, as this drop does not come out of the queue. The drop counts as taken even when
    // its text is empty and the field stays as it is.
    doDrop(text, false);
    return true;
}

void s3InputHandlerEditText::doDrop(const s3String& dropped, bool delayed)
{
    s3IWidget* field = widget();
    if (dropped.isEmpty() || !field)
        return;
    s3String text = dropped;
    // Where the field refuses the character, "A#12" goes in as "A 12".
    if (!s3NumberCharAllowed(field, true, -1))
        text.replace(QLatin1Char('#'), QLatin1Char(' '));
    if (glob::testFlags()->contains(177))
        s3TestausProxy::instance()->write(s3String("s3InputHandlerEditText::doDrop") +
                                          s3String("()%1").arg(s3FormatKeyValue(s3Literal("dropText"), text)));
    // The focus has to come before the text: a focus-in takes over what the field shows, so a
    // later one would make the dropped text the old value and changed() would miss it.
    if (!field->hasFocus())
        field->setFocus(Qt::OtherFocusReason);
    // The focus has already moved by now, even if the text has to wait.
    if (!eventsOn()) {
        queueText(text);
        return;
    }
    // The text is set before the window is told, so that the window finds the new value in the
    // field.
    field->setText(text);
    if (s3DocWindow* window = s3DocWindowOfWidget(field))
        window->processChangedHasFocus(field, delayed);
}

void s3InputHandlerEditText::focusHandler(QFocusEvent* event)
{
    if (event && event->type() == QEvent::FocusIn)
        focusIn(event->reason());
    else if (event && event->type() == QEvent::FocusOut)
        focusOut();
    s3InputHandlerBase::focusHandler(event);
}

void s3InputHandlerEditText::focusIn(Qt::FocusReason reason)
{
    // This and the takeover stand before the interface check, so they also happen for a widget
    // without an edit interface.
    m_placedByMouse = reason == Qt::MouseFocusReason;
    saveValue();
    if (!m_editInterface)
        return;
    m_editInterface->showStatusInfo(s3String());
    // Test flag 350 lets activation and a closing popup select the text too, but does not lift the
    // exception for the mouse. Entering with Tab selects in either case.
    const bool quiet = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    if (reason != Qt::MouseFocusReason && (!quiet || glob::testFlags()->contains(350)))
        m_editInterface->selectAll();
}

void s3InputHandlerEditText::selectForCursorSentHere()
{
    if (m_editInterface && !m_placedByMouse)
        m_editInterface->selectAll();
}

void s3InputHandlerEditText::focusOut()
{
    // Once the focus is gone, the clerk's click no longer protects the cursor position from
    // selectForCursorSentHere.
    m_placedByMouse = false;
    if (m_editInterface)
        m_editInterface->showStatusInfo(s3String());
}

s3InputHandlerEditTextWin::s3InputHandlerEditTextWin(s3IWidget* widget, s3RefFontDescriptor* font, bool readOnly,
                                                     bool readOnlyAendern, s3ChildInfo* childInfo)
    : s3InputHandlerEditText(widget, font, readOnly, readOnlyAendern, childInfo),
      m_lineEditWin(s3IWidget::toLineEditWin(widget)), m_plainTextEditWin(widget ? widget->toPlainTextEditWin() : nullptr)
{
}

s3InputHandlerEditTextWin::~s3InputHandlerEditTextWin() = default;

s3MessageResult s3InputHandlerEditTextWin::doHandler(const s3NativeMessage& msg)
{
    if (msg.message == WM_SETFOCUS) {
        // A click brings the focus with the mouse: the text is not selected.
        Qt::FocusReason reason = GetKeyState(VK_LBUTTON) < 0 ? Qt::MouseFocusReason : Qt::OtherFocusReason;
        // A reason given by setFocusWithReason outranks the button state. Otherwise a list closed
        // by a click, with the button still down, would look like a click into the field.
        if (m_focusReason != Qt::NoFocusReason)
            reason = m_focusReason;
        QFocusEvent in(QEvent::FocusIn, reason);
        focusHandler(&in);
        return 0;
    }
    return s3InputHandlerEditText::doHandler(msg);
}

void s3InputHandlerEditTextWin::setFocusWithReason(Qt::FocusReason reason)
{
    if (!widget())
        return;
    // The reason holds only while setFocus runs, so the focus message must arrive within that call
    // to see it. Putting the previous value back keeps an outer call's reason intact when calls
    // nest.
    const Qt::FocusReason previous = m_focusReason;
    m_focusReason = reason;
    widget()->setFocus(Qt::OtherFocusReason);
    m_focusReason = previous;
}

s3MessageResult s3InputHandlerEditTextWin::keyDownHandler(const s3NativeMessage& msg)
{
    const int key = msg.wParamLoWord();
    if (glob::testFlags()->contains(148) || glob::testFlags()->contains(131))
        s3TestausProxy::instance()->write(s3String("s3InputHandlerEditTextWin::keyDownHandler") +
                                          s3String("(this=%1) ch=%2").arg(s3String::hex(this), QString(QChar(ushort(key)))));
    // Tested before the cases below, so that Delete is not handed to the control while events are
    // off.
    if (widget() && !widget()->eventsOn() && !isGuiCtlChild())
        return 1;
    // Ctrl+Delete matches neither case below and goes on to the base handler.
    const bool control = msg.isControlPressed();
    // Copy and paste come as the characters Ctrl+C and Ctrl+V.
    if ((key == 'V' || key == 'C') && control)
        return 1;
    // Delete (and Shift+Delete, cut) is the control's own.
    if (key == VK_DELETE && !control)
        return 0;
    return s3InputHandlerEditText::keyDownHandler(msg);
}

void s3InputHandlerEditTextWin::focusHandler(QFocusEvent* event)
{
    // The selection is dropped only while the window is still activated; when the window itself
    // loses activation, it stays.
    if (event && event->type() == QEvent::FocusOut && editInterface())
        if (s3DocWindow* window = s3DocWindowOfWidget(widget()); window && window->isActivated())
            editInterface()->deselect();
    s3InputHandlerEditText::focusHandler(event);
}

bool s3InputHandlerEditTextWin::contextMenuMessageHandler(const s3NativeMessage& msg)
{
    // Tells rightButtonUpHandler, which may be waiting in the control's default procedure, that a
    // request arrived.
    m_contextMenuSeen = true;
    // The coordinates are signed. A request from the keyboard carries -1 for both and so moves no
    // focus.
    const int x = GET_X_LPARAM(msg.lParam);
    const int y = GET_Y_LPARAM(msg.lParam);
    // A right click focuses the field as a click does: its text stays unselected.
    if (x >= 0 && y >= 0 && widget() && !widget()->hasFocus() && widget()->acceptsClickFocus())
        setFocusWithReason(Qt::MouseFocusReason);
    return s3InputHandlerEditText::contextMenuMessageHandler(msg);
}

bool s3InputHandlerEditTextWin::rightButtonUpHandler(const s3NativeMessage& msg)
{
    if (!m_lineEditWin && !m_plainTextEditWin)
        return s3InputHandlerEditText::rightButtonUpHandler(msg);
    // Must be cleared before the default procedure runs, because a request raised there sets it
    // during the call.
    m_contextMenuSeen = false;
    if (m_lineEditWin)
        m_lineEditWin->defaultProc(msg);
    else
        m_plainTextEditWin->defaultProc(msg);
    // The control raised no menu request of its own (a read-only one does
    // not): the field asks once for itself.
    if (!m_contextMenuSeen) {
        // The button message has client coordinates, the menu request needs screen ones; if
        // mapping fails, none is sent.
        QPoint global(msg.x(), msg.y());
        if (s3MapToGlobal(widget(), global))
            winMsg(widget(), WM_CONTEXTMENU, WPARAM(widget()->winId()),
                   MAKELPARAM(WORD(global.x()), WORD(global.y())))
                .send();
    }
    return true;
}

s3MessageResult s3InputHandlerEditTextWin::charHandler(const s3NativeMessage& msg)
{
    // The first non-zero result ends the handling; only a character answered with 0 throughout
    // reaches the base handler.
    if (m_lineEditWin)
        if (s3MessageResult r = m_lineEditWin->charHandler(msg))
            return r;
    if (m_plainTextEditWin)
        if (s3MessageResult r = m_plainTextEditWin->charHandler(msg))
            return r;
    return s3InputHandlerEditText::charHandler(msg);
}
