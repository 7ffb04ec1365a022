#include "widget/edit/s3editormakers.h"

#include "layout/s3layoutelement.h"
#include "widget/edit/s3editor.h"
#include "widget/edit/s3editorwin.h"
#include "layout/s3griddata.h"
#include "widget/s3widget.h"

#include <platform/winuser.h>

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
    editor->setLayoutData(std::move(data));
    return editor;
}
// Without the rich-edit class (the program registers it at start) a plain
// multi-line edit control stands in: it shows and takes the text, READONLY
// as given, 40 characters by 10 lines where DIM gives no size.
s3IWidget* plainNativeEditor(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* editor = new s3Widget<s3EditControlKind>(ctx.parent());
    DWORD style = editor->zWindow::style() | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN;
    if (e.has(A::READONLY))
        style |= ES_READONLY;
    editor->zWindow::setStyle(style);
    editor->setName(e.name());
    auto data = ctx.layoutRecord(e);
    if (data->widthHint < 0)
        data->widthHint = ctx.metrics().charsToPixels(40);
    if (data->heightHint < 0)
        data->heightHint = ctx.fontMetrics().lineSpacing() * 10 + 8;
    editor->resize(data->widthHint, data->heightHint);
    editor->setLayoutData(std::move(data));
    if (editor->isNativeWindows())
        editor->create();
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
        delete editor;
        return plainNativeEditor(e, ctx);
    }
    return placed(editor, e, ctx);
}
