/*
 * Answers clicks, keys, focus changes and menu requests for push buttons, check boxes, captions
 * and image panes, and leaves the rest to the base handler. A user's click normally goes on to the
 * s3Process functions; while input is queued, a push button or check box only sets a flag, which
 * eventsRestarted replays or drops and restoreValue clears. Check boxes also keep the last
 * accepted state, so that a refused, discarded or failed change can be taken back. For the context
 * menu, each kind fills a request and doInitContextMenu builds the menu from it.
 */
#include "event/s3inputhandlerbutton.h"

#include "event/s3contextmenurequest.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "model/s3childinfo.h"
#include "widget/s3servicefunctions.h"
#include "s3shortcut.h"
#include "zapp/system.h"
#include "widget/button/s3checkbox.h"
#include "widget/button/s3pushbutton.h"
#include "widget/button/s3pushbuttonlink.h"
#include "widget/button/s3pushbuttonlinkwin.h"
#include "widget/image/s3bitmappane.h"
#include "widget/s3controlsupport.h"
#include "widget/s3iwidget.h"

#include <core/s3imagenames.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/winuser.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>

namespace {

// Either flag switches the trace on; both are asked anew at each call.
bool keyTrace()
{
    return glob::testFlags()->contains(148) || glob::testFlags()->contains(131);
}

void traceChar(const char* where, const void* self, const s3NativeMessage& msg)
{
    // The character is the low word of wParam, taken as one UTF-16 unit: 0x41 is written as ch=A.
    if (keyTrace())
        s3TestausProxy::instance()->write(s3String(where) + s3String("(this=%1) ch=%2")
                                                                .arg(s3String::hex(self),
                                                                     QString(QChar(ushort(LOWORD(msg.wParam))))));
}

quint32 itemFlags(const s3ChildInfo* info)
{
    // A missing child record reads as no flags, so a push button without one gets the button
    // events in its menu.
    return info ? info->m_s3Item.m_flags : 0;
}

} // namespace

// --- Push buttons ---

s3InputHandlerPushButton::s3InputHandlerPushButton(s3IWidget* button, s3RefFontDescriptor* font, bool readOnly,
                                                   bool readOnlyChange, s3ChildInfo* childInfo)
    : s3InputHandlerBase(button, font, readOnly, readOnlyChange, childInfo)
{
}

s3InputHandlerPushButton::~s3InputHandlerPushButton() = default;

s3String s3InputHandlerPushButton::text() const
{
    return m_IWidget ? m_IWidget->text() : s3String();
}

void s3InputHandlerPushButton::click()
{
    // One flag, not a counter: three clicks during the queueing are replayed as one.
    if (m_queueInput) {
        m_clickQueued = true;
        return;
    }
    // The second argument tells a live click (false) from one replayed by eventsRestarted (true).
    s3ProcessClick(m_IWidget, false);
}

// Has no child record and no read-only rule. The field may be null; it is held as its QObject and
// turned back into a widget at each click.
s3InputHandlerSelectionButton::s3InputHandlerSelectionButton(s3IWidget* button, s3IWidget* field)
    : s3InputHandlerPushButton(button, s3ScreenFontDescriptor(), false, false, nullptr),
      m_field(field ? field->qObject() : nullptr)
{
    // The button stands for its field: it has no menu of its own.
    setContextMenuName(s3String("NONE"));
}

s3InputHandlerSelectionButton::~s3InputHandlerSelectionButton() = default;

void s3InputHandlerSelectionButton::click()
{
    // Does not look at m_queueInput, so the command goes out at once and eventsRestarted finds
    // nothing to replay. Without a field the click does nothing.
    if (s3IWidget* field = s3IWidgetOf(m_field.data()))
        s3ProcessMenuCommand(field, s3String("AuswahlOeffnen"));
}

bool s3InputHandlerPushButton::eventsRestarted(bool discard)
{
    if (m_clickQueued) {
        // Cleared before the click is processed, so that a restart arriving during s3ProcessClick
        // does not replay it a second time.
        m_clickQueued = false;
        if (!discard)
            s3ProcessClick(m_IWidget, true);
    }
    return false;
}

