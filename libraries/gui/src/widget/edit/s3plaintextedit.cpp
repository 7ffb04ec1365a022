/*
 * An edit that could break the line limit is carried out, the displayed lines are counted again,
 * and the earlier text is put back if there are too many. Keys pass the common filters first, then
 * the rules here, then the base class; a paste is shortened beforehand where possible. Lines are
 * counted in the layout, so the field's width and font affect both the limit and the value that
 * text() returns. Each change comes back through textChangedHandler.
 */
#include "widget/edit/s3plaintextedit.h"

#include "event/s3contenthelpers.h"
#include "event/s3inputhandleredittext.h"
#include "gdi/s3reffont.h"
#include "widget/s3servicefunctions.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3beeperror.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

s3PlainTextEdit::s3PlainTextEdit(s3IWidget* parent, const QRect& geometry,
                                 const s3EditFieldSpec& description, s3RefFontDescriptor* font)
    : s3EditCommon<s3PlainTextEditBase>(parent, description)
{
    if (!geometry.isNull())
        s3AsIWidget(this)->setGeometry(geometry);
    setTabChangesFocus(true);
    setStatusInfoEnabled(true, s3String());
    setFillBackground(false);
    setTextMargins(3, 2, 3, 0);
    // No scroll bars: long paragraphs wrap at the field's width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The option is a copy and takes effect only when it is set on the document again.
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(Qt::Alignment(description.m_alignment));
    document()->setDefaultTextOption(option);
    if (!font)
        font = s3EditFieldFont(true);
    auto* handler = new s3InputHandlerEditText(this, font, description.m_readOnly,
                                               description.m_readOnlyChange, &m_childInfo);
    handler->setReturnToWindow(false);
    handler->setDescriptionText(description.m_text);
    readOnlyChanged();
    rememberDefaultTextColor();
    // Connected last, so changes made while the field is being set up do not reach the handler.
    // The base class is named because the signal declared here, which carries the text, hides Qt's
    // own.
    connect(this, &QPlainTextEdit::textChanged, this, &s3PlainTextEdit::textChangedHandler);
}

s3PlainTextEdit::~s3PlainTextEdit() = default;

void s3PlainTextEdit::setTextMargins(int left, int top, int right, int bottom)
{
    // The document's default margin would otherwise add to the viewport margins.
    document()->setDocumentMargin(0);
    setViewportMargins(left, top, right, bottom);
}

int s3PlainTextEdit::lineNumberAt(int position) const
{
    const QTextDocument* doc = document();
    if (!doc)
        return 0;
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid() || !block.layout())
        return 0;
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    return block.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0);
}

int s3PlainTextEdit::lineCount() const
{
    const QTextDocument* doc = document();
    // The plain-text layout counts displayed lines, so one paragraph wrapped twice counts as
    // three.
    return doc ? doc->lineCount() : 1;
}

void s3PlainTextEdit::textChangedHandler()
{
    // Any change of the text removes the hint of an earlier paste.
    showStatusInfo(s3String());
    onTextChanged();
    if (isSignalConnected(QMetaMethod::fromSignal(&s3PlainTextEdit::textChanged)))
        emit textChanged(text());
}

