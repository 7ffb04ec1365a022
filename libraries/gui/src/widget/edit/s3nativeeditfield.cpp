/*
 * The edit control's window may be created late: the constructor makes it unless
 * s3DeferWidgetCreation holds it back, and then the first setVisible(true) does.
 * createNativeWindow applies what needs a live control, namely the change notification, length
 * limit and margins. Later changes arrive at onEditChange and go on to the virtual
 * textChangedByControl, where a field can add its own steps.
 */
#include "widget/edit/s3nativeeditfield.h"

#include "event/s3inputhandlerbase.h"
#include "event/s3inputhandleredittext.h"
#include "gdi/s3reffont.h"
#include "zapp/system.h"
#include "widget/edit/s3lineeditwin.h"
#include "widget/s3pane.h"

#include <platform/winuser.h>

s3NativeEditField::s3NativeEditField(s3IWidget* parent, const QRect& geometry, const s3EditFieldSpec& description,
                                     DWORD style, bool multiLine)
    : s3EditCommon<s3EditControlBase>(parent, description)
{
    // The bits are added before the window can be created below, so the control starts with them.
    zWindow::setStyle(zWindow::style() | style);
    if (!geometry.isNull())
        s3AsIWidget(this)->setGeometry(geometry);
    QWidget::setFocusPolicy(Qt::StrongFocus);
    s3AsIWidget(this)->setCursor(QCursor(Qt::IBeamCursor));
    if (multiLine)
        setStatusInfoEnabled(true, s3String());
    if (!s3DeferWidgetCreation(this))
        createNativeWindow();
    addMessageHandler(this, &s3NativeEditField::keyDownReadOnly, WM_KEYDOWN);
}

s3NativeEditField::~s3NativeEditField()
{
    removeChangeNotify(this, &s3NativeEditField::onEditChange);
    removeMessageHandler(this, &s3NativeEditField::keyDownReadOnly, WM_KEYDOWN);
}

s3InputHandlerEditTextWin* s3NativeEditField::makeInputHandler(const s3EditFieldSpec& description,
                                                               s3RefFontDescriptor* font, bool multiLine)
{
    if (!font)
        font = s3EditFieldFont(multiLine);
    auto* handler =
        new s3InputHandlerEditTextWin(this, font, description.m_readOnly, description.m_readOnlyChange, &m_childInfo);
    handler->setDescriptionText(description.m_text);
    return handler;
}

void s3NativeEditField::createNativeWindow()
{
    create();
    // When creation fails, the setup is skipped; as long as winId stays 0, the next
    // setVisible(true) tries again.
    if (!winHWnd())
        return;
    addChangeNotify(this, &s3NativeEditField::onEditChange);
    // A new control takes any length: only a limit is sent.
    if (m_maxLength > 0)
        setLimitText(m_maxLength);
    // Margins sent before this point would have been lost, because there was no control to take
    // them.
    setEditMargins(1, 1);
    if (mandatoryIndicatorOnNoteBookPage())
        updateMandatoryMarker();
}

void s3NativeEditField::setVisible(bool visible)
{
    // The window is made before the base class shows the field, so showing already finds it.
    if (visible && static_cast<const s3IWidget*>(this)->winId() == 0) {
        createNativeWindow();
        // A field that takes drops needs its target on the new window.
        if (s3InputHandlerBase* handler = inputHandler())
            if (handler->dropTarget())
                handler->renewDropTarget();
    }
    s3EditCommon<s3EditControlBase>::setVisible(visible);
}

void s3NativeEditField::setEditMargins(int left, int right)
{
    s3NativeEditSetMargins(this, left, right);
}

void s3NativeEditField::editMargins(int& left, int& right) const
{
    s3NativeEditMargins(this, left, right);
}

// Leaves result untouched for other messages, and the caller must then process the message itself.
// For WM_SETFONT the control gets the font first, as the margins set before it would be
// overwritten.
bool s3NativeEditField::handleSetFont(const s3NativeMessage& msg, LRESULT& result)
{
    if (msg.message != WM_SETFONT)
        return false;
    result = zEditBase::defaultProc(msg);
    setEditMargins(1, 1); // a new font resets them
    return true;
}

s3MessageResult s3NativeEditField::keyDownReadOnly(const s3NativeMessage& msg)
{
    return s3NativeEditKeyDownReadOnly(this, msg);
}

LRESULT s3NativeEditField::onEditChange(const s3NativeMessage&)
{
    textChangedByControl();
    return 0;
}