void s3InputHandlerPushButton::restoreValue()
{
    // Dropped here, or the click queued behind the failed call would still run at the next
    // restart.
    m_clickQueued = false;
}

void s3InputHandlerPushButton::focusHandler(QFocusEvent* event)
{
    // Tells the document window which button gained or lost the focus, before the base reacts. A
    // widget that is itself the document window is skipped.
    if (event && m_IWidget)
        if (s3DocWindow* window = s3DocWindowOfWidget(m_IWidget); window && window != m_IWidget)
            window->focusButton(m_IWidget, event->type() == QEvent::FocusIn);
    s3InputHandlerBase::focusHandler(event);
}

bool s3InputHandlerPushButton::keyRule(const s3KeyCombination& key)
{
    if (keyTrace())
        s3TestausProxy::instance()->write(s3String("s3InputHandlerPushButton::keyPressEventHandler") +
                                          s3String("(%1)").arg(key.toText(true)));
    // Shared by the Qt and the native key path. False hands the key on to the base handler, which
    // also gets the arrows while events are off or a modifier is held.
    if (!eventsOn() || key.modifiers() != 0)
        return false;
    if (key.key() != Qt::Key_Right && key.key() != Qt::Key_Left)
        return false;
    // An arrow works like a Tab key: Left passes true, Right false.
    s3ProcessTabKeyPressed(m_IWidget, key.key() == Qt::Key_Left);
    return true;
}

bool s3InputHandlerPushButton::keyPressHandler(QKeyEvent* event)
{
    if (!event)
        return false;
    const s3KeyCombination key = s3KeyCombination::fromKeyEvent(event);
    // The arrow rule comes first, then the base, and the mnemonic only sees keys that both left
    // over.
    if (keyRule(key) || s3InputHandlerBase::keyPressHandler(event))
        return true;
    // A plain letter on a button works as the mnemonic it names.
    return !(event->modifiers() & Qt::AltModifier) && s3ProcessMnemonic(m_IWidget, key);
}

s3MessageResult s3InputHandlerPushButton::keyDownHandler(const s3NativeMessage& msg)
{
    if (keyRule(s3KeyCombination::fromWinMsg(&msg)))
        return 1;
    return s3InputHandlerBase::keyDownHandler(msg);
}

s3MessageResult s3InputHandlerPushButton::charHandler(const s3NativeMessage& msg)
{
    traceChar("s3InputHandlerPushButton::charHandler", this, msg);
    // A character not taken here ends in the base's charHandler, which returns 0 and so leaves the
    // message unconsumed.
    if (sysCharHandler(s3KeyCombination::fromWinMsg(&msg)) != 0)
        return 1;
    return s3InputHandlerBase::charHandler(msg);
}

void s3InputHandlerPushButton::initContextMenu(s3ContextMenu* menu)
{
    s3ContextMenuRequest request;
    request.m_contextCommands = true;
    request.m_screenInfo = true;
    // Only the lowest bit counts: flags of 5 give the field events, flags of 4 the button events.
    if (itemFlags(m_childInfo) & 1)
        request.m_fieldEvents = true;
    else
        request.m_buttonEvents = true;
    doInitContextMenu(menu, request);
}

s3InputHandlerPushButtonDocument::s3InputHandlerPushButtonDocument(s3IWidget* button, s3RefFontDescriptor* font,
                                                                   bool readOnly, bool readOnlyChange,
                                                                   bool objectDocument, s3ChildInfo* childInfo)
    : s3InputHandlerPushButton(button, font, readOnly, readOnlyChange, childInfo), m_objectDocument(objectDocument)
{
}

s3InputHandlerPushButtonDocument::~s3InputHandlerPushButtonDocument() = default;

