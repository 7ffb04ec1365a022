#pragma once

// The input handlers of the text editors in the part the editors rely on:
// whether Return stays in the editor or is the screen's Return key, and
// whether the layout makes the editor read-only.
#include "event/s3inputhandlerbase.h"

struct s3ChildInfo;

class s3InputHandlerEditor : public s3InputHandlerBase
{
    Q_OBJECT
public:
    s3InputHandlerEditor(s3IWidget* editor, s3RefFontDescriptor* font, bool readOnly, bool readOnlyAendern,
                         const s3ChildInfo* childInfo);
    ~s3InputHandlerEditor() override;

    const s3ChildInfo* childInfo() const { return m_childInfo; }
    void setReturnToWindow(bool toWindow) { m_returnToWindow = toWindow; }
    bool returnToWindow() const { return m_returnToWindow; }
    // Read-only by the layout: READONLY, or READONLY_AENDERN outside the
    // screen's edit modes 1 and 2.
    bool isLayoutReadOnly() const;

private:
    const s3ChildInfo* m_childInfo;
    bool m_layoutReadOnly;
    bool m_layoutReadOnlyAendern;
    bool m_returnToWindow = true;
};

class s3InputHandlerEditorWin : public s3InputHandlerEditor
{
    Q_OBJECT
public:
    s3InputHandlerEditorWin(s3IWidget* editor, s3RefFontDescriptor* font, bool readOnly, bool readOnlyAendern,
                            const s3ChildInfo* childInfo);
    ~s3InputHandlerEditorWin() override;
};
