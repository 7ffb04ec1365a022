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
                                               bool readOnlyAendern, const s3ChildInfo* childInfo)
    : s3InputHandlerBase(widget, font, readOnly, readOnlyAendern), m_editInterface(s3EditInterfaceOf(widget)),
      m_childInfo(childInfo)
{
    if (widget)
        if (const s3RefFont* ref = widget->refFont(true); s3IsValidRefFont(ref) && ref->color().isValid())
            widget->setTextColor(ref->color());
}

s3InputHandlerEditText::~s3InputHandlerEditText() = default;

s3String s3InputHandlerEditText::currentText() const
{
    return widget() ? widget()->text() : s3String();
}

bool s3InputHandlerEditText::changed() const
{
    return m_changed || currentText() != m_oldText;
}

void s3InputHandlerEditText::saveValue()
{
    m_oldText = currentText();
    m_changed = false;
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

bool s3InputHandlerEditText::eventFilter(QObject* watched, QEvent* event)
{
    if (widget() && watched == widget()->qWidget()) {
        if (event->type() == QEvent::FocusIn)
            focusIn(static_cast<QFocusEvent*>(event)->reason());
        else if (event->type() == QEvent::FocusOut)
            focusOut();
    }
    return s3InputHandlerBase::eventFilter(watched, event);
}

s3InputHandlerEditTextWin::s3InputHandlerEditTextWin(s3IWidget* widget, s3RefFontDescriptor* font, bool readOnly,
                                                     bool readOnlyAendern, const s3ChildInfo* childInfo)
    : s3InputHandlerEditText(widget, font, readOnly, readOnlyAendern, childInfo),
      m_lineEditWin(s3IWidget::toLineEditWin(widget)), m_plainTextEditWin(dynamic_cast<s3PlainTextEditWin*>(widget))
{
}

s3InputHandlerEditTextWin::~s3InputHandlerEditTextWin() = default;

s3MessageResult s3InputHandlerEditTextWin::doHandler(const s3NativeMessage& msg)
{
    switch (msg.message) {
    case WM_SETFOCUS:
        // A click brings the focus with the mouse: the text is not selected.
        focusIn(GetKeyState(VK_LBUTTON) < 0 ? Qt::MouseFocusReason : Qt::OtherFocusReason);
        return 0;
    case WM_KILLFOCUS:
        focusOut();
        return 0;
    case WM_KEYDOWN: return keyDownHandler(msg);
    case WM_CHAR: return charHandler(msg);
    default: return s3InputHandlerEditText::doHandler(msg);
    }
}

s3MessageResult s3InputHandlerEditTextWin::keyDownHandler(const s3NativeMessage& msg)
{
    if (widget() && !widget()->eventsOn())
        return 1;
    const int key = msg.wParamLoWord();
    // Copy and paste come as the characters Ctrl+C and Ctrl+V.
    if ((key == 'V' || key == 'C') && msg.isControlPressed())
        return 1;
    return 0;
}

s3MessageResult s3InputHandlerEditTextWin::charHandler(const s3NativeMessage& msg)
{
    if (m_lineEditWin)
        return m_lineEditWin->charHandler(msg);
    if (m_plainTextEditWin)
        return m_plainTextEditWin->charHandler(msg);
    return 0;
}