void s3InputHandlerPushButtonDocument::initContextMenu(s3ContextMenu* menu)
{
    s3ContextMenuRequest request;
    request.m_screenInfo = true;
    request.m_documentDelete = true;
    const s3PushButton* button = s3IWidget::toPushButton(m_IWidget);
    // Counts as locked for a button of type DocumentNew, and also when the widget is no push
    // button at all.
    request.m_documentLocked = !button || button->buttonType() == s3PushButton::DocumentNew;
    if (m_objectDocument) {
        // The extras need a child record whose type starts with ART; without a record they stay
        // off.
        request.m_documentExtras = m_childInfo && m_childInfo->m_s3Item.m_s3Type.startsWith(QLatin1String("ART"));
        request.m_contextCommands = true;
        request.m_buttonEvents = true;
    }
    doInitContextMenu(menu, request);
}

s3InputHandlerPushButtonLink::~s3InputHandlerPushButtonLink() = default;

s3String s3InputHandlerPushButtonLink::text() const
{
    // The two looks have separate link classes. A null widget fails both casts and gives the empty
    // text.
    if (const auto* native = dynamic_cast<const s3PushButtonLinkWin*>(m_IWidget))
        return native->link();
    if (const auto* qt = dynamic_cast<const s3PushButtonLink*>(m_IWidget))
        return qt->link();
    return s3String();
}

void s3InputHandlerPushButtonLink::initContextMenu(s3ContextMenu* menu)
{
    s3ContextMenuRequest request;
    request.m_screenInfo = true;
    doInitContextMenu(menu, request);
}

// --- Check boxes ---

s3InputHandlerCheckBox::s3InputHandlerCheckBox(s3CheckBox* box, s3RefFontDescriptor* font, bool readOnly,
                                               bool readOnlyChange, s3ChildInfo* childInfo)
    : s3InputHandlerBase(box, font, readOnly, readOnlyChange, childInfo), m_checkBox(box)
{
}

s3InputHandlerCheckBox::~s3InputHandlerCheckBox() = default;

bool s3InputHandlerCheckBox::boxState() const
{
    // Without a box the state reads as unchecked.
    return m_checkBox && m_checkBox->isChecked();
}

void s3InputHandlerCheckBox::setBox(bool on)
{
    // A box already in the wanted state is left alone, so callers may set it without comparing
    // first.
    if (m_checkBox && m_checkBox->isChecked() != on)
        m_checkBox->setChecked(on);
}

s3String s3InputHandlerCheckBox::text() const
{
    return s3BoolText(boxState());
}

bool s3InputHandlerCheckBox::refuseChange(const s3NativeMessage*)
{
    // The gate is asked before the read-only rule: while events are off, the box just goes back to
    // the accepted state and no read-only edit is reported.
    if (!eventsOn()) {
        setBox(m_acceptedState);
        return true;
    }
    if (isReadOnly()) {
        s3ProcessReadOnlyEdited(m_IWidget, false);
        return true;
    }
    return false;
}

void s3InputHandlerCheckBox::clicked()
{
    if (refuseChange(nullptr))
        return;
    // The accepted state stays as it was, so that a discarded click can be undone from it.
    if (m_queueInput) {
        m_clickQueued = true;
        return;
    }
    m_changePending = true;
    // The native box has not toggled itself at this point, unlike the Qt one, so the new state is
    // derived from the accepted one.
    if (m_IWidget && m_IWidget->isNativeWindows())
        setBox(!m_acceptedState);
    // Accepted before s3ProcessChecked runs, so that a restoreValue during that call already finds
    // the new state and the pending mark.
    m_acceptedState = boxState();
    s3ProcessChecked(m_IWidget, false);
}

void s3InputHandlerCheckBox::click()
{
    if (refuseChange(nullptr))
        return;
    // No control has toggled the box here, in either look, so the accepted state is flipped first
    // and the box follows it.
    m_acceptedState = !m_acceptedState;
    setBox(m_acceptedState);
    s3ProcessChecked(m_IWidget, false);
}

s3MessageResult s3InputHandlerCheckBox::doHandler(const s3NativeMessage& msg)
{
    // Consumes a double-click that may not change the box, so it gets no further; an allowed one
    // takes the base's way.
    if (msg.message == WM_LBUTTONDBLCLK && refuseChange(&msg))
        return 1;
    return s3InputHandlerBase::doHandler(msg);
}

