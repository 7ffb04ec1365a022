/*
 * A single-line edit field on QLineEdit that takes its alignment, echo mode and read-only state
 * from a field description. A key press passes the key filter, the standard keys and a test for
 * room before QLineEdit sees it, and text changes run on to onTextChanged. Masked fields get a
 * Caps Lock warning icon that follows focus and key state. Tool tips depend on a flag of the
 * field's item and on whether the user is editing.
 */
#include "widget/edit/s3lineedit.h"

#include "event/s3contenthelpers.h"
#include "event/s3event.h"
#include "event/s3inputhandlerbase.h"
#include "event/s3inputhandleredittext.h"
#include "gdi/s3reffont.h"
#include "widget/s3windowfunctions.h"
#include "widget/edit/s3richtip.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3beeperror.h>
#include <core/s3messagedictionary.h>
#include <core/s3standardicons.h>

#include <QAction>
#include <QKeyEvent>

// Margins counted as already present inside the control: setTotalTextMargins subtracts them and
// tipTextFromContent adds them back.
const QMargins s3LineEditInnerMargins(2, 1, 2, 1);

s3LineEdit::s3LineEdit(s3IWidget* parent, const QRect& geometry, const s3EditFieldSpec& description,
                       s3RefFontDescriptor* font)
    : s3EditCommon<s3LineEditBase>(parent, description)
{
    QLineEdit::setAlignment(Qt::Alignment(description.m_alignment));
    if (!geometry.isNull())
        s3AsIWidget(this)->setGeometry(geometry);
    // Left and right become 3 - 2 = 1; top and bottom would be 0 - 1 and are held at 0.
    setTotalTextMargins(3, 0, 3, 0);
    // The QLineEdit paints its own base: a background colour goes into the
    // palette only.
    setFillBackground(false);
    if (description.m_password)
        QLineEdit::setEchoMode(QLineEdit::Password);
    if (!font)
        font = s3EditFieldFont(false);
    auto* handler = new s3InputHandlerEditText(this, font, description.m_readOnly,
                                               description.m_readOnlyChange, &m_childInfo);
    handler->setDescriptionText(description.m_text);
    readOnlyChanged();
    rememberDefaultTextColor();
    // Connected after the setup above, so text changes made there do not reach onTextChanged
    // through this slot.
    connect(this, &QLineEdit::textChanged, this, &s3LineEdit::textChangedHandler);
    // Reads the echo mode set above. Other fields keep a null action, which makes
    // updateCapsLockWarning do nothing.
    if (QLineEdit::echoMode() == QLineEdit::Password || QLineEdit::echoMode() == QLineEdit::PasswordEchoOnEdit) {
        m_capsLockAction = addAction(s3StandardIcons::icon(s3String("IDI_WARNING")), QLineEdit::TrailingPosition);
        if (m_capsLockAction)
            m_capsLockAction->setToolTip(s3GetMessageTextOr(9250, s3Literal("Feststelltaste ist aktiviert"),
                                                            s3Literal("Caps Lock key is activated")));
        updateCapsLockWarning();
    }
}

s3LineEdit::~s3LineEdit() = default;

void s3LineEdit::setTotalTextMargins(int left, int top, int right, int bottom)
{
    const QMargins inner = s3LineEditInnerMargins;
    QLineEdit::setTextMargins(qMax(0, left - inner.left()), qMax(0, top - inner.top()), qMax(0, right - inner.right()),
                              qMax(0, bottom - inner.bottom()));
}

void s3LineEdit::updateCapsLockWarning()
{
    if (!m_capsLockAction)
        return;
    m_capsLockAction->setVisible(hasFocus() && s3IsCapsLockOn());
}

void s3LineEdit::textChangedHandler(const QString&)
{
    onTextChanged();
}

void s3LineEdit::keyPressEvent(QKeyEvent* event)
{
    if (!event)
        return;
    // A key stops here when the filter returns false or the standard handling returns true.
    if (!keyFilter(event) || handleStandardKeys(event))
        return;
    const QString text = event->text();
    // Room is asked for only with printable characters. Backspace carries a control character as
    // its text, so it still works in a full field; a printable key without room beeps and is
    // dropped.
    if (!text.isEmpty() && text.at(0).isPrint() && makeRoom(1) == 0) {
        s3BeepError(false);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void s3LineEdit::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
    if (event && event->key() == Qt::Key_CapsLock)
        updateCapsLockWarning();
}

void s3LineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    updateCapsLockWarning();
}

void s3LineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    updateCapsLockWarning();
}

void s3LineEdit::setWidgetData(const s3WidgetDataItem& data)
{
    setTipText(data.tipText());
    if (setMandatoryIndicatorOnNoteBookPage(data.isMandatory()))
        update();
    setTextWithColors(data.value().withSemicolons(), true, data.textColor(), data.bkgndColor());
}

void s3LineEdit::setSelection(const s3Range& range)
{
    // Turns the two ends into start and length, keeping the direction: (2, 5) becomes start 2,
    // length 3 with the cursor at 5, and (5, 2) becomes start 5, length -3 with the cursor at 2.
    QLineEdit::setSelection(range.first(), range.second() - range.first());
}

bool s3LineEdit::isPasswordField() const
{
    return QLineEdit::echoMode() != QLineEdit::Normal;
}

// Returns the fixed end first and the cursor second, the form setSelection takes back. With
// characters 2 to 5 selected and the cursor at 2, start equals the cursor and the result is (5,
// 2); with the cursor at 5 it is (2, 5). Without a selection both ends are the cursor.
s3Range s3LineEdit::selection() const
{
    const int start = QLineEdit::selectionStart();
    const int cursor = QLineEdit::cursorPosition();
    if (start < 0)
        return s3Range(cursor, cursor);
    if (start == cursor)
        return s3Range(QLineEdit::selectionEnd(), cursor);
    return s3Range(start, cursor);
}

s3String s3LineEdit::tipText() const
{
    if (!(m_childInfo.m_s3Item.m_flags & 0x20))
        return s3IWidget::tipText();
    // While the user changes the value the old tip would mislead.
    if (hasFocus() && inputHandler() && inputHandler()->changed())
        return s3String();
    return s3RichTipQt(s3IWidget::tipText());
}

s3String s3LineEdit::tipDetailText() const
{
    // Tests the same flag as tipText, so the title goes with the rich tip and not with the plain
    // one.
    return (m_childInfo.m_s3Item.m_flags & 0x20) ? s3RichTipTitleQt() : s3String();
}

bool s3LineEdit::tipTextFromContent(s3String& out) const
{
    if (QLineEdit::echoMode() == QLineEdit::Password) {
        out.clear(); // a password never shows in a tool tip
        return false;
    }
    // The out text is filled even when the result is false; the result says whether the text is
    // cut off.
    out = static_cast<const s3IWidget*>(this)->text();
    // Adding the inner margins undoes the subtraction in setTotalTextMargins: with the
    // constructor's values the left side is 1 + 2 = 3, plus the contents margin.
    const QMargins margins = QWidget::contentsMargins() + QLineEdit::textMargins() + s3LineEditInnerMargins;
    return s3IsContentTruncatedBase(const_cast<s3LineEdit*>(this), out, QLineEdit::alignment(), margins);
}
