#pragma once

// Replaces the selected occurrence of a search text in an editor, or all of
// them in one undo step.
#include <core/s3string.h>

#include <QObject>
#include <QTextDocument>

class QPlainTextEdit;

class s3EditorTextReplacer : public QObject
{
    Q_OBJECT
public:
    explicit s3EditorTextReplacer(QPlainTextEdit* editor);
    ~s3EditorTextReplacer() override;

    // The first call selects the next occurrence; a call while that
    // occurrence is selected replaces it and selects the following one.
    // True when an occurrence was found.
    bool replace(const s3String& search, const s3String& replacement, QTextDocument::FindFlags flags);
    // True when anything was replaced. A replacement that holds the search
    // text is not searched again.
    bool replaceAll(const s3String& search, const s3String& replacement, QTextDocument::FindFlags flags);

private:
    QPlainTextEdit* m_editor;
};