bool s3InputHandlerCheckBox::keyPressHandler(QKeyEvent* event)
{
    if (!event)
        return false;
    // Unlike push buttons, check boxes have no arrow rule of their own.
    if (s3InputHandlerBase::keyPressHandler(event))
        return true;
    return !(event->modifiers() & Qt::AltModifier) &&
           s3ProcessMnemonic(m_IWidget, s3KeyCombination::fromKeyEvent(event));
}

s3MessageResult s3InputHandlerCheckBox::charHandler(const s3NativeMessage& msg)
{
    traceChar("s3InputHandlerCheckBox::charHandler", this, msg);
    if (sysCharHandler(s3KeyCombination::fromWinMsg(&msg)) != 0)
        return 1;
    return s3InputHandlerBase::charHandler(msg);
}

void s3InputHandlerCheckBox::saveValue()
{
    m_acceptedState = boxState();
}

bool s3InputHandlerCheckBox::eventsRestarted(bool discard)
{
    if (m_clickQueued) {
        m_clickQueued = false;
        if (!discard) {
            m_acceptedState = boxState();
            s3ProcessChecked(m_IWidget, true);
        } else {
            // In the Qt look, a box that was off shows on after the queued click while the
            // accepted state is still off; this switches it off again.
            setBox(m_acceptedState);
        }
    }
    // Whatever the box shows now is the new accepted state, and an earlier change can no longer be
    // taken back.
    m_acceptedState = boxState();
    m_changePending = false;
    return false;
}

void s3InputHandlerCheckBox::restoreValue()
{
    // Takes back a change whose server call failed. Box off, user clicks: box and accepted state
    // are on, the change pending; after the failure both are off again. Clearing the mark keeps a
    // second call from flipping the box once more.
    if (m_changePending) {
        setBox(!m_acceptedState);
        m_acceptedState = !m_acceptedState;
        m_changePending = false;
    }
    m_clickQueued = false;
}

void s3InputHandlerCheckBox::initContextMenu(s3ContextMenu* menu)
{
    s3ContextMenuRequest request;
    request.m_contextCommands = true;
    request.m_fieldEvents = true;
    request.m_screenInfo = true;
    doInitContextMenu(menu, request);
}

// --- Captions and image panes ---

s3InputHandlerStaticText::s3InputHandlerStaticText(s3IWidget* label, s3RefFontDescriptor* font,
                                                   s3ChildInfo* childInfo)
    : s3InputHandlerBase(label, font, true, true, childInfo)
{
}

s3InputHandlerStaticText::~s3InputHandlerStaticText() = default;

void s3InputHandlerStaticText::initContextMenu(s3ContextMenu* menu)
{
    s3ContextMenuRequest request;
    // Only a Qt label with mouse-selectable text gets the edit entries and the screen info;
    // otherwise the request goes on with its defaults.
    const auto* label = qobject_cast<const QLabel*>(m_IWidget ? m_IWidget->qWidget() : nullptr);
    if (label && (label->textInteractionFlags() & Qt::TextSelectableByMouse)) {
        request.m_edit = true;
        request.m_screenInfo = true;
    }
    doInitContextMenu(menu, request);
}

s3InputHandlerBitmapPane::s3InputHandlerBitmapPane(s3BitmapPane* pane, s3RefFontDescriptor* font, bool allowView,
                                                   s3ChildInfo* childInfo)
    : s3InputHandlerBase(pane, font, false, false, childInfo), m_pane(pane),
      m_allowView(allowView)
{
}

s3InputHandlerBitmapPane::~s3InputHandlerBitmapPane() = default;

s3String s3InputHandlerBitmapPane::text() const
{
    // An image pane's value is the name of its image.
    return m_pane ? m_pane->imageName() : s3String();
}

void s3InputHandlerBitmapPane::initContextMenu(s3ContextMenu* menu)
{
    s3ContextMenuRequest request;
    request.m_screenInfo = true;
    const s3String name = text();
    // Opening needs a named image that is no icon; showing it also needs the view permission given
    // to the constructor.
    if (!name.isEmpty() && !s3IsIconName(name)) {
        request.m_openEdit = true;
        request.m_openShow = m_allowView;
    }
    doInitContextMenu(menu, request);
}
