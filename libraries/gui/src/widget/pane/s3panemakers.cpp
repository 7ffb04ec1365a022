#include "widget/pane/s3panemakers.h"

#include "layout/s3griddata.h"
#include "layout/s3layoutelement.h"
#include "widget/s3makersupport.h"
#include "widget/s3pane.h"
#include "widget/scrollarea/s3scrollarea.h"

#include <QMainWindow>

namespace {

using A = s3LayoutAttr;

// Whether the element's parent is the frame itself or the Qt frame's content pane.
bool frameDirectChild(const s3BuildContext& ctx)
{
    s3IWidget* parent = ctx.parent();
    if (!parent)
        return false;
    if (parent->toDocWindow())
        return true;
    auto* main = dynamic_cast<QMainWindow*>(s3QWidgetOf(parent->parentIWidget()));
    return main && main->centralWidget() == parent->qWidget();
}

s3IWidget* makeGridSpace(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* space = new s3Pane(ctx.parent());
    if (space->isNativeWindows())
        space->create();
    // An empty cell: its size is what DIM gives, else nothing.
    auto data = ctx.layoutRecord(e);
    data->widthHint = qMax(0, data->widthHint);
    data->heightHint = qMax(0, data->heightHint);
    space->resize(data->widthHint, data->heightHint);
    space->setLayoutData(std::move(data));
    return space;
}

} // namespace

s3IWidget* s3MakeQtPane(const s3LayoutElement& e, s3BuildContext& ctx)
{
    const bool scrolls = s3PaneUsesScrollBars() &&
                         (e.has(A::HSCROLL) || e.has(A::VSCROLL) || (frameDirectChild(ctx) && !e.has(A::NOAUTOSCROLL)));
    s3ScrollArea* area = scrolls ? new s3ScrollArea(ctx.parent()) : nullptr;
    auto* pane = new s3Pane(area ? static_cast<s3IWidget*>(area) : ctx.parent());
    const QColor color = s3ElementColor(e);
    if (color.isValid())
        pane->setBackgroundColor(color);
    pane->setName(e.name());
    if (area) {
        area->setContent(pane);
        // VSCROLL alone keeps the content as wide as the area.
        area->setHorizontalScrolling(!(e.has(A::VSCROLL) && !e.has(A::HSCROLL)));
        area->setVerticalScrolling(true);
        // The model knows the pane inside; the scroll area goes with it.
        if (ctx.model() && s3ElementNamesChild(e))
            pane->setChildInfo(ctx.childInfo(e));
        area->setName(e.name());
    }
    if (!ctx.buildChildren(e, pane))
        return area ? static_cast<s3IWidget*>(area) : pane;
    pane->show();
    if (!area)
        return pane;
    // The area takes the pane's cell and gives up room first when the window is small.
    area->setLayoutData(ctx.layoutRecord(e));
    area->layoutData()->shrinks = true;
    ctx.whenFrameComplete([area] { area->updateContentMinimumSize(); });
    return area;
}

s3IWidget* s3MakeQtGridSpace(const s3LayoutElement& e, s3BuildContext& ctx)
{
    return makeGridSpace(e, ctx);
}

s3IWidget* s3MakeNativeGridSpace(const s3LayoutElement& e, s3BuildContext& ctx)
{
    return makeGridSpace(e, ctx);
}
