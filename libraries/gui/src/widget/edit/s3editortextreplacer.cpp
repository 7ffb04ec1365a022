#include "widget/edit/s3editortextreplacer.h"

#include "widget/edit/s3editor.h"

#include <core/s3assert.h>

#include <QPlainTextEdit>
#include <QTextCursor>

s3EditorTextReplacer::s3EditorTextReplacer(QPlainTextEdit* editor) : QObject(editor), m_editor(editor)
{
    ASSERT(1111, m_editor != nullptr);
}

s3EditorTextReplacer::~s3EditorTextReplacer() = default;

bool s3EditorTextReplacer::replace(const s3String& search, const s3String& replacement, QTextDocument::FindFlags flags)
{
    auto* editor = dynamic_cast<s3Editor*>(m_editor);
    if (!editor)
        return false;
    QTextCursor cursor = m_editor->textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    cursor.setPosition(start);
    m_editor->setTextCursor(cursor);
    if (!editor->find(search, flags))
        return false;
    QTextCursor found = m_editor->textCursor();
    if (found.selectionStart() == start && found.selectionEnd() == end) {
        found.insertText(replacement);
        m_editor->setTextCursor(found);
        editor->find(search, flags);
    }
    return true;
}

bool s3EditorTextReplacer::replaceAll(const s3String& search, const s3String& replacement, QTextDocument::FindFlags flags)
{
    QTextDocument* doc = m_editor->document();
    if (!doc)
        return false;
    bool replaced = false;
    QTextCursor edit = m_editor->textCursor();
    edit.beginEditBlock();
    QTextCursor cursor(doc);
    for (;;) {
        cursor = doc->find(search, cursor, flags);
        if (cursor.isNull())
            break;
        if (cursor.hasSelection()) {
            cursor.insertText(replacement);
            replaced = true;
        }
    }
    edit.endEditBlock();
    return replaced;
}
