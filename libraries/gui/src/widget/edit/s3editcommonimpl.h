/*
 * Carries a value, a key or a pasted text from outside to the widget the field is made of. A set
 * value passes through setTextWithColors, which writes the text first and the colours after it.
 * Keys are judged by keyFilter, and pasted text runs through prepareInsertText and makeRoom before
 * it is inserted. The length limit, the colours and the status hint live in members that these
 * paths share, and the base widget is told of changes only where it differs. Where the base
 * widgets name an operation differently, the choice is made at compile time.
 */
#pragma once

// The members of the entry-field template, included where it is instantiated.
#include "event/s3contenthelpers.h"
#include "event/s3event.h"
#include "event/s3inputhandleredittext.h"
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"
#include "widget/s3servicefunctions.h"
#include "widget/edit/s3editcommon.h"
#include "widget/edit/s3mandatorymarker.h"

#include <core/s3beeperror.h>
#include <core/s3color.h>
#include <core/s3messagedictionary.h>
#include <core/s3themeconfig.h>
#include <core/s3useroptions.h>

#include <platform/qtwindow.h>

#include <QAbstractScrollArea>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <type_traits>

namespace s3EditDetail {

// The native edit control offers the line edit's operations under the
// window layer's names.
template <class T>
constexpr bool isNative = std::is_base_of_v<zEditBase, T>;

} // namespace s3EditDetail

// The two colour switches combine with the user options in opposite ways. Custom colours are on
// when either the description or the option asks for them, value colours only when both do. With
// both options off, a description that sets both flags still gets custom colours but no value
// colour.
template <class T>
s3EditCommon<T>::s3EditCommon(s3IWidget* parent, const s3EditFieldSpec& description)
    : T(parent),
      m_useCustomColors(description.m_customColors || glob::userOptions()->useCustomColor),
      m_useValueColor(description.m_valueColor && glob::userOptions()->useValueColor)
{
    // Read before any value has coloured the field, since setTextColor falls back to this colour
    // whenever it is given an invalid one.
    m_defaultTextColor = T::textColor();
}

template <class T>
s3EditCommon<T>::~s3EditCommon()
{
    // A controller that went first is not asked any more.
    s3EventModel* model = m_childInfo.m_eventModel;
    // The record handed to unregisterWidget no longer names the model; only the local pointer
    // does.
    m_childInfo.m_eventModel = nullptr;
    // The pointer is looked up in the list of living models before it is followed, because the
    // model may have been destroyed earlier.
    if (model && s3EventModel::allModels().contains(model))
        model->unregisterWidget(this, m_childInfo);
}

template <class T>
void s3EditCommon<T>::setChildInfo(const s3ChildInfo& child)
{
    m_childInfo = child;
    // The copy is turned into the record of this very widget before it is registered. The model
    // receives the record in the call below, so these members must be right by then.
    m_childInfo.m_win = this;
    m_childInfo.m_parentMenu = nullptr;
    m_childInfo.m_menu = nullptr;
    m_childInfo.m_itemId = 0;
    m_childInfo.m_columnIndex = -1;
    if (m_childInfo.m_eventModel)
        m_childInfo.m_eventModel->registerWidget(this, m_childInfo);
    this->setName(child.name());
    // Fields that stand for table items never take the colours of a value.
    if (m_useCustomColors && m_childInfo.isTableItem())
        m_useCustomColors = false;
}

// Zero and negative limits both mean no limit, and a change from 0 to -1 therefore counts as the
// same. The native control takes 0 for that, the Qt line edit needs a large number, and the
// plain-text base gets n as it is.
template <class T>
void s3EditCommon<T>::setMaxLength(int n)
{
    // A limit set again changes nothing: the control is not asked.
    const bool same = (n > 0 ? n : 0) == (m_maxLength > 0 ? m_maxLength : 0);
    // Stored even when the control is not asked, since makeRoom and prepareInsertText work from
    // this member.
    m_maxLength = n;
    if constexpr (s3EditDetail::isNative<T>) {
        if (!same)
            T::setLimitText(n > 0 ? n : 0);
    } else if constexpr (std::is_base_of_v<QLineEdit, T>) {
        const int limit = n > 0 ? n : 32767; // 0 would allow no character at all
        if (T::maxLength() != limit)
            T::setMaxLength(limit);
    } else {
        T::setMaxLength(n);
    }
}

