/*
 * Builds the status line for a layout element in either look, provided the element stands directly
 * in a window, and for the native look also fills in the grid record that gives it its row.
 */
#include "widget/statusline/s3statuslinemakers.h"

#include "frame/s3docwindow.h"
#include "layout/s3buildcontext.h"
#include "widget/statusline/s3statuslinewin.h"

namespace {

bool inWindow(const s3LayoutElement& element, s3BuildContext& ctx)
{
    // The parent must be the window itself; a pane inside the window does not count.
    if (ctx.frame() && ctx.parent() == ctx.frame())
        return true;
    ctx.warn(element, QStringLiteral("a status line outside a window is left out"));
    return false;
}

} // namespace

s3IWidget* s3MakeQtStatusLine(const s3LayoutElement& element, s3BuildContext& ctx)
{
    if (!inWindow(element, ctx))
        return nullptr;
    s3StatusLine* line = s3AddStatusLine(ctx.frame());
    line->setName(element.name());
    return line;
}

s3IWidget* s3MakeNativeStatusLine(const s3LayoutElement& element, s3BuildContext& ctx)
{
    if (!inWindow(element, ctx))
        return nullptr;
    s3StatusLineWin* line = s3AddStatusLineWin(ctx.frame());
    line->setName(element.name());
    // The control's own height: a line of text and its frame, the size grip's room.
    const int height = ctx.fontMetrics().height() + 9;
    // A font height of 16 gives 25, used for the hint and for the resize below.
    auto data = ctx.layoutRecord(element);
    data->hAlign = s3GridData::Fill;
    data->grabH = true;
    data->margins = QMargins();
    data->widthHint = 0;
    data->heightHint = height;
    // The record is handed over here, so it must be filled in completely before.
    line->setLayoutData(std::move(data));
    line->resize(line->width(), height);
    return line;
}
