#pragma once

// What the two text editors share: their registration, their document window
// and right margin, the caret's line and column and the input mode in the
// status line, the goto-line dialog and its end, and a value record turned
// into appended text. T is the Qt plain-text base or the native generic
// control that holds the rich-edit control.
#include "model/s3childinfo.h"
#include "widget/edit/s3plaintexteditbase.h"
#include "widget/s3widget.h"

class s3DocWindow;
class s3EventModel;

// Opens the single-string input dialog over a controller (dialog name, title,
// prompt, initial text, maximum characters); the built-in read-string dialog
// until a test puts another in its place; null opens nothing.
using s3ReadStringDialogOpener = void (*)(s3EventModel* model, const s3String& dialogName, const s3String& title,
                                          const s3String& prompt, const s3String& text, int maxChars);
s3ReadStringDialogOpener s3SetReadStringDialogOpener(s3ReadStringDialogOpener opener);

template <class T>
class s3EditorCommon : public T
{
public:
    explicit s3EditorCommon(s3IWidget* parent);
    ~s3EditorCommon() override;

    void setChildInfo(const s3ChildInfo& child);
    const s3ChildInfo& childInfo() const { return m_childInfo; }
    // Positive values only; 0 and less are ignored.
    void setRightMargin(int columns);
    int rightMargin() const { return m_rightMargin; }
    s3DocWindow* docWindow() const { return m_docWindow; }

    void showGotoDialog();
    void showLineColumn();
    void showMode();
    s3String modeText() const;

    virtual void updateStatusLine();
    // Handles the end of the goto-line dialog; true when the window was it.
    virtual bool modalEnd(s3DocWindow* window);
    virtual int lineCount() const = 0;
    virtual int currentLine() const = 0;
    virtual int currentColumn() const = 0;
    virtual void appendText(const s3String& text, bool newLine) = 0;
    virtual bool overwriteMode() const = 0;
    // Moves the caret to the start of a line counted from 1.
    virtual bool gotoLine(int line, s3String& errorText) = 0;

    void setWidgetData(const s3WidgetDataItem& data) override;

protected:
    s3DocWindow* m_docWindow;
    int m_rightMargin;
    s3ChildInfo m_childInfo;
};

using s3EditorControlBase = s3Widget<s3GenericControlKind>;

extern template class s3EditorCommon<s3PlainTextEditBase>;
extern template class s3EditorCommon<s3EditorControlBase>;