// Transparent stands for "no colour given", so setTextWithColors keeps the colours that earlier
// values brought. The value colour is still worked out anew.
template <class T>
void s3EditCommon<T>::setText(const s3String& text)
{
    setTextWithColors(text, false, s3TransparentColor(), s3TransparentColor());
}

template <class T>
s3String s3EditCommon<T>::text() const
{
    return T::text();
}

template <class T>
void s3EditCommon<T>::selectAll()
{
    // A Tab into the field selects it in Qt's focus-in already: selecting it
    // again would move the cursor, query the input method and repaint for nothing.
    if constexpr (std::is_base_of_v<QLineEdit, T>) {
        const int length = T::displayText().size();
        // For "abc" everything is selected when the selection starts at 0, is 3 long and the
        // cursor stands at 3. A selection dragged from the end to the start leaves the cursor at 0
        // and is made again. An empty field passes when nothing is selected and the cursor is at
        // 0.
        const bool allSelected = length == 0 ? !T::hasSelectedText() && T::cursorPosition() == 0
                                             : T::selectionStart() == 0 && T::selectionLength() == length &&
                                                   T::cursorPosition() == length;
        if (allSelected)
            return;
    }
    T::selectAll();
}

template <class T>
void s3EditCommon<T>::deselect()
{
    T::deselect();
}

// A text that is handed in wins. Only an empty one is replaced by the hint on too many lines, and
// only while the field has the focus and a line limit.
template <class T>
void s3EditCommon<T>::showStatusInfo(const s3String& text)
{
    if (!m_statusInfoOn)
        return;
    s3String info = text;
    if (info.isEmpty() && this->hasFocus() && m_maxLines > 0) {
        const int lines = lineCount();
        // With a limit of 3, five lines give message 4983 with 5 and 3 filled in; exactly three
        // lines give no hint.
        if (lines > m_maxLines)
            info = s3GetMessageText(4983).arg(lines).arg(m_maxLines);
    }
    if (info.isEmpty() && info == m_statusInfo)
        return; // an empty hint clears the status line once
    if (s3DocWindow* frame = s3DocWindowOfWidget(this))
        frame->setStatusHint(info);
    // Remembered even when no window was found. A later empty hint is compared with this one to
    // tell whether there is still something to clear.
    m_statusInfo = info;
}

template <class T>
s3String s3EditCommon<T>::valueTextForScreenSearch() const
{
    return static_cast<const s3IWidget*>(this)->text();
}

// Operations 1 to 5 are open to a writable field, and a read-only one keeps just copy and select
// all. Operation 6 is offered only while the value differs from the old one, and 7 is refused, as
// there is no redo here.
template <class T>
bool s3EditCommon<T>::isEditOperationEnabled(int op)
{
    if (s3IsModifyingEditOperation(op) && this->isReadOnly())
        return false;
    if (op <= 0)
        return false;
    if (op <= 5)
        return true;
    if (op == 6)
        return static_cast<const s3IWidget*>(this)->text() != s3WidgetOldText(this);
    return false;
}

template <class T>
void s3EditCommon<T>::performEditOperation(int op)
{
    switch (op) {
    case 1: cut(); break;
    case 2: copy(); break;
    case 3: paste(); break;
    case 4: del(); break;
    case 5: selectAll(); break;
    case 6: {
        // One step back to the value taken over last; it counts as unchanged.
        const s3String old = s3WidgetOldText(this);
        if (static_cast<const s3IWidget*>(this)->text() != old) {
            static_cast<s3IWidget*>(this)->setText(old);
            s3WidgetAcceptValue(this);
        }
        break;
    }
    default: break;
    }
}

