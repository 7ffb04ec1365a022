#pragma once

// The input handlers of the text editors: whether Return stays in the editor
// or is the screen's Return key follows the editor's read-only state; the
// native editor's text colour follows its font.
#include "event/s3inputhandlerbase.h"

class s3InputHandlerEditor : public s3InputHandlerBase
{
    Q_OBJECT
public:
    s3InputHandlerEditor(s3IWidget* editor, s3RefFontDescriptor* font, bool readOnly, bool readOnlyAendern,
                         s3ChildInfo* childInfo);
    ~s3InputHandlerEditor() override;

    s3String text() const override;
};

class s3InputHandlerEditorWin : public s3InputHandlerEditor
{
    Q_OBJECT
public:
    s3InputHandlerEditorWin(s3IWidget* editor, s3RefFontDescriptor* font, bool readOnly, bool readOnlyAendern,
                            s3ChildInfo* childInfo);
    ~s3InputHandlerEditorWin() override;

    // Tab stays in an editable editor, which turns it into blanks.
    s3MessageResult keyDownHandler(const s3NativeMessage& msg) override;
};
