/*
 * Decides which keys and clicks reach a combo box or its text field, and keeps the value last
 * accepted. saveValue() records the current item and its text, changed() compares against that
 * item, and restoreValue() selects it again. A nonzero result ends the handling of a message,
 * while 0 lets it go on to the control. The text field's handler asks its pane base first and
 * treats what is left as a possible attempt to edit.
 */
#include "widget/combo/s3inputhandlercombobox.h"

#include "event/s3contextmenurequest.h"
#include "event/s3event.h"
#include "event/s3shortcut.h"
#include "zapp/system.h"
#include "widget/combo/s3combobox.h"
#include "widget/combo/s3combotext.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/winuser.h>

namespace {

// A box's value is chosen, never typed: its menu copies and offers the field's commands.
s3ContextMenuRequest copyOnlyRequest()
{
    s3ContextMenuRequest request;
    request.m_copyOnly = true;
    request.m_contextCommands = true;
    request.m_fieldEvents = true;
    request.m_screenInfo = true;
    return request;
}

} // namespace

s3InputHandlerComboBox::s3InputHandlerComboBox(s3ComboBox* comboBox, s3IWidget* textWidget, s3RefFontDescriptor* font,
                                               bool readOnly, bool readOnlyChange, s3ChildInfo* childInfo)
    : s3InputHandlerBase(comboBox, font, readOnly, readOnlyChange, childInfo), m_comboBox(comboBox), m_textWidget(textWidget)
{
}

s3String s3InputHandlerComboBox::text() const
{
    return m_comboBox ? static_cast<const s3IWidget*>(m_comboBox)->text() : s3String();
}

bool s3InputHandlerComboBox::changed() const
{
    // Positions are compared, not texts: going from item 2 to item 5 is a change even if both read
    // the same. Before the first saveValue() the accepted index is -1, so a current item 0 counts
    // as changed.
    return m_comboBox && m_comboBox->currentItem() != m_acceptedIndex;
}

void s3InputHandlerComboBox::saveValue()
{
    if (!m_comboBox)
        return;
    // Index and text are taken together, so that oldText() describes the item changed() compares
    // with.
    m_acceptedIndex = m_comboBox->currentItem();
    m_acceptedText = text();
}

void s3InputHandlerComboBox::restoreValue()
{
    // Restoring goes by position and not by m_acceptedText, so after the list was refilled the
    // index may name a different item.
    if (m_comboBox)
        m_comboBox->setCurrentItem(m_acceptedIndex);
}

void s3InputHandlerComboBox::initContextMenu(s3ContextMenu* menu)
{
    doInitContextMenu(menu, copyOnlyRequest());
}

bool s3InputHandlerComboBox::listOpen() const
{
    return m_comboBox && m_comboBox->isPopupVisible();
}

s3MessageResult s3InputHandlerComboBox::keyDownHandler(const s3NativeMessage& msg)
{
    // This test comes before the one for the open list: with events off, even an open list gets no
    // keys.
    if (!eventsOn())
        return 1;
    // An open list needs the keys itself to move, choose or cancel, so the base handler is
    // bypassed and the control receives them.
    if (listOpen())
        return 0;
    return s3InputHandlerBase::keyDownHandler(msg);
}

s3MessageResult s3InputHandlerComboBox::sysKeyDownHandler(const s3NativeMessage& msg)
{
    if (!eventsOn())
        return 1;
    if (listOpen())
        return 0;
    return s3InputHandlerBase::sysKeyDownHandler(msg);
}

s3MessageResult s3InputHandlerComboBox::charHandler(const s3NativeMessage& msg)
{
    // The trace is written before the events test, so swallowed characters appear in it too.
    // Unlike the key handlers, this one does not ask whether the list is open.
    const auto flag = [](int n) { return glob::testFlags()->contains(n); };
    if (flag(310) || flag(148) || flag(131))
        s3TestausProxy::instance()->write(s3String("s3InputHandlerComboBox::charHandler") +
                                          s3String("(this=%1) ch=%2").arg(s3String::hex(this), QString(QChar(ushort(msg.wParamLoWord())))));
    if (!eventsOn())
        return 1;
    return s3InputHandlerBase::charHandler(msg);
}

s3MessageResult s3InputHandlerComboBox::mouseButtonHandler(const s3NativeMessage& msg, bool redirected)
{
    // A box with a text field passes each button message on as not redirected; one without keeps
    // the caller's flag.
    return s3InputHandlerBase::mouseButtonHandler(msg, m_textWidget ? false : redirected);
}

s3MessageResult s3InputHandlerComboBox::leftButtonHandler(const s3NativeMessage& msg)
{
    if (!m_textWidget || !isReadOnly())
        return s3InputHandlerBase::leftButtonHandler(msg);
    // The first click on a read-only box brings the focus; a click while the text field already
    // has it is reported as an attempt to edit. The focus is tested on the field but requested
    // through the box. Either way the base handler does not see the click.
    if (m_textWidget->hasFocus())
        s3ProcessReadOnlyEdited(m_comboBox, false);
    else
        static_cast<s3IWidget*>(m_comboBox)->setFocus(Qt::OtherFocusReason);
    return 1;
}

s3InputHandlerComboText::s3InputHandlerComboText(s3ComboText* comboText, s3RefFontDescriptor* font)
    : s3InputHandlerPane(comboText, font, true, true), m_comboText(comboText)
{
}

s3MessageResult s3InputHandlerComboText::keyDownHandler(const s3NativeMessage& msg)
{
    if (glob::testFlags()->contains(131) || glob::testFlags()->contains(148))
        s3TestausProxy::instance()->write(s3String("s3InputHandlerComboText::keyDownHandler") +
                                          s3String("(this=%1) ch=%2").arg(s3String::hex(this), QString(QChar(ushort(msg.wParamLoWord())))));
    if (s3InputHandlerPane::keyDownHandler(msg) != 0)
        return 1;
    // These keys change no value and end here silently, the modifiers because they merely begin a
    // combination. Other keys the pane left over, such as Delete, are reported as an attempt to
    // edit.
    switch (msg.wParamLoWord()) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_HOME:
    case VK_HELP:
    case VK_APPS:
    case VK_F1: return 1;
    default: break;
    }
    s3ProcessReadOnlyEdited(m_comboText, false);
    return 1;
}

s3MessageResult s3InputHandlerComboText::sysKeyDownHandler(const s3NativeMessage& msg)
{
    if (s3InputHandlerPane::sysKeyDownHandler(msg) != 0)
        return 1;
    // The copy changes just the message number, so that the key is read as a character and can be
    // offered to sysCharHandler(). Anything that is not a plain character yields 0 and goes on.
    s3NativeMessage asChar = msg;
    asChar.message = WM_SYSCHAR;
    const s3KeyCombination key = s3KeyCombination::fromWinMsg(&asChar);
    if (key.isPlainCharacter())
        return sysCharHandler(key);
    return 0;
}

void s3InputHandlerComboText::initContextMenu(s3ContextMenu* menu)
{
    doInitContextMenu(menu, copyOnlyRequest());
}

s3MessageResult s3InputHandlerComboText::leftButtonHandler(const s3NativeMessage&)
{
    if (m_comboText && !static_cast<s3IWidget*>(m_comboText)->hasFocus())
        static_cast<s3IWidget*>(m_comboText)->setFocus(Qt::OtherFocusReason);
    return 1;
}