// The base keeps the flag and must be called first, because updateMandatoryMarker reads it back
// from there. If the base refuses, the mark stays as it was.
template <class T>
bool s3EditCommon<T>::setMandatoryIndicatorOnNoteBookPage(bool on)
{
    if (!T::setMandatoryIndicatorOnNoteBookPage(on))
        return false;
    updateMandatoryMarker();
    return true;
}

template <class T>
void s3EditCommon<T>::updateMandatoryMarker()
{
    if (!this->isNativeWindows()) {
        s3ShowMandatoryMarker(this->qWidget(), this->mandatoryIndicatorOnNoteBookPage());
        return;
    }
    // A native multi-line field holds its text area from the start: the mark
    // goes there. A single-line one makes its edit control only once it is
    // used: the mark goes on its window, on the corner of the text, and stays
    // above the control that comes later.
    QWidget* window = QWidgetFromWindow(reinterpret_cast<HWND>(this->winId()));
    if (window == nullptr)
        return;
    // Only direct children are searched, so that a scroll area nested deeper in the window is not
    // taken for the text area.
    auto* area = window->findChild<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    QWidget* text = area != nullptr ? static_cast<QWidget*>(area) : window;
    s3ShowMandatoryMarker(text, this->mandatoryIndicatorOnNoteBookPage());
    // Needed only when the mark sits on the window itself: its corner is moved inside the frame,
    // to where the contents begin. There may be no mark, hence the test.
    if (QWidget* mark = text == window ? s3MandatoryMarkerOf(window) : nullptr)
        mark->move(window->contentsRect().topLeft());
}

// A background that came with a value beats the theme colour, and the field then looks the same
// read-only or not. setTextWithColors also calls this after it has stored a new background.
template <class T>
void s3EditCommon<T>::readOnlyChanged()
{
    QColor color = m_bkgndColor;
    if (!color.isValid())
        color = s3ThemeColor(this->isReadOnly() ? 5 : 4); // colorFieldReadOnly, colorField
    if (color.isValid())
        this->setBackgroundColor(color);
    T::readOnlyChanged();
}

template <class T>
bool s3EditCommon<T>::tipRect(QRect& out) const
{
    out = this->screenFrameGeometry();
    return true;
}

// An invalid colour means the remembered default, so callers may pass m_textColor before any value
// has brought one. An equal colour is not set again.
template <class T>
void s3EditCommon<T>::setTextColor(const QColor& color)
{
    const QColor wanted = color.isValid() ? color : m_defaultTextColor;
    if (wanted != this->textColor())
        T::setTextColor(wanted);
}

// Every replacement of the whole text in this template ends here. forceSetText only gets past the
// comparison in setTextWithColors; this one compares again, with the base widget's own text.
template <class T>
void s3EditCommon<T>::setTextIfChanged(const s3String& text)
{
    if (text != T::text())
        T::setText(text);
}

template <class T>
void s3EditCommon<T>::copy()
{
    T::copy();
}

template <class T>
void s3EditCommon<T>::cut()
{
    T::cut();
}

template <class T>
void s3EditCommon<T>::del()
{
    if constexpr (s3EditDetail::isNative<T>)
        T::deleteSelection();
    else
        T::del();
}

// The text is first cleaned and cut to the limit, then makeRoom says how much of it fits. With a
// limit of 10 and 8 letters in the field, pasting 5 gives room for 2 and the insertion goes ahead.
// With 10 letters the room is 0 and only the beep follows.
template <class T>
void s3EditCommon<T>::paste()
{
    if (this->isReadOnly() || !this->hasFocus())
        return;
    const s3String text = prepareInsertText(s3GetClipboardText(s3NumberCharAllowed(this, true, -1)));
    if (text.isEmpty())
        return;
    if (makeRoom(text.size()) <= 0) {
        s3BeepError(false);
        return;
    }
    // The base widget cuts the insertion at its own maximum length.
    if constexpr (s3EditDetail::isNative<T>)
        T::replaceSelection(text);
    else
        T::insert(text);
}

