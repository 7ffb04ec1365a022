#include "event/s3inputhandlereditor.h"

#include "frame/s3docwindow.h"
#include "gdi/s3reffont.h"
#include "model/s3eventmodel.h"
#include "widget/s3iwidget.h"

s3InputHandlerEditor::s3InputHandlerEditor(s3IWidget* editor, s3RefFontDescriptor* font, bool readOnly, bool readOnlyAendern,
                                           const s3ChildInfo* childInfo)
    : s3InputHandlerBase(editor, font, readOnly, readOnlyAendern), m_childInfo(childInfo), m_layoutReadOnly(readOnly),
      m_layoutReadOnlyAendern(readOnlyAendern)
{
}

s3InputHandlerEditor::~s3InputHandlerEditor() = default;

bool s3InputHandlerEditor::isLayoutReadOnly() const
{
    if (m_layoutReadOnly)
        return true;
    if (!m_layoutReadOnlyAendern)
        return false;
    const s3DocWindow* frame = s3DocWindowOfWidget(widget());
    const s3EventModel* model = frame ? frame->eventModel() : nullptr;
    const int mode = model ? model->screenMode() : 0;
    return mode != 1 && mode != 2;
}

s3InputHandlerEditorWin::s3InputHandlerEditorWin(s3IWidget* editor, s3RefFontDescriptor* font, bool readOnly,
                                                 bool readOnlyAendern, const s3ChildInfo* childInfo)
    : s3InputHandlerEditor(editor, font, readOnly, readOnlyAendern, childInfo)
{
    // The native editor's default text colour follows the font reference.
    if (editor)
        if (const s3RefFont* ref = editor->refFont(true); s3IsValidRefFont(ref) && ref->color().isValid())
            editor->setTextColor(ref->color());
}

s3InputHandlerEditorWin::~s3InputHandlerEditorWin() = default;
