#include "frame/s3docwindowmakers.h"

#include "frame/s3docwindow.h"
#include "frame/s3docwindowwin.h"
#include "layout/s3layoutelement.h"
#include "widget/s3makersupport.h"

namespace {

using A = s3LayoutAttr;

s3DocWindow* makeFrame(const s3LayoutElement& e, s3BuildContext& ctx, bool native)
{
    s3DocWindow::Kind kind = s3DocWindow::NormalWindow;
    int sub = 0;
    if (const s3LayoutAttribute* submask = e.find(A::SUBMASK)) {
        if (submask->valueKind == s3LayoutAttribute::Word) {
            kind = s3DocWindow::ZoomWindow;
        } else {
            kind = s3DocWindow::SubWindow;
            sub = submask->numbers[0];
        }
    }
    // The native look's window runs its menu commands and tool-bar clicks itself.
    s3DocWindow* frame = ctx.frameMaker() ? ctx.frameMaker()(kind, sub, native)
                         : native         ? new s3DocWindowWin(nullptr, kind, sub)
                                          : new s3DocWindow(nullptr, kind, sub, false);
    if (ctx.windowFlags() != Qt::WindowFlags())
        frame->setWindowFlags(s3DialogWindowFlags(ctx.windowFlags() | Qt::Window));
    // The layout's title is the window's own title part: it stays when the
    // busy marker comes and goes.
    const s3String title = e.text(A::TEXT);
    frame->setTitle(title.isEmpty() ? s3DefaultWindowTitle() : title, nullptr);
    frame->setName(e.name());
    frame->setHelpText(e.text(A::HELP));
    frame->setHelpTextCust(e.text(A::HELPCUST));
    // The screen editor is called for the standard layout or the individual one.
    frame->setStandardLayout(e.has(A::STANDARDLAYOUT));
    const QColor color = s3ElementColor(e);
    if (color.isValid())
        frame->setBackgroundColor(color);
    return frame;
}

} // namespace

s3IWidget* s3MakeQtFrame(const s3LayoutElement& e, s3BuildContext& ctx)
{
    return makeFrame(e, ctx, false);
}

s3IWidget* s3MakeNativeFrame(const s3LayoutElement& e, s3BuildContext& ctx)
{
    return makeFrame(e, ctx, true);
}