// An equal text leaves text, cursor and hint alone, but the colours are still looked at, since the
// same value can arrive with other colours.
template <class T>
void s3EditCommon<T>::setTextWithColors(const s3String& text, bool select, const QColor& textColor, const QColor& bkgndColor)
{
    if (forceSetText() || text != static_cast<const s3IWidget*>(this)->text()) {
        setTextIfChanged(text);
        // A long text shows its beginning. This has to come before selectAll, because moving the
        // cursor drops the selection.
        if (auto* line = qobject_cast<QLineEdit*>(this->qObject()))
            line->setCursorPosition(0);
        if (select && this->hasFocus())
            selectAll();
        showStatusInfo(s3String());
    }
    if (m_useCustomColors) {
        if (!s3IsTransparentColor(textColor) && textColor != m_textColor)
            m_textColor = textColor;
        // With the value colour on, applyTextColor at the end sets the text colour; setting it
        // here too would colour the text twice.
        if (!m_useValueColor)
            static_cast<s3IWidget*>(this)->setTextColor(m_textColor);
        if (!s3IsTransparentColor(bkgndColor) && bkgndColor != m_bkgndColor) {
            m_bkgndColor = bkgndColor;
            readOnlyChanged();
        }
    }
    if (m_useValueColor)
        applyTextColor();
}

// False means that the key goes no further in the field. Escape, and every key while events are
// off, is marked as handled as well.
template <class T>
bool s3EditCommon<T>::keyFilter(QKeyEvent* event)
{
    if (!this->inputHandler() || !event)
        return false;
    const int key = event->key();
    if (key == Qt::Key_Alt || key == Qt::Key_Cancel)
        return false;
    if (key == Qt::Key_Escape || !this->eventsOn()) {
        event->accept();
        return false;
    }
    // Let through before the read-only rule, which would refuse Ctrl+C because C is not among its
    // keys.
    if (event->matches(QKeySequence::Copy))
        return true;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Shift is left out, so AltGr with Shift still counts as AltGr. Alt+F leaves Alt alone in held
    // and is refused for its printable text, Ctrl+Alt with a letter goes on, and Alt+Left goes on
    // too because it has no text.
    const Qt::KeyboardModifiers held = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Alt+letter belongs to the window (mnemonics); AltGr (Ctrl+Alt) types.
    if ((mods & Qt::AltModifier) && held != (Qt::ControlModifier | Qt::AltModifier)) {
        const QString text = event->text();
        if (!text.isEmpty() && text.at(0).isPrint())
            return false;
    }
    if (!readOnlyKeyAllowed(key, mods))
        return false;
    if (key == Qt::Key_NumberSign && !s3NumberCharAllowed(this, false, -1)) {
        event->accept();
        return false;
    }
    return true;
}

// In a read-only field only the keys that move the cursor or ask for help pass.
template <class T>
bool s3EditCommon<T>::readOnlyKeyAllowed(int key, Qt::KeyboardModifiers modifiers)
{
    if (!this->isReadOnly())
        return true;
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_F1:
    case Qt::Key_Help: return true;
    default: break;
    }
    // A plain "a" is refused and reported as an attempt to edit; with Ctrl or Shift held, or for
    // the menu key, the refusal is silent.
    if (!(modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) && key != Qt::Key_Menu)
        s3ProcessReadOnlyEdited(this, false);
    return false;
}

// Paste and Delete are taken from the base widget so that they run through the virtual paste and
// del, and with them through the character filter and the length rule for pasted text.
template <class T>
bool s3EditCommon<T>::handleStandardKeys(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return true;
    }
    if (event->matches(QKeySequence::Delete)) {
        del();
        event->accept();
        return true;
    }
    return false;
}

