#pragma once

// The text editor of the Qt look: long texts (free texts of the server,
// program output, the test console). It reads and writes the editors' text
// files, takes text appended from any thread in batches of 200 ms, breaks
// lines at the right margin while typing, formats paragraphs, has tab stops
// every 8 columns, an overwrite mode and zoom, and finds, highlights and
// replaces through its find-and-replace bar.
#include "widget/edit/s3editorcommon.h"

#include <QPointer>
#include <QTextDocument>

#include <shared_mutex>

class QFont;
class s3EditorTextHighlighter;
class s3EditorTextReplacer;
class s3FindReplaceBar;

class s3Editor : public s3EditorCommon<s3PlainTextEditBase>
{
    Q_OBJECT
public:
    s3Editor(s3IWidget* parent, bool readOnly, bool readOnlyAendern);
    ~s3Editor() override;

    int lineCount() const override;
    int currentLine() const override;
    int currentColumn() const override;
    // May be called from any thread.
    void appendText(const s3String& text, bool newLine) override;
    bool overwriteMode() const override;
    bool gotoLine(int line, s3String& errorText) override;

    void setModified(bool modified);
    bool isModified() const;
    // Replaces the text (insert false) or inserts at the cursor; on failure
    // the text stays as it was and the error text says why.
    bool readFile(const s3String& fileName, bool insert, s3String& errorText);
    bool writeFile(const s3String& fileName, s3String& errorText);
    static s3String readContentFromFile(const s3String& fileName, s3String& errorText);
    static bool writeContentToFile(const s3String& fileName, const s3String& content, s3String& errorText);

    void wrapParagraph();
    void showFindReplaceBar(bool replace);
    void findNext();
    void findPrevious();
    // Selects the next occurrence from the cursor, wrapping once.
    bool find(const s3String& text, QTextDocument::FindFlags flags);
    s3FindReplaceBar* findReplaceBar() const;
    void deleteAll();
    void insertTab();

    bool isEditOperationEnabled(int op) override;
    void performEditOperation(int op) override;
    void readOnlyChanged() override;

    // A line that is longer than the margin, broken with a paragraph
    // separator after its last word; the line itself when it needs no break.
    static s3String breakLine(const s3String& line, int margin);
    // A paragraph laid out at the width of `margin` characters of the font,
    // lines joined by paragraph separators.
    static s3String wrapToWidth(const s3String& text, const QFont& font, int margin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void flushAppendBuffer();
    bool findFrom(const QTextCursor& from, const s3String& text, QTextDocument::FindFlags flags, QTextCursor& hit) const;
    void onFind(const QString& text, QTextDocument::FindFlags flags);
    void onReplace(const QString& search, const QString& replacement, QTextDocument::FindFlags flags);
    void onReplaceAll(const QString& search, const QString& replacement, QTextDocument::FindFlags flags);
    void showNothingReplaced();
    bool tabToNextStop();

    QPointer<s3FindReplaceBar> m_findReplaceBar;
    s3EditorTextHighlighter* m_highlighter;
    s3EditorTextReplacer* m_replacer;
    s3String m_appendBuffer;
    std::shared_mutex m_appendLock;
};
