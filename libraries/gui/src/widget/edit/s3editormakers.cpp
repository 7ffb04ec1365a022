#include "widget/edit/s3editormakers.h"

#include "layout/makers/s3interimmakers.h"
#include "layout/s3layoutelement.h"
#include "widget/edit/s3editor.h"
#include "widget/edit/s3editorwin.h"
#include "layout/s3griddata.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace {
using A = s3LayoutAttr;

// The editor's size where DIM gives none: 80 columns by 25 lines of its font.
template <class Editor>
Editor* placed(Editor* editor, const s3LayoutElement& e, s3BuildContext& ctx)
{
    editor->setName(e.name());
    if (!e.name().isEmpty() || e.has(A::ID))
        editor->setChildInfo(ctx.childInfo(e));
    auto data = ctx.layoutRecord(e);
    const QFontMetrics metrics(editor->qWidget()->font());
    if (data->widthHint < 0)
        data->widthHint = metrics.averageCharWidth() * 81 + 20;
    if (data->heightHint < 0)
        data->heightHint = metrics.lineSpacing() * 26 + 20;
    editor->resize(data->widthHint, data->heightHint);
    editor->setLayoutData(data.release());
    return editor;
}
} // namespace

s3IWidget* s3MakeQtEditor(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* editor = new s3Editor(ctx.parent(), e.has(A::READONLY), e.has(A::READONLY_AENDERN));
    // Lists line up in columns: FIXEDFONT gives the system's fixed-pitch font.
    if (e.has(A::FIXEDFONT))
        editor->QWidget::setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return placed(editor, e, ctx);
}

s3IWidget* s3MakeNativeEditor(const s3LayoutElement& e, s3BuildContext& ctx)
{
    // The rich-edit control is made with the window, so it gets its size at once.
    const QFontMetrics metrics = ctx.fontMetrics();
    const QRect geometry(0, 0, metrics.averageCharWidth() * 81 + 20, metrics.lineSpacing() * 26 + 20);
    auto* editor = new s3EditorWin(ctx.parent(), geometry, e.has(A::READONLY), e.has(A::READONLY_AENDERN));
    if (editor->winHWnd() == nullptr) {
        // Without the rich-edit class (the program registers it at start) the
        // plain multi-line edit control stands in.
        delete editor;
        return s3InterimNativeEditor(e, ctx);
    }
    return placed(editor, e, ctx);
}