template <class T>
int s3EditCommon<T>::makeRoom(int n)
{
    if (m_maxLength <= 0 || n <= 0)
        return n;
    const s3Range sel = selection();
    s3String text = baseText();
    int len = text.size();
    // The selection counts as room, since the insertion replaces it. With a limit of 10, "abc"
    // followed by 7 blanks, the cursor at 3 and n = 4, over is 10 + 4 - 10 - 0 = 4. Four blanks
    // go, over falls to 0 and all 4 characters fit.
    int over = len + n - m_maxLength - (sel.max() - sel.min());
    if (over <= 0)
        return n;
    // Only white space behind the selection may go.
    const int before = len;
    while (over > 0 && len > sel.max() && text.at(len - 1).isSpace()) {
        --len;
        --over;
    }
    if (len < before) {
        text.truncate(len);
        setTextIfChanged(text);
        // Setting the text moves the cursor, and the insertion that follows must land at the old
        // place. The positions are still valid because nothing before sel.max() was removed.
        setSelection(sel);
    }
    // Can be less than n, and even negative when the text is already longer than the limit: 12
    // letters under a limit of 10 give -2. Callers must test for 0 or less.
    return n - over;
}

template <class T>
s3String s3EditCommon<T>::prepareInsertText(s3String text) const
{
    // The line end at the close goes first, or it would turn into a ";" of its own: "a\nb\n"
    // becomes "a;b".
    text.chopTrailing(QLatin1Char('\n'));
    text.replaceLineEnds(s3String(";"));
    if (m_maxLength > 0 && text.size() > m_maxLength)
        text.truncate(m_maxLength);
    return text;
}

template <class T>
bool s3EditCommon<T>::dropTrailingLineBreak()
{
    // Matches a line break followed only by white space up to the end: "a\nb\n  " loses its last
    // break and the blanks, while "a\nb" stays because b follows the break.
    static const QRegularExpression lastBreak(QStringLiteral("\\r*\\n[^\\S\\n]*$"));
    const s3String text = baseText();
    s3String shorter = text;
    shorter.remove(lastBreak);
    if (shorter.size() >= text.size())
        return false;
    setTextIfChanged(shorter);
    return true;
}

template <class T>
void s3EditCommon<T>::onTextChanged()
{
    // Coloured on every change, so the colour follows the sign while the user is still typing.
    if (m_useValueColor)
        applyTextColor();
    if (auto* handler = dynamic_cast<s3InputHandlerEditText*>(this->inputHandler()))
        handler->setChanged();
}

template <class T>
void s3EditCommon<T>::rememberDefaultTextColor()
{
    m_defaultTextColor = this->textColor();
}

// A colour that came with a value wins over the one for negative numbers. When neither applies,
// the invalid colour makes setTextColor go back to the default.
template <class T>
void s3EditCommon<T>::applyTextColor()
{
    QColor color = m_textColor;
    if (!color.isValid() && m_useValueColor)
        color = s3NegativeNumberColor(static_cast<const s3IWidget*>(this)->text());
    static_cast<s3IWidget*>(this)->setTextColor(color);
}

template <class T>
void s3EditCommon<T>::setStatusInfoEnabled(bool on, const s3String& text)
{
    // Set before the call, because showStatusInfo does nothing while the switch is off.
    m_statusInfoOn = on;
    showStatusInfo(text);
}

template <class T>
void s3EditCommon<T>::inputMethodEvent(QInputMethodEvent* event)
{
    // Committed text goes through the same filters and limits as typing; no
    // pre-edit text is shown.
    if (!event || event->commitString().isEmpty())
        return;
    // The committed string travels as the text of one key press without a key code, however many
    // characters it has.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_No, Qt::NoModifier, event->commitString(), false, 1);
    this->keyPressEvent(&key);
}
