#include "event/s3inputhandleredittext.h"

#include "gdi/s3reffont.h"
#include "system.h"
#include "widget/edit/s3editinterface.h"
#include "widget/edit/s3lineeditwin.h"
#include "widget/edit/s3plaintexteditwin.h"
#include "widget/s3iwidget.h"

#include <core/s3testflagset.h>

#include <platform/winuser.h>

#include <QFocusEvent>
#include <QWidget>

s3InputHandlerEditText::s3InputHandlerEditText(s3IWidget* widget, s3RefFontDescriptor* font, bool readOnly,
                                               bool readOnlyAendern, s3ChildInfo* childInfo)
    : s3InputHandlerBase(widget, font, readOnly, readOnlyAendern, childInfo), m_editInterface(s3EditInterfaceOf(widget))
{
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
    return m_changed || text() != m_oldText;
}

void s3InputHandlerEditText::saveValue()
{
    m_oldText = text();
    m_changed = false;
}

// The input held while the window waited is replayed by the window itself;
// what the field shows then is its value.
bool s3InputHandlerEditText::eventsRestarted(bool)
{
    return false;
}

void s3InputHandlerEditText::restoreValue()
{
    if (widget() && widget()->text() != m_oldText)
        widget()->setText(m_oldText);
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
    saveValue();
    if (!m_editInterface)
        return;
    m_editInterface->showStatusInfo(s3String());
    const bool quiet = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    if (reason != Qt::MouseFocusReason && (!quiet || glob::testFlags()->contains(350)))
        m_editInterface->selectAll();
}

void s3InputHandlerEditText::focusOut()
{
    if (m_editInterface)
        m_editInterface->showStatusInfo(s3String());
}

s3InputHandlerEditTextWin::s3InputHandlerEditTextWin(s3IWidget* widget, s3RefFontDescriptor* font, bool readOnly,
                                                     bool readOnlyAendern, s3ChildInfo* childInfo)
    : s3InputHandlerEditText(widget, font, readOnly, readOnlyAendern, childInfo),
      m_lineEditWin(s3IWidget::toLineEditWin(widget)), m_plainTextEditWin(dynamic_cast<s3PlainTextEditWin*>(widget))
{
}

s3InputHandlerEditTextWin::~s3InputHandlerEditTextWin() = default;

s3MessageResult s3InputHandlerEditTextWin::doHandler(const s3NativeMessage& msg)
{
    if (msg.message == WM_SETFOCUS) {
        // A click brings the focus with the mouse: the text is not selected.
        Qt::FocusReason reason = GetKeyState(VK_LBUTTON) < 0 ? Qt::MouseFocusReason : Qt::OtherFocusReason;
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
    const Qt::FocusReason previous = m_focusReason;
    m_focusReason = reason;
    widget()->setFocus(Qt::OtherFocusReason);
    m_focusReason = previous;
}

s3MessageResult s3InputHandlerEditTextWin::keyDownHandler(const s3NativeMessage& msg)
{
    if (widget() && !widget()->eventsOn() && !isGuiCtlChild())
        return 1;
    const int key = msg.wParamLoWord();
    // Copy and paste come as the characters Ctrl+C and Ctrl+V.
    if ((key == 'V' || key == 'C') && msg.isControlPressed())
        return 1;
    return s3InputHandlerEditText::keyDownHandler(msg);
}

s3MessageResult s3InputHandlerEditTextWin::charHandler(const s3NativeMessage& msg)
{
    if (m_lineEditWin)
        if (s3MessageResult r = m_lineEditWin->charHandler(msg))
            return r;
    if (m_plainTextEditWin)
        if (s3MessageResult r = m_plainTextEditWin->charHandler(msg))
            return r;
    return s3InputHandlerEditText::charHandler(msg);
}
