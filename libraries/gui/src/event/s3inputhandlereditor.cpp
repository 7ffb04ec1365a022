#include "event/s3inputhandlereditor.h"

#include "gdi/s3reffont.h"
#include "system.h"
#include "widget/s3iwidget.h"

#include <platform/winuser.h>

s3InputHandlerEditor::s3InputHandlerEditor(s3IWidget* editor, s3RefFontDescriptor* font, bool readOnly, bool readOnlyAendern,
                                           s3ChildInfo* childInfo)
    : s3InputHandlerBase(editor, font, readOnly, readOnlyAendern, childInfo)
{
}

s3InputHandlerEditor::~s3InputHandlerEditor() = default;

s3String s3InputHandlerEditor::text() const
{
    return widget() ? widget()->text() : s3String();
}

s3InputHandlerEditorWin::s3InputHandlerEditorWin(s3IWidget* editor, s3RefFontDescriptor* font, bool readOnly,
                                                 bool readOnlyAendern, s3ChildInfo* childInfo)
    : s3InputHandlerEditor(editor, font, readOnly, readOnlyAendern, childInfo)
{
    // The native editor's default text colour follows the font reference.
    if (editor)
        if (const s3RefFont* ref = editor->refFont(true); s3IsValidRefFont(ref) && ref->color().isValid())
            editor->setTextColor(ref->color());
}

s3InputHandlerEditorWin::~s3InputHandlerEditorWin() = default;

s3MessageResult s3InputHandlerEditorWin::keyDownHandler(const s3NativeMessage& msg)
{
    if (LOWORD(msg.wParam) == VK_TAB && !isReadOnly() && eventsOn() && !(GetKeyState(VK_CONTROL) & SHORT(0x8000)))
        return 0;
    return s3InputHandlerEditor::keyDownHandler(msg);
}
