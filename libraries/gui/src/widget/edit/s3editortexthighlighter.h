#pragma once

// Marks every occurrence of a search text in the visible part of an editor
// with the theme's highlight colour, and keeps the marks up to date while the
// user scrolls, resizes or types. Only one screen of text is ever searched.
#include <core/s3string.h>

#include <QObject>
#include <QRect>
#include <QTextDocument>
#include <QTextEdit>

class QPlainTextEdit;

class s3EditorTextHighlighter : public QObject
{
    Q_OBJECT
public:
    explicit s3EditorTextHighlighter(QPlainTextEdit* editor);
    ~s3EditorTextHighlighter() override;

    // An empty text removes every mark.
    void setHighlightText(const QString& text, QTextDocument::FindFlags flags);
    void update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onUpdateRequest(const QRect& rect, int dy);
    QList<QTextEdit::ExtraSelection> collectMarks(int from, int to) const;
    bool selectionIsMarked() const;

    QPlainTextEdit* m_editor;
    s3String m_highlightText;
    QTextDocument::FindFlags m_findFlags;
};
