#pragma once

// The text editor of the native look, on the rich-edit control "RichEdit20W":
// character positions count every line end as one CR. It reads and writes
// the editors' text files through file handles and the control's streams,
// appends at once, keeps a snapshot for its modified state, filters keys of a
// read-only editor, has tab stops every 8 columns, breaks lines at the right
// margin while typing (after blanks and after break characters such as "-"),
// formats paragraphs, and finds and replaces with the modeless find and
// replace dialogs.
#include "widget/edit/s3editorcommon.h"

#include <platform/commdlg.h>
#include <platform/richedit.h>

#include <QPoint>

class s3EditorWin : public s3EditorCommon<s3EditorControlBase>
{
    Q_OBJECT
public:
    // editorFont: the editor's own font, else the screen's general font.
    s3EditorWin(s3IWidget* parent, const QRect& geometry, bool readOnly, bool readOnlyAendern, bool editorFont = true);
    ~s3EditorWin() override;

    void updateStatusLine() override;
    bool modalEnd(s3DocWindow* window) override;
    int lineCount() const override;
    int currentLine() const override;
    int currentColumn() const override;
    void appendText(const s3String& text, bool newLine) override;
    bool overwriteMode() const override { return !m_insertMode; }
    // Line 0 is the start of the caret's line.
    bool gotoLine(int line, s3String& errorText) override;

    bool isEditOperationEnabled(int op) override;
    void performEditOperation(int op) override;
    void readOnlyChanged() override;
    // The text with line feeds as line ends.
    s3String text() const override;
    void setTextColor(const QColor& color) override;

    // Text access; after every change it makes, the editor shows line and column.
    void getSelection(int& start, int& end) const;
    int selectionStart() const;
    // (0, -1) selects everything.
    void setSelection(int start, int end);
    // The empty selection at the position, scrolled into view.
    void setCaret(int position);
    bool replaceSelection(const s3String& text);
    void deleteSelection();
    void deleteAll();
    void insertTab();
    int lineFromChar(int position) const;
    // The first position of a line counted from 1; -1 when there is none.
    int lineIndex(int line) const;
    int lineLength(int position) const;
    int textLength() const;
    s3String getTextRange(int start, int count, bool trimBlanks) const;
    // With line feeds; empty without a selection.
    s3String getSelectionText() const;
    QPoint posFromChar(int position) const;
    int lineStart(int position) const;
    int nextLineStart(int position) const;
    int columnOf(int position) const;

    // Not modified while the text equals the snapshot of the last
    // setModified(false); setModified(true) marks it modified whatever it holds.
    void setModified(bool modified);
    bool isModified() const;
    // A file with the mark FF FE is UTF-16LE, one with EF BB BF is UTF-8,
    // else 8-bit text. On failure the error text says why and the text the
    // user typed stays.
    bool readFile(const s3String& fileName, bool insert, s3String& errorText);
    // UTF-16LE with the mark FF FE and CR LF line ends, ending with CR LF.
    bool writeFile(const s3String& fileName, s3String& errorText);
    // The face of the editor's font on [start, end).
    void updateFont(int start, int end);
    void wrapParagraph();

    // The find and replace dialogs.
    void showFindDialog(bool replace);
    void findNext() { findAgain(false); }
    void findPrevious() { findAgain(true); }
    bool doSucheWeiter(bool reportNotFound, bool force);
    bool onFindDialogMessage();
    void closeFindDialog();
    void bringFindDialogToTop();
    s3String findText() const;
    HWND findDialog() const { return m_findDialog; }
    bool findDialogIsReplace() const { return m_findDialogIsReplace; }
    // The registered message of the find and replace dialogs.
    static UINT findMessage();

    // The user's characters (WM_CHAR); true when used up here.
    bool charHandler(const s3NativeMessage& msg);

signals:
    void textChanged();

protected:
    LRESULT defaultProc(const s3NativeMessage& msg) override;

private:
    struct StreamRecord;
    s3MessageResult notifyHandler(const s3NativeMessage& msg);
    s3MessageResult readOnlyKeyFilter(const s3NativeMessage& msg);
    LRESULT onChange(const s3NativeMessage& msg);
    bool processChar(const s3NativeMessage& msg);
    void insertBreak(int caret, int position);
    int findWrapPosition(int q) const;
    void pasteClipboard();
    void findAgain(bool backward);
    void placeFindDialog();
    bool findForward(int from, CHARRANGE& found) const;
    static UINT_PTR findDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static DWORD streamInCallback(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb);
    static DWORD streamOutCallback(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb);
    static bool writeString(StreamRecord& record, const s3String& text);

    s3IWidget* m_parent;
    s3String m_savedText;
    int m_savedLength = 0;
    bool m_insertMode = true;
    HWND m_findDialog = nullptr;
    bool m_findDialogIsReplace = false;
    FINDREPLACEW m_findReplace{};
    wchar_t m_findWhat[128]{};
    wchar_t m_replaceWith[128]{};
};

// Break characters of the automatic line break: . , ; : ? ! - = + and backslash.
bool s3EditorIsBreakChar(QChar c);
// A word of at least 2 letters and nothing else.
bool s3EditorIsWord(const s3String& text);
// The paragraph text, with every run of blanks as one blank, broken at the
// margin after blanks and after break characters that follow a word.
s3String s3EditorWrapParagraphText(const s3String& joined, int margin);
