#include "widget/edit/s3editortexthighlighter.h"

#include "widget/edit/s3editor.h"

#include <core/s3assert.h>
#include <core/s3themeconfig.h>

#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextBlock>

s3EditorTextHighlighter::s3EditorTextHighlighter(QPlainTextEdit* editor) : QObject(editor), m_editor(editor)
{
    ASSERT(1111, m_editor != nullptr);
    if (QWidget* port = m_editor->viewport())
        port->installEventFilter(this);
    connect(m_editor, &QPlainTextEdit::updateRequest, this, &s3EditorTextHighlighter::onUpdateRequest);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &s3EditorTextHighlighter::update);
}

s3EditorTextHighlighter::~s3EditorTextHighlighter() = default;

void s3EditorTextHighlighter::setHighlightText(const QString& text, QTextDocument::FindFlags flags)
{
    m_highlightText = text;
    m_findFlags = flags;
    if (text.isEmpty()) {
        m_editor->setExtraSelections({});
        return;
    }
    update();
    // While the user types the search text, the next occurrence is selected.
    if (!selectionIsMarked())
        if (auto* editor = dynamic_cast<s3Editor*>(m_editor))
            editor->find(text, flags);
}

void s3EditorTextHighlighter::update()
{
    QWidget* port = m_editor->viewport();
    if (m_highlightText.isEmpty() || !port)
        return;
    const QRect area = port->rect();
    QTextCursor first = m_editor->cursorForPosition(area.topLeft());
    first.movePosition(QTextCursor::StartOfLine);
    QTextCursor last = m_editor->cursorForPosition(area.bottomRight());
    last.movePosition(QTextCursor::EndOfLine);
    m_editor->setExtraSelections(collectMarks(first.position(), last.position()));
}

QList<QTextEdit::ExtraSelection> s3EditorTextHighlighter::collectMarks(int from, int to) const
{
    QList<QTextEdit::ExtraSelection> marks;
    const QTextDocument* doc = m_editor->document();
    if (!doc)
        return marks;
    QTextCharFormat format;
    format.setBackground(QBrush(glob::themeConfig()->color(77))); // colorEditorHighlightText
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(from);
    // Each search goes on behind the last occurrence: the one that starts
    // before the end is marked even when it ends after it.
    while (!cursor.isNull() && cursor.position() < to) {
        cursor = doc->find(m_highlightText, cursor, m_findFlags);
        if (!cursor.isNull())
            marks.append(QTextEdit::ExtraSelection{cursor, format});
    }
    return marks;
}

bool s3EditorTextHighlighter::selectionIsMarked() const
{
    const QTextCursor current = m_editor->textCursor();
    if (!current.hasSelection())
        return false;
    for (const QTextEdit::ExtraSelection& mark : m_editor->extraSelections())
        if (mark.cursor.selectionStart() == current.selectionStart() && mark.cursor.selectionEnd() == current.selectionEnd())
            return true;
    return false;
}

void s3EditorTextHighlighter::onUpdateRequest(const QRect&, int dy)
{
    if (dy != 0)
        update();
}

bool s3EditorTextHighlighter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_editor->viewport()) {
        auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().height() != resize->oldSize().height())
            update();
    }
    return false;
}