s3String s3PlainTextEdit::text() const
{
    // A single line is returned as it is, trailing blanks included; blanks are cut off only when
    // there are several lines.
    if (lineCount() <= 1)
        return toPlainText();
    // The value follows the display: each displayed line is a line of its own.
    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const int n = layout ? layout->lineCount() : 0;
        // A block that is not laid out has no layout lines, and its whole text is taken as one.
        if (n <= 1) {
            s3String line = block.text();
            line.chopTrailing(QLatin1Char(' '));
            lines << line;
            continue;
        }
        for (int i = 0; i < n; ++i) {
            // Start and length count from the beginning of the block: "one two three" wrapped
            // after "two " gives "one two" and "three".
            const QTextLine l = layout->lineAt(i);
            s3String line = block.text().mid(l.textStart(), l.textLength());
            line.chopTrailing(QLatin1Char(' '));
            lines << line;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void s3PlainTextEdit::setWidgetData(const s3WidgetDataItem& data)
{
    setTipText(data.tipText());
    if (setMandatoryIndicatorOnNoteBookPage(data.isMandatory()))
        update();
    setTextWithColors(data.value(), true, data.textColor(), data.bkgndColor());
}

void s3PlainTextEdit::setSelection(const s3Range& range)
{
    QTextCursor end = textCursor();
    end.movePosition(QTextCursor::End);
    // QTextCursor refuses positions beyond the end, so both are limited to it: (2, 50) in a text
    // of 10 characters selects 2 to 10. A backward range such as (5, 2) keeps its direction, since
    // the first value becomes the anchor.
    const int last = end.position();
    QTextCursor cursor = textCursor();
    cursor.setPosition(qMin(range.first(), last));
    cursor.setPosition(qMin(range.second(), last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

s3Range s3PlainTextEdit::selection() const
{
    const QTextCursor cursor = textCursor();
    return s3Range(cursor.anchor(), cursor.position());
}

void s3PlainTextEdit::focusOutEvent(QFocusEvent* event)
{
    // Another field clears the selection; another program or a context menu
    // keeps it.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        deselect();
    QPlainTextEdit::focusOutEvent(event);
}

void s3PlainTextEdit::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier)
        return; // no zooming of a field's text
    QPlainTextEdit::wheelEvent(event);
}

void s3PlainTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (!event)
        return;
    if (!keyFilter(event) || handleStandardKeys(event))
        return;
    if (m_semicolonMode && event->key() == Qt::Key_Semicolon) {
        // The semicolon is sent again as Return and so meets the line limit below like a typed
        // one. Its modifiers go along: where ";" needs Shift, Shift+Return arrives, which the base
        // class turns into a plain Return.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, event->modifiers(), QString(), false, 1);
        QCoreApplication::sendEvent(this, &enter);
        event->accept();
        return;
    }
    // Text, selection and line count are taken before the key acts, as they are needed to undo it.
    const s3String before = baseText();
    s3Range sel = selection();
    const int lines = lineCount();
    // At the limit a Return passes only if a trailing line break can be given up for it. With a
    // limit of 3, "a", "b" and an empty last line become two lines, and the Return makes three
    // again.
    if (m_maxLines > 0 && lines >= m_maxLines && event->key() == Qt::Key_Return && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!dropTrailingLineBreak()) {
            s3BeepError(false);
            event->accept();
            return;
        }
        // Dropping the break may have moved the cursor; setSelection limits the old positions to
        // the shortened text.
        setSelection(sel);
    }
    s3PlainTextEditBase::keyPressEvent(event);
    const int after = lineCount();
    // Also catches a letter that makes a line wrap. The comparison with the earlier count leaves
    // an overlong text editable: with a limit of 3, going from 5 lines to 4 is accepted.
    if (m_maxLines > 0 && after > m_maxLines && after > lines) {
        setTextIfChanged(before);
        setSelection(sel);
        s3BeepError(false);
    }
    if (glob::testFlags()->contains(315))
        s3TestausProxy::instance()->write(s3String("s3PlainTextEdit::keyPressEvent") + s3String("(this=%1) line=%2 column=%3")
                                                                                           .arg(s3IWidgetTraceName(this))
                                                                                           .arg(lineNumberAt(textCursor().position()))
                                                                                           .arg(textCursor().columnNumber()));
}

void s3PlainTextEdit::paste()
{
    if (isReadOnly() || !hasFocus())
        return;
    s3String text = s3GetClipboardText(s3NumberCharAllowed(this, true, -1));
    // Done before the lines are counted, so "a;b;c" counts as three.
    if (m_semicolonMode)
        text.replace(QLatin1Char(';'), QLatin1Char('\n'));
    const s3Range sel = selection();
    const int n = text.lineCount();
    s3String hint;
    QTextCursor endCheck = textCursor();
    if (n > 1 && endCheck.atEnd()) {
        const int allowed = m_maxLines - lineNumberAt(sel.min());
        if (m_maxLines > 0 && n > allowed) {
            text = text.lineRange(1, allowed, false);
            hint = s3GetMessageText(5665).arg(n).arg(allowed);
        }
    }
    if (m_maxLength > 0 && text.size() > m_maxLength) {
        text.truncate(m_maxLength);
        // Replaces a hint about lines when both cuts were made.
        hint = s3GetMessageText(18);
    }
    setStatusInfoEnabled(false, s3String());
    const s3String before = baseText();
    const int lines = lineCount();
    insert(text);
    const int after = lineCount();
    // A paste in the middle of the text, or one whose lines wrap, can still exceed the limit; it
    // is then undone as a whole.
    if (m_maxLines > 0 && after > m_maxLines && after > lines) {
        setTextIfChanged(before);
        setSelection(sel);
        s3BeepError(false);
    }
    // The hint comes last because the insertion runs textChangedHandler, which shows an empty
    // status text.
    setStatusInfoEnabled(true, hint);
}

bool s3PlainTextEdit::tipTextFromContent(s3String& out) const
{
    out = text();
    const Qt::Alignment alignment = (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    const QRect contents = contentsRect();
    const int bx = int(std::lround((width() - contents.width()) / 2.0));
    const int by = int(std::lround((height() - contents.height()) / 2.0));
    const QMargins viewport = viewportMargins();
    // Viewport margins lie inside the contents rectangle and are added to the border: a width of
    // 100 with contents of 98 gives 1, and the left margin of 3 makes 4.
    return s3IsContentTruncatedBase(const_cast<s3PlainTextEdit*>(this), out, alignment, QMargins(bx + viewport.left(), by + 1, bx + viewport.right(), by + 1));
}
