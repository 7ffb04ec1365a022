/*
 * Adjusts QPlainTextEdit for entry fields: read-only stops edits by key, paste and drop but leaves
 * navigation alone, and Shift+Return starts a paragraph. Subclasses call keyPressEvent after their
 * own rules.
 */
#include "widget/edit/s3plaintexteditbase.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>

s3PlainTextEditBase::s3PlainTextEditBase(s3IWidget* parent) : s3Widget<s3PlainTextEditKind>(parent)
{
    if (QWidget* port = viewport()) {
        setBackgroundRole(port->backgroundRole());
        setForegroundRole(port->foregroundRole());
    }
}

s3PlainTextEditBase::~s3PlainTextEditBase() = default;

void s3PlainTextEditBase::del()
{
    QTextCursor cursor = textCursor();
    // Deletes the selection if there is one, otherwise the character after the cursor.
    cursor.deleteChar();
    setTextCursor(cursor);
}

void s3PlainTextEditBase::deselect()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    cursor.clearSelection();
    setTextCursor(cursor);
}

void s3PlainTextEditBase::keyPressEvent(QKeyEvent* event)
{
    if (static_cast<const s3IWidget*>(this)->isReadOnly()) {
        // Navigation, selection and copying work; nothing edits the text.
        const Qt::TextInteractionFlags flags = textInteractionFlags();
        // The editable flag is taken away for this one key and put back afterwards, so the field's
        // interaction flags look unchanged from outside.
        setTextInteractionFlags(flags & ~Qt::TextEditable);
        QPlainTextEdit::keyPressEvent(event);
        setTextInteractionFlags(flags);
        return;
    }
    if (event->key() == Qt::Key_Return && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        // Not the line separator that Shift+Return inserts: a new paragraph.
        QKeyEvent plain(event->type(), Qt::Key_Return, Qt::NoModifier, QString(), false, 1);
        // Sent as a new event so that a subclass's keyPressEvent applies its line limit to it.
        // Without Shift it does not enter this branch again.
        QCoreApplication::sendEvent(this, &plain);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool s3PlainTextEditBase::canInsertFromMimeData(const QMimeData* source) const
{
    // Qt asks here for pasted and for dropped data, so one test covers both.
    if (static_cast<const s3IWidget*>(this)->isReadOnly())
        return false;
    return QPlainTextEdit::canInsertFromMimeData(source);
}
